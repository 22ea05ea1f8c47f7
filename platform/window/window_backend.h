// The SDL2 window backend: a machine (on the POSIX host's clock, timer tick and signal
// handling) whose screen is shown in a resizable 4:3 window and whose keyboard buffer is
// filled from the window's keys. Closing the window ends the program with exit code 0;
// when the program ends, the window closes.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <memory>
#include <string>

// What the desktop shows of a window: its title, and the name of the program's desktop entry
// (without ".desktop"), which the window carries as X11 class and Wayland app id so that a dock
// or a task bar files it under that entry.
struct WindowName {
    const char *title = "";
    const char *appId = "";
};

// Opens the window, with the program's icon; on failure returns null and says why in
// `reason`.
std::unique_ptr<Machine> openWindowMachine(const WindowName &name, std::string &reason);

// Draws in a window that another program owns (an X11 window id; 0 for the root window), as
// a screensaver does: no window of its own, no keys, the picture letterboxed and following
// the window's size. SIGTERM, an X error or the window's destruction end the process at once.
std::unique_ptr<Machine> openScreensaverMachine(std::uint32_t windowId, std::string &reason);
