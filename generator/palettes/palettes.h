// Palette selection, upload, automatic change and rotation.
#pragma once

#include "platform/machine.h"

#include <cstdint>

// The one palette of the generator that is built, shown, rotated and saved.
extern Palette currentPalette;

// How currentPalette came about: the number of the palette last built and the net number of
// places that entries 1..255 have turned since (0..254, as rotatePaletteBy counts them).
// `built` is false while currentPalette holds colours that no build made.
struct PaletteOrigin {
    std::int16_t number = 0;
    std::uint8_t rotation = 0;
    bool built = false;
};
extern PaletteOrigin currentPaletteOrigin;

// Palette 6 draws its colours from the random generator, so its number alone does not
// give its colours again.
bool paletteRebuildable(std::int16_t number);

// Builds currentPalette from palette `number` and notes that number, unrotated.
void buildPalette(std::int16_t number);
// The colours of palette `number` as buildPalette makes them, into `palette`.
void buildPaletteInto(std::int16_t number, Palette &palette);
void uploadPalette(const Palette &palette);
// The automatic change at a pattern start: one of palettes 0..89 drawn at random, built and
// uploaded; its number.
std::int16_t changePaletteAtRandom();

// The palettes by number: 0..11 by formula, 12..93 from the stored tables.
constexpr std::int16_t lastPaletteNumber = 93;

// Palettes 0..11 by formula; 12..93 from the stored tables (91 for any other number).
void generatePalette(int number, Palette &palette);
void copyStoredPalette(std::int16_t number, Palette &palette);

// The step by which the colours of the picture on the screen (or of `pixels`) turn.
std::uint8_t findRotationStep();
std::uint8_t rotationStepOf(const FrameBuffer &pixels);
void rotatePalette();
// Entry k (1..255) of `palette` takes the colour of entry ((places + k - 1) mod 255) + 1:
// the colours move down by `places`, counted cyclically within 1..255; entry 0 stays.
void shiftPalette(Palette &palette, std::uint8_t places);
// Turns currentPalette by `places` once, as one frame of rotatePalette does, and counts it
// in currentPaletteOrigin.
void rotatePaletteBy(std::uint8_t places);
