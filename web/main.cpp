// The web site's program: the generator or the viewer, as the page asks, and the PNG
// pictures of saved pairs that the page offers for download.
#include "files/picture_files.h"
#include "files/png_output.h"
#include "generator/engine/pace.h"
#include "generator/generator.h"
#include "platform/web/web_backend.h"
#include "viewer/viewer.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
std::vector<std::uint8_t> lastPng;
} // namespace

// The PNG that `render --from NAME --png` writes for the saved pair NAME (in the picture
// folder); its size is webPngSize(). Null when the pair cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t *webPicturePng(const char *name) {
    auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    const std::string base = std::string(pictureFolder) + "/" + name;
    if (loadPicturePair(base, palette, *pixels) != PairLoad::loaded) {
        return nullptr;
    }
    lastPng = pngFileBytes(*pixels, palette, PngSize::fourThree);
    return lastPng.empty() ? nullptr : lastPng.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int webPngSize() {
    return static_cast<int>(lastPng.size());
}

// How many patterns the generator has finished: the page's measurements time the pace by it.
extern "C" EMSCRIPTEN_KEEPALIVE double webPatternsCompleted() {
    return static_cast<double>(paceRecord().completedPatterns);
}

int main(int argc, char **argv) {
    return runOnWebPage(argc, argv, pageProgram() == "viewer" ? runViewer : runGenerator);
}
