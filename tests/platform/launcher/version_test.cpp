// --version answers with one line, the installed command's name and the version, wherever it
// stands among the programs' own words, and starts nothing.
#include "platform/launcher/run_on_host.h"
#include "platform/version.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void neverRun() {
    std::abort();
}

struct Answer {
    int exitCode = -1;
    std::string out;
};

// What the launcher prints for `words`, in a child process whose standard output is a file.
Answer launch(std::vector<std::string> words, const char *title) {
    std::string folder = testing::TempDir() + "version-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) {
        ADD_FAILURE() << "no folder";
        return {};
    }
    const std::string output = folder + "/out";
    const pid_t child = fork();
    if (child == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDOUT_FILENO);
        // No display and no terminal: only the version can end this run with 0.
        setenv("DISPLAY_BACKEND", "window", 1);
        setenv("DISPLAY", ":4093", 1);
        std::vector<char *> argv;
        for (std::string &word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        _exit(runOnHost(static_cast<int>(words.size()), argv.data(), neverRun, title,
                        ScreensaverOptions::taken));
    }
    Answer answer;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    answer.out = text.str();
    std::filesystem::remove_all(folder);
    return answer;
}

TEST(Version, OneLineWithTheInstalledNameAndNothingStarts) {
    const std::string version = programVersion;
    const struct {
        std::vector<std::string> words;
        const char *title;
        std::string line;
    } cases[] = {
        {{"generator", "--version"}, "generator", "kaleidoscope-generator " + version + "\n"},
        {{"generator", "I50", "--root", "--version", "P3"},
         "generator",
         "kaleidoscope-generator " + version + "\n"},
        {{"viewer", "--version"}, "viewer", "kaleidoscope-viewer " + version + "\n"},
    };
    for (const auto &c : cases) {
        const Answer answer = launch(c.words, c.title);
        EXPECT_EQ(answer.exitCode, 0) << c.words.size();
        EXPECT_EQ(answer.out, c.line);
    }
}

TEST(Version, TheVersionHasThreeNumbers) {
    int major = -1, minor = -1, patch = -1;
    char end = 0;
    EXPECT_EQ(std::sscanf(programVersion, "%d.%d.%d%c", &major, &minor, &patch, &end), 3)
        << programVersion;
}

TEST(Version, AnUnknownDoubleDashWordIsNoVersion) {
    // Only the whole word counts: the generator's other words stay as they were.
    const Answer answer = launch({"generator", "--versions"}, "generator");
    EXPECT_EQ(answer.exitCode, 1);
    EXPECT_EQ(answer.out, "");
}

} // namespace
