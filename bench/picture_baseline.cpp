// The yardstick for the screensaver's CPU use: the least a program can do to show a changing
// 320x200 picture 33 times a second in a given X window, with the same SDL software renderer
// and 4:3 letterbox as the generator's screensaver mode. Runs until SIGTERM.
//   window_picture_baseline WINDOW-ID
#include "platform/launcher/screensaver.h"
#include "platform/window/letterbox.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    const std::optional<std::uint32_t> id = argc == 2 ? windowIdNumber(argv[1]) : std::nullopt;
    if (!id) {
        std::fprintf(stderr, "usage: %s WINDOW-ID\n", argv[0]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    SDL_Window *window = SDL_CreateWindowFrom(reinterpret_cast<const void *>(std::uintptr_t{*id}));
    SDL_Renderer *renderer =
        window != nullptr ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture *texture = renderer != nullptr
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, 320, 200)
                               : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "%s: %s\n", argv[0], SDL_GetError());
        return 1;
    }
    std::vector<std::uint32_t> pixels(320 * 200);
    const std::uint32_t period = 1000 / 33;
    std::uint32_t next = SDL_GetTicks();
    for (std::uint32_t frame = 0;; ++frame) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                pixels[static_cast<std::size_t>(y * 320 + x)] =
                    ((static_cast<std::uint32_t>(x) + frame) & 0xFFu) * 0x010101u;
            }
        }
        presentLetterboxed(renderer, texture, pixels.data(), 320);
        next += period;
        const std::uint32_t now = SDL_GetTicks();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) { // SIGTERM, through SDL's own handler
                return 0;
            }
        }
        if (static_cast<std::int32_t>(next - now) > 0) {
            SDL_Delay(next - now);
        }
    }
}
