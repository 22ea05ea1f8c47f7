// The generator's one palette: building it from the palette number, sending it to the
// colour registers, and the random change at the start of each pattern.
#include "generator/palettes/palettes.h"

#include "generator/palettes/palette_colours.h"
#include "generator/settings.h"
#include "platform/services.h"

Palette currentPalette{};

namespace {
constexpr int lastFormula = 11;
constexpr std::uint16_t autoPaletteChoices = 90; // palettes 0..89; 90..93 only by choice
} // namespace

// Every build writes all 256 entries, from a formula or a stored table; entry 0 is
// always black afterwards.
void buildPalette() {
    const std::int16_t number = settings.paletteNumber;
    if (number >= 0 && number <= lastFormula) {
        generatePalette(number, currentPalette);
    } else {
        copyStoredPalette(number, currentPalette);
    }
    setEntry(currentPalette, 0, black);
}

void uploadPalette(const Palette &palette) {
    uploadDac(0, 256, palette.data());
}

void autoChangePalette() {
    if (settings.autoPalette) {
        settings.paletteNumber = static_cast<std::int16_t>(random(autoPaletteChoices));
        buildPalette();
        uploadPalette(currentPalette);
    }
    wipeKeyBuffer();
}
