// A pattern on a grid finer than the screen's: the same window of the plane on more points,
// every point mirrored into 16 pixels as the plotter mirrors a cell, and the picture cut to
// the size asked for around its centre lines.
//
// The mirrored picture is 4 x 4 tiles of the grid, each tile the mirror image of its
// neighbours; with `columns` points across a tile it is 4 * columns pixels wide. Along one
// axis the grid index of a pixel therefore runs up and down with a period of two tiles.
#pragma once

#include "generator/engine/many_points/point_counts.h"
#include "generator/engine/patterns.h"
#include "generator/engine/plotter.h"

#include <cstdint>
#include <memory>
#include <vector>

struct FineGrid {
    std::int32_t columns = 80; // points across one tile, and down it
    std::int32_t rows = 50;
    std::int32_t width = 320; // the picture, at most 4 * columns by 4 * rows
    std::int32_t height = 200;
};

// The finest scale and the largest picture side that can be asked for.
constexpr int largestScale = 64;
constexpr int largestSide = 16384;
// Fixed14 holds 16384 values per unit, so a grid step below 1/16384 puts neighbouring points
// on the same starting value. The narrowest window the generator draws is 0.3 wide (the
// default minStep): up to this scale, 4880 points across a tile, its neighbouring points still
// differ; a finer grid adds no detail to it.
constexpr int finestUsefulScale = 61;

// K times finer in each direction: (80K) x (50K) points, a picture of 320K x 200K.
FineGrid scaledGrid(int k);
// A picture of width x height square pixels showing what the 4:3 screen shows: tiles of
// 4n x 3n points, so that the 16n x 12n picture is 4:3 and covers width x height, cut to that
// size around its centre.
FineGrid sizedGrid(int width, int height);

// The grid column of picture column x and the grid row of picture row y. A picture cut to an
// odd side keeps its middle column or row once, so it stays symmetric about its centre line.
std::int32_t gridColumnOf(const FineGrid &grid, CellLayout layout, std::int32_t x);
std::int32_t gridRowOf(const FineGrid &grid, CellLayout layout, std::int32_t y);

// A pattern drawn on a fine grid: the colours of the grid points that the picture shows,
// from which its rows are made one at a time, so that the whole picture is never held.
class FinePicture {
  public:
    // Counts the points with the kernel and threads of `how`. The pattern is noted as the one
    // shown, with its window's bounds in order, as the screen's patterns are.
    FinePicture(const PatternParameters &pattern, const FineGrid &grid, const GridCounting &how);

    std::int32_t width() const { return grid_.width; }
    std::int32_t height() const { return grid_.height; }
    // Row y of the picture, width() palette register numbers.
    void row(std::int32_t y, std::uint8_t *pixels) const;

  private:
    FineGrid grid_;
    // For each picture column and row, the place of its grid point among the colours.
    std::vector<std::int32_t> columnAt_, rowAt_;
    std::int32_t counted_ = 0; // grid columns counted
    std::unique_ptr<std::uint8_t[]> colours_;
};
