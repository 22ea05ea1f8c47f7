// The Julia-based pattern: a random constant c on one of six short segments, every cell's
// point iterated as x <- x^2 - y^2 + cRe, y <- 2xy - cIm until it fails.
#include "generator/engine/fixed_point.h"
#include "generator/engine/grid.h"
#include "generator/engine/pace.h"
#include "generator/engine/point_kernels.h"
#include "generator/engine/shown_pattern.h"
#include "platform/services.h"

namespace {

struct Segment {
    double startRe, startIm, endRe, endIm;
};

constexpr Segment juliaPresets[6] = {
    {-0.8, 0, -0.8, 0.3},   {-1.5, 0, -1.2, 0.3}, {-0.8, 0.36, -0.1, 1.05},
    {-0.1, 1.05, 0.5, 0.3}, {0.4, 0, 0.5, 0.3},   {-1.2, 0.36, -0.8, 0.3},
};

// The filter is a template argument, so it is chosen once per picture and not tested again for
// each cell.
template <bool filterOn>
void drawJuliaCells(const GridSetup &grid, Fixed28 cR, Fixed28 cI, std::int16_t maxIterations,
                    const PatternLook &look, const CellDelay &delay,
                    const AfterColumn &afterColumn) {
    for (std::int16_t i = 0; i < gridColumns; ++i) {
        // Fetched anew for each column, so no reference to the buffer is held while afterColumn
        // runs.
        FrameBuffer &screen = frameBuffer();
        const Fixed28 x0 = gridPoint(i, grid.xStep, grid.xOrigin);
        for (std::int16_t j = 0; j < gridRows; ++j) {
            const Fixed28 y0 = gridPoint(j, grid.yStep, grid.yOrigin);
            const std::int16_t count = juliaCount<filterOn>(x0, y0, cR, cI, maxIterations);
            cellWait(delay);
            plotCellInto(screen, look.cellLayout, lastColumn, lastRow, i, j,
                         cellColour(look, count));
        }
        endOfColumn(afterColumn);
    }
}

} // namespace

void drawJuliaPattern(const PatternParameters &parameters, const CellDelay &delay,
                      const AfterColumn &afterColumn) {
    // A copy, because ordering the bounds swaps them in place. It must come before
    // notePatternStart and gridSetup, so that both get the same window and the steps are not
    // negative.
    PatternParameters p = parameters;
    orderBounds(p.window);
    notePatternStart(p);
    const GridSetup grid = gridSetup(p.window);
    const Fixed28 cR = toFixed28(p.cRe);
    const Fixed28 cI = toFixed28(p.cIm);
    if (p.wrapFilter != 0) {
        drawJuliaCells<true>(grid, cR, cI, p.iterations, p.look, delay, afterColumn);
    } else {
        drawJuliaCells<false>(grid, cR, cI, p.iterations, p.look, delay, afterColumn);
    }
    notePatternEnd();
}

// Picks one segment, then a point on it by linear interpolation, using the same t for both parts
// so that the constant stays on the segment's line.
void randomJuliaConstant(double &cRe, double &cIm) {
    const Segment &preset = juliaPresets[random(6)];
    // A draw of 0.5 gives t = 0.501, which on the first segment is cRe = -0.8 and cIm = 0.3 *
    // 0.501 = 0.1503. The start itself needs t = 0, and a t above 1 lands just past the end.
    const double t = randomReal() + 0.001;
    cRe = (preset.endRe - preset.startRe) * t + preset.startRe;
    cIm = (preset.endIm - preset.startIm) * t + preset.startIm;
}
