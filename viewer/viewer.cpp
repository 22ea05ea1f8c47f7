#include "viewer/viewer.h"

#include "files/picture_files.h"
#include "platform/machine.h"
#include "platform/services.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::uint8_t escapeKey = 27;

bool fromCommandLine = false;
std::string fileName;

// The file that could not be read, named on standard error beside the screen's message:
// "pictures/tivoln9.plt: not found", or the reason it could not be opened.
void nameMissingFile(const std::string &name, PairLoad load) {
    const std::string file =
        pairFileName(name, load == PairLoad::paletteNotFound ? ".plt" : ".bld");
    const std::string reason = readFailure();
    machine().errorOutput += file + ": " + (reason.empty() ? "not found" : reason) + "\n";
}

} // namespace

// A name typed at the prompt is in the PC's character set; the host's file names are
// UTF-8, as a name on the command line already is.
std::string hostFileName(std::string_view typed) {
    return pcTextAsUtf8(typed);
}

void getFileName(std::string &name) {
    if (fromCommandLine) {
        name = withinLongestName(pairBaseOf(paramStr(1)));
    } else {
        writeLine("input file? ");
        std::string typed = readLine();
        typed.resize(std::min(typed.size(), longestName));
        name = hostFileName(typed);
    }
}

// The picture is read whole before the screen changes, so that a missing pixel file is told
// on the text screen just as a missing palette file is.
void showImage(const std::string &name) {
    std::unique_ptr<FrameBuffer> imageBlock;
    try {
        imageBlock = std::make_unique<FrameBuffer>();
    } catch (const std::bad_alloc &) {
        runtimeError(203);
    }
    Palette palette{};
    const PairLoad load = loadPicturePair(name, palette, *imageBlock);
    if (load != PairLoad::loaded) {
        nameMissingFile(name, load);
        writeLine(pairLoadMessage(load));
        return;
    }
    // The screen shows the pair as it is read; what is wrong with it is told beside the
    // screen, on standard error.
    for (const std::string &damage : pairDamage(name)) {
        machine().errorOutput += damage + "\n";
    }
    setVideoMode(graphicsMode);
    uploadDac(0, 256, palette.data());
    frameBuffer() = *imageBlock;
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
