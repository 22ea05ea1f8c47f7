// Windows has no screensaver daemon handing out a window: the window backend always draws
// in a window of its own there.
#include "platform/window/x11_foreign_window.h"

std::uint32_t x11WindowToDrawIn(std::uint32_t, std::string &reason) {
    reason = "drawing in another program's window needs X11";
    return 0;
}

bool watchForeignWindow(SDL_Window *, std::string &reason) {
    reason = "drawing in another program's window needs X11";
    return false;
}

void followForeignWindow(const SDL_Event &) {}

bool foreignWindowDestroyed(const SDL_Event &, std::uint32_t) {
    return false;
}
