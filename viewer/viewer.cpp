#include "viewer/viewer.h"

#include "platform/files.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <vector>

namespace {

constexpr std::size_t longestName = 255;
constexpr std::size_t headerSize = 7;
constexpr std::size_t paletteFileSize = headerSize + 768;           // trailer not read
constexpr std::size_t pixelFileSize = headerSize + frameBufferSize; // 64007
constexpr std::uint8_t escapeKey = 27;

bool fromCommandLine = false;
std::string fileName;

std::string joinedName(const std::string &name, const char *extension) {
    std::string joined = name + extension;
    joined.resize(std::min(joined.size(), longestName));
    return joined;
}

// Whatever part of a file is missing reads as zeros: the buffers start cleared.
void readPalette(std::int16_t handle, std::array<std::uint8_t, paletteFileSize> &buffer) {
    buffer.fill(0);
    readBlock(handle, static_cast<int>(buffer.size()), buffer.data());
    closeFile(handle);
}

void readPixels(std::int16_t handle, std::vector<std::uint8_t> &imageBlock) {
    constexpr int firstHalf = 32004;
    constexpr int secondHalf = static_cast<int>(pixelFileSize) - firstHalf;
    readBlock(handle, firstHalf, imageBlock.data());
    readBlock(handle, secondHalf, imageBlock.data() + firstHalf);
    closeFile(handle);
}

} // namespace

void getFileName(std::string &name) {
    if (fromCommandLine) {
        name = paramStr(1);
    } else {
        writeLine("input file? ");
        name = readLine();
    }
    name.resize(std::min(name.size(), longestName));
}

void showImage(const std::string &name) {
    const std::int16_t paletteHandle = openByName(joinedName(name, ".plt"));
    if (paletteHandle < 0) {
        writeLine(".plt file not found");
        return;
    }
    std::array<std::uint8_t, paletteFileSize> paletteBuffer{};
    readPalette(paletteHandle, paletteBuffer);

    // The pixel file is opened before the screen changes, so that a missing one is told on
    // the text screen just as a missing palette file is.
    const std::int16_t pixelHandle = openByName(joinedName(name, ".bld"));
    if (pixelHandle < 0) {
        writeLine(".bld file not found");
        return;
    }
    std::vector<std::uint8_t> imageBlock;
    try {
        imageBlock.assign(pixelFileSize, 0);
    } catch (const std::bad_alloc &) {
        runtimeError(203);
    }
    readPixels(pixelHandle, imageBlock);

    setVideoMode(graphicsMode);
    uploadDac(0, 256, paletteBuffer.data() + headerSize);
    std::copy(imageBlock.begin() + headerSize, imageBlock.end(), frameBuffer().begin());
}

void runViewer() {
    fromCommandLine = paramCount() > 0;
    std::uint8_t lastKey = 0;
    do {
        clearScreen();
        getFileName(fileName);
        showImage(fileName);
        fromCommandLine = false;
        waitForKey();
        textMode();
        lastKey = readKey();
        if (lastKey == 0) {
            readKey(); // the scan code of an extended key, so that it is not typed later
        }
    } while (lastKey != escapeKey);
    halt(0);
}
