#include "platform/window/letterbox.h"

#include "platform/host/video_output.h"

#include <algorithm>

void presentLetterboxed(SDL_Renderer *renderer, SDL_Texture *texture, const std::uint32_t *pixels,
                        int width) {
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
    return {(std::max(outputWidth, 0) - width) / 2, (std::max(outputHeight, 0) - height) / 2, width,
            height};
}
