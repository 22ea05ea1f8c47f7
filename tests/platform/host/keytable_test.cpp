/*
 * Checks the two ways a host key reaches the PC's keyboard buffer. A key press, given by its USB
 * usage code and modifiers, is either turned into a buffer entry at once or reported as something
 * else, such as text still to come, an interrupt or the fullscreen switch. Text that the host's
 * layout produces is turned into entries separately, with the scan code of the key that typed it.
 * Both rest on the table from usage codes to scan codes, which is checked first.
 */
#include "platform/host/keytable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scan codes follow the place of a key and not its label. For letters and digits the expected
// value comes from scanCodeForCharacter, so the two tables are checked against each other; the
// remaining keys have their codes written out.
TEST(HostKeys, PositionsGiveTheScanCodesOfTheUsKeysThere) {
    // The US character at each position of the main block, by USB HID usage code.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz"; // usage 4..29
    // The 0 stands last because its usage code, 39, follows that of the 9.
    const std::string digits = "1234567890";                  // usage 30..39
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(pcScanCode(4 + i), scanCodeForCharacter(static_cast<std::uint8_t>(letters[i])))
            << letters[i];
    }
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pcScanCode(30 + i), scanCodeForCharacter(static_cast<std::uint8_t>(digits[i])))
            << digits[i];
    }
    struct Case {
        int usageCode;
        int scanCode;
    };
    // Scan code 0 means that the PC has no such key. Usage codes below, between and beyond the
    // known ones must give it too, so -1 and 1000 are tried as well as 101.
    const Case cases[] = {
        {40, 28},  {41, 1},   {42, 14},  {43, 15},  {44, 57},  // Enter Esc Backspace Tab Space
        {45, 12},  {46, 13},  {47, 26},  {48, 27},  {49, 43},  // - = [ ] backslash
        {51, 39},  {52, 40},  {53, 41},  {54, 51},  {55, 52},  // ; ' ` , .
        {56, 53},  {58, 59},  {67, 68},  {68, 87},  {69, 88},  // / F1 F10 F11 F12
        {73, 82},  {74, 71},  {75, 73},  {76, 83},  {77, 79},  // Ins Home PgUp Del End
        {78, 81},  {79, 77},  {80, 75},  {81, 80},  {82, 72},  // PgDn Right Left Down Up
        {88, 28},  {89, 79},  {93, 76},  {96, 72},  {98, 82},  // keypad Enter 1 5 8 0
        {99, 83},  {100, 86}, {224, 29}, {225, 42}, {226, 56}, // keypad . ISO LCtrl LShift LAlt
        {229, 54}, {0, 0},    {101, 0},  {227, 0},  {-1, 0},   // RShift, keys the PC lacks
        {232, 0},  {1000, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pcScanCode(c.usageCode), c.scanCode) << "usage " << c.usageCode;
    }
}

// Separate bits, so that a case can combine them with |.
enum Modifier { none = 0, shift = 1, ctrl = 2, alt = 4, numLock = 8 };

// A layoutLetter of 0 says that the layout gives no Latin letter for the key; the Ctrl cases use
// it to tell the two ways of finding the control character apart.
HostKeyPress press(int usageCode, int modifiers = none, char layoutLetter = 0) {
    HostKeyPress p;
    p.usageCode = usageCode;
    p.layoutLetter = layoutLetter;
    p.shift = (modifiers & shift) != 0;
    p.ctrl = (modifiers & ctrl) != 0;
    p.alt = (modifiers & alt) != 0;
    p.numLock = (modifiers & numLock) != 0;
    return p;
}

TEST(HostKeys, KeyPressesGiveWhatTheBiosStored) {
    using enum KeyOutcome;
    struct Case {
        const char *name;
        HostKeyPress key;
        KeyOutcome outcome;
        // These defaults serve the outcomes that store no entry; the loop does not compare them
        // there.
        int character = 0;
        int scanCode = 0;
    };
    // The function keys show how modifiers choose the code: F1 is 59 plain, 84 with Shift and 104
    // with Alt, and Alt wins when Shift is held too. Ctrl with a letter takes the character from
    // the layout and the scan code from the position, so Ctrl+A on the Q position gives 1 and 16.
    // Without a layout letter the US key decides: usage 8 is E, the fifth letter, so 5. Num Lock
    // turns a keypad digit into text, and Shift undoes that.
    const Case cases[] = {
        {"F1", press(58), entry, 0, 59},
        {"F10", press(67), entry, 0, 68},
        {"Shift+F1", press(58, shift), entry, 0, 84},
        {"Ctrl+F10", press(67, ctrl), entry, 0, 103},
        {"Alt+F1", press(58, alt), entry, 0, 104},
        {"Alt+Shift+F2", press(59, alt | shift), entry, 0, 105},
        {"F11", press(68), entry, 0, 133},
        {"Alt+F12", press(69, alt), entry, 0, 140},
        {"Up", press(82), entry, 0, 72},
        {"Left", press(80), entry, 0, 75},
        {"Right", press(79), entry, 0, 77},
        {"Down", press(81), entry, 0, 80},
        {"Page Up", press(75), entry, 0, 73},
        {"Page Down", press(78), entry, 0, 81},
        {"Home", press(74), entry, 0, 71},
        {"End", press(77), entry, 0, 79},
        {"Ins", press(73), entry, 0, 82},
        {"Del", press(76), entry, 0, 83},
        {"Shift+Up", press(82, shift), entry, 0, 72},
        {"Ctrl+Left", press(80, ctrl), entry, 0, 115},
        {"Ctrl+Page Up", press(75, ctrl), entry, 0, 132},
        {"Alt+Down", press(81, alt), entry, 0, 160},
        {"keypad 8", press(96), entry, 0, 72},
        {"keypad 3", press(91), entry, 0, 81},
        {"keypad 5", press(93), nothing},
        {"keypad 8 with Num Lock", press(96, numLock), typesText},
        {"Shift+keypad 8 with Num Lock", press(96, numLock | shift), entry, 0, 72},
        {"keypad +", press(87), typesText},
        {"Alt+D", press(7, alt), entry, 0, 32},
        {"Alt+X", press(27, alt), entry, 0, 45},
        {"Alt+N", press(17, alt), entry, 0, 49},
        {"Alt+M", press(16, alt), entry, 0, 50},
        {"Alt+Shift+M", press(16, alt | shift), entry, 0, 50},
        {"Alt+1", press(30, alt), entry, 0, 120},
        {"Alt+0", press(39, alt), entry, 0, 129},
        {"Alt+-", press(45, alt), entry, 0, 130},
        {"Alt+=", press(46, alt), entry, 0, 131},
        {"Alt+Shift+1", press(30, alt | shift), entry, 0, 120},
        {"Alt+[", press(47, alt), entry, 0, 26},
        {"Alt+Space", press(44, alt), entry, ' ', 57},
        {"Esc", press(41), entry, 27, 1},
        {"Enter", press(40), entry, 13, 28},
        {"keypad Enter", press(88), entry, 13, 28},
        {"Ctrl+Enter", press(40, ctrl), entry, 10, 28},
        {"Backspace", press(42), entry, 8, 14},
        {"Ctrl+Backspace", press(42, ctrl), entry, 127, 14},
        {"Tab", press(43), entry, 9, 15},
        {"Shift+Tab", press(43, shift), entry, 0, 15},
        {"Ctrl+A", press(4, ctrl, 'a'), entry, 1, 30},
        {"Ctrl+Z", press(29, ctrl, 'z'), entry, 26, 44},
        {"Ctrl+Shift+S", press(22, ctrl | shift, 's'), entry, 19, 31},
        {"Ctrl+A on AZERTY (the Q position)", press(20, ctrl, 'a'), entry, 1, 16},
        {"Ctrl+letter on a non-Latin layout", press(8, ctrl), entry, 5, 18},
        {"Ctrl+C", press(6, ctrl, 'c'), interrupt},
        {"Ctrl+Break", press(72, ctrl), interrupt},
        {"Pause", press(72), nothing},
        {"Alt+Enter", press(40, alt), toggleFullscreen},
        {"Alt+keypad Enter", press(88, alt), toggleFullscreen},
        {"a", press(4, none, 'a'), typesText},
        {"Shift+a", press(4, shift, 'a'), typesText},
        {"1", press(30), typesText},
        {"Space", press(44), typesText},
        {"ISO key", press(100), typesText},
        {"a key the PC lacks", press(135), typesText},
        {"Ctrl+1", press(30, ctrl), nothing},
        {"Left Shift", press(225, shift), nothing},
        {"Left Alt", press(226, alt), nothing},
        {"Alt+keypad 8 with Num Lock", press(96, alt | numLock), nothing},
    };
    for (const Case &c : cases) {
        const KeyResult result = translateKeyPress(c.key);
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // For the other outcomes the entry carries no promise, so its contents are left unchecked.
        if (c.outcome == entry) {
            EXPECT_EQ(result.entry.character, c.character) << c.name;
            EXPECT_EQ(result.entry.scanCode, c.scanCode) << c.name;
        }
    }
}

// The given scan code goes with a character that has a US key, whichever key typed it. A character
// without one gets scan code 0 even when a position is known, and a character the PC's character
// set lacks gives no entry at all.
TEST(HostKeys, TextBecomesBufferEntriesWithTheKeysScanCode) {
    struct Case {
        std::string text;
        std::uint8_t scanCode;
        std::vector<std::pair<int, int>> entries;
    };
    // A scan code of 0 means that the position is unknown, and each character then brings its own
    // US key: "ab" gives 30 and 48. With 45 given, x and y both carry 45. Bytes above 127 in the
    // entries are PC character codes and not Unicode, so é is 0x82.
    const Case cases[] = {
        {"a", 30, {{'a', 30}}},
        {"Q", 30, {{'Q', 30}}},                     // Shift+A on AZERTY: its position
        {"\xC3\xA9", 3, {{0x82, 0}}},               // é typed by the 2 key: no US key
        {"\xE2\x82\xAC", 18, {}},                   // € is dropped
        {"ab", 0, {{'a', 30}, {'b', 48}}},          // no position: the US key's
        {"\xC3\xA4", 0, {{0x84, 0}}},               // ä, no US key types it
        {"x\xFFy\xC3", 45, {{'x', 45}, {'y', 45}}}, // malformed bytes are dropped
        {"\xF0\x9F\x98\x80!", 2, {{'!', 2}}},       // four-byte character dropped
        {"", 30, {}},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<int, int>> entries;
        // Flattened to pairs of ints so that a failure prints readable numbers.
        for (const KeyEntry &e : keyTextEntries(c.text, c.scanCode)) {
            entries.emplace_back(e.character, e.scanCode);
        }
        EXPECT_EQ(entries, c.entries) << c.text;
    }
}

} // namespace
