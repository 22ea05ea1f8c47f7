/*
 * Checks the platform services for random numbers, video modes, palette, retrace timing and
 * program exit against a simulated machine. A test that needs machine state makes its own
 * HeadlessMachine and hands it to setMachine or runProgram before using the free functions. Their
 * effects are then read back through other free functions or from the machine's clock, dac and
 * errorOutput fields.
 */
#include "platform/headless/headless.h"
#include "platform/services.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    HeadlessMachine m;
    setMachine(&m);
    setRandSeed(1234);
    std::vector<std::int32_t> first;
    for (int i = 0; i < 100; ++i) {
        first.push_back(random(90));
    }
    setRandSeed(1234);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(random(90), first[static_cast<std::size_t>(i)]);
    }
    std::set<std::int32_t> seen(first.begin(), first.end());
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LT(*seen.rbegin(), 90);
    // 100 draws from 90 values give about 60 different ones on average, so 40 leaves a wide margin
    // but still catches a generator stuck in a short cycle.
    EXPECT_GT(seen.size(), 40u);
    EXPECT_EQ(random(0), 0);
    for (int i = 0; i < 1000; ++i) {
        const double r = randomReal();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(Random, RandomizeFollowsTheTimeOfDay) {
    HeadlessMachine m;
    setMachine(&m);
    randomize();
    const std::uint32_t noon = randSeed();
    m.clock += 10'000; // one hundredth of a second later
    randomize();
    EXPECT_NE(randSeed(), noon);
}

TEST(Display, GraphicsModeClearsUnlessAsked) {
    HeadlessMachine m;
    setMachine(&m);
    setVideoMode(graphicsMode);
    frameBuffer()[100] = 7;
    setVideoMode(graphicsModeKeepMemory);
    EXPECT_EQ(frameBuffer()[100], 7);
    EXPECT_EQ(m.dac, defaultDac());
    setVideoMode(graphicsMode);
    EXPECT_EQ(frameBuffer()[100], 0);
}

TEST(Display, DefaultColoursOfMode13) {
    const Palette &dac = defaultDac();
    auto entry = [&](int e) {
        return std::array<int, 3>{dac[3 * e], dac[3 * e + 1], dac[3 * e + 2]};
    };
    EXPECT_EQ(entry(1), (std::array<int, 3>{0, 0, 42}));
    EXPECT_EQ(entry(15), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(31), (std::array<int, 3>{63, 63, 63}));
    EXPECT_EQ(entry(32), (std::array<int, 3>{0, 0, 63}));
    EXPECT_EQ(entry(40), (std::array<int, 3>{63, 0, 0}));
    EXPECT_EQ(entry(44), (std::array<int, 3>{63, 63, 0}));
    EXPECT_EQ(entry(48), (std::array<int, 3>{0, 63, 0}));
    EXPECT_EQ(entry(55), (std::array<int, 3>{0, 16, 63}));
    EXPECT_EQ(entry(247), (std::array<int, 3>{11, 12, 16}));
    EXPECT_EQ(entry(255), (std::array<int, 3>{0, 0, 0}));
}

TEST(Display, RetraceComesSeventyTimesASecondAndCarriesOnePaletteLoad) {
    HeadlessMachine m;
    setMachine(&m);
    setVideoMode(graphicsMode);
    Palette colours{};
    int frames = 0;
    while (m.clock < 1'000'000) {
        // The clock counts microseconds. Each pass loads all 256 registers in four parts of 64,
        // which is 192 bytes each. If each of the four waits took a whole retrace, only about 17
        // passes would fit into the second, not 70.
        for (int c = 0; c < 4; ++c) {
            waitRetrace();
            uploadDac(64 * c, 64, colours.data() + 192 * c);
        }
        ++frames;
    }
    EXPECT_NEAR(frames, 70, 1);
}

TEST(Program, HaltAndRuntimeErrorEndTheRun) {
    HeadlessMachine m;
    EXPECT_EQ(runProgram(m, {}, [] { halt(0); }), 0);
    EXPECT_EQ(runProgram(m, {}, [] { runtimeError(203); }), 203);
    EXPECT_EQ(m.errorOutput, "Runtime error 203 at 0000:0000.\n");
    EXPECT_EQ(runProgram(m, {"a", "b"},
                         [] {
                             // Parameters count from 1, and an index past the last one gives an
                             // empty string. A failed check shows up as exit code 1.
                             if (paramCount() != 2 || paramStr(1) != "a" || paramStr(3) != "") {
                                 halt(1);
                             }
                         }),
              0);
}

} // namespace
