// The frames of animated pictures: palette register numbers, each frame shown through its
// own palette, the colours widened from 6 to 8 bits as the PNG widens them.
#pragma once

#include <cstdint>

// The size of every frame, in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
};
