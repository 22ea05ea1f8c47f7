// Where no display can be opened, the program's own line is the only one on standard error:
// no library speaks before it.
#include "platform/launcher/run_on_host.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void neverRun() {
    std::abort();
}

// Standard error of the program run with `backend`, DISPLAY naming a server that is not
// there, no Wayland and no XDG_RUNTIME_DIR, and no terminal to fall back to.
std::string errorsWithoutADisplay(const char *backend, int &exitCode) {
    std::string folder = testing::TempDir() + "no-display-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        ADD_FAILURE() << "no folder";
        return {};
    }
    const std::string errors = folder + "/errors";
    const pid_t child = fork();
    if (child == 0) {
        int ends[2];
        if (pipe(ends) != 0) {
            _exit(90);
        }
        dup2(ends[0], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errorFile, STDERR_FILENO);
        setenv("DISPLAY", ":4093", 1);
        setenv("DISPLAY_BACKEND", backend, 1);
        for (const char *name :
             {"WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"}) {
            unsetenv(name);
        }
        char name[] = "generator";
        char *argv[] = {name, nullptr};
        _exit(runOnHost(1, argv, {.run = neverRun, .name = "no display test"}));
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    std::filesystem::remove_all(folder);
    return text.str();
}

TEST(NoDisplay, OnlyTheProgramsOwnLineIsPrinted) {
    const struct {
        const char *backend;
        const char *line;
    } cases[] = {
        {"auto", "generator: cannot open a display ("},
        {"window", "generator: cannot open a window: "},
    };
    for (const auto &c : cases) {
        int exitCode = 0;
        const std::string errors = errorsWithoutADisplay(c.backend, exitCode);
        EXPECT_EQ(exitCode, 1) << c.backend;
        EXPECT_EQ(errors.rfind(c.line, 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

} // namespace
