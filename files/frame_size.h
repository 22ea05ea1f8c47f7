// The frames of animated pictures: palette register numbers, each frame shown through its
// own palette, the colours widened from 6 to 8 bits as the PNG widens them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

// The size of every frame, in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
};

// Where the bytes of a file go as they are made: false stops the work.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
