// The SDL2 window backend: a machine (on the POSIX host's clock, timer tick and signal
// handling) whose screen is shown in a resizable 4:3 window and whose keyboard buffer is
// filled from the window's keys. Closing the window ends the program with exit code 0;
// when the program ends, the window closes.
#pragma once

#include "platform/machine.h"

#include <memory>
#include <string>

// Opens the window; on failure returns null and says why in `reason`.
std::unique_ptr<Machine> openWindowMachine(const char *title, std::string &reason);
