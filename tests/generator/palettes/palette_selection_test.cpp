/*
 * Checks how a palette number turns into colours on the display. The number goes into settings,
 * buildPalette fills the global currentPalette from a formula or a stored table, and uploadPalette
 * sends that to the machine's dac; autoChangePalette runs the whole chain at a pattern start.
 * Settings, currentPalette and the random seed are shared between tests, so the fixture resets the
 * settings and the seed before each one.
 */
#include "generator/main_loop.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "palette_test_support.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class PaletteSelection : public ::testing::Test {
  protected:
    HeadlessMachine m;
    void SetUp() override {
        setMachine(&m);
        settings = Settings{};
        setRandSeed(4711);
    }
    // Filling with 0xFF first makes entries that a build leaves unwritten visible. The result is a
    // copy, so it stays valid when a later build overwrites currentPalette.
    Palette build(int number) {
        settings.paletteNumber = static_cast<std::int16_t>(number);
        currentPalette.fill(0xFF);
        buildPalette(settings.paletteNumber);
        return currentPalette;
    }
    // Both bytes of each key are nonzero, so keyBufferWiped cannot succeed while one is still
    // stored.
    void typeKeys(const char *keys) {
        for (const char *k = keys; *k != '\0'; ++k) {
            m.pushKey({static_cast<std::uint8_t>(*k), 0x10});
        }
    }
    bool keyBufferWiped() const {
        for (std::uint8_t byte : m.keyboardStore) {
            if (byte != 0) {
                return false;
            }
        }
        return true;
    }
};

// Whatever the palette held before, a build writes all 256 entries and leaves entry 0
// black, also where the source gives another colour there (table 13 holds (12, 12, 12)).
TEST_F(PaletteSelection, EveryBuildWritesAllEntriesAndBlackensEntryZero) {
    // The list takes both ends of the 16-bit range and the numbers on either side of the limits
    // 11/12 and 93/94.
    for (int number : {-32768, -1, 0, 3, 6, 11, 12, 13, 25, 27, 81, 93, 94, 32767}) {
        const Palette built = build(number);
        EXPECT_EQ(entryOf(built, 0), black) << "number " << number;
        for (int i = 0; i < 768; ++i) {
            ASSERT_LE(built[i], 63) << "number " << number << " byte " << i;
        }
    }
    for (int number = 0; number <= 93; ++number) {
        EXPECT_EQ(entryOf(build(number), 0), black) << "number " << number;
    }
}

TEST_F(PaletteSelection, NumberPicksFormulaTableOrFallback) {
    struct Case {
        int number;
        int source; // formula 0..11 or table 12..93
    };
    // Numbers outside 0 to 93 fall back to table 91, as -1 and 94 show. Formula 6 is absent
    // because two runs of it would draw different colours.
    const Case cases[] = {{0, 0},   {4, 4},   {11, 11}, {12, 12},  {13, 13},   {50, 50},
                          {93, 93}, {-1, 91}, {94, 91}, {100, 91}, {32767, 91}};
    for (const Case &c : cases) {
        Palette expected{};
        if (c.source <= 11) {
            generatePalette(c.source, expected);
        } else {
            copyStoredPalette(static_cast<std::int16_t>(c.source), expected);
        }
        // The raw source may have another colour in entry 0, but a build blackens it, so the
        // expectation must too.
        setEntry(expected, 0, black);
        EXPECT_EQ(build(c.number), expected) << "number " << c.number;
    }
}

// Entry 0 is not blackened here, so this also requires formula 11 itself to leave it black.
TEST_F(PaletteSelection, DefaultStartShowsFormulaEleven) {
    buildPalette(settings.paletteNumber);
    Palette expected{};
    generatePalette(11, expected);
    EXPECT_EQ(currentPalette, expected);
}

TEST_F(PaletteSelection, UploadSendsAllRegisters) {
    const Palette built = build(30);
    // 0xEE lies above the 6-bit range, so a register that the upload misses stands out.
    m.dac.fill(0xEE);
    uploadPalette(currentPalette);
    EXPECT_EQ(m.dac, built);
}

// With autoPalette on, each pattern start draws random(90) as the new number, builds,
// uploads, and wipes the keyboard buffer.
TEST_F(PaletteSelection, AutomaticChangeDrawsBuildsUploadsAndWipes) {
    std::set<int> seen;
    for (int pattern = 0; pattern < 300; ++pattern) {
        // Draws the number in advance, then puts the seed back so that autoChangePalette makes the
        // same draw.
        const std::uint32_t seed = randSeed();
        const int expectedNumber = random(90);
        setRandSeed(seed);
        typeKeys("ab");
        autoChangePalette();
        ASSERT_EQ(settings.paletteNumber, expectedNumber);
        seen.insert(expectedNumber);
        EXPECT_EQ(m.dac, currentPalette);
        EXPECT_EQ(entryOf(currentPalette, 0), black);
        EXPECT_TRUE(keyBufferWiped());
        // Rebuilding palette 6 would draw fresh colours from the advanced seed and never match.
        if (expectedNumber != 6) {
            EXPECT_EQ(currentPalette, build(expectedNumber));
        }
    }
    EXPECT_LE(*seen.rbegin(), 89);
    EXPECT_GE(*seen.begin(), 0);
    // 300 draws from 90 numbers should give about 87 different ones, so 60 leaves ample room.
    EXPECT_GT(seen.size(), 60u);
}

TEST_F(PaletteSelection, WithoutAutoPaletteOnlyTheKeyBufferIsWiped) {
    settings.autoPalette = false;
    settings.paletteNumber = 17;
    buildPalette(settings.paletteNumber);
    uploadPalette(currentPalette);
    const Palette before = currentPalette;
    // An unchanged seed proves that no number was drawn and then discarded.
    const std::uint32_t seed = randSeed();
    typeKeys("xyz");
    autoChangePalette();
    EXPECT_EQ(settings.paletteNumber, 17);
    EXPECT_EQ(currentPalette, before);
    EXPECT_EQ(m.dac, before);
    EXPECT_EQ(randSeed(), seed);
    EXPECT_TRUE(keyBufferWiped());
}

} // namespace
