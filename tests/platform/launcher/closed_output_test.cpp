// A program whose standard output is closed (generator | true) still ends as it should and
// still tells what goes to standard error.
#include "platform/launcher/run_on_host.h"
#include "platform/machine.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void endInTextWithANote() {
    machine().errorOutput += "the picture could not be saved\n";
    textMode();
    writeLine("the exit screen");
}

TEST(ClosedOutput, TheProgramEndsNormallyAndStandardErrorIsWritten) {
    std::string folder = testing::TempDir() + "closed-output-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string errors = folder + "/errors";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Standard output: a pipe whose reader is gone. Standard error: a file.
        int ends[2];
        if (pipe(ends) != 0) {
            _exit(90);
        }
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errorFile, STDERR_FILENO);
        setenv("DISPLAY_BACKEND", "window", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        char name[] = "generator";
        char *argv[] = {name, nullptr};
        _exit(runOnHost(1, argv, {.run = endInTextWithANote, .name = "closed output test"}));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "the picture could not be saved\n");
    std::filesystem::remove_all(folder);
}

} // namespace
