// Names as Windows compares them: the names that Windows would take for one file.
#include "render/windows_names.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsNames, NamesOfOneFileHaveOneKey) {
    const struct {
        const char *a, *b;
    } same[] = {
        {"x.plt", "X.PLT"},          {"x.plt", "x.plt."},
        {"x.plt", "x.plt "},         {"x.plt", "x.plt. . .."},
        {"sub/x.bld", "SUB\\x.BLD"}, {"sub./x.bld", "sub\\x.bld"}, // a folder's one trailing dot
        {"grün.png", "GRÜN.PNG"},    {"ÿ-Œuvre-Łódź", "Ÿ-œUVRE-łÓDŹ"},
        {"σοφία", "ΣΟΦΊΑ"},          {"ς", "Σ"},
        {"привет-ёж", "ПРИВЕТ-ЁЖ"},
    };
    for (const auto &c : same) {
        EXPECT_EQ(windowsNameKey(c.a), windowsNameKey(c.b)) << c.a << " | " << c.b;
    }
    const struct {
        const char *a, *b;
    } different[] = {
        {"x.plt", "x.pl"},   {"x.plt", ".x.plt"},  {"x.plt", " x.plt"},
        {"x..plt", "x.plt"}, {"sub../x", "sub/x"}, // only one dot of a folder goes
        {"a/../x", "x"}, // the folders are compared as they are found, not here
        {"ß", "SS"},         {"i", "ı"},           {"日本", "日本語"},
    };
    for (const auto &c : different) {
        EXPECT_NE(windowsNameKey(c.a), windowsNameKey(c.b)) << c.a << " | " << c.b;
    }
}

TEST(WindowsNames, TheKeyIsUpperCaseWithBackslashes) {
    const struct {
        std::string path, key;
    } cases[] = {
        {"dir/Sub\\file.Txt. ", "DIR\\SUB\\FILE.TXT"},
        {"./../x.", ".\\..\\X"},
        {"...", ""},                                // a last name of dots only is no name
        {"a/.../b", "A\\...\\B"},                   // a folder of dots only keeps them
        {"\xff\xc3x\xe0\x80", "\xff\xc3X\xe0\x80"}, // bytes that are not UTF-8 stay
        {"žluť", "ŽLUŤ"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(windowsNameKey(c.path), c.key) << c.path;
    }
}

} // namespace
