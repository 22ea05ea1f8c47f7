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

// A rectangle of a frame, in pixels.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(const FrameRect &other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }
    bool operator==(const FrameRect &) const = default;
};

// The smallest rectangle around the pixels (x, y) for which `differs(x, y)` holds: what a
// frame after the first must carry. One pixel in the corner where none differs, since a frame
// must show something.
template <class Differs> FrameRect changedRectangle(FrameSize size, Differs differs) {
    int left = size.width, right = -1, top = size.height, bottom = -1;
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            if (differs(x, y)) {
                left = x < left ? x : left;
                right = x > right ? x : right;
                top = y < top ? y : top;
                bottom = y;
            }
        }
    }
    if (right < 0) {
        return {0, 0, 1, 1};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

// Where the bytes of a file go as they are made: false stops the work.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
