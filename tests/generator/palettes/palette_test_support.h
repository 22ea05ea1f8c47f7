// Small helpers shared by the palette tests.
#pragma once

#include "generator/palettes/palette_colours.h"

#include <ostream>

inline std::ostream &operator<<(std::ostream &out, const Rgb &c) {
    return out << '(' << c.red << ", " << c.green << ", " << c.blue << ')';
}

// A colour at an entry of a palette, as a table row.
struct EntryColour {
    int entry;
    Rgb colour;
};

inline Palette storedPalette(int number) {
    Palette palette{};
    copyStoredPalette(static_cast<std::int16_t>(number), palette);
    return palette;
}

inline int channelOf(const Palette &palette, int entry, int channel) {
    return palette[3 * entry + channel];
}
