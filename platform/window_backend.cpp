// Placeholder until the SDL2 window backend lands.
#include "platform/window_backend.h"

std::unique_ptr<Machine> openWindowMachine(const char *, std::string &reason) {
    reason = "the window backend is not built";
    return nullptr;
}
