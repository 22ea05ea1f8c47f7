// Palettes 0..11, computed by formula. All but the random palette 6 are pure functions of
// the entry number, and are available at compile time.
#pragma once

#include "generator/palettes/palette_colours.h"

constexpr int randomPaletteNumber = 6;

// The two 16-value ramps of the step palettes 7, 8 and 10.
constexpr int stepRed(int j) {
    if (j <= 5) {
        return 12 * j + 3;
    }
    if (j <= 9) {
        return 12 * (10 - j) + 3;
    }
    return 3;
}

constexpr int stepGreen(int j) {
    if (j <= 5) {
        return 3;
    }
    if (j <= 10) {
        return 12 * (j - 5) + 3;
    }
    return 10 * (16 - j) + 3;
}

constexpr Rgb basic(int e) {
    if (e == 0) {
        return black;
    }
    if (e <= 64) {
        return {e - 1, 64 - e, 0};
    }
    if (e <= 128) {
        return {128 - e, 0, e - 65};
    }
    if (e <= 192) {
        return {0, e - 129, 192 - e};
    }
    return {55, 0, e - 193};
}

// Four quarters of 64 entries, each rising from black to the quarter's colour.
constexpr Rgb quarters(int e, const Rgb (&top)[4]) {
    const int i = e % 64;
    const Rgb &c = top[e / 64];
    return {c.red * i / 2, c.green * i / 2, c.blue * i / 2};
}

// Nine bands of 28 entries between two fixed ends, for palettes 3 ("pal001") and 5 ("pastel").
constexpr Rgb ninebands(int e, bool pastel) {
    if (e == 0) {
        return black;
    }
    if (e == 1 || e == 255) {
        return {0, 0, 48};
    }
    if (e == 2) {
        return {14, 14, 63};
    }
    const int k = (e - 3) / 28;
    const int i = e - 2 - 28 * k;
    const int a = pastel ? i / 2 + 14 : i + 14;
    const int b = pastel ? 3 * i / 4 + 34 : 3 * i / 4 + 42;
    const int c = pastel ? 63 - 2 * i : 63 - 7 * i / 4;
    const int d = 42 - 3 * i / 2;
    const int h = i / 2;
    const Rgb bands[9] = {{a, a, 63}, {b, d, 63}, {63, h, c}, {63, a, a}, {63, b, d},
                          {c, 63, h}, {a, 63, a}, {d, 63, b}, {h, c, 63}};
    return bands[k];
}

constexpr Rgb doubleStep(int e) {
    const int j = e / 16;
    const int b = e % 16;
    if (b <= 7) {
        return {stepRed(j) - 3, stepGreen(j) - 3, 8 * b};
    }
    return {8 * (b - 8), stepGreen(j) - 3, stepRed(j) - 3};
}

constexpr Rgb eightColour(int e) {
    const int i = e % 32;
    const int c = 2 * i;
    const Rgb bands[8] = {{c, 0, 0}, {0, 0, c}, {c, c, 0}, {0, c, 0},
                          {c, 0, c}, {c, i, 0}, {0, c, c}, {0, i, c}};
    return bands[e / 32];
}

// Entry e of formula `number` (any of 0..11 but 6).
constexpr Rgb formulaColour(int number, int e) {
    // Quarter colours are given at twice their size so that "i div 2" stays exact.
    constexpr Rgb redBlueYellowGreen[4] = {{2, 0, 0}, {0, 0, 2}, {2, 2, 0}, {0, 2, 0}};
    constexpr Rgb purpleOrangeYellowGreen[4] = {{2, 0, 2}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}};
    constexpr Rgb purpleOrangeRedBlue[4] = {{2, 0, 2}, {2, 1, 0}, {2, 0, 0}, {0, 0, 2}};
    switch (number) {
    case 0:
        return basic(e);
    case 1:
        return quarters(e, redBlueYellowGreen);
    case 2:
        return quarters(e, purpleOrangeYellowGreen);
    case 3:
        return ninebands(e, false);
    case 4:
        return e < 128 ? Rgb{e % 128 / 2, 0, 0} : Rgb{0, 0, e % 128 / 2};
    case 5:
        return ninebands(e, true);
    case 7:
        return {stepRed(e / 16), stepGreen(e / 16), 4 * (e % 16)};
    case 8:
        return {4 * (e % 16), stepGreen(e / 16), stepRed(e / 16)};
    case 9:
        return quarters(e, purpleOrangeRedBlue);
    case 10:
        return doubleStep(e);
    case 11:
        return eightColour(e);
    default:
        return black;
    }
}

constexpr Palette formulaPalette(int number) {
    Palette palette{};
    for (int e = 0; e < 256; ++e) {
        setEntry(palette, e, formulaColour(number, e));
    }
    return palette;
}
