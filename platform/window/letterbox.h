// Showing a picture on an SDL renderer as the VGA monitor showed it: the largest 4:3 area of
// the output, sharp, black around it.
#pragma once

#include <SDL.h>

#include "platform/host/video_output.h"

#include <cstdint>

// The most pixels a side that a window is drawn on. A window may be made far larger (X allows
// 32767): the display libraries then need gigabytes for its picture, or fail inside. Beyond
// this the program draws in a part of the window of this size, centred; 8192 is above any
// monitor's resolution, so that nothing a monitor shows is lost.
constexpr int largestDrawnSide = 8192;

// The part of an output of this size that is drawn on: all of it, or the centred part within
// `limit` pixels a side.
Rectangle drawnArea(int outputWidth, int outputHeight, int limit = largestDrawnSide);

// Loads `pixels` (0x00RRGGBB, `width` a row) into `texture`, draws it letterboxed and
// presents the result.
void presentLetterboxed(SDL_Renderer *renderer, SDL_Texture *texture, const std::uint32_t *pixels,
                        int width);

// The size a window opens at on a display of this size, both in the display's units (SDL's
// window units, which a desktop's scale already divides): a whole multiple of 320x240, the
// one whose height comes nearest two thirds of the display's (960x720 on 1080 lines, 1920x1440
// on 2160), no wider than the display, and never smaller than 320x240.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize &) const = default;
};
WindowSize startingWindowSize(int displayWidth, int displayHeight);
