// The Mandel-based pattern: every cell's own point is the constant c, and the iteration
// x <- x^2 - y^2 + cR, y <- 2xy - cI starts from 0. The counter is 8 bits wide and starts at 1.
#include "generator/engine/fixed_point.h"
#include "generator/engine/grid.h"
#include "generator/engine/pace.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

namespace {

constexpr ReportMode mode = ReportMode::reportWhenFiltered;

// The high 16 bits of x^2 and y^2 added as 16-bit numbers: the top bit set means
// x^2 + y^2, taken modulo 16.0, reached 8.0.
constexpr bool escapes(Fixed28 x2, Fixed28 y2) {
    const std::uint32_t sum =
        (static_cast<std::uint32_t>(x2) >> 16) + (static_cast<std::uint32_t>(y2) >> 16);
    return (sum & 0x8000u) != 0;
}

// The counter of the point (cR, cI): every step is done before the tests, and a step that
// fails keeps the counter it was done with. The counter stops when it reaches `limit`
// (the low 8 bits of maxIterations), wrapping from 255 to 0.
// Kept out of line: the iteration then has the registers to itself.
template <bool filterOn>
[[gnu::noinline]] std::uint8_t mandelCounter(Fixed28 cR, Fixed28 cI, std::uint8_t limit) {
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
        if ((!filterOn && escapes(x2, y2)) || overflow) {
            return counter;
        }
        counter = static_cast<std::uint8_t>(counter + 1);
        if (counter == limit) {
            return counter;
        }
    }
}

template <bool filterOn>
void drawMandelCells(const GridSetup &grid, std::int16_t maxIterations, const PatternLook &look) {
    const auto limit = static_cast<std::uint8_t>(maxIterations & 0xFF);
    for (std::int16_t i = 0; i < gridColumns; ++i) {
        FrameBuffer &screen = frameBuffer();
        const Fixed28 cR = gridPoint(i, grid.xStep, grid.xOrigin);
        for (std::int16_t j = 0; j < gridRows; ++j) {
            const Fixed28 cI = gridPoint(j, grid.yStep, grid.yOrigin);
            const std::uint8_t counter = mandelCounter<filterOn>(cR, cI, limit);
            cellWait();
            plotCellInto(screen, look.cellLayout, lastColumn, lastRow, i, j,
                         cellColour(look, counter));
        }
        endOfColumn();
    }
}

} // namespace

void drawMandelPattern(PatternWindow window, std::int16_t maxIterations, const PatternLook &look) {
    orderBounds(window);
    notePatternStart({mandelBased, 0, 0, window, look, maxIterations, settings.wrapFilter});
    const GridSetup grid = gridSetup(window);
    if (settings.wrapFilter != 0) {
        drawMandelCells<true>(grid, maxIterations, look);
    } else {
        drawMandelCells<false>(grid, maxIterations, look);
    }
    notePatternEnd();
}

void drawMandelPattern(PatternWindow window, std::int16_t maxIterations) {
    const PatternLook look = randomLook();
    drawMandelPattern(window, maxIterations, look);
}

void runMandelPatterns() {
    randomize();
    for (;;) {
        drawPattern(choosePattern(mandelBased));
        holdForFlashLimit();
        if (keyPressed()) {
            return;
        }
    }
}
