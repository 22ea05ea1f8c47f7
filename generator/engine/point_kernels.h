// The iteration of one point, for both pattern kinds: the readable form that the screen's
// patterns use, and the reference that every faster form is held to.
#pragma once

#include "generator/engine/fixed_point.h"

#include <cstdint>

namespace point_kernels {

// x^2 + y^2 in 32-bit wrapping arithmetic, negative as a signed number: a sum of 8.0 or more.
constexpr bool sumNegative(Fixed28 x2, Fixed28 y2) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(x2) +
                                     static_cast<std::uint32_t>(y2)) < 0;
}

// The high 16 bits of x^2 and y^2 added as 16-bit numbers: the top bit set means
// x^2 + y^2, taken modulo 16.0, reached 8.0.
constexpr bool escapes(Fixed28 x2, Fixed28 y2) {
    const std::uint32_t sum =
        (static_cast<std::uint32_t>(x2) >> 16) + (static_cast<std::uint32_t>(y2) >> 16);
    return (sum & 0x8000u) != 0;
}

} // namespace point_kernels

// The Julia-based kind: the number of steps the point (x0, y0) survives, at most
// maxIterations. Before every step: no overflow, x^2 + y^2 (wrapping) not negative, and count
// below the limit. All operations in mode reportAlways.
// Kept out of line: the iteration then has the registers to itself.
template <bool filterOn>
[[gnu::noinline]] std::int16_t juliaCount(Fixed28 x0, Fixed28 y0, Fixed28 cR, Fixed28 cI,
                                          std::int16_t maxIterations) {
    constexpr ReportMode mode = ReportMode::reportAlways;
    bool overflow = false;
    std::int16_t count = 0;
    Fixed14 x = shiftDown14(x0);
    Fixed28 x2 = squareFixed(x, mode, filterOn, overflow);
    Fixed14 y = shiftDown14(y0);
    Fixed28 y2 = squareFixed(y, mode, filterOn, overflow);
    // With the filter on each square stays below 4.0, so their sum cannot turn negative.
    while (!overflow && (filterOn || !point_kernels::sumNegative(x2, y2)) &&
           count < maxIterations) {
        const Fixed14 nextX = differencePlus(x2, y2, cR, mode, filterOn, overflow);
        y = doubleProductMinus(x, y, cI, mode, filterOn, overflow);
        x = nextX;
        x2 = squareFixed(x, mode, filterOn, overflow);
        y2 = squareFixed(y, mode, filterOn, overflow);
        ++count;
    }
    return count;
}

// The Mandel-based kind: the counter of the point (cR, cI), starting from z = 0. Every step is
// done before the tests, and a step that fails keeps the counter it was done with. The counter
// stops when it reaches `limit` (the low 8 bits of maxIterations), wrapping from 255 to 0.
// All operations in mode reportWhenFiltered.
template <bool filterOn>
[[gnu::noinline]] std::uint8_t mandelCounter(Fixed28 cR, Fixed28 cI, std::uint8_t limit) {
    constexpr ReportMode mode = ReportMode::reportWhenFiltered;
    bool overflow = false;
    std::uint8_t counter = 1;
    Fixed14 x = 0;
    Fixed14 y = 0;
    Fixed28 x2 = 0;
    Fixed28 y2 = 0;
    for (;;) {
        y = doubleProductMinus(x, y, cI, mode, filterOn, overflow);
        x = differencePlus(x2, y2, cR, mode, filterOn, overflow);
        x2 = squareFixed(x, mode, filterOn, overflow);
        y2 = squareFixed(y, mode, filterOn, overflow);
        // With the filter on each square stays below 4.0, so the escape test cannot fire.
        if ((!filterOn && point_kernels::escapes(x2, y2)) || overflow) {
            return counter;
        }
        counter = static_cast<std::uint8_t>(counter + 1);
        if (counter == limit) {
            return counter;
        }
    }
}
