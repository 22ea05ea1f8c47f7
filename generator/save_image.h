// The save command: the picture on the screen and its palette as a pair of files.
#pragma once

#include <cstdint>
#include <string>

// "tivoln" and the first two decimal digits of the counter.
std::string imageName(std::uint8_t counter);
std::uint8_t readPixel(int x, int y);
// Saves the screen and currentPalette as imageName + ".bld" and ".plt" in the current
// folder, with imageName + ".txt" holding redrawCommand, passing over numbers where any of
// the three files exists, and moves imageCounter on.
void saveImage();
// The one-line render command (ending in a newline) that writes the picture on the screen
// and its palette again as name + ".bld" and ".plt"; empty when the screen no longer shows
// the pattern drawn last.
std::string redrawCommand(const std::string &name);

// A line telling that a save of this run failed and why, for under the exit banner; empty
// when every save worked.
std::string saveFailureNote();
// A new run: no save has failed yet.
void forgetFailedSaves();
