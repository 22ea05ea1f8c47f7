// --in-pictures, the word of the desktop entries: the program runs in its own folder of the
// user's pictures folder and never sees the word; without it, in the folder it was started in.
#include "platform/launcher/run_on_host.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string report; // where the program writes what it saw

// Writes the current folder and the program's words, one to a line.
void tellWhereAndWhat() {
    std::ofstream out(report);
    out << std::filesystem::current_path().string() << "\n";
    for (int i = 1; i <= paramCount(); ++i) {
        out << paramStr(i) << "\n";
    }
}

// What the program saw when started with `words` in `home`'s folder `start`.
std::string runIn(const std::filesystem::path &home, const std::filesystem::path &start,
                  std::vector<std::string> words) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("DISPLAY_BACKEND", "window", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::filesystem::current_path(start);
        std::vector<char *> argv;
        for (std::string &word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        _exit(runOnHost(static_cast<int>(words.size()), argv.data(),
                        {.run = tellWhereAndWhat, .name = "in pictures test"}));
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(InPictures, TheProgramRunsInItsOwnPicturesFolder) {
    std::string folder = testing::TempDir() + "in-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::filesystem::path home = folder;
    report = (home / "report").string();
    std::filesystem::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    std::filesystem::create_directory(home / "work");

    EXPECT_EQ(runIn(home, home / "work", {"generator", "--in-pictures", "P3"}),
              (home / "Bilder" / "Kaleidoscope Patterns").string() + "\nP3\n");
    EXPECT_EQ(runIn(home, home / "work", {"viewer", "tivoln0", "--in-pictures"}),
              (home / "Bilder" / "Kaleidoscope Patterns").string() + "\ntivoln0\n");
    EXPECT_EQ(runIn(home, home / "work", {"generator", "P3"}), (home / "work").string() + "\nP3\n")
        << "in a terminal, the current folder";
    std::filesystem::remove_all(home);
}

} // namespace
