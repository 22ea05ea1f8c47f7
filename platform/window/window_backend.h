// The SDL2 window backend: a machine (on the POSIX host's clock, timer tick and signal
// handling) whose screen is shown in a resizable 4:3 window and whose keyboard buffer is
// filled from the window's keys. Closing the window ends the program with exit code 0;
// when the program ends, the window closes.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <memory>
#include <string>

// Opens the window; on failure returns null and says why in `reason`.
std::unique_ptr<Machine> openWindowMachine(const char *title, std::string &reason);

// Draws in a window that another program owns (an X11 window id; 0 for the root window), as
// a screensaver does: no window of its own, no keys, the picture letterboxed and following
// the window's size. SIGTERM, an X error or the window's destruction end the process at once.
std::unique_ptr<Machine> openScreensaverMachine(std::uint32_t windowId, std::string &reason);
