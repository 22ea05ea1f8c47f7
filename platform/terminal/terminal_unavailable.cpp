// Windows has no terminal backend: the programs run in their window there.
#include "platform/terminal/terminal_backend.h"

std::unique_ptr<Machine> openTerminalMachine(std::string &reason) {
    reason = "the terminal backend is not available on Windows; the programs run in a window";
    return nullptr;
}
