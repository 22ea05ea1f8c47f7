/*
 * Checks the palettes that generatePalette computes for numbers 0 to 11 by writing into a caller's
 * Palette and reading it back, either through entryOf or as 768 raw bytes. Fixed formulas are
 * compared at chosen entries, then for properties that hold over a whole palette. Number 6 depends
 * on the shared random generator, so its test replays the same seed to predict the colours. The
 * tests that reach number 6 install a HeadlessMachine first; the others call the formulas without
 * one.
 */
#include "generator/palettes/palettes.h"
#include "palette_test_support.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One formula with the entries that tell it apart, mostly those on either side of a break in a
// ramp, where an off-by-one would show.
struct FormulaCase {
    int number;
    std::vector<EntryColour> telling;
};

// Number 6 is left out because its colours depend on the seed. The pairs pin the breaks: in
// palette 1, entry 63 is full red (63, 0, 0), entry 64 restarts at black, and entry 127 is full
// blue.
TEST(GeneratedPalettes, TellingEntriesOfEveryFormula) {
    const FormulaCase cases[] = {
        {0,
         {{1, {0, 63, 0}},
          {2, {1, 62, 0}},
          {64, {63, 0, 0}},
          {65, {63, 0, 0}},
          {128, {0, 0, 63}},
          {129, {0, 0, 63}},
          {192, {0, 63, 0}},
          {193, {55, 0, 0}},
          {255, {55, 0, 62}}}},
        {1,
         {{63, {63, 0, 0}},
          {64, {0, 0, 0}},
          {127, {0, 0, 63}},
          {191, {63, 63, 0}},
          {192, {0, 0, 0}},
          {255, {0, 63, 0}}}},
        {2, {{63, {63, 0, 63}}, {127, {63, 31, 0}}, {191, {63, 63, 0}}, {255, {0, 63, 0}}}},
        {3,
         {{1, {0, 0, 48}},
          {2, {14, 14, 63}},
          {30, {42, 42, 63}},
          {31, {42, 41, 63}},
          {58, {63, 0, 63}},
          {59, {63, 0, 62}},
          {86, {63, 14, 14}},
          {142, {63, 63, 0}},
          {170, {14, 63, 14}},
          {226, {0, 63, 63}},
          {254, {14, 14, 63}},
          {255, {0, 0, 48}}}},
        {4,
         {{1, {0, 0, 0}},
          {2, {1, 0, 0}},
          {3, {1, 0, 0}},
          {127, {63, 0, 0}},
          {128, {0, 0, 0}},
          {255, {0, 0, 63}}}},
        {5,
         {{1, {0, 0, 48}},
          {2, {14, 14, 63}},
          {30, {28, 28, 63}},
          {31, {34, 41, 63}},
          {58, {55, 0, 63}},
          {59, {63, 0, 61}},
          {86, {63, 14, 7}},
          {87, {63, 14, 14}},
          {254, {14, 7, 63}},
          {255, {0, 0, 48}}}},
        {7,
         {{1, {3, 3, 4}},
          {15, {3, 3, 60}},
          {16, {15, 3, 0}},
          {95, {63, 3, 60}},
          {175, {3, 63, 60}},
          {255, {3, 13, 60}}}},
        {8, {{1, {4, 3, 3}}, {16, {0, 3, 15}}, {95, {60, 3, 63}}, {255, {60, 13, 3}}}},
        {9,
         {{63, {63, 0, 63}},
          {65, {1, 0, 0}},
          {128, {0, 0, 0}},
          {191, {63, 0, 0}},
          {255, {0, 0, 63}}}},
        {10,
         {{7, {0, 0, 56}},
          {8, {0, 0, 0}},
          {9, {8, 0, 0}},
          {15, {56, 0, 0}},
          {16, {12, 0, 0}},
          {95, {56, 0, 60}},
          {255, {56, 10, 0}}}},
        {11,
         {{31, {62, 0, 0}},
          {32, {0, 0, 0}},
          {161, {2, 1, 0}},
          {191, {62, 31, 0}},
          {223, {0, 62, 62}},
          {255, {0, 31, 62}}}},
    };
    for (const FormulaCase &c : cases) {
        Palette palette{};
        generatePalette(c.number, palette);
        for (const EntryColour &t : c.telling) {
            EXPECT_EQ(entryOf(palette, t.entry), t.colour)
                << "palette " << c.number << " entry " << t.entry;
        }
    }
}

// Every formula writes all 256 entries with 6-bit components, whatever the palette held.
TEST(GeneratedPalettes, EveryFormulaWritesEveryEntry) {
    HeadlessMachine m;
    setMachine(&m);
    for (int number = 0; number <= 11; ++number) {
        Palette palette;
        // 0xFF is 255, above the limit of 63, so a byte the formula skips fails the check below.
        palette.fill(0xFF);
        generatePalette(number, palette);
        for (int i = 0; i < 768; ++i) {
            ASSERT_LE(palette[i], 63) << "palette " << number << " byte " << i;
        }
    }
}

// Colours advance once per two entries: 2 and 3 both hold (1, 0, 0). Stepping by 2 keeps e + 1 at
// 255 or lower.
TEST(GeneratedPalettes, RedBlueHoldsEveryValueTwice) {
    Palette palette{};
    generatePalette(4, palette);
    for (int e = 0; e < 256; e += 2) {
        EXPECT_EQ(entryOf(palette, e), entryOf(palette, e + 1)) << "entry " << e;
    }
}

// The bound is reached, not just respected: entry 95 in the table above has blue 60.
TEST(GeneratedPalettes, DoubleStepStaysAtOrBelowSixty) {
    Palette palette{};
    generatePalette(10, palette);
    for (int i = 0; i < 768; ++i) {
        EXPECT_LE(palette[i], 60) << "byte " << i;
    }
}

// Palette 6 is entry 0 black and then, entry by entry, red, green and blue drawn as
// random(64) from the shared generator: 765 draws that the patterns see afterwards.
TEST(GeneratedPalettes, RandomPaletteDrawsRedGreenBlueInEntryOrder) {
    HeadlessMachine m;
    setMachine(&m);
    setRandSeed(12345);
    std::vector<int> draws;
    for (int i = 0; i < 765; ++i) {
        draws.push_back(random(64));
    }
    // Taken before the reseed below, so that the final seed of generatePalette can be compared
    // with that of 765 plain draws; an extra or missing draw would shift later random values.
    const std::uint32_t seedAfterDraws = randSeed();

    setRandSeed(12345);
    Palette palette;
    palette.fill(0xFF);
    generatePalette(6, palette);
    EXPECT_EQ(randSeed(), seedAfterDraws);
    // Entry 0 takes no draw, which is why 255 entries of three components need 765 draws and not
    // 768.
    EXPECT_EQ(entryOf(palette, 0), black);
    for (int e = 1; e < 256; ++e) {
        // Entry 1 uses draws 0 to 2 and entry 255 uses draws 762 to 764, the last ones.
        const int d = 3 * (e - 1);
        ASSERT_EQ(entryOf(palette, e), (Rgb{draws[d], draws[d + 1], draws[d + 2]}))
            << "entry " << e;
    }

    // No reseed here: the second palette continues from where the first left the generator, so it
    // must differ.
    Palette second{};
    generatePalette(6, second);
    EXPECT_NE(second, palette);
}

} // namespace
