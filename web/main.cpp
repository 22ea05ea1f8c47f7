// The web site's program: the generator or the viewer, as the page asks; the PNG pictures of
// saved pairs that the page offers for download; and the pictures that shared links describe,
// drawn by render's own code from the words of their record.
#include "generator/engine/pace.h"
#include "generator/generator.h"
#include "platform/picture_files.h"
#include "platform/web/web_backend.h"
#include "render/png_output.h"
#include "render/render.h"
#include "viewer/viewer.h"

#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::vector<std::uint8_t> lastPng;
std::string lastRenderMessage;

// A name of its own path ("/opened/...") or a saved picture's name in the picture folder.
std::string picturePath(const char *name) {
    return name[0] == '/' ? std::string(name) : std::string(pictureFolder) + "/" + name;
}
} // namespace

// The PNG that `render --from NAME --png` writes for the saved pair NAME; its size is
// webPngSize(). Null when the pair cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t *webPicturePng(const char *name) {
    auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    if (loadPicturePair(picturePath(name), palette, *pixels) != PairLoad::loaded) {
        return nullptr;
    }
    lastPng = pngFileBytes(*pixels, palette, PngSize::fourThree);
    return lastPng.empty() ? nullptr : lastPng.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE int webPngSize() {
    return static_cast<int>(lastPng.size());
}

// Runs render with these arguments, one to a line, as its command line would: what it says
// went wrong, empty when it drew the picture. Only while no program runs, since render draws
// on a machine of its own.
extern "C" EMSCRIPTEN_KEEPALIVE const char *webRender(const char *lines) {
    std::vector<std::string> arguments;
    std::istringstream words(lines);
    for (std::string word; std::getline(words, word);) {
        arguments.push_back(word);
    }
    std::ostringstream out, err;
    lastRenderMessage = runRender(arguments, out, err) == renderOk ? "" : err.str();
    return lastRenderMessage.c_str();
}

// How many patterns the generator has finished: the page's measurements time the pace by it.
extern "C" EMSCRIPTEN_KEEPALIVE double webPatternsCompleted() {
    return static_cast<double>(paceRecord().completedPatterns);
}

int main(int argc, char **argv) {
    return runOnWebPage(argc, argv, pageProgram() == "viewer" ? runViewer : runGenerator);
}
