// The save command: the picture on the screen and its palette as a pair of files.
#pragma once

#include <cstdint>
#include <string>

std::string imageName(std::uint8_t counter);
std::uint8_t readPixel(int x, int y);
void saveImage();
