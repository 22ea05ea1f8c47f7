#include "generator/engine/pace.h"
#include "generator/engine/patterns.h"
#include "generator/escape.h"
#include "generator/main_loop.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/generator/engine/pattern_loops.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const PatternParameters aJuliaPattern{juliaBased,           -0.8, 0.15, {-1.0, -0.9, 1.1, 1.0},
                                      {centreLayout, 3, 8}, 30,   1};

class Pace : public ::testing::Test {
  protected:
    HeadlessMachine m;
    void SetUp() override {
        setMachine(&m);
        settings = Settings{};
        resetPace();
        m.timeLimit = forever;
    }
    void drawOne() { drawPattern(aJuliaPattern, generatorPatterns().delay); }
};

// A pattern waits 4000 times as long as `delayCount` increments of the counter take; all 32
// bits count, and a count of 0 or less waits nothing.
TEST_F(Pace, APatternWaitsAsLongAsItsCountsTake) {
    const struct {
        std::int32_t delayCount;
        double incrementNanos;
        std::int64_t micros;
    } cases[] = {
        {600, 549.25, 1'318'200}, // the default delay of a machine that counts 1000 units a tick
        {40000, 1.0, 160'000},    // low 16 bits negative: waits all the same
        {70000, 1.0, 280'000},    // not just its low 16 bits (4464)
        {0, 549.25, 0},
        {-5, 549.25, 0},
        {INT32_MIN, 1.0, 0},
        {INT32_MAX, 1.0, 8'589'934'588},
        {1, 0.3, 1}, // 1.2 us in all: fractions of a microsecond carry on to later columns
    };
    for (const auto &c : cases) {
        settings.delayCount = c.delayCount;
        incrementNanos = c.incrementNanos;
        resetPace();
        const std::int64_t start = m.clock;
        drawOne();
        EXPECT_EQ(m.clock - start, c.micros) << c.delayCount;
        EXPECT_LT(paceRecord().waitDebtNanos, 1000.0);
    }
}

TEST_F(Pace, TheWaitIsSleptAtTheEndOfEachColumn) {
    settings.delayCount = 1000;
    incrementNanos = 2.0; // 2 us a cell, 100 us a column
    std::vector<std::int64_t> polls;
    struct Watcher : HeadlessMachine {
        std::vector<std::int64_t> *times = nullptr;
        void pollEvents() override {
            times->push_back(clock);
            HeadlessMachine::pollEvents();
        }
    } watcher;
    watcher.times = &polls;
    setMachine(&watcher);
    drawOne();
    ASSERT_FALSE(polls.empty());
    // The clock moves in steps of one column's wait and nothing else.
    for (std::int64_t t : polls) {
        EXPECT_EQ(t % 100, 0) << t;
    }
    EXPECT_EQ(polls.back(), 8000);
}

// Esc ends even a wait of hours at once; another key ahead of it waits for the pattern's end.
TEST_F(Pace, EscEndsTheCellWaitAtOnce) {
    settings.delayCount = INT32_MAX;
    incrementNanos = 1.0; // 8590 s a pattern
    const struct {
        std::vector<std::pair<std::string, std::int64_t>> keys;
        std::int64_t endsAt;
        DisplayMode mode; // text: the exit banner
    } cases[] = {
        {{{"\x1b", 1'000'000}}, 1'000'000, DisplayMode::text},
        {{{"x", 1'000'000}, {"\x1b", 2'000'000}}, 8'589'934'588, DisplayMode::graphics},
    };
    for (const auto &c : cases) {
        HeadlessMachine machine;
        machine.timeLimit = forever;
        for (const auto &[keys, at] : c.keys) {
            machine.type(keys, at);
        }
        resetPace();
        EXPECT_EQ(runProgram(machine, {},
                             [] {
                                 setVideoMode(graphicsMode);
                                 drawPattern(aJuliaPattern, generatorPatterns().delay, checkEscape);
                             }),
                  0);
        EXPECT_EQ(machine.clock, c.endsAt);
        EXPECT_EQ(machine.mode, c.mode);
    }
}

// With no delay, patterns complete at once; each is then held until a third of a second has
// passed since the previous one, also across calls of the pattern loops.
TEST_F(Pace, NoMoreThanThreePatternsASecond) {
    settings.delayCount = 0;
    for (void (*loop)() : {juliaLoop, mandelLoop}) {
        HeadlessMachine local;
        local.timeLimit = forever;
        resetPace();
        local.type("k", 1'000'000);
        ASSERT_EQ(runProgram(local, {}, loop), 0);
        // Completions at 0, 1/3, 2/3 and just after 1 s; the key came during the last hold.
        EXPECT_EQ(paceRecord().completedPatterns, 4);
        EXPECT_EQ(local.clock, 3 * shortestPatternMicros);
        EXPECT_EQ(readKey(), 'k');
        // Called again at once: the next pattern is held a third of a second as well.
        local.type("k", local.clock);
        ASSERT_EQ(runProgram(local, {}, loop), 0);
        EXPECT_EQ(paceRecord().completedPatterns, 5);
        EXPECT_EQ(local.clock, 4 * shortestPatternMicros);
    }
}

TEST_F(Pace, SlowPatternsAreNotHeld) {
    settings.delayCount = 100;
    incrementNanos = 1000.0; // 0.4 s a pattern
    m.type("k", 500'000);
    ASSERT_EQ(runProgram(m, {}, mandelLoop), 0);
    EXPECT_EQ(paceRecord().completedPatterns, 2);
    EXPECT_EQ(m.clock, 800'000);
}

// The waits are kept by the clock: a device that takes time to compute its columns keeps the
// pace that the waits set as long as the computing fits into them, and one that computes for
// longer than they last draws as fast as it computes.
TEST_F(Pace, TheClockKeepsThePaceOfASlowDevice) {
    settings.delayCount = 600;
    incrementNanos = 549.25; // 1.3182 s of waits a pattern
    constexpr double waits = 1.3182e6;
    struct Slow : HeadlessMachine {
        std::int64_t micros = 0; // the computing before each look at the keys and the clock
        std::int64_t computed = 0;
        bool waiting = false;
        void pollEvents() override {
            if (!waiting) {
                clock += micros;
                computed += micros;
            }
            HeadlessMachine::pollEvents();
        }
        void waitForEvent(std::int64_t deadline) override {
            waiting = true;
            HeadlessMachine::waitForEvent(deadline);
            waiting = false;
        }
    };
    const struct {
        std::int64_t micros;
        double computing; // the least share of the waits that a pattern computes
    } cases[] = {{0, 0}, {3000, 0.4}, {6000, 0.8}, {30000, 1.5}};
    for (const auto &c : cases) {
        Slow device;
        device.timeLimit = forever;
        device.micros = c.micros;
        device.type("k", 20'000'000);
        resetPace();
        ASSERT_EQ(runProgram(device, {}, juliaLoop), 0);
        const auto patterns = static_cast<double>(paceRecord().completedPatterns);
        const double computing = static_cast<double>(device.computed) / patterns;
        EXPECT_GE(computing, c.computing * waits) << c.micros;
        const double period = static_cast<double>(paceRecord().lastCompletion) / patterns;
        EXPECT_NEAR(period, std::max(waits, computing), 0.02 * waits) << c.micros;
    }
}

TEST_F(Pace, ANewMachineStartsWithoutAHold) {
    settings.delayCount = 0;
    {
        HeadlessMachine earlier;
        earlier.clock = 5'000'000;
        earlier.type("k");
        ASSERT_EQ(runProgram(earlier, {}, juliaLoop), 0);
    }
    m.type("k");
    ASSERT_EQ(runProgram(m, {}, juliaLoop), 0);
    EXPECT_EQ(m.clock, 0) << "the clock of another machine holds nothing here";
}

} // namespace
