/*
 * Puts a finished pixel buffer on the renderer, and works out in integers which part of an output
 * is drawn on and how large a window starts. The functions share no state, and the two that
 * compute sizes make no SDL calls.
 */
#include "platform/window/letterbox.h"

#include "platform/host/video_output.h"

#include <algorithm>
#include <cstdint>

void presentLetterboxed(SDL_Renderer *renderer, SDL_Texture *texture, const std::uint32_t *pixels,
                        int width) {
    // The row length is in bytes, four to a pixel.
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    const Rectangle area = pictureArea(outputWidth, outputHeight);
    const SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
}

Rectangle drawnArea(int outputWidth, int outputHeight, int limit) {
    const int width = std::clamp(outputWidth, 0, limit);
    const int height = std::clamp(outputHeight, 0, limit);
    // With a limit of 8192, a 10000x5000 output gives 8192x5000 at x 904, y 0.
    return {(std::max(outputWidth, 0) - width) / 2, (std::max(outputHeight, 0) - height) / 2, width,
            height};
}

WindowSize startingWindowSize(int displayWidth, int displayHeight) {
    constexpr int unitWidth = 320;
    constexpr int unitHeight = 240;
    // Two thirds of the height in units of 240, rounded to the nearest: (2h/3 + 120) / 240.
    const std::int64_t nearest =
        (std::int64_t{displayHeight} * 2 + 3 * unitHeight / 2) / (3 * unitHeight);
    const std::int64_t widest = std::int64_t{displayWidth} / unitWidth;
    // For 1920x1080, nearest is 2520 / 720 = 3 and widest is 6, giving 960x720. A 0x0 display
    // still gets 1.
    const int times = static_cast<int>(std::max<std::int64_t>(std::min(nearest, widest), 1));
    return {unitWidth * times, unitHeight * times};
}
