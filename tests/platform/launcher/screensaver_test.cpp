/*
 * Feeds command lines and values of XSCREENSAVER_WINDOW to takeScreensaverOptions and checks which
 * words it takes out, which it leaves for the program and which window it settles on. A second
 * table checks windowIdNumber, the text to number step, on its own.
 */
#include "platform/launcher/screensaver.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::vector<std::string> words;
    const char *environment; // XSCREENSAVER_WINDOW, null when not set
    bool wanted;
    // Not compared when an error is expected. 0 means that no window was named, as for --root with
    // the variable unset or empty.
    std::uint32_t window;
    std::vector<std::string> rest; // the words left for the program
    bool error;
};

TEST(ScreensaverOptions, AreTakenOffTheCommandLineAndNameTheWindow) {
    const std::vector<Case> cases = {
        {{"I50", "P12"}, "0x400007", false, 0, {"I50", "P12"}, false},
        {{"--root"}, nullptr, true, 0, {}, false},
        {{"-root", "M"}, "", true, 0, {"M"}, false},
        {{"I50", "--root", "M"}, "0x400007", true, 0x400007, {"I50", "M"}, false},
        {{"-root"}, "4194311", true, 4194311, {}, false},
        {{"--window-id", "0x2a", "P3"}, nullptr, true, 0x2a, {"P3"}, false},
        // The settings dialog's preview passes both: the window id wins.
        {{"-root", "-window-id", "77"}, "0x400007", true, 77, {}, false},
        {{"--window-id=0X1F", "--root"}, "0x400007", true, 0x1f, {}, false},
        {{"--window-id"}, nullptr, true, 0, {}, true},
        {{"--window-id", "root"}, nullptr, true, 0, {}, true},
        {{"--root"}, "window", true, 0, {}, true},
        // Words of the program that only look like options are left alone.
        {{"-", "--", "rootI5", "-rooted"},
         nullptr,
         false,
         0,
         {"-", "--", "rootI5", "-rooted"},
         false},
    };
    for (const Case &c : cases) {
        // The call removes words from the vector it is given, so it works on a copy and c.words
        // stays whole for the failure messages.
        std::vector<std::string> words = c.words;
        const ScreensaverRequest request = takeScreensaverOptions(words, c.environment);
        const std::string where = ::testing::PrintToString(c.words);
        EXPECT_EQ(request.wanted, c.wanted) << where;
        EXPECT_EQ(!request.error.empty(), c.error) << where << ": " << request.error;
        if (!c.error) {
            EXPECT_EQ(request.window, c.window) << where;
        }
        // Holds after an error too: for "--window-id root" both the option and its unusable value
        // are gone.
        EXPECT_EQ(words, c.rest) << where;
    }
}

TEST(ScreensaverOptions, WindowIdsAreHexadecimalOrDecimalXIds) {
    EXPECT_EQ(windowIdNumber("0x1c00003"), 0x1c00003u);
    EXPECT_EQ(windowIdNumber("29360131"), 29360131u);
    EXPECT_EQ(windowIdNumber("0x1FFFFFFF"), 0x1fffffffu);
    // A refused text gives no number at all, not the part that could be read: "12ab" is not 12.
    // 0x20000000 is one more than the largest id accepted above.
    for (const char *bad : {"", "0x", "0", "0x0", "12ab", "-5", "+5", " 5", "0x20000000",
                            "99999999999", "0x1c00003 "}) {
        EXPECT_EQ(windowIdNumber(bad), std::nullopt) << '"' << bad << '"';
    }
}

} // namespace
