// The SDL2 window backend.
#pragma once

#include "platform/machine.h"

#include <memory>
#include <string>

// Opens the window; on failure returns null and says why in `reason`.
std::unique_ptr<Machine> openWindowMachine(const char *title, std::string &reason);
