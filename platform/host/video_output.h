// How the machine's screen looks on a host display: colour registers widened to 8-bit
// colours, the 80x25 text screen drawn with a 9x16 font, and the 4:3 area of a window
// that the picture fills, as a VGA monitor showed both modes.
#pragma once

#include "platform/colours.h"
#include "platform/machine.h"

#include <cstdint>
#include <span>

// The graphics screen: 320x200 pixels, each in the colour of its register.
void renderGraphics(const FrameBuffer &frame, const Palette &dac, std::span<std::uint32_t> pixels);

// The text screen: 80x25 cells of 9x16 pixels.
constexpr int glyphWidth = 9;
constexpr int glyphHeight = 16;
constexpr int textImageWidth = textColumns * glyphWidth; // 720
constexpr int textImageHeight = textRows * glyphHeight;  // 400
// The cursor: an underline on these pixel rows of its cell, in the cell's text colour.
constexpr int cursorFirstLine = 13;
constexpr int cursorLastLine = 14;

struct TextScreen {
    const std::array<TextCell, textColumns * textRows> &cells;
    int cursorRow;
    int cursorColumn;
    bool cursorShown;
};

// Draws the cells in the 16 standard text colours on the 8 standard backgrounds.
void renderText(const TextScreen &screen, std::span<std::uint32_t> pixels);

// The 16 pixel rows of a character's glyph, bit 7 the leftmost of its first 8 columns.
const std::uint8_t *glyphRows(std::uint8_t character);
// Whether column 0..8 of a glyph's row is lit: the ninth column repeats the eighth for
// the line-drawing characters 0xC0..0xDF, so that their lines join, and is blank for all
// others.
bool glyphPixel(std::uint8_t character, int row, int column);

// The cursor blinks about twice a second: shown for the first half of each period.
constexpr std::int64_t cursorBlinkPeriod = 500'000; // microseconds
bool cursorShownAt(std::int64_t micros);
// The first time after `micros` at which the cursor appears or disappears.
std::int64_t nextCursorChange(std::int64_t micros);

struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rectangle &) const = default;
};

// The largest 4:3 rectangle centred in an output of this size: where the picture goes;
// the rest stays black. Empty for an empty output.
Rectangle pictureArea(int outputWidth, int outputHeight);
