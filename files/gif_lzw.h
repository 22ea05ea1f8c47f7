// The LZW code of GIF image data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Appends the image data of a GIF frame to `out`: the minimum code size, the code in
// sub-blocks of at most 255 bytes, and the empty block that ends it. `indices` are colour
// table indices below 2^minCodeSize, row by row; minCodeSize is 2..8.
void appendLzwImage(std::vector<std::uint8_t> &out, int minCodeSize,
                    std::span<const std::uint8_t> indices);
