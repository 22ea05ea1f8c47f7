/*
 * Turns the machine's graphics and text screens into 32-bit pixels and places the picture on an
 * output. Graphics colours come from the registers passed in, text colours from the default ones,
 * whatever the program has set. renderText walks the cells, and drawCell asks glyphPixel about
 * each dot. The two cursor functions cut time at the same half periods, so a caller can wait for
 * nextCursorChange and then ask cursorShownAt. No state is kept between calls.
 */
#include "platform/host/video_output.h"

#include "platform/services.h"

#include <algorithm>

namespace {

// Code page 437 in 8x16 glyphs, one byte per pixel row.
constexpr std::uint8_t consoleFont[256][glyphHeight] = {
#include "platform/host/font/console_font.inc"
};

constexpr std::uint8_t firstLineDrawing = 0xC0;
constexpr std::uint8_t lastLineDrawing = 0xDF;

std::uint32_t textColour(int number) {
    return registerColour(defaultDac(), number);
}

void drawCell(const TextCell &cell, bool underline, std::uint32_t *origin) {
    const std::uint32_t foreground = textColour(cell.attribute & 0x0F);
    // Bit 7 of the attribute is masked off: 0x9F draws colour 15 on background 1, just as 0x1F
    // does.
    const std::uint32_t background = textColour((cell.attribute >> 4) & 0x07);
    for (int row = 0; row < glyphHeight; ++row) {
        // `origin` is the cell's top left pixel inside the whole image, so a step down is a full
        // image row, not a glyph's width.
        std::uint32_t *line = origin + row * textImageWidth;
        const bool cursorLine = underline && row >= cursorFirstLine && row <= cursorLastLine;
        for (int column = 0; column < glyphWidth; ++column) {
            const bool lit = cursorLine || glyphPixel(cell.character, row, column);
            line[column] = lit ? foreground : background;
        }
    }
}

} // namespace

void renderGraphics(const FrameBuffer &frame, const Palette &dac, std::span<std::uint32_t> pixels) {
    // The 256 colours are worked out once, so that each pixel costs only a lookup.
    std::uint32_t colours[256];
    for (int index = 0; index < 256; ++index) {
        colours[index] = registerColour(dac, index);
    }
    // The shorter of the two sizes counts: a small buffer gets the first pixels, and a larger one
    // keeps its rest untouched.
    const std::size_t count = std::min(pixels.size(), frame.size());
    for (std::size_t at = 0; at < count; ++at) {
        pixels[at] = colours[frame[at]];
    }
}

const std::uint8_t *glyphRows(std::uint8_t character) {
    return consoleFont[character];
}

bool glyphPixel(std::uint8_t character, int row, int column) {
    const std::uint8_t bits = consoleFont[character][row];
    if (column < 8) {
        return (bits >> (7 - column) & 1) != 0;
    }
    // Bit 0 is the eighth column, which the ninth repeats for these characters.
    const bool lineDrawing = character >= firstLineDrawing && character <= lastLineDrawing;
    return lineDrawing && (bits & 1) != 0;
}

void renderText(const TextScreen &screen, std::span<std::uint32_t> pixels) {
    // A buffer too small for the whole image is left untouched, since drawCell checks no bounds.
    if (pixels.size() < static_cast<std::size_t>(textImageWidth * textImageHeight)) {
        return;
    }
    for (int row = 0; row < textRows; ++row) {
        for (int column = 0; column < textColumns; ++column) {
            const bool underline =
                screen.cursorShown && row == screen.cursorRow && column == screen.cursorColumn;
            const TextCell &cell =
                screen.cells[static_cast<std::size_t>(row * textColumns + column)];
            // The cell at row 1, column 2 starts at pixel 1 * 16 * 720 + 2 * 9 = 11538.
            drawCell(cell, underline,
                     pixels.data() + row * glyphHeight * textImageWidth + column * glyphWidth);
        }
    }
}

bool cursorShownAt(std::int64_t micros) {
    // The remainder of a negative number is negative in C++, so the period is added and the
    // remainder taken again: -1 gives phase 499999, in the hidden half.
    const std::int64_t phase =
        ((micros % cursorBlinkPeriod) + cursorBlinkPeriod) % cursorBlinkPeriod;
    return phase < cursorBlinkPeriod / 2;
}

std::int64_t nextCursorChange(std::int64_t micros) {
    const std::int64_t half = cursorBlinkPeriod / 2;
    // Rounds down for negative times too: -1 gives index -1 and so the change at 0. A time exactly
    // on a change, such as 250000, gives the next one, 500000.
    const std::int64_t index = micros >= 0 ? micros / half : (micros - half + 1) / half;
    return (index + 1) * half;
}

Rectangle pictureArea(int outputWidth, int outputHeight) {
    if (outputWidth <= 0 || outputHeight <= 0) {
        return {};
    }
    const std::int64_t width = outputWidth;
    const std::int64_t height = outputHeight;
    // Comparing products avoids fractions, and 64 bits keep them from overflowing. For 1920x1080,
    // 5760 >= 4320, so the height decides: the area is 1440 wide and starts at x = 240.
    if (width * 3 >= height * 4) {
        const int areaWidth = static_cast<int>(height * 4 / 3);
        return {(outputWidth - areaWidth) / 2, 0, areaWidth, outputHeight};
    }
    const int areaHeight = static_cast<int>(width * 3 / 4);
    return {0, (outputHeight - areaHeight) / 2, outputWidth, areaHeight};
}
