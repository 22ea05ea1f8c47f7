// The PC keyboard's scan codes (set 1, as the BIOS reports them) and the table that
// maps the keys of a host keyboard onto them.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace scan {
constexpr std::uint8_t escape = 1, backspace = 14, tab = 15, enter = 28, space = 57;
constexpr std::uint8_t f1 = 59, f10 = 68, home = 71, up = 72, pageUp = 73, left = 75, right = 77,
                       end = 79, down = 80, pageDown = 81, insert = 82, del = 83, altF1 = 104;
} // namespace scan

// The scan code of the key that types `character` on a US keyboard; for Ctrl+letter
// (1..26) that of the letter; 0 when no key types it.
std::uint8_t scanCodeForCharacter(std::uint8_t character);

// Shift, Ctrl and Alt as held with a key. Where several are held, Alt counts before Ctrl
// and Ctrl before Shift.
struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The scan code of function key F1..F12 (`number` 1..12) with the modifiers held: F1..F10
// 59..68, with Shift 84..93, with Ctrl 94..103, with Alt 104..113; F11 and F12 133 and
// 134, with Shift 135 and 136, with Ctrl 137 and 138, with Alt 139 and 140.
std::uint8_t functionKeyScanCode(int number, Modifiers held);
// The scan code of a key of the cursor block (`scanCode` Home 71 .. Del 83, which the
// keypad shares) with the modifiers held: Ctrl and Alt give codes of their own, Shift
// changes nothing; 0 for the keypad keys that are no cursor keys.
std::uint8_t cursorKeyScanCode(std::uint8_t scanCode, Modifiers held);
// The scan code that Alt with the key of `scanCode` gives: 120..129 for the digits 1..0,
// 130 and 131 for - and =, the key's own for the others.
constexpr std::uint8_t altScanCode(std::uint8_t scanCode) {
    constexpr std::uint8_t digit1 = 2, equals = 13, altDigit1 = 120;
    return scanCode >= digit1 && scanCode <= equals
               ? static_cast<std::uint8_t>(altDigit1 + scanCode - digit1)
               : scanCode;
}

// ---- keys of the host keyboard ----

// Host keys are named by their USB HID usage code (keyboard page), which names a key
// by its position on the keyboard whatever the layout; SDL's scancodes are these codes.
namespace usage {
constexpr int a = 4, z = 29, digit1 = 30, digit0 = 39, enter = 40, escape = 41, backspace = 42,
              tab = 43, space = 44, f1 = 58, f12 = 69, pause = 72, keypadEnter = 88, keypad1 = 89,
              keypad0 = 98, keypadPeriod = 99, leftCtrl = 224, rightGui = 231;
}

// The PC scan code of the key at this position; 0 for keys the PC keyboard lacks.
std::uint8_t pcScanCode(int usageCode);

struct HostKeyPress {
    int usageCode = 0;
    // The letter a..z that the key types on the user's layout, else 0.
    char layoutLetter = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool numLock = false;
};

enum class KeyOutcome {
    typesText,        // the character comes with the text the key types
    entry,            // the key gives `entry`
    toggleFullscreen, // Alt+Enter
    interrupt,        // Ctrl+C or Ctrl+Break: the program ends as on SIGINT
    nothing,          // a modifier, or a combination the PC keyboard does not give
};

struct KeyResult {
    KeyOutcome outcome = KeyOutcome::nothing;
    KeyEntry entry{};
};

// What a key press gives in the BIOS keyboard buffer, as the PC's BIOS would have
// stored it: extended keys (function keys, cursor keys) as 0 and their scan code, with
// the Shift, Ctrl and Alt variants of the function and cursor keys; Alt with a key as 0
// and its scan code; Ctrl with a letter as its control character; Esc, Enter, Backspace
// and Tab as their control characters. Keys that type text leave the character to the
// text that the host's layout produces (keyTextEntries).
KeyResult translateKeyPress(const HostKeyPress &press);

// The buffer entry for a character typed as text, however the host typed it: the code
// page 437 character with the scan code of the US key that types it, which is 0 for the
// characters beyond ASCII; character 0 where code page 437 lacks it (it is dropped).
KeyEntry typedCharacterEntry(char32_t character);

// The buffer entries for text (UTF-8) that a key typed: each character that code page 437
// has (typedCharacterEntry), an ASCII character with `scanCode` (the key's position) where
// that is known.
std::vector<KeyEntry> keyTextEntries(std::string_view utf8, std::uint8_t scanCode);
