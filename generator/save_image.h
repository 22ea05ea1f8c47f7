// The save command: the picture on the screen and its palette as a pair of files.
#pragma once

#include <cstdint>
#include <string>

// "tivoln" and the first two decimal digits of the counter.
std::string imageName(std::uint8_t counter);
std::uint8_t readPixel(int x, int y);
// Saves the screen and currentPalette as imageName + ".bld" and ".plt" in the current
// folder, passing over numbers whose files exist, and moves imageCounter on.
void saveImage();

// A line telling that a save of this run failed and why, for under the exit banner; empty
// when every save worked.
std::string saveFailureNote();
