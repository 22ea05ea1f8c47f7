// Drawing in a window that another program owns (the screensaver daemon's): the X11 calls
// that SDL does not make for such a window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// The window to draw in: a child made in `requested`, when that exists on DISPLAY, covering
// it up to the largest drawn size; or for 0 the root window of the default screen. 0 when
// there is none, with the reason.
std::uint32_t x11WindowToDrawIn(std::uint32_t requested, std::string &reason);

// Asks for the window's structure and expose events only (never for key or button events,
// which the owner holds), and makes any X error or a lost connection end the process at
// once: the window may vanish at any moment, and there is nothing to tidy up then.
bool watchForeignWindow(SDL_Window *window, std::string &reason);

// Keeps the child drawn in covering the requested window when that is resized (an
// SDL_SYSWMEVENT).
void followForeignWindow(const SDL_Event &event);

// Whether this event (an SDL_SYSWMEVENT) says that the window, or the one it was made in,
// has been destroyed.
bool foreignWindowDestroyed(const SDL_Event &event, std::uint32_t window);
