// Showing a picture on an SDL renderer as the VGA monitor showed it: the largest 4:3 area of
// the output, sharp, black around it.
#pragma once

#include <SDL.h>

#include <cstdint>

// Loads `pixels` (0x00RRGGBB, `width` a row) into `texture`, draws it letterboxed and
// presents the result.
void presentLetterboxed(SDL_Renderer *renderer, SDL_Texture *texture, const std::uint32_t *pixels,
                        int width);
