// Palette selection, upload, automatic change and rotation.
#pragma once

#include "platform/machine.h"

#include <cstdint>

// The one palette of the generator that is built, shown, rotated and saved.
extern Palette currentPalette;

void buildPalette();
void uploadPalette(const Palette &palette);
void autoChangePalette();

// Palettes 0..11 by formula; 12..93 from the stored tables (91 for any other number).
void generatePalette(int number, Palette &palette);
void copyStoredPalette(std::int16_t number, Palette &palette);

std::uint8_t findRotationStep();
void rotatePalette();
