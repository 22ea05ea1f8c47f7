/*
 * Prepares a pattern's window as fixed-point steps and origins for the cell loops, and ends each
 * column they finish.
 */
#include "generator/engine/grid.h"

#include "generator/engine/pace.h"

#include <utility>

void orderBounds(PatternWindow &window) {
    if (window.xLow > window.xHigh) {
        std::swap(window.xLow, window.xHigh);
    }
    if (window.yLow > window.yHigh) {
        std::swap(window.yLow, window.yHigh);
    }
}

GridSetup gridSetup(const PatternWindow &window, std::int32_t lastCol, std::int32_t lastRw) {
    GridSetup grid;
    // Integer division drops the remainder: an extent of 3.0 gives 805306368 / 79 = 10193751, so
    // the last column can fall just short of xHigh.
    grid.xStep = toFixed28(window.xHigh - window.xLow) / lastCol;
    grid.xOrigin = toFixed28(window.xLow);
    grid.yStep = toFixed28(window.yHigh - window.yLow) / lastRw;
    grid.yOrigin = toFixed28(window.yLow);
    return grid;
}

void endOfColumn(const AfterColumn &afterColumn) {
    payWaitDebt();
    if (afterColumn) {
        afterColumn();
    }
}
