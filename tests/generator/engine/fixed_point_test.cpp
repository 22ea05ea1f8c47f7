#include "generator/engine/fixed_point.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr auto always = ReportMode::reportAlways;
constexpr auto whenFiltered = ReportMode::reportWhenFiltered;
constexpr bool on = true;
constexpr bool off = false;

TEST(FixedPoint, ToFixed28TruncatesAndHoldsTheRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double real;
        Fixed28 fixed;
    } cases[] = {
        {0.3, 80530636},
        {-0.8, -214748364},
        {-1.5, -402653184},
        {2.0, 536870912},
        {0.0, 0},
        {1e-9, 0},  // 0.27 truncates toward zero
        {-1e-9, 0}, // -0.27 as well
        {std::ldexp(1.0, -28), 1},
        {7.999999999, 2147483647},
        // Beyond the range: held at the nearest end instead of a run-time error.
        {8.0, INT32_MAX},
        {-8.0, INT32_MIN},
        {-10.0, INT32_MIN},
        {22.0, INT32_MAX},
        {1e300, INT32_MAX},
        {-1e300, INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toFixed28(c.real), c.fixed) << c.real;
    }
}

TEST(FixedPoint, ShiftDown14RoundsTowardMinusInfinity) {
    const struct {
        std::int32_t value, shifted;
    } cases[] = {
        {-1, -1}, {-16384, -1},         {-16385, -2},        {16384, 1},   {16383, 0},
        {0, 0},   {INT32_MIN, -131072}, {INT32_MAX, 131071}, {-32768, -2}, {536870912, 32768},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(shiftDown14(c.value), c.shifted) << c.value;
    }
}

struct SquareCase {
    Fixed14 x;
    ReportMode mode;
    bool filter;
    std::uint32_t square; // ignored when the filter reports the magnitude
    bool overflow;
};

TEST(FixedPoint, SquareFixed) {
    const SquareCase cases[] = {
        // Filter on: |x| >= 2.0 reports at once, in both modes.
        {32767, always, on, 1073676289u, false},
        {-32767, whenFiltered, on, 1073676289u, false},
        {32768, always, on, 0, true},
        {-32768, always, on, 0, true},
        {32768, whenFiltered, on, 0, true},
        {-65536, whenFiltered, on, 0, true},
        {INT32_MIN, always, on, 0, true},
        // Filter off: magnitudes wrap modulo 4.0; a square of 8.0 or more reports only in
        // mode reportAlways and is returned as its unsigned pattern.
        {32768, always, off, 1073741824u, false},
        {70000, always, off, 19927296u, false},
        {46341, always, off, 2147488281u, true},
        {46341, whenFiltered, off, 2147488281u, false},
        {-46341, always, off, 2147488281u, true},
        {46340, always, off, 2147395600u, false},
        {46340, whenFiltered, off, 2147395600u, false},
        {65535, whenFiltered, off, 4294836225u, false},
        {-65536, always, off, 0u, false},
        {INT32_MIN, always, off, 0u, false},
    };
    for (const SquareCase &c : cases) {
        bool overflow = false;
        const Fixed28 square = squareFixed(c.x, c.mode, c.filter, overflow);
        EXPECT_EQ(overflow, c.overflow) << c.x << " filter " << c.filter;
        if (!(c.overflow && c.filter)) {
            EXPECT_EQ(static_cast<std::uint32_t>(square), c.square) << c.x;
        }
    }
}

struct ArithmeticCase {
    std::int32_t a, b, c;
    ReportMode mode;
    bool filter;
    std::int32_t result;
    bool overflow;
};

TEST(FixedPoint, DoubleProductMinus) {
    const ArithmeticCase cases[] = {
        {16384, 16384, 0, always, on, 32768, false}, // 2 * 1.0 * 1.0 = 2.0
        {16384 + 65536, 16384, 0, always, on, 32768, false},
        {49152, 16384, 0, always, off, -32768, false}, // low 16 bits 0xC000 read as -1.0
        {0, 0, 1, always, on, -1, false},
        {0, 0, 1, whenFiltered, on, -1, false},
        // Only -2.0 * -2.0 can wrap the doubling: no test in mode reportAlways ...
        {-32768, -32768, 0, always, on, -131072, false},
        {-32768, -32768, 81920, always, off, 131067, false},
        // ... while mode reportWhenFiltered reports it (filter on) and skips the subtraction.
        {-32768, -32768, 81920, whenFiltered, on, -131072, true},
        {-32768, -32768, 81920, whenFiltered, off, -131072, false},
        // A subtraction leaving the range wraps; reported only when filtered with the filter on.
        {32767, 32767, -200000, whenFiltered, on, -131068, true},
        {32767, 32767, -200000, whenFiltered, off, -131068, false},
        {32767, 32767, -200000, always, on, -131068, false},
    };
    for (const ArithmeticCase &c : cases) {
        bool overflow = false;
        EXPECT_EQ(doubleProductMinus(c.a, c.b, c.c, c.mode, c.filter, overflow), c.result)
            << c.a << ' ' << c.b << ' ' << c.c;
        EXPECT_EQ(overflow, c.overflow) << c.a << ' ' << c.b << ' ' << c.c;
    }
}

TEST(FixedPoint, DifferencePlus) {
    const ArithmeticCase cases[] = {
        {268435456, 0, 0, always, on, 16384, false},
        {0, 1, 0, whenFiltered, on, -1, false},
        {100, 300, 16384 * 3, always, on, 2, false},
        // a - b wraps without a test in either mode.
        {INT32_MIN, 1, 0, whenFiltered, on, 131071, false},
        {INT32_MIN, 1, 0, always, on, 131071, false},
        // The addition of c: reported only when filtered with the filter on; always wraps.
        {INT32_MAX, 0, 1, whenFiltered, on, -131072, true},
        {INT32_MAX, 0, 1, whenFiltered, off, -131072, false},
        {INT32_MAX, 0, 1, always, on, -131072, false},
        {INT32_MIN, 0, -1, whenFiltered, on, 131071, true},
    };
    for (const ArithmeticCase &c : cases) {
        bool overflow = false;
        EXPECT_EQ(differencePlus(c.a, c.b, c.c, c.mode, c.filter, overflow), c.result)
            << c.a << ' ' << c.b << ' ' << c.c;
        EXPECT_EQ(overflow, c.overflow) << c.a << ' ' << c.b << ' ' << c.c;
    }
}

TEST(FixedPoint, OperationsNeverClearOverflow) {
    bool overflow = true;
    squareFixed(1, ReportMode::reportAlways, true, overflow);
    doubleProductMinus(1, 1, 0, ReportMode::reportWhenFiltered, true, overflow);
    differencePlus(1, 1, 0, ReportMode::reportWhenFiltered, true, overflow);
    EXPECT_TRUE(overflow);
}

} // namespace
