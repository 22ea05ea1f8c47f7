// The pictures folder as the desktop names it in user-dirs.dirs, and the programs' own folder
// made inside it.
#include "platform/host/pictures_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// The value must be quoted and either absolute or start with $HOME as a whole path part, so
// $HOMEWORK does not count. A backslash escapes the next quote, a slash at the end is dropped, and
// blanks or a carriage return around the assignment do no harm. When the key appears twice the
// later line wins. An empty result means that no usable folder was named.
TEST(PicturesFolder, TheFolderThatUserDirsNames) {
    const struct {
        std::string text;
        std::string folder;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ann/Pictures"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/ann/Bilder"},
        {"XDG_PICTURES_DIR=\"$HOME/Mes images\"\r\n", "/home/ann/Mes images"},
        {"  XDG_PICTURES_DIR = \"/srv/photos/\"  \n", "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n", "/home/ann/say \"cheese\""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/ann"},
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_PICTURES_DIR=\"$HOME/Later\"\n",
         "/home/ann/Later"},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},    // neither under $HOME nor absolute
        {"XDG_PICTURES_DIRS=\"/elsewhere\"\n", ""}, // another key
        {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(picturesFolderIn(c.text, "/home/ann"), c.folder) << c.text;
    }
}

#ifndef _WIN32
// A home of the test's own, with the environment and the current folder put back after.
class OwnHome : public testing::Test {
  protected:
    std::filesystem::path home;
    std::filesystem::path previous;
    // No value means that the variable was unset, which differs from set but empty and is put back
    // as such.
    std::optional<std::string> savedHome, savedConfig;

    // The value is copied at once, because the text getenv points to may change with the next
    // setenv.
    static std::optional<std::string> variable(const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<std::string> &value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    void SetUp() override {
        previous = std::filesystem::current_path();
        savedHome = variable("HOME");
        savedConfig = variable("XDG_CONFIG_HOME");
        // mkdtemp replaces the six X's in place with a unique ending and creates the folder, so
        // the pattern afterwards holds the real name.
        std::string pattern = testing::TempDir() + "home-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        home = pattern;
        setenv("HOME", home.c_str(), 1);
        // A value inherited from the desktop session would send the lookup to the user's own file
        // instead of the one in the test's home.
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        // Leave the folder first: the tests end inside the home that is about to be removed.
        std::filesystem::current_path(previous);
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedConfig);
        std::filesystem::remove_all(home);
    }
    // Takes the configuration folder as an argument, so a test can put the file in .config or
    // wherever XDG_CONFIG_HOME points.
    void writeUserDirs(const std::filesystem::path &config, const std::string &text) {
        std::filesystem::create_directories(config);
        std::ofstream(config / "user-dirs.dirs") << text;
    }
    // Entering changes the folder of the whole process, so the result is read back from there; the
    // reason is printed if it fails.
    std::filesystem::path entered() {
        std::string reason;
        EXPECT_TRUE(enterOwnPicturesFolder(reason)) << reason;
        return std::filesystem::current_path();
    }
};

TEST_F(OwnHome, WithoutUserDirsTheHomeOrItsPicturesFolder) {
    EXPECT_EQ(entered(), home / ownPicturesFolder) << "no Pictures folder: the home";
    // With the folder now present the same call picks it over the bare home, so the choice is made
    // anew at each call.
    std::filesystem::create_directory(home / "Pictures");
    EXPECT_EQ(entered(), home / "Pictures" / ownPicturesFolder);
    EXPECT_EQ(entered(), home / "Pictures" / ownPicturesFolder) << "made once, entered again";
}

TEST_F(OwnHome, TheFolderUserDirsNamesIsMadeWhereMissing) {
    writeUserDirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Bilder did not exist before, so two levels had to be created here.
    EXPECT_EQ(entered(), home / "Bilder" / ownPicturesFolder);
    // XDG_CONFIG_HOME is where the file is looked for when it is set.
    setenv("XDG_CONFIG_HOME", (home / "elsewhere").c_str(), 1);
    // The file in .config still names Bilder, so arriving in Images proves that the variable's
    // folder is the one read.
    writeUserDirs(home / "elsewhere", "XDG_PICTURES_DIR=\"$HOME/Images\"\n");
    EXPECT_EQ(entered(), home / "Images" / ownPicturesFolder);
}

TEST_F(OwnHome, AFolderThatCannotBeMadeIsToldAndTheCurrentOneKept) {
    // A plain file stands where the pictures folder should be, so no folder can be created below
    // it.
    std::ofstream(home / "file") << "not a folder";
    writeUserDirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/file\"\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::string reason;
    EXPECT_FALSE(enterOwnPicturesFolder(reason));
    EXPECT_NE(reason.find("file/Kaleidoscope Patterns"), std::string::npos) << reason;
    EXPECT_EQ(std::filesystem::current_path(), before);
    // Without HOME there is no place to start from, and the reason must replace the one left by
    // the failed call above.
    unsetenv("HOME");
    EXPECT_FALSE(enterOwnPicturesFolder(reason));
    EXPECT_EQ(reason, "HOME is not set");
}
#endif

} // namespace
