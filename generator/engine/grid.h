// What the two pattern kinds share between the random choices and the cell loops.
#pragma once

#include "generator/engine/fixed_point.h"
#include "generator/engine/patterns.h"

#include <cstdint>

constexpr std::int16_t gridColumns = lastColumn + 1;
constexpr std::int16_t gridRows = lastRow + 1;

// Where the cells of a pattern lie: cell (i, j) is at
// (i * xStep + xOrigin, j * yStep + yOrigin).
struct GridSetup {
    Fixed28 xStep = 0;
    Fixed28 xOrigin = 0;
    Fixed28 yStep = 0;
    Fixed28 yOrigin = 0;
};

// Exchanges the bounds of an axis whose low bound lies above its high bound.
void orderBounds(PatternWindow &window);

// The steps and origins, converted in this order: x extent, xLow, y extent, yLow. The steps
// divide the extents by the last column and row (79 and 49 on the screen) so that the grid
// spans the closed window.
GridSetup gridSetup(const PatternWindow &window, std::int32_t lastCol = lastColumn,
                    std::int32_t lastRw = lastRow);

// index * step + origin in 32-bit wrapping arithmetic.
constexpr Fixed28 gridPoint(std::int32_t index, Fixed28 step, Fixed28 origin) {
    return static_cast<Fixed28>(static_cast<std::uint32_t>(index) *
                                    static_cast<std::uint32_t>(step) +
                                static_cast<std::uint32_t>(origin));
}

// colorBase + count * colorStep, formed in 16 bits; the plotter keeps the low 8 bits.
constexpr std::uint8_t cellColour(const PatternLook &look, std::int32_t count) {
    const auto colour = static_cast<std::uint16_t>(static_cast<std::uint32_t>(look.colorBase) +
                                                   static_cast<std::uint32_t>(count) *
                                                       static_cast<std::uint32_t>(look.colorStep));
    return static_cast<std::uint8_t>(colour & 0xFFu);
}

// After the last cell of a column: sleep off the column's wait, then `afterColumn`, if any.
void endOfColumn(const AfterColumn &afterColumn);
