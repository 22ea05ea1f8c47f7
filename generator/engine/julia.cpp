// The Julia-based pattern: a random constant c on one of six short segments, every cell's
// point iterated as x <- x^2 - y^2 + cRe, y <- 2xy - cIm until it fails.
#include "generator/engine/fixed_point.h"
#include "generator/engine/grid.h"
#include "generator/engine/pace.h"
#include "generator/engine/point_kernels.h"
#include "generator/engine/shown_pattern.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

namespace {

struct Segment {
    double startRe, startIm, endRe, endIm;
};

constexpr Segment juliaPresets[6] = {
    {-0.8, 0, -0.8, 0.3},   {-1.5, 0, -1.2, 0.3}, {-0.8, 0.36, -0.1, 1.05},
    {-0.1, 1.05, 0.5, 0.3}, {0.4, 0, 0.5, 0.3},   {-1.2, 0.36, -0.8, 0.3},
};

template <bool filterOn>
void drawJuliaCells(const GridSetup &grid, Fixed28 cR, Fixed28 cI, std::int16_t maxIterations,
                    const PatternLook &look, AfterColumn afterColumn) {
    for (std::int16_t i = 0; i < gridColumns; ++i) {
        FrameBuffer &screen = frameBuffer();
        const Fixed28 x0 = gridPoint(i, grid.xStep, grid.xOrigin);
        for (std::int16_t j = 0; j < gridRows; ++j) {
            const Fixed28 y0 = gridPoint(j, grid.yStep, grid.yOrigin);
            const std::int16_t count = juliaCount<filterOn>(x0, y0, cR, cI, maxIterations);
            cellWait();
            plotCellInto(screen, look.cellLayout, lastColumn, lastRow, i, j,
                         cellColour(look, count));
        }
        endOfColumn(afterColumn);
    }
}

} // namespace

void drawJuliaPattern(double cRe, double cIm, PatternWindow window, std::int16_t maxIterations,
                      const PatternLook &look, AfterColumn afterColumn) {
    orderBounds(window);
    notePatternStart({juliaBased, cRe, cIm, window, look, maxIterations, settings.wrapFilter});
    const GridSetup grid = gridSetup(window);
    const Fixed28 cR = toFixed28(cRe);
    const Fixed28 cI = toFixed28(cIm);
    if (settings.wrapFilter != 0) {
        drawJuliaCells<true>(grid, cR, cI, maxIterations, look, afterColumn);
    } else {
        drawJuliaCells<false>(grid, cR, cI, maxIterations, look, afterColumn);
    }
    notePatternEnd();
}

void drawJuliaPattern(double cRe, double cIm, PatternWindow window, std::int16_t maxIterations,
                      AfterColumn afterColumn) {
    const PatternLook look = randomLook();
    drawJuliaPattern(cRe, cIm, window, maxIterations, look, afterColumn);
}

void randomJuliaConstant(double &cRe, double &cIm) {
    const Segment &preset = juliaPresets[random(6)];
    const double t = randomReal() + 0.001;
    cRe = (preset.endRe - preset.startRe) * t + preset.startRe;
    cIm = (preset.endIm - preset.startIm) * t + preset.startIm;
}

void runJuliaPatterns(AfterColumn afterColumn) {
    for (;;) {
        randomize();
        drawPattern(choosePattern(juliaBased), afterColumn);
        holdForFlashLimit();
        if (keyPressed()) {
            return;
        }
    }
}
