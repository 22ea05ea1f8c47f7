#include "platform/host/keytable.h"

#include "platform/pc/code_page.h"

#include <iterator>
#include <string_view>

namespace {
// Each row of the US keyboard with its first scan code; unshifted and shifted.
struct KeyRow {
    std::uint8_t firstScanCode;
    std::string_view plain;
    std::string_view shifted;
};
constexpr KeyRow keyRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
} // namespace

std::uint8_t scanCodeForCharacter(std::uint8_t character) {
    switch (character) {
    case 27:
        return scan::escape;
    case 8:
        return scan::backspace;
    case 9:
        return scan::tab;
    case 13:
        return scan::enter;
    case ' ':
        return scan::space;
    default:
        break;
    }
    if (character >= 1 && character <= 26) {
        character = static_cast<std::uint8_t>('a' + character - 1);
    }
    for (const KeyRow &row : keyRows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            const auto at = keys.find(static_cast<char>(character));
            if (at != std::string_view::npos) {
                return static_cast<std::uint8_t>(row.firstScanCode + at);
            }
        }
    }
    return 0;
}

// ---- keys of the host keyboard ----

namespace {

// PC scan codes by USB HID usage code, from usage 4 (A) to 100 (the key left of Z on
// ISO keyboards); the modifier keys (224..231) follow separately.
constexpr std::uint8_t scanCodeByUsage[101] = {
    0, 0, 0, 0,                                         // 0..3: no key
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50, // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44, // N..Z
    2, 3, 4, 5, 6, 7, 8, 9, 10, 11,                     // 1..0
    28, 1, 14, 15, 57,                                  // Enter Esc BS Tab Space
    12, 13, 26, 27, 43, 43, 39, 40, 41, 51, 52, 53,     // - = [ ] \ # ; ' ` , . /
    58,                                                 // Caps Lock
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 87, 88,     // F1..F12
    55, 70, 0,                                          // PrtSc ScrLk Pause
    82, 71, 73, 83, 79, 81, 77, 75, 80, 72,             // Ins Home PgUp Del End
                                                        // PgDn Right Left Down Up
    69, 53, 55, 74, 78, 28,                             // NumLk / * - + Enter
    79, 80, 81, 75, 76, 77, 71, 72, 73, 82, 83,         // keypad 1..9 0 .
    86,                                                 // ISO key left of Z
};

// Left Ctrl, Left Shift, Left Alt, Left GUI, then the same on the right.
constexpr std::uint8_t scanCodeOfModifier[8] = {29, 42, 56, 0, 29, 54, 56, 0};

// A key that gives character 0 and a scan code that depends on Shift, Ctrl and Alt.
struct ExtendedKey {
    std::uint8_t plain, shift, ctrl, alt;

    std::uint8_t with(Modifiers held) const {
        return held.alt ? alt : held.ctrl ? ctrl : held.shift ? shift : plain;
    }
};

constexpr ExtendedKey functionKeys[12] = {
    {59, 84, 94, 104},  {60, 85, 95, 105},  {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},  {64, 89, 99, 109},  {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
};

// The cursor block by scan code (71..83); the keypad keys share these scan codes.
constexpr ExtendedKey cursorKey(std::uint8_t scanCode) {
    switch (scanCode) {
    case scan::home:
        return {71, 71, 119, 151};
    case scan::up:
        return {72, 72, 141, 152};
    case scan::pageUp:
        return {73, 73, 132, 153};
    case scan::left:
        return {75, 75, 115, 155};
    case scan::right:
        return {77, 77, 116, 157};
    case scan::end:
        return {79, 79, 117, 159};
    case scan::down:
        return {80, 80, 145, 160};
    case scan::pageDown:
        return {81, 81, 118, 161};
    case scan::insert:
        return {82, 82, 146, 162};
    case scan::del:
        return {83, 83, 147, 163};
    default:
        return {0, 0, 0, 0};
    }
}

constexpr int usageInsert = 73, usageUp = 82;
constexpr int usageKeypadSlash = 84;

KeyResult give(std::uint8_t character, std::uint8_t scanCode) {
    return {KeyOutcome::entry, KeyEntry{character, scanCode}};
}

constexpr KeyResult nothing{};
constexpr KeyResult typesText{KeyOutcome::typesText, {}};

Modifiers heldWith(const HostKeyPress &press) {
    return {press.shift, press.ctrl, press.alt};
}

KeyResult extendedEntry(std::uint8_t code) {
    return code != 0 ? give(0, code) : nothing;
}

bool isKeypadDigit(int usageCode) {
    return usageCode >= usage::keypad1 && usageCode <= usage::keypadPeriod;
}

// Esc, Enter, Backspace and Tab, which give control characters.
KeyResult controlKeyEntry(const HostKeyPress &press, std::uint8_t scanCode) {
    switch (press.usageCode) {
    case usage::escape:
        return press.alt ? give(0, scanCode) : give(27, scanCode);
    case usage::enter:
    case usage::keypadEnter:
        if (press.alt) {
            return {KeyOutcome::toggleFullscreen, {}};
        }
        return give(press.ctrl ? 10 : 13, scan::enter);
    case usage::backspace:
        return press.alt ? give(0, scanCode) : give(press.ctrl ? 127 : 8, scanCode);
    case usage::tab:
        return press.alt     ? give(0, 165)
               : press.ctrl  ? give(0, 148)
               : press.shift ? give(0, scanCode)
                             : give(9, scanCode);
    default:
        return nothing;
    }
}

KeyResult letterEntry(const HostKeyPress &press, std::uint8_t scanCode) {
    if (press.alt) {
        return give(0, scanCode);
    }
    if (!press.ctrl) {
        return typesText;
    }
    const char letter = press.layoutLetter >= 'a' && press.layoutLetter <= 'z'
                            ? press.layoutLetter
                            : static_cast<char>('a' + press.usageCode - usage::a);
    if (letter == 'c') {
        return {KeyOutcome::interrupt, {}};
    }
    return give(static_cast<std::uint8_t>(letter - 'a' + 1), scanCode);
}

} // namespace

std::uint8_t functionKeyScanCode(int number, Modifiers held) {
    return number >= 1 && number <= 12 ? functionKeys[number - 1].with(held) : 0;
}

std::uint8_t cursorKeyScanCode(std::uint8_t scanCode, Modifiers held) {
    return cursorKey(scanCode).with(held);
}

std::uint8_t pcScanCode(int usageCode) {
    if (usageCode >= 0 && usageCode < static_cast<int>(std::size(scanCodeByUsage))) {
        return scanCodeByUsage[usageCode];
    }
    if (usageCode >= usage::leftCtrl && usageCode <= usage::rightGui) {
        return scanCodeOfModifier[usageCode - usage::leftCtrl];
    }
    return 0;
}

KeyResult translateKeyPress(const HostKeyPress &press) {
    const int key = press.usageCode;
    const std::uint8_t scanCode = pcScanCode(key);
    if (key >= usage::leftCtrl && key <= usage::rightGui) {
        return nothing;
    }
    if (key == usage::pause) {
        return press.ctrl ? KeyResult{KeyOutcome::interrupt, {}} : nothing;
    }
    if (key >= usage::f1 && key <= usage::f12) {
        return extendedEntry(functionKeyScanCode(key - usage::f1 + 1, heldWith(press)));
    }
    if (key >= usageInsert && key <= usageUp) {
        return extendedEntry(cursorKeyScanCode(scanCode, heldWith(press)));
    }
    if (isKeypadDigit(key)) {
        // Without Num Lock (or with it and Shift) the keypad is the cursor block.
        if (press.numLock == press.shift) {
            return extendedEntry(cursorKeyScanCode(scanCode, heldWith(press)));
        }
        return press.alt || press.ctrl ? nothing : typesText;
    }
    if (const KeyResult control = controlKeyEntry(press, scanCode);
        control.outcome != KeyOutcome::nothing) {
        return control;
    }
    if (key >= usage::a && key <= usage::z) {
        return letterEntry(press, scanCode);
    }
    if (key == usage::space) {
        return press.alt || press.ctrl ? give(' ', scanCode) : typesText;
    }
    if (press.alt) {
        const bool mainBlock = scanCode != 0 && key < usageKeypadSlash;
        return mainBlock ? give(0, altScanCode(scanCode)) : nothing;
    }
    // Ctrl with a digit or sign gives nothing; every other key may type text on the
    // user's layout (keys that type none simply bring no text).
    return press.ctrl ? nothing : typesText;
}

KeyEntry typedCharacterEntry(char32_t character) {
    const std::uint8_t code = unicodeToCp437(character);
    return {code, scanCodeForCharacter(code)};
}

std::vector<KeyEntry> keyTextEntries(std::string_view utf8, std::uint8_t scanCode) {
    std::vector<KeyEntry> entries;
    std::size_t at = 0;
    while (at < utf8.size()) {
        KeyEntry entry = typedCharacterEntry(nextUtf8Character(utf8, at));
        if (entry.character == 0) {
            continue;
        }
        if (entry.character < 0x80 && scanCode != 0) {
            entry.scanCode = scanCode;
        }
        entries.push_back(entry);
    }
    return entries;
}
