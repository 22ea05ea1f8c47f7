/*
 * Checks how the browser's names for key positions become keyboard usage codes, and how the key
 * table turns those codes into PC scan codes. One table runs each name through both steps, so a
 * failure shows which step is wrong. The other tests cover modifiers, the higher function keys and
 * names that must give 0, the value for no key.
 */
#include "platform/host/keytable.h"
#include "platform/web/web_backend.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Case {
    std::string_view code;
    int usage;
    std::uint8_t pcScan; // what the key table makes of that position
};

TEST(DomKeys, NamesGiveThePositionsOfThePcKeys) {
    const Case cases[] = {
        {"KeyA", 4, 30},
        {"KeyQ", 20, 16},
        {"KeyZ", 29, 44},
        {"Digit1", 30, 2},
        {"Digit9", 38, 10},
        {"Digit0", 39, 11},
        {"Enter", 40, scan::enter},
        {"Escape", 41, scan::escape},
        {"Backspace", 42, scan::backspace},
        {"Space", 44, scan::space},
        {"Minus", 45, 12},
        {"Equal", 46, 13},
        {"F1", 58, scan::f1},
        {"F10", 67, scan::f10},
        {"F12", 69, 88},
        {"ArrowUp", 82, scan::up},
        {"ArrowLeft", 80, scan::left},
        {"PageDown", 78, scan::pageDown},
        {"Numpad7", 95, scan::home},
        {"Numpad0", 98, scan::insert},
        {"NumpadEnter", 88, scan::enter},
        {"Backquote", 53, 41},
        {"Slash", 56, 53},
        {"IntlBackslash", 100, 86},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // KeyA, for example, must give usage 4, and usage 4 must give scan code 30.
        EXPECT_EQ(c.usage, usageCodeForDomCode(c.code));
        EXPECT_EQ(c.pcScan, pcScanCode(usageCodeForDomCode(c.code)));
    }
}

TEST(DomKeys, ModifiersAndFunctionKeysBeyondTwelve) {
    EXPECT_EQ(usage::leftCtrl, usageCodeForDomCode("ControlLeft"));
    EXPECT_EQ(226, usageCodeForDomCode("AltLeft"));
    EXPECT_EQ(230, usageCodeForDomCode("AltRight"));
    EXPECT_EQ(usage::rightGui, usageCodeForDomCode("MetaRight"));
    EXPECT_EQ(usage::rightGui, usageCodeForDomCode("OSRight")); // older browsers' name
    // The function keys are two separate runs: F1 to F12 are 58 to 69, but F13 to F24 are 104 to
    // 115.
    EXPECT_EQ(104, usageCodeForDomCode("F13"));
    EXPECT_EQ(115, usageCodeForDomCode("F24"));
}

TEST(DomKeys, UnknownOrMalformedNamesGiveNoKey) {
    // Case matters, and F0 and F25 lie just outside the range of function keys.
    for (const std::string_view code : {"", "Key", "Keya", "KeyAB", "Digit", "Digit10", "F0", "F25",
                                        "F1x", "Unidentified", "Fn", "enter"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(0, usageCodeForDomCode(code));
    }
}

} // namespace
