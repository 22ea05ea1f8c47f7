/*
 * Decodes the PNG built into the program to RGBA in memory and hands it to SDL as the window's
 * icon; a failure at any step returns quietly and leaves the window as it was.
 */
#include "platform/window/window_icon.h"

#include <png.h>

#include <cstdint>
#include <vector>

namespace {

// The PNG of data/icons/generator-64.png, its bytes written out when the build is configured.
constexpr unsigned char iconPng[] = {
#include "window_icon_png.inc"
};

} // namespace

void setProgramIcon(SDL_Window *window) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, iconPng, sizeof iconPng) == 0) {
        return;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return;
    }
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    // The surface borrows `pixels` instead of copying them, so the vector has to live until
    // SDL_FreeSurface; SDL_SetWindowIcon keeps a copy of its own.
    SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
}
