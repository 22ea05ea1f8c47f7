// The terminal backend: both programs in the terminal itself, for machines without a
// display and sessions over SSH. Text mode is terminal text; graphics are half-block
// characters in 24-bit colour (or the 256-colour palette).
#pragma once

#include "platform/machine.h"

#include <memory>
#include <string>

// Takes over the terminal on standard input and output (raw keys, alternate screen);
// on failure returns null and says why in `reason`. The terminal is given back as it
// was when the program ends, on Ctrl+C and the termination signals, and on a crash.
std::unique_ptr<Machine> openTerminalMachine(std::string &reason);

// The same on other file descriptors (a pseudo-terminal in tests), with the colour depth
// taken from `colorterm` as from the COLORTERM setting.
std::unique_ptr<Machine> openTerminalMachine(int input, int output, const char *colorterm,
                                             std::string &reason);
