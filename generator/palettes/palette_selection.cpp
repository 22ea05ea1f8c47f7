// Placeholder: the least that keeps the order of random draws.
#include "generator/palettes/palettes.h"

#include "generator/settings.h"
#include "platform/services.h"

Palette currentPalette{};

void buildPalette() {
    currentPalette.fill(0);
}

void uploadPalette(const Palette &palette) {
    uploadDac(0, 256, palette.data());
}

void autoChangePalette() {
    if (settings.autoPalette) {
        settings.paletteNumber = static_cast<std::int16_t>(random(90));
        buildPalette();
        uploadPalette(currentPalette);
    }
    wipeKeyBuffer();
}

void generatePalette(int, Palette &palette) {
    palette.fill(0);
}

void copyStoredPalette(std::int16_t, Palette &palette) {
    palette.fill(0);
}

std::uint8_t findRotationStep() {
    return 0;
}

void rotatePalette() {}
