// The symmetric cell plotter: one computed cell of the 80 x 50 grid becomes 16 pixels of one
// colour, mirrored about the screen's centre lines and about the centre lines of each half.
#pragma once

#include "platform/machine.h"

#include <cstdint>

enum CellLayout : std::uint8_t {
    centreLayout,   // cell (0, 0) at the screen centre, the corners and the edge middles
    quadrantLayout, // cell (0, 0) at the centres of the four quadrants
};

// The last column and row of the cell grid, as the kernels pass them.
constexpr std::int16_t lastColumn = 79;
constexpr std::int16_t lastRow = 49;

// Writes four pixels mirrored about the screen's centre lines, in this order:
// (160 + a, 100 + b), (160 + a, 99 - b), (159 - a, 99 - b), (159 - a, 100 + b).
// The low 8 bits of the colour are written. Needs 0 <= a <= 159 and 0 <= b <= 99.
void plotQuad(std::int16_t a, std::int16_t b, std::uint16_t colour);

// Writes the 16 pixels of cell (i, j), for 0 <= i <= lastCol and 0 <= j <= lastRw, where
// lastCol <= 79 and lastRw <= 49.
void plotCell(CellLayout layout, std::int16_t lastCol, std::int16_t lastRw, std::int16_t i,
              std::int16_t j, std::uint16_t colour);

// plotQuad and plotCell into the given frame buffer, with the colour already cut to 8 bits:
// the same writes, for callers that plot many cells.
inline void plotQuadInto(FrameBuffer &screen, int a, int b, std::uint8_t colour) {
    std::uint8_t *const pixels = screen.data();
    pixels[(100 + b) * screenWidth + 160 + a] = colour;
    pixels[(99 - b) * screenWidth + 160 + a] = colour;
    pixels[(99 - b) * screenWidth + 159 - a] = colour;
    pixels[(100 + b) * screenWidth + 159 - a] = colour;
}

inline void plotCellInto(FrameBuffer &screen, CellLayout layout, int lastCol, int lastRw, int i,
                         int j, std::uint8_t colour) {
    if (layout == centreLayout) {
        plotQuadInto(screen, i, j, colour);
        plotQuadInto(screen, 2 * lastCol + 1 - i, j, colour);
        plotQuadInto(screen, 2 * lastCol + 1 - i, 2 * lastRw + 1 - j, colour);
        plotQuadInto(screen, i, 2 * lastRw + 1 - j, colour);
    } else {
        plotQuadInto(screen, lastCol + 1 + i, lastRw + 1 + j, colour);
        plotQuadInto(screen, lastCol - i, lastRw + 1 + j, colour);
        plotQuadInto(screen, lastCol - i, lastRw - j, colour);
        plotQuadInto(screen, lastCol + 1 + i, lastRw - j, colour);
    }
}
