// The number conversion for everything the user types: blanks, sign, decimal or $hex;
// a bad number gives 0.
#pragma once

#include "generator/engine/fixed_point.h" // low16, what a 16-bit setting keeps of a number

#include <cstdint>
#include <string_view>

std::int32_t convertNumber(std::string_view text);
