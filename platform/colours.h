// The colour registers' 6-bit components on the 8-bit scale that displays and picture files
// use: the one widening that every screen and every written picture shares.
#pragma once

#include "platform/machine.h"

#include <cstdint>

// A 6-bit colour component (0..63) on the 8-bit scale of the host (0..255), rounded; a
// larger value counts as 63.
constexpr std::uint8_t widenComponent(std::uint8_t component) {
    return static_cast<std::uint8_t>(((component < 63 ? component : 63) * 255 + 31) / 63);
}

// Colour register `index` as an 8-bit colour, 0x00RRGGBB.
constexpr std::uint32_t registerColour(const Palette &dac, int index) {
    const auto at = static_cast<std::size_t>(index) * 3;
    return static_cast<std::uint32_t>(widenComponent(dac[at])) << 16 |
           static_cast<std::uint32_t>(widenComponent(dac[at + 1])) << 8 |
           widenComponent(dac[at + 2]);
}
