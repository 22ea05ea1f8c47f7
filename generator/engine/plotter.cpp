/*
 * Draws into the platform's frame buffer by passing each call to the header's inline forms, with
 * the 16-bit colour cut to its low byte: 0x0123 is written as 0x23.
 */
#include "generator/engine/plotter.h"

#include "platform/services.h"

namespace {
std::uint8_t low8(std::uint16_t colour) {
    return static_cast<std::uint8_t>(colour & 0xFFu);
}
} // namespace

void plotQuad(std::int16_t a, std::int16_t b, std::uint16_t colour) {
    plotQuadInto(frameBuffer(), a, b, low8(colour));
}

void plotCell(CellLayout layout, std::int16_t lastCol, std::int16_t lastRw, std::int16_t i,
              std::int16_t j, std::uint16_t colour) {
    plotCellInto(frameBuffer(), layout, lastCol, lastRw, i, j, low8(colour));
}
