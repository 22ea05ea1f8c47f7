// The generator's one palette: building it from the palette number, sending it to the
// colour registers, and the random change at the start of each pattern.
#include "generator/palettes/palettes.h"

#include "generator/palettes/generated_palettes.h"
#include "generator/palettes/palette_colours.h"
#include "platform/services.h"

Palette currentPalette{};
PaletteOrigin currentPaletteOrigin{};

namespace {
constexpr int lastFormula = 11;
constexpr std::uint16_t autoPaletteChoices = 90; // palettes 0..89; 90..93 only by choice
} // namespace

bool paletteRebuildable(std::int16_t number) {
    return number != randomPaletteNumber;
}

// Every build writes all 256 entries, from a formula or a stored table; entry 0 is
// always black afterwards.
void buildPaletteInto(std::int16_t number, Palette &palette) {
    if (number >= 0 && number <= lastFormula) {
        generatePalette(number, palette);
    } else {
        copyStoredPalette(number, palette);
    }
    setEntry(palette, 0, black);
}

void buildPalette(std::int16_t number) {
    buildPaletteInto(number, currentPalette);
    currentPaletteOrigin = PaletteOrigin{number, 0, true};
}

void uploadPalette(const Palette &palette) {
    uploadDac(0, 256, palette.data());
}

std::int16_t changePaletteAtRandom() {
    const auto number = static_cast<std::int16_t>(random(autoPaletteChoices));
    buildPalette(number);
    uploadPalette(currentPalette);
    return number;
}
