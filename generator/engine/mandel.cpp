// The Mandel-based pattern: every cell's own point is the constant c, and the iteration
// x <- x^2 - y^2 + cR, y <- 2xy - cI starts from 0. The counter is 8 bits wide and starts at 1.
#include "generator/engine/fixed_point.h"
#include "generator/engine/grid.h"
#include "generator/engine/pace.h"
#include "generator/engine/point_kernels.h"
#include "generator/engine/shown_pattern.h"
#include "platform/services.h"

namespace {

template <bool filterOn>
void drawMandelCells(const GridSetup &grid, std::int16_t maxIterations, const PatternLook &look,
                     const CellDelay &delay, const AfterColumn &afterColumn) {
    const auto limit = static_cast<std::uint8_t>(maxIterations & 0xFF);
    for (std::int16_t i = 0; i < gridColumns; ++i) {
        FrameBuffer &screen = frameBuffer();
        const Fixed28 cR = gridPoint(i, grid.xStep, grid.xOrigin);
        for (std::int16_t j = 0; j < gridRows; ++j) {
            const Fixed28 cI = gridPoint(j, grid.yStep, grid.yOrigin);
            const std::uint8_t counter = mandelCounter<filterOn>(cR, cI, limit);
            cellWait(delay);
            plotCellInto(screen, look.cellLayout, lastColumn, lastRow, i, j,
                         cellColour(look, counter));
        }
        endOfColumn(afterColumn);
    }
}

} // namespace

void drawMandelPattern(const PatternParameters &parameters, const CellDelay &delay,
                       const AfterColumn &afterColumn) {
    PatternParameters p = parameters;
    p.cRe = 0; // the kind has no constant of its own
    p.cIm = 0;
    orderBounds(p.window);
    notePatternStart(p);
    const GridSetup grid = gridSetup(p.window);
    if (p.wrapFilter != 0) {
        drawMandelCells<true>(grid, p.iterations, p.look, delay, afterColumn);
    } else {
        drawMandelCells<false>(grid, p.iterations, p.look, delay, afterColumn);
    }
    notePatternEnd();
}
