// The web site's program: the generator or the viewer, as the page asks; the PNG pictures of
// saved pairs that the page offers for download; and the pictures that shared links describe,
// drawn by render's own code from the words of their record.
#include "files/gif_encoder.h"
#include "files/picture_files.h"
#include "files/png_output.h"
#include "files/writers.h"
#include "generator/engine/pace.h"
#include "generator/generator.h"
#include "generator/palettes/palettes.h"
#include "platform/headless/headless.h"
#include "platform/web/web_backend.h"
#include "render/animation_frames.h"
#include "render/render_request.h"
#include "viewer/viewer.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {
std::string lastRenderMessage;

// A name of its own path ("/opened/...") or a saved picture's name in the picture folder.
std::string picturePath(const char *name) {
    return name[0] == '/' ? std::string(name) : std::string(pictureFolder) + "/" + name;
}

// The picture file made last for the page, which copies it out at once.
std::vector<std::uint8_t> lastFile;

const std::uint8_t *keptForPage(std::vector<std::uint8_t> bytes) {
    lastFile = std::move(bytes);
    return lastFile.empty() ? nullptr : lastFile.data();
}
} // namespace

// The PNG that `render --from NAME --png` writes for the saved pair NAME; its size is
// webFileSize(). Null when the pair cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t *webPicturePng(const char *name) {
    auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    if (loadPicturePair(picturePath(name), palette, *pixels) != PairLoad::loaded) {
        return nullptr;
    }
    return keptForPage(pngFileBytes(*pixels, palette, PngSize::fourThree));
}

// The GIF of the colours turning that `render --from NAME --gif` writes for the saved pair
// NAME; its size is webFileSize(). Null when the pair cannot be read.
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t *webPictureGif(const char *name) {
    auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    if (loadPicturePair(picturePath(name), palette, *pixels) != PairLoad::loaded) {
        return nullptr;
    }
    const IndexPicture picture = stretchedToFourThree(screenPicture(*pixels));
    const Animation turn =
        cycleAnimation(picture, palette, rotationStepOf(*pixels), AnimationFormat::gif);
    GifAnimation gif(turn.size);
    return keptForPage(addFrames(turn, gif) ? gif.finish() : std::vector<std::uint8_t>{});
}

extern "C" EMSCRIPTEN_KEEPALIVE int webFileSize() {
    return static_cast<int>(lastFile.size());
}

// Draws the picture that render's arguments (one to a line) describe, as `render` draws it,
// into the pair that --out names: what is wrong with the arguments, empty when the pair is
// written. Only while no program runs, since the drawing has a machine of its own.
extern "C" EMSCRIPTEN_KEEPALIVE const char *webRender(const char *lines) {
    std::vector<std::string> arguments;
    std::string_view rest(lines);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        arguments.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const ParseResult parsed = parseRenderArguments(arguments);
    if (const auto *problem = std::get_if<std::string>(&parsed)) {
        lastRenderMessage = *problem;
        return lastRenderMessage.c_str();
    }
    const RenderRequest &request = std::get<RenderRequest>(parsed);
    Palette fromFile{};
    if (request.paletteFile && !readPaletteFile(*request.paletteFile, fromFile)) {
        lastRenderMessage = "palette file not found";
        return lastRenderMessage.c_str();
    }
    static HeadlessMachine machine;
    drawRequestedPattern(request, fromFile, machine);
    const std::string base = request.out.value_or("");
    const FileToWrite files[] = {{base + ".bld", pixelFileBytes(machine.frameBuffer)},
                                 {base + ".plt", paletteFileBytes(currentPalette)}};
    const FileResult result = writeFilesTogether(pendingFiles(files), WhenTaken::replace).result;
    lastRenderMessage = result.ok() ? "" : result.reason();
    return lastRenderMessage.c_str();
}

// What is wrong with a pair that the page was given, one line for each damaged file, as the
// viewer tells it when it shows the pair; empty for a pair as the generator saves it.
extern "C" EMSCRIPTEN_KEEPALIVE const char *webPairDamage(const char *path) {
    static std::string lines;
    lines.clear();
    for (const std::string &damage : pairDamage(path)) {
        lines += damage + "\n";
    }
    return lines.c_str();
}

// How many patterns the generator has finished: the page's measurements time the pace by it.
extern "C" EMSCRIPTEN_KEEPALIVE double webPatternsCompleted() {
    return static_cast<double>(paceRecord().completedPatterns);
}

int main(int argc, char **argv) {
    return runOnWebPage(argc, argv, pageProgram() == "viewer" ? runViewer : runGenerator);
}
