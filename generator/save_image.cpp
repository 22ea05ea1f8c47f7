// The save command. Each file is written complete under a temporary name and then renamed
// to its own name, so a failed or interrupted save never leaves a short picture behind, and
// a picture saved earlier is never replaced: a number whose files exist is passed over.
// Beside the pair goes NAME.txt, the render command that draws the picture again.
#include "generator/save_image.h"

#include "files/picture_files.h"
#include "files/writers.h"
#include "generator/engine/redraw_command.h"
#include "generator/engine/shown_pattern.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

#include <cerrno>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int counterValues = 256;

// The saves of this run that failed: how many, and why the last one did.
struct FailedSaves {
    int count = 0;
    std::string lastReason;
};

FailedSaves failedSaves;

// The screen read pixel by pixel, row by row.
FrameBuffer screenPixels() {
    FrameBuffer pixels{};
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            pixels[static_cast<std::size_t>(y * screenWidth + x)] = readPixel(x, y);
        }
    }
    return pixels;
}

void advanceCounter() {
    settings.imageCounter = static_cast<std::uint8_t>(settings.imageCounter + 1);
}

constexpr std::string_view extensions[] = {".bld", ".plt", ".txt"};

bool pairTaken(const std::string &name) {
    for (const std::string_view extension : extensions) {
        if (nameTaken(name + std::string(extension))) {
            return true;
        }
    }
    return false;
}

// Writes every file of the save (the pixels, the palette, and the command when there is one),
// or none of them.
FileResult saveFiles(const std::string &name, const Bytes &pixels, const Bytes &palette,
                     const std::string &command) {
    std::vector<FileToWrite> files = {{name + ".bld", pixels}, {name + ".plt", palette}};
    if (!command.empty()) {
        files.push_back({name + ".txt", Bytes(command.begin(), command.end())});
    }
    return writeFilesTogether(pendingFiles(files)).result;
}

// One line in the machine's error output, which the host prints on standard error when the
// program ends, and one more in the record that the exit banner reads.
void reportFailure(const std::string &name, const std::string &reason) {
    ++failedSaves.count;
    failedSaves.lastReason = reason;
    Machine &m = machine();
    m.errorOutput += "Picture not saved";
    if (!name.empty()) {
        m.errorOutput += " as " + name + ".bld and " + name + ".plt";
    }
    m.errorOutput += ": " + reason + "\n";
}

} // namespace

std::string imageName(std::uint8_t counter) {
    return "tivoln" + std::to_string(counter).substr(0, 2);
}

std::uint8_t readPixel(int x, int y) {
    return frameBuffer()[static_cast<std::size_t>(y * screenWidth + x)];
}

std::string redrawCommand(const std::string &name) {
    if (!screenShowsPattern()) {
        return "";
    }
    return redrawCommandLine(shownPattern(), paletteWords(name + ".plt"), {"--out", name}) + "\n";
}

void saveImage() {
    const FrameBuffer screen = screenPixels();
    const Bytes pixels = pixelFileBytes(screen);
    const Bytes palette = paletteFileBytes(currentPalette);
    for (int tried = 0; tried < counterValues; ++tried) {
        const std::string name = imageName(settings.imageCounter);
        advanceCounter();
        if (!pairNameFits(name)) {
            reportFailure(name, "the name is longer than the viewer reads");
            return;
        }
        if (pairTaken(name)) {
            continue;
        }
        const FileResult result = saveFiles(name, pixels, palette, redrawCommand(name));
        if (result.ok()) {
            return;
        }
        if (result.error != EEXIST) {
            reportFailure(name, result.reason());
            return;
        }
        // Another program took the name while the files were written: the next number.
    }
    reportFailure("", "every name from tivoln0 to tivoln99 is taken");
}

void forgetFailedSaves() {
    failedSaves = FailedSaves{};
}

std::string saveFailureNote() {
    if (failedSaves.count == 0) {
        return "";
    }
    const std::string lead = failedSaves.count == 1 ? "The picture was not saved: "
                                                    : std::to_string(failedSaves.count) +
                                                          " pictures were not saved, the last: ";
    return lead + failedSaves.lastReason + ".";
}
