#include "generator/engine/many_points/fine_grid.h"

#include "generator/engine/grid.h"
#include "generator/engine/shown_pattern.h"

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

namespace {

// The grid indices that the picture's pixels use, lowest and highest: a cut picture may show
// only part of a tile.
struct IndexRange {
    std::int32_t first = 0;
    std::int32_t last = -1;
};

// Each pixel's grid index, made relative to the first index used; the range of indices used.
IndexRange indexMap(std::vector<std::int32_t> &map) {
    IndexRange range{map.front(), map.front()};
    for (const std::int32_t index : map) {
        range.first = std::min(range.first, index);
        range.last = std::max(range.last, index);
    }
    for (std::int32_t &index : map) {
        index -= range.first;
    }
    return range;
}

std::vector<Fixed28> gridPoints(IndexRange range, Fixed28 step, Fixed28 origin) {
    std::vector<Fixed28> points;
    for (std::int32_t index = range.first; index <= range.last; ++index) {
        points.push_back(gridPoint(index, step, origin));
    }
    return points;
}

} // namespace

FinePicture::FinePicture(const PatternParameters &pattern, const FineGrid &grid,
                         const GridCounting &how)
    : grid_(grid), columnAt_(static_cast<std::size_t>(grid.width)),
      rowAt_(static_cast<std::size_t>(grid.height)) {
    PatternParameters shown = pattern;
    orderBounds(shown.window);
    notePatternStart(shown);

    const CellLayout layout = pattern.look.cellLayout;
    for (std::int32_t x = 0; x < grid.width; ++x) {
        columnAt_[static_cast<std::size_t>(x)] = gridColumnOf(grid, layout, x);
    }
    for (std::int32_t y = 0; y < grid.height; ++y) {
        rowAt_[static_cast<std::size_t>(y)] = gridRowOf(grid, layout, y);
    }
    const IndexRange columns = indexMap(columnAt_);
    const IndexRange rows = indexMap(rowAt_);
    counted_ = columns.last - columns.first + 1;
    for (std::int32_t &at : rowAt_) {
        at *= counted_;
    }

    const GridSetup setup = gridSetup(shown.window, grid.columns - 1, grid.rows - 1);
    const std::vector<Fixed28> xs = gridPoints(columns, setup.xStep, setup.xOrigin);
    const std::vector<Fixed28> ys = gridPoints(rows, setup.yStep, setup.yOrigin);
    const CountRule rule{pattern.kind, toFixed28(pattern.cRe), toFixed28(pattern.cIm),
                         pattern.iterations, pattern.wrapFilter != 0};
    // Both left unfilled until the threads write them: each element is written once, row by
    // row, on the thread that counts the row.
    const std::size_t points = xs.size() * ys.size();
    const std::unique_ptr<std::uint16_t[]> counts(new std::uint16_t[points]);
    colours_.reset(new std::uint8_t[points]);
    GridCounting colouring = how;
    colouring.rowCounted = [&](std::size_t j) {
        const std::size_t first = j * xs.size();
        std::transform(counts.get() + first, counts.get() + first + xs.size(),
                       colours_.get() + first,
                       [&](std::uint16_t count) { return cellColour(pattern.look, count); });
    };
    countGrid(rule, xs, ys, std::span(counts.get(), points), colouring);
}

void FinePicture::row(std::int32_t y, std::uint8_t *pixels) const {
    const std::uint8_t *const colours = colours_.get() + rowAt_[static_cast<std::size_t>(y)];
    for (std::size_t x = 0; x < columnAt_.size(); ++x) {
        pixels[x] = colours[columnAt_[x]];
    }
}
