// A picture of the 320x200 screen as a paletted PNG file.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <vector>

// fourThree: 1600x1200, each screen pixel 5 wide and 6 tall, the proportions the screen had
// on a 4:3 monitor. raw: 320x200, one PNG pixel per screen pixel, with a pHYs chunk giving
// the pixels' 5:6 shape.
enum class PngSize { fourThree, raw };

constexpr int fourThreePixelWidth = 5;
constexpr int fourThreePixelHeight = 6;
// pHYs of the raw size: pixels per unit across and down (the unit unknown), so that a pixel
// is 5 wide for 6 tall.
constexpr std::uint32_t rawPixelsPerUnitAcross = 6;
constexpr std::uint32_t rawPixelsPerUnitDown = 5;

// The PNG file: 8-bit palette indices, PLTE with the 256 colours widened from 6 to 8 bits as
// the window shows them. Empty when libpng fails (only when memory runs out).
std::vector<std::uint8_t> pngFileBytes(const FrameBuffer &pixels, const Palette &palette,
                                       PngSize size);
