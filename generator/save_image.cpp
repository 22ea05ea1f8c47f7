// The save command. Each file is written complete under a temporary name and then renamed
// to its own name, so a failed or interrupted save never leaves a short picture behind, and
// a picture saved earlier is never replaced: a number whose files exist is passed over.
#include "generator/save_image.h"

#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/files.h"
#include "platform/services.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 7> pixelHeader = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA};
constexpr std::array<std::uint8_t, 7> paletteHeader = {0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
constexpr std::array<std::uint8_t, 2> paletteTrailer = {0x1A, 0x32};
constexpr int counterValues = 256;

// Each failed save leaves one line in the machine's error output, which the host prints on
// standard error when the program ends; the note under the exit banner is taken from there,
// so it belongs to the run that failed.
constexpr std::string_view failureMark = "Picture not saved";

Bytes pixelFile() {
    Bytes bytes(pixelHeader.begin(), pixelHeader.end());
    bytes.reserve(pixelHeader.size() + frameBufferSize);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            bytes.push_back(readPixel(x, y));
        }
    }
    return bytes;
}

Bytes paletteFile() {
    Bytes bytes(paletteHeader.begin(), paletteHeader.end());
    bytes.insert(bytes.end(), currentPalette.begin(), currentPalette.end());
    bytes.insert(bytes.end(), paletteTrailer.begin(), paletteTrailer.end());
    return bytes;
}

void advanceCounter() {
    settings.imageCounter = static_cast<std::uint8_t>(settings.imageCounter + 1);
}

bool pairTaken(const std::string &name) {
    return nameTaken(name + ".bld") || nameTaken(name + ".plt");
}

// Writes both files of the pair, or neither.
FileResult savePair(const std::string &name, const Bytes &pixels, const Bytes &palette) {
    StagedFile pixelStage;
    StagedFile paletteStage;
    FileResult result = stageFile(name + ".bld", pixels, pixelStage);
    if (result.ok()) {
        result = stageFile(name + ".plt", palette, paletteStage);
    }
    if (result.ok()) {
        result = placeStagedFile(pixelStage);
    }
    if (result.ok()) {
        result = placeStagedFile(paletteStage);
        if (!result.ok()) {
            deleteFile(pixelStage.target);
        }
    }
    discardStagedFile(pixelStage);
    discardStagedFile(paletteStage);
    return result;
}

void reportFailure(const std::string &name, const std::string &reason) {
    Machine &m = machine();
    m.errorOutput += failureMark;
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

void saveImage() {
    const Bytes pixels = pixelFile();
    const Bytes palette = paletteFile();
    for (int tried = 0; tried < counterValues; ++tried) {
        const std::string name = imageName(settings.imageCounter);
        advanceCounter();
        if (pairTaken(name)) {
            continue;
        }
        const FileResult result = savePair(name, pixels, palette);
        if (result.ok()) {
            return;
        }
        if (result.error != errorFileExists) {
            reportFailure(name, result.reason());
            return;
        }
        // Another program took the name while the files were written: the next number.
    }
    reportFailure("", "every name from tivoln0 to tivoln99 is taken");
}

std::string saveFailureNote() {
    const std::string &output = machine().errorOutput;
    int count = 0;
    std::string reason;
    for (std::size_t line = 0; line < output.size();) {
        std::size_t end = output.find('\n', line);
        end = end == std::string::npos ? output.size() : end;
        const std::string_view text(output.data() + line, end - line);
        const std::size_t colon = text.find(": ");
        if (text.starts_with(failureMark) && colon != std::string_view::npos) {
            ++count;
            reason = text.substr(colon + 2);
        }
        line = end + 1;
    }
    if (count == 0) {
        return "";
    }
    const std::string lead = count == 1
                                 ? "The picture was not saved: "
                                 : std::to_string(count) + " pictures were not saved, the last: ";
    return lead + reason + ".";
}
