// The generator's start-up: the settings from their defaults and the command line, the delay's
// calibration, and the buffers the text screens use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A copy of the frame buffer while a text screen is shown.
extern std::vector<std::uint8_t> screenSave;
// Receives each command-line word and each typed answer.
extern std::string lineBuffer;
// How long one increment of the busy-wait counter takes on this machine, in nanoseconds,
// as the calibration measured it.
extern double incrementNanos;

void wipeKeyBuffer();
void calibrateDelay();
void scaleDelay();
void applyCommandLine();
void startUp();
