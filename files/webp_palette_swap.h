// A lossless WebP picture (VP8L) of palette registers, made once and given other colours
// many times: the colours of a picture that turn leave its registers where they are, so
// every frame of the turn is the same coded picture behind a colour table of its own. libwebp
// codes the picture once; each frame then costs only its colour table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The coded picture, taken apart where its colour table ends.
struct PaletteSwap {
    std::vector<std::uint8_t> header;    // the signature and the size: 5 bytes
    std::vector<std::uint8_t> registers; // the register of each colour table entry
    std::vector<std::uint8_t> rest;      // the bits after the colour table, from the first
    std::uint64_t restBits = 0;          // how many of them count
};

// Takes apart the VP8L data (the chunk's payload, without its header) that libwebp made of
// a picture whose registers were each given the distinct colour `colours[register]`:
// nothing when the picture was not coded with a colour table first, or a colour of the table
// is none of those.
std::optional<PaletteSwap> takeApart(std::span<const std::uint8_t> vp8l,
                                     const std::array<std::uint32_t, 256> &colours);

// The VP8L data of the same picture with each register shown in `colours` (0xAARRGGBB).
std::vector<std::uint8_t> withColours(const PaletteSwap &coded,
                                      const std::array<std::uint32_t, 256> &colours);
