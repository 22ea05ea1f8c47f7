// The vectorized and threaded counting against the per-point kernels, point for point.
#include "generator/engine/grid.h"
#include "generator/engine/many_points/point_counts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <string>
#include <vector>

namespace {

// Holds the two axes rather than the points themselves: each x is combined with each y, so there
// are xs.size() * ys.size() points, taken row by row.
struct Points {
    std::vector<Fixed28> xs, ys;
};

// The grid of a window with the given number of columns and rows, as a pattern lays it out.
Points gridOf(PatternWindow window, int columns, int rows) {
    // The window is a by-value copy, so ordering its bounds leaves the caller's window as it was.
    orderBounds(window);
    // The grid is set up from the last indices, not the sizes: 37 columns pass 36, and the loop
    // below then runs i from 0 to 36.
    const GridSetup grid = gridSetup(window, columns - 1, rows - 1);
    Points p;
    for (int i = 0; i < columns; ++i) {
        p.xs.push_back(gridPoint(i, grid.xStep, grid.xOrigin));
    }
    for (int j = 0; j < rows; ++j) {
        p.ys.push_back(gridPoint(j, grid.yStep, grid.yOrigin));
    }
    return p;
}

// Points on and around the edges of the arithmetic: 2.0, the ends of the Fixed28 range, the
// magnitude at which a square reaches 8.0, and the wrap of the low 16 bits.
Points edgePoints() {
    // In this format 2.0 is 1 << 29 and 8.0 would be 2^31. After a shift down by 14 bits, 46340
    // squared is 2147395600, just under 2^31, while 46341 squared is 2147488281, just over it.
    const std::vector<Fixed28> edges = {
        0,
        1,
        -1,
        16383,
        16384,
        -16385,
        1 << 29,
        (1 << 29) - 1,
        -(1 << 29),
        -(1 << 29) - 1,
        INT32_MAX,
        INT32_MIN,
        46340 << 14,
        46341 << 14,
        -(46341 << 14),
        65535 << 14,
        32767 << 14,
        -(32768 << 14),
        80530636,
        -214748364,
        402653184,
        -402653184,
        12345678,
        -98765432,
    };
    // The same 24 values serve both axes, so every pairing occurs: 576 points.
    return {edges, edges};
}

std::vector<std::uint16_t> countedBy(const CountRule &rule, const Points &p,
                                     const GridCounting &how) {
    // The buffer gets one entry per point before the call. The filler is 57005, above the highest
    // limit tested (32767), so an entry that countGrid leaves alone shows up as a mismatch instead
    // of passing for a count of 0.
    std::vector<std::uint16_t> counts(p.xs.size() * p.ys.size(), 0xDEAD);
    countGrid(rule, p.xs, p.ys, counts, how);
    return counts;
}

// The reference: one point after another through the per-point kernels.
std::vector<std::uint16_t> reference(const CountRule &rule, const Points &p) {
    std::vector<std::uint16_t> counts;
    // Rows outside, columns inside, because the result is compared entry by entry with what
    // countGrid stores: with 37 columns, point (i, j) belongs at index j * 37 + i.
    for (const Fixed28 y : p.ys) {
        for (const Fixed28 x : p.xs) {
            counts.push_back(pointCount(rule, x, y));
        }
    }
    return counts;
}

// The constant is kept as doubles and goes through toFixed28 when a test builds its rule. The
// mandelBased cases leave it at 0.
struct Case {
    const char *name;
    PatternKind kind;
    double cRe, cIm;
    Points points;
};

std::vector<Case> cases() {
    const PatternWindow juliaWindow{-1.0, -0.9, 1.1, 1.0};
    const PatternWindow mandelWindow{-1.5, -1.2, 0.6, 1.2};
    // Odd sizes, so that rows end in part of a vector.
    return {
        {"julia", juliaBased, -0.8, 0.15, gridOf(juliaWindow, 37, 19)},
        {"julia, wide window", juliaBased, 0.45, 0.2, gridOf({-3.0, -2.5, 3.0, 2.5}, 29, 17)},
        {"julia, saturating window", juliaBased, -0.1, 1.05, gridOf({-10, -1, 12, 1}, 23, 11)},
        {"julia, wrapping window", juliaBased, -0.8, 0.3, gridOf({5, -1.2, 11, 7.9}, 31, 13)},
        {"julia, edge points", juliaBased, -1.5, 0.36, edgePoints()},
        {"julia, constant at the range's end", juliaBased, -8.0, 7.99, gridOf(juliaWindow, 9, 7)},
        {"mandel", mandelBased, 0, 0, gridOf(mandelWindow, 37, 19)},
        {"mandel, wide window", mandelBased, 0, 0, gridOf({-2.5, -2.2, 2.6, 2.4}, 29, 17)},
        {"mandel, saturating window", mandelBased, 0, 0, gridOf({-20, -9, 30, 9}, 23, 11)},
        {"mandel, wrapping window", mandelBased, 0, 0, gridOf({5.0, -2.0, 11.0, 7.5}, 31, 13)},
        {"mandel, edge points", mandelBased, 0, 0, edgePoints()},
    };
}

// Covers the ends of the 16-bit range of limits and both sides of a byte: 255 still fits, 256 has
// the low byte 0 and 300 has 44, which would expose a kernel that cuts the limit at a different
// width. 0 and -1 are the limits that are not positive.
const std::int16_t iterationCounts[] = {0, 1, 255, 256, 300, 1000, 32767, -1};

std::string describe(const Case &c, std::int16_t iterations, bool filterOn) {
    return std::string(c.name) + ", iterations " + std::to_string(iterations) + ", filter " +
           (filterOn ? "on" : "off");
}

// Every instruction set Highway built the kernel for and this processor has, each in turn.
TEST(PointCounts, TheVectorizedKernelCountsAsThePerPointKernelOnEveryTarget) {
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        SCOPED_TRACE(hwy::TargetName(target));
        // Restricts Highway's dispatch to this one target; otherwise each pass would run the best
        // one the processor has.
        hwy::SetSupportedTargetsForTest(target);
        for (const Case &c : cases()) {
            for (const std::int16_t iterations : iterationCounts) {
                for (const bool filterOn : {true, false}) {
                    const CountRule rule{c.kind, toFixed28(c.cRe), toFixed28(c.cIm), iterations,
                                         filterOn};
                    // One thread, so that a mismatch can only come from the kernel and not from
                    // how rows are shared out.
                    ASSERT_EQ(countedBy(rule, c.points, {CountKernel::fast, 1, {}, {}}),
                              reference(rule, c.points))
                        << describe(c, iterations, filterOn);
                }
            }
        }
    }
    // 0 lifts the restriction, so that later tests in the same process dispatch normally again.
    hwy::SetSupportedTargetsForTest(0);
}

TEST(PointCounts, ThreadsShareTheRowsWithoutChangingACount) {
    for (const Case &c : cases()) {
        const CountRule rule{c.kind, toFixed28(c.cRe), toFixed28(c.cIm), 300, false};
        // Computed once per case, since neither the kernel nor the number of threads may change
        // it.
        const std::vector<std::uint16_t> expected = reference(rule, c.points);
        for (const CountKernel kernel : {CountKernel::scalar, CountKernel::fast}) {
            // 19 rows divide evenly by none of 2, 3 and 8, and the case with 7 rows has fewer rows
            // than the 8 threads.
            for (const unsigned threads : {1u, 2u, 3u, 8u}) {
                EXPECT_EQ(countedBy(rule, c.points, {kernel, threads, {}, {}}), expected)
                    << c.name << ", " << threads << " threads";
            }
        }
    }
}

TEST(PointCounts, ProgressRisesToTheWhole) {
    // A copy, because the vector that cases() returns is gone at the end of this statement.
    const Case c = cases()[0];
    std::vector<double> reported;
    const CountRule rule{c.kind, toFixed28(c.cRe), toFixed28(c.cIm), 30, true};
    // The callback appends to a plain vector without a lock, so the test relies on being called by
    // one thread at a time even though two are counting.
    countedBy(rule, c.points,
              {CountKernel::fast, 2, [&](double done) { reported.push_back(done); }, {}});
    ASSERT_FALSE(reported.empty());
    // Equal neighbours pass as sorted, so a repeated value is allowed but a step back is not.
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    EXPECT_EQ(reported.back(), 1.0);
}

} // namespace
