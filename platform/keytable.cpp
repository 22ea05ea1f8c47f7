/*
 * Turns a character into the scan code of the US key that types it: control keys are matched
 * first, then the rows are searched, and a key's place in its row is added to the row's first
 * code.
 */
#include "platform/keytable.h"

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
    // Ctrl+C arrives as 3 and becomes 'c', at offset 3 in the row from 43, so 46; 8, 9 and 13 have
    // already returned above.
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
