// The main loop and the keys that act between patterns.
#pragma once

#include <cstdint>

extern bool refreshPalette;

[[noreturn]] void mainLoop();
void dispatchKey(std::uint8_t key);
void pauseMode();
void openTextScreen();
void restoreGraphics();
