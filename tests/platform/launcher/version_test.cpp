// --version answers with one line, the installed command's name and the version, wherever it
// stands among the programs' own words, and starts nothing; --help answers with the usage.
#include "generator/generator.h"
#include "platform/launcher/run_on_host.h"
#include "platform/version.h"
#include "viewer/viewer.h"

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
Answer launch(std::vector<std::string> words, const char *name, const char *help = "") {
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
        _exit(runOnHost(static_cast<int>(words.size()), argv.data(),
                        {.run = neverRun,
                         .name = name,
                         .help = help,
                         .screensaver = ScreensaverOptions::taken}));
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

// The usage on standard output and exit code 0, as --version: the installed command, the words
// it takes and where the manual is; the design's own words are left as they are.
TEST(Help, TheUsageOfEachProgramAndNothingStarts) {
    const struct {
        std::vector<std::string> words;
        const char *name;
        const char *help;
        std::vector<std::string> told;
    } cases[] = {
        {{"generator", "--help"},
         "generator",
         generatorHelp,
         {"Usage: kaleidoscope-generator [WORD...]\n", "Dn  delay", "Pn  palette n (0 to 93)",
          "Esc ends", "S saves", "man kaleidoscope-generator\n"}},
        {{"generator", "I50", "--help", "P3"},
         "generator",
         generatorHelp,
         {"Usage: kaleidoscope-generator [WORD...]\n"}},
        {{"viewer", "--help"},
         "viewer",
         viewerHelp,
         {"Usage: kaleidoscope-viewer [BASE | BASE.bld | BASE.plt]\n", "input file?", "Esc ends",
          "man kaleidoscope-viewer\n"}},
    };
    for (const auto &c : cases) {
        const Answer answer = launch(c.words, c.name, c.help);
        EXPECT_EQ(answer.exitCode, 0) << c.words[1];
        EXPECT_EQ(answer.out.rfind("Usage: ", 0), 0u) << answer.out;
        for (const std::string &text : c.told) {
            EXPECT_NE(answer.out.find(text), std::string::npos) << text << " in\n" << answer.out;
        }
    }
    EXPECT_EQ(launch({"generator", "--helpful"}, "generator", generatorHelp).exitCode, 1)
        << "only the whole word asks for help";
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
