// Colour cycling in pause mode: entries 1..255 of the current palette turn round by a step
// taken from the picture, one step per vertical retrace, until a key other than + or - .
#include "generator/palettes/palettes.h"

#include "platform/services.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int differencesWanted = 11;
constexpr int rotatingEntries = 255; // entries 1..255; entry 0 stays
constexpr int uploadPieces = 4;
constexpr int entriesPerPiece = 64;

// Entry k (1..255) of the new arrangement takes the colour of entry ((t + k - 1) mod 255) + 1.
void arrange(const Palette &from, std::uint8_t t, Palette &to) {
    for (int k = 1; k <= rotatingEntries; ++k) {
        const int source = (t + k - 1) % rotatingEntries + 1;
        std::copy_n(from.begin() + 3 * source, 3, to.begin() + 3 * k);
    }
}

// Sends the palette in four pieces of 64 registers, each started inside a vertical retrace.
void uploadInPieces(const Palette &palette) {
    for (int c = 0; c < uploadPieces; ++c) {
        waitRetrace();
        uploadDac(entriesPerPiece * c, entriesPerPiece, palette.data() + 3 * entriesPerPiece * c);
    }
}

// Turns add up: a turn by a and then by b is a turn by a + b, modulo 255.
void countRotation(std::uint8_t t) {
    currentPaletteOrigin.rotation =
        static_cast<std::uint8_t>((currentPaletteOrigin.rotation + t) % rotatingEntries);
}

} // namespace

void shiftPalette(Palette &palette, std::uint8_t places) {
    const Palette from = palette;
    arrange(from, places, palette);
}

void rotatePaletteBy(std::uint8_t places) {
    shiftPalette(currentPalette, places);
    countRotation(places);
}

// The smallest difference between the first pixel and each of the next eleven pixels that
// differ from it, in scan order. The differences are between byte values (250 and 4 differ
// by 246).
//
// A picture can run out of pixels before eleven differing ones are found. The scan never
// reads past the last pixel: the differences it could not find are left out of the
// minimum, and a picture without any pixel that differs from the first gives step 0, which
// leaves the colours standing.
std::uint8_t findRotationStep() {
    return rotationStepOf(frameBuffer());
}

std::uint8_t rotationStepOf(const FrameBuffer &pixels) {
    const int first = pixels[0];
    int smallest = -1;
    int p = 0;
    for (int k = 0; k < differencesWanted; ++k) {
        do {
            ++p;
        } while (p < frameBufferSize && pixels[p] == first);
        if (p >= frameBufferSize) {
            break;
        }
        const int difference = std::abs(pixels[p] - first);
        smallest = smallest < 0 ? difference : std::min(smallest, difference);
    }
    return static_cast<std::uint8_t>(smallest < 0 ? 0 : smallest);
}

// Turns the colours forward (+, the start) or backward (-) by the picture's step once per
// retrace. Any other key ends the rotation and is used up, both halves of an extended key
// included. currentPalette keeps the last arrangement.
void rotatePalette() {
    const std::uint8_t s = findRotationStep();
    const auto backward = static_cast<std::uint8_t>(rotatingEntries - s);
    std::uint8_t t = s;
    Palette work = currentPalette;
    for (;;) {
        arrange(currentPalette, t, work);
        currentPalette = work;
        countRotation(t);
        uploadInPieces(work);
        if (!keyPressed()) {
            continue;
        }
        const std::uint8_t key = readKey();
        if (key == '+') {
            t = s;
        } else if (key == '-') {
            t = backward;
        } else {
            if (key == 0) {
                readKey();
            }
            return;
        }
    }
}
