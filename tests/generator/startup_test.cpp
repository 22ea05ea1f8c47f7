/*
 * Runs the start-up and the whole generator on a headless machine and checks what they leave
 * behind: the global settings, the display mode, the tick handler, the keyboard buffer and the
 * text screen. Number conversion is tested first, because the option cases rest on its results.
 * Settings are global and outlive each machine, so the tests read them straight after a run and
 * count on the next start-up to reset them. The calibration cases feed chosen unit counts per tick
 * to the machine, which makes the delay an exact number instead of a measurement.
 */
#include "generator/escape.h"
#include "generator/generator.h"
#include "generator/number_conversion.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Runs the start-up alone on a headless machine whose calibration counts `units`.
int startUpWith(HeadlessMachine &m, std::vector<std::string> words, int units = 1000) {
    // The count has to be in place before the run, because the calibration takes place inside
    // startUp.
    m.unitsPerTick = units;
    return runProgram(m, words, startUp);
}

// Blanks are skipped in front but not behind, a sign may stand before the dollar that marks
// hexadecimal, and text that breaks the rule gives 0 instead of the digits read so far. Decimal
// stops at 2147483647, while hexadecimal may fill all 32 bits, so $FFFFFFFF is -1 and a ninth
// digit gives 0.
TEST(NumberConversion, FollowsTheOneRule) {
    struct Case {
        const char *text;
        std::int32_t value;
    };
    const Case cases[] = {
        {"", 0},           {"50", 50},
        {"  12", 12},      {"12 ", 0},
        {"+7", 7},         {"-5", -5},
        {"$1A", 26},       {"$1a", 26},
        {"-$10", -16},     {"$", 0},
        {"-", 0},          {"+", 0},
        {"30x", 0},        {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483647", -2147483647},
        {"$FFFFFFFF", -1}, {"$80000000", INT32_MIN},
        {"$100000000", 0}, {"1,5", 0},
        {"$G", 0},         {"0", 0},
        {"00012", 12},     {"- 5", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(convertNumber(c.text), c.value) << '"' << c.text << '"';
    }
    // The low 16 bits are read as a signed number: 70000 - 65536 = 4464, and 65535 has all sixteen
    // bits set, which is -1.
    EXPECT_EQ(low16(70000), 4464);
    EXPECT_EQ(low16(65535), -1);
}

TEST(StartUp, DefaultsWithoutArguments) {
    // Whatever an earlier run left in the settings, a start-up begins from the defaults.
    settings = {7, mandelBased, 9, 9, 40, false, 0, 5, {1, 1, 1}, {2, 2, 2}, 3};
    HeadlessMachine m;
    ASSERT_EQ(startUpWith(m, {}), 0);
    EXPECT_EQ(settings.iterations, 30);
    EXPECT_EQ(settings.patternKind, juliaBased);
    EXPECT_EQ(settings.minColorStep, 2);
    EXPECT_EQ(settings.maxColorStep, 4);
    EXPECT_EQ(settings.paletteNumber, 11);
    EXPECT_TRUE(settings.autoPalette);
    EXPECT_EQ(settings.wrapFilter, 1);
    EXPECT_EQ(settings.delayCount, 600); // (1000 - 200) * 3 / 4
    // Both axes must come back to the same defaults, since the settings above gave them different
    // wrong values.
    for (const AxisRange *axis : {&settings.realAxis, &settings.imagAxis}) {
        EXPECT_EQ(axis->minimum, -1.5);
        EXPECT_EQ(axis->maxStep, 2.0);
        EXPECT_EQ(axis->minStep, 0.3);
    }
    EXPECT_EQ(m.mode, DisplayMode::graphics);
    // One byte for each pixel of the 320 by 200 graphics screen.
    EXPECT_EQ(screenSave.size(), 64000u);
    EXPECT_EQ(m.tickHandler, nullptr) << "the calibration handler must remove itself";
    EXPECT_GT(incrementNanos, 0.0);
}

TEST(StartUp, CalibrationScaling) {
    struct Case {
        int units;
        std::int32_t delay;
    };
    // The delay is (units - 200) * 3 / 4 in whole numbers and does not go below 0: 150 gives 0 and
    // not a negative delay, 201 gives 1 * 3 / 4 = 0, and 5000 gives 4800 * 3 / 4 = 3600.
    for (const Case c :
         {Case{150, 0}, Case{200, 0}, Case{201, 0}, Case{1000, 600}, Case{5000, 3600}}) {
        HeadlessMachine m;
        ASSERT_EQ(startUpWith(m, {}, c.units), 0);
        EXPECT_EQ(settings.delayCount, c.delay) << c.units;
    }
}

// The delay comes from the fastest of three tick intervals: one tick that comes after a few
// units (the device busy elsewhere, the clock stalled) leaves the delay as a quiet start sets
// it, wherever it falls; a machine that is slow at every tick still counts as slow.
TEST(StartUp, CalibrationOutlastsASlowTick) {
    struct Case {
        std::deque<int> ticks;
        std::int32_t delay;
    };
    // Ticks the list does not cover count the default 1000 units, so {1} is followed by quiet
    // ticks and still gives 600. In {150, 5000, 150} the largest count decides, 4800 * 3 / 4 =
    // 3600, and three counts of 150 leave nothing above 200.
    const Case cases[] = {
        {{1}, 600},          {{1000, 1}, 600},     {{1000, 1000, 1}, 600},
        {{2, 3, 1000}, 600}, {{150, 150, 150}, 0}, {{150, 5000, 150}, 3600},
    };
    for (const Case &c : cases) {
        HeadlessMachine m;
        m.unitsInNextTicks = c.ticks;
        ASSERT_EQ(startUpWith(m, {}), 0);
        EXPECT_EQ(settings.delayCount, c.delay) << ::testing::PrintToString(c.ticks);
        EXPECT_EQ(m.tickHandler, nullptr);
    }
}

TEST(StartUp, CommandLineOptions) {
    struct Case {
        std::vector<std::string> words;
        std::function<void()> check;
    };
    const Case cases[] = {
        {{"I70000", "P$1A", "W2", "D-5"},
         [] {
             EXPECT_EQ(settings.iterations, 4464);
             EXPECT_EQ(settings.paletteNumber, 26);
             EXPECT_FALSE(settings.autoPalette);
             EXPECT_EQ(settings.wrapFilter, 1);
             EXPECT_EQ(settings.delayCount, -5);
         }},
        {{"I"}, [] { EXPECT_EQ(settings.iterations, 0); }},
        {{"P"},
         [] {
             EXPECT_EQ(settings.paletteNumber, 0);
             EXPECT_FALSE(settings.autoPalette);
         }},
        {{"W"}, [] { EXPECT_EQ(settings.wrapFilter, 0); }},
        {{"W0"}, [] { EXPECT_EQ(settings.wrapFilter, 0); }},
        {{"D"}, [] { EXPECT_EQ(settings.delayCount, 0); }},
        {{"D123456789"}, [] { EXPECT_EQ(settings.delayCount, 123456789); }},
        {{"N", "X"},
         [] {
             EXPECT_EQ(settings.minColorStep, 0);
             EXPECT_EQ(settings.maxColorStep, 0);
         }},
        {{"i50"}, [] { EXPECT_EQ(settings.iterations, 50); }},
        {{"-I50", "/I50"}, [] { EXPECT_EQ(settings.iterations, 30); }},
        {{"I30x"}, [] { EXPECT_EQ(settings.iterations, 0); }},
        {{"P5", "A"}, [] { EXPECT_FALSE(settings.autoPalette); }},
        {{"A", "P5"},
         [] {
             EXPECT_FALSE(settings.autoPalette);
             EXPECT_EQ(settings.paletteNumber, 5);
         }},
        {{"M", "J"}, [] { EXPECT_EQ(settings.patternKind, juliaBased); }},
        {{"m7"}, [] { EXPECT_EQ(settings.patternKind, mandelBased); }},
        {{"I10", "I20"}, [] { EXPECT_EQ(settings.iterations, 20); }},
        {{"Q5", ""}, [] { EXPECT_EQ(settings.iterations, 30); }},
    };
    // Each case starts again from the defaults, so an option set by one case cannot satisfy the
    // check of the next.
    for (const Case &c : cases) {
        HeadlessMachine m;
        ASSERT_EQ(startUpWith(m, c.words), 0);
        SCOPED_TRACE(::testing::PrintToString(c.words));
        c.check();
    }
}

// Wiping with a key waiting does not leave the buffer empty: one entry with character 0 stays, and
// readKey reports it as 3. Peeking shows the stored 0 and does not take the entry out.
TEST(StartUp, KeyWaitingAtStartReadsAsCharacterThree) {
    HeadlessMachine m;
    m.type("x");
    // No program is run here, so the machine has to be installed by hand before the keyboard
    // services are called.
    setMachine(&m);
    m.pollEvents();
    wipeKeyBuffer();
    EXPECT_TRUE(keyPressed());
    KeyEntry key;
    ASSERT_TRUE(peekKey(key));
    EXPECT_EQ(key.character, 0);
    EXPECT_EQ(readKey(), 3);
    EXPECT_FALSE(keyPressed());
}

TEST(ExitBanner, EscEndsWithTheBannerAndCodeZero) {
    HeadlessMachine m;
    // Keys typed before the first pattern starts are wiped by it; these come while it is drawn.
    m.type("\x1b", 500'000);
    m.type("abc", 500'000); // typed after Esc: the banner empties the keyboard
    EXPECT_EQ(runProgram(m, {}, runGenerator), 0);
    EXPECT_EQ(m.mode, DisplayMode::text);
    // 25 blanks, 20 characters of text and 35 blanks make up the 80 columns, so the comparison
    // also proves that the rest of the row is blank.
    EXPECT_EQ(m.textRow(0), std::string(25, ' ') + "A fQOZieware release" + std::string(35, ' '));
    EXPECT_EQ(m.attributeAt(0, 25), 12);
    // Column 28 is the first of the three capitals, which have a colour of their own; column 31 is
    // back to the colour of column 25.
    EXPECT_EQ(m.attributeAt(0, 28), 14);
    EXPECT_EQ(m.attributeAt(0, 31), 12);
    EXPECT_EQ(m.attributeAt(3, 17), 9);
    EXPECT_EQ(m.attributeAt(4, 17), 9);
    EXPECT_EQ(m.textRow(6), std::string(71, '*') + std::string(9, ' '));
    EXPECT_EQ(m.attributeAt(6, 0), 15);
    EXPECT_EQ(m.cursorRow, 8);
    EXPECT_EQ(m.textAttribute, 7);
    EXPECT_EQ(m.keyHead, m.keyTail) << "the keyboard is left empty";
}

} // namespace
