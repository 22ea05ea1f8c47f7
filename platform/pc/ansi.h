// The PC's 16 text colours as ANSI (SGR) colour codes: what a terminal is sent for them.
#pragma once

namespace ansi {
// Text colour numbers 0..7 in the order of the ANSI colours.
constexpr int colourOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The code that sets text colour 0..15 as the foreground: 30..37, bright 90..97.
constexpr int foreground(int textColour) {
    return (textColour >= 8 ? 90 : 30) + colourOrder[textColour & 7];
}
// The code that sets text colour 0..7 as the background: 40..47.
constexpr int background(int textColour) {
    return 40 + colourOrder[textColour & 7];
}
} // namespace ansi
