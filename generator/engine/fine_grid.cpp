#include "generator/engine/fine_grid.h"

#include <algorithm>

namespace {

std::int32_t halfUp(std::int32_t n) {
    return (n + 1) / 2;
}

// Grid index of pixel p of a picture side of `side` pixels, with `points` points across a
// tile. The pixel is first taken to its mirror image in the left (or upper) half, then placed
// in the full mirrored picture, whose halves are 2 * points wide, and folded into one tile.
// The quadrant layout is the centre layout moved by one tile.
std::int32_t gridIndexOf(std::int32_t points, std::int32_t side, CellLayout layout,
                         std::int32_t p) {
    const std::int32_t nearEdge = std::min(p, side - 1 - p);
    std::int32_t at = 2 * points - halfUp(side) + nearEdge;
    if (layout == quadrantLayout) {
        at += points;
    }
    const std::int32_t inPeriod = at % (2 * points);
    return inPeriod < points ? inPeriod : 2 * points - 1 - inPeriod;
}

} // namespace

FineGrid scaledGrid(int k) {
    return {80 * k, 50 * k, 320 * k, 200 * k};
}

FineGrid sizedGrid(int width, int height) {
    const int n = std::max((width + 15) / 16, (height + 11) / 12);
    return {4 * n, 3 * n, width, height};
}

std::int32_t gridColumnOf(const FineGrid &grid, CellLayout layout, std::int32_t x) {
    return gridIndexOf(grid.columns, grid.width, layout, x);
}

std::int32_t gridRowOf(const FineGrid &grid, CellLayout layout, std::int32_t y) {
    return gridIndexOf(grid.rows, grid.height, layout, y);
}
