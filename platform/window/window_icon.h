// The program's icon on its window, for the window manager's title bar and task switcher.
#pragma once

#include <SDL.h>

// Sets the icon compiled into the program (the desktop entry's 64-pixel icon); a window
// without it keeps the window manager's own.
void setProgramIcon(SDL_Window *window);
