// The real conversion for reals typed at prompts.
#pragma once

#include <string_view>

// Blanks, sign, digits with an optional point and exponent; a bad number, or one the real
// type cannot hold, gives 0.
double convertReal(std::string_view text);
