// The PC keyboard's scan codes (set 1, as the BIOS reports them) and the table that
// maps the keys of a host keyboard onto them.
#pragma once

#include <cstdint>

namespace scan {
constexpr std::uint8_t escape = 1, backspace = 14, tab = 15, enter = 28, space = 57;
constexpr std::uint8_t f1 = 59, f10 = 68, home = 71, up = 72, pageUp = 73, left = 75, right = 77,
                       end = 79, down = 80, pageDown = 81, insert = 82, del = 83, altF1 = 104;
} // namespace scan

// The scan code of the key that types `character` on a US keyboard; for Ctrl+letter
// (1..26) that of the letter; 0 when no key types it.
std::uint8_t scanCodeForCharacter(std::uint8_t character);
