// Pictures as paletted PNG files: the 320x200 screen, or a picture of any size given row by
// row, so that a large picture is never held whole.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// fourThree: each picture pixel 5 wide and 6 tall (1600x1200 for the screen), the
// proportions the screen had on a 4:3 monitor. raw: one PNG pixel per picture pixel, with a
// pHYs chunk giving the pixels' 5:6 shape. square: one PNG pixel per picture pixel of a
// picture drawn with square pixels.
enum class PngSize { fourThree, raw, square };

constexpr int fourThreePixelWidth = 5;
constexpr int fourThreePixelHeight = 6;
// pHYs of the raw size: pixels per unit across and down (the unit unknown), so that a pixel
// is 5 wide for 6 tall.
constexpr std::uint32_t rawPixelsPerUnitAcross = 6;
constexpr std::uint32_t rawPixelsPerUnitDown = 5;

// A picture given row by row, top to bottom: row(y, pixels) fills `width` palette register
// numbers.
struct PictureRows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::function<void(std::uint32_t y, std::uint8_t *pixels)> row;
};

// Takes the PNG's bytes as they are made; false when it cannot, which ends the writing.
using PngSink = std::function<bool(std::span<const std::uint8_t> bytes)>;

// The PNG file, 8-bit palette indices, PLTE with the 256 colours widened from 6 to 8 bits as
// the window shows them, its image data made in bands of rows on up to `threads` threads
// (the same bytes on any number), so that `picture.row` may be called from several threads
// at once. `progress` (when given) hears the share of rows written. False when zlib or the
// sink failed, or memory ran out.
bool writePng(const PictureRows &picture, const Palette &palette, PngSize size, const PngSink &sink,
              const std::function<void(double)> &progress = {}, unsigned threads = 1);

// The screen's PNG in memory; empty only when memory runs out.
std::vector<std::uint8_t> pngFileBytes(const FrameBuffer &pixels, const Palette &palette,
                                       PngSize size);
