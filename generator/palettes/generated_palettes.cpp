// Palettes 0..11: the fixed formulas, and palette 6 drawn from the shared random generator.
#include "generator/palettes/generated_palettes.h"

#include "generator/palettes/palettes.h"
#include "platform/services.h"

namespace {

// Entry 0 black; then for each entry 1..255 in turn red, green and blue, each random(64):
// 765 draws that advance the generator the patterns use.
void randomPalette(Palette &palette) {
    setEntry(palette, 0, black);
    for (int e = 1; e < 256; ++e) {
        const int red = random(64);
        const int green = random(64);
        const int blue = random(64);
        setEntry(palette, e, {red, green, blue});
    }
}

} // namespace

void generatePalette(int number, Palette &palette) {
    if (number == randomPaletteNumber) {
        randomPalette(palette);
        return;
    }
    palette = formulaPalette(number);
}
