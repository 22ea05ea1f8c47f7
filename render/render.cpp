// Drawing the requested pattern and writing the files.
#include "render/render.h"

#include "generator/engine/fine_grid.h"
#include "generator/engine/pace.h"
#include "generator/engine/redraw_command.h"
#include "generator/palettes/palettes.h"
#include "platform/files.h"
#include "platform/picture_files.h"
#include "platform/services.h"
#include "render/progress.h"

#include <memory>
#include <ostream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The generator's settings with the options given on top.
void applySettings(const RenderRequest &request) {
    settings = Settings{};
    settings.delayCount = 0;
    settings.patternKind = request.kind.value_or(juliaBased);
    settings.iterations = request.iterations.value_or(settings.iterations);
    settings.wrapFilter = request.wrapFilter.value_or(settings.wrapFilter);
    settings.minColorStep = request.minColorStep.value_or(settings.minColorStep);
    settings.maxColorStep = request.maxColorStep.value_or(settings.maxColorStep);
    settings.realAxis = request.realAxis.value_or(settings.realAxis);
    settings.imagAxis = request.imagAxis.value_or(settings.imagAxis);
    settings.autoPalette = drawsPalette(request);
    settings.paletteNumber = request.paletteNumber.value_or(settings.paletteNumber);
}

// The pattern's parameters: the random choices of a pattern start when there is a seed, each
// replaced by the option that names it.
PatternParameters requestedPattern(const RenderRequest &request) {
    PatternParameters p;
    if (request.seed) {
        setRandSeed(*request.seed);
        p = choosePattern(settings.patternKind);
    } else {
        p.kind = settings.patternKind;
        p.iterations = settings.iterations;
        p.wrapFilter = settings.wrapFilter;
    }
    p.cRe = request.cRe.value_or(p.cRe);
    p.cIm = request.cIm.value_or(p.cIm);
    p.window = request.window.value_or(p.window);
    p.look.cellLayout = request.layout.value_or(p.look.cellLayout);
    p.look.colorStep = request.colorStep.value_or(p.look.colorStep);
    p.look.colorBase = request.colorBase.value_or(p.look.colorBase);
    return p;
}

// The palette as named; a drawn palette was built with the random choices.
void finishPalette(const RenderRequest &request, const Palette &fromFile) {
    if (request.paletteFile) {
        currentPalette = fromFile;
        currentPaletteOrigin = PaletteOrigin{}; // not built from a number

    } else if (request.paletteNumber) {
        buildPalette();
    }
    if (request.rotation) {
        rotatePaletteBy(*request.rotation);
    }
}

void append(std::vector<std::string> &words, const std::vector<std::string> &more) {
    words.insert(words.end(), more.begin(), more.end());
}

std::string pngSizeName(PngSize size) {
    return size == PngSize::raw ? "raw" : "4:3";
}

std::string sizeName(PictureSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The files of one run appear together, or none of them; an earlier run's files of the same
// names are replaced.
std::optional<std::string> writeAll(const std::vector<FileToWrite> &files) {
    std::size_t failed = 0;
    const FileResult result = writeFilesTogether(files, WhenTaken::replace, &failed);
    if (result.ok()) {
        return std::nullopt;
    }
    return "cannot write " + files[failed].name + ": " + result.reason();
}

int fail(std::ostream &err, int code, const std::string &message) {
    err << "render: " << message << '\n';
    return code;
}

// --from: the saved pair as a PNG.
int convertPair(const RenderRequest &request, std::ostream &err) {
    const auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    const PairLoad load = loadPicturePair(*request.from, palette, *pixels);
    if (load != PairLoad::loaded) {
        const std::string_view extension = load == PairLoad::paletteNotFound ? ".plt" : ".bld";
        return fail(err, renderUsageError,
                    std::string(pairLoadMessage(load)) + ": " +
                        pairFileName(*request.from, extension));
    }
    const Bytes png = pngFileBytes(*pixels, palette, request.pngSize.value_or(PngSize::fourThree));
    if (png.empty()) {
        return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
    }
    if (const auto problem = writeAll({{*request.png, png}})) {
        return fail(err, renderWriteFailed, *problem);
    }
    return renderOk;
}

// --scale above 1 or --size: the pattern counted on the fine grid with the fast kernel on
// every core, then the PNG made row by row straight into its file.
int writeFinePicture(const RenderRequest &request, const Palette &fromFile, Machine &m,
                     std::ostream &err, bool errIsTerminal) {
    const PatternParameters pattern = requestedPatternOn(request, fromFile, m);
    const FineGrid grid = request.size ? sizedGrid(request.size->width, request.size->height)
                                       : scaledGrid(*request.scale);
    ProgressLine progress(err, errIsTerminal);
    const auto showProgress = [&](double done) { progress.update(done); };
    progress.stage("drawing");
    const FinePicture picture(pattern, grid, {CountKernel::fast, availableThreads(), showProgress});

    progress.stage("writing");
    const PictureRows rows{static_cast<std::uint32_t>(picture.width()),
                           static_cast<std::uint32_t>(picture.height()),
                           [&](std::uint32_t y, std::uint8_t *pixels) {
                               picture.row(static_cast<std::int32_t>(y), pixels);
                           }};
    const PngSize size =
        request.size ? PngSize::square : request.pngSize.value_or(PngSize::fourThree);
    StreamedFile file(*request.png);
    const bool made =
        file.result().ok() &&
        writePng(
            rows, currentPalette, size,
            [&](std::span<const std::uint8_t> bytes) { return file.append(bytes); }, showProgress);
    const FileResult written = made ? file.place(WhenTaken::replace) : file.result();
    progress.clear();
    if (!written.ok()) {
        return fail(err, renderWriteFailed,
                    "cannot write " + *request.png + ": " + written.reason());
    }
    if (!made) {
        return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
    }
    return renderOk;
}

} // namespace

PatternParameters requestedPatternOn(const RenderRequest &request, const Palette &fromFile,
                                     Machine &m) {
    setMachine(&m);
    setVideoMode(graphicsMode);
    resetPace();
    setRandSeed(0);
    applySettings(request);
    const PatternParameters pattern = requestedPattern(request);
    finishPalette(request, fromFile);
    return pattern;
}

void drawRequestedPattern(const RenderRequest &request, const Palette &fromFile, Machine &m) {
    drawPattern(requestedPatternOn(request, fromFile, m));
}

std::string redrawLine(const RenderRequest &request, std::string &warning) {
    std::vector<std::string> words = {"render"};
    append(words, patternWords(shownPattern()));
    if (hasPalette(request)) {
        if (request.out) {
            append(words, paletteWords(*request.out + ".plt"));
        } else if (paletteRebuilds()) {
            append(words, paletteNumberWords(currentPaletteOrigin));
        } else if (request.paletteFile) {
            append(words, {"--palette-file", *request.paletteFile});
            if (request.rotation) {
                append(words, {"--rotation", std::to_string(*request.rotation)});
            }
        } else {
            append(words, paletteNumberWords(currentPaletteOrigin));
            warning = "palette " + std::to_string(currentPaletteOrigin.number) +
                      " has random colours that this line does not give again; with --out "
                      "they are kept in BASE.plt";
        }
    }
    if (request.scale) {
        append(words, {"--scale", std::to_string(*request.scale)});
    }
    if (request.size) {
        append(words, {"--size", sizeName(*request.size)});
    }
    if (request.out) {
        append(words, {"--out", *request.out});
    }
    if (request.png) {
        append(words, {"--png", *request.png});
        if (!request.size) { // square pixels have no other size
            append(words,
                   {"--png-size", pngSizeName(request.pngSize.value_or(PngSize::fourThree))});
        }
    }
    return commandLine(words);
}

// After the files are written: the line that draws the picture again, and the warning that
// may go with it.
int printRedrawLine(const RenderRequest &request, std::ostream &out, std::ostream &err) {
    std::string warning;
    out << redrawLine(request, warning) << '\n';
    if (!warning.empty()) {
        err << "render: " << warning << '\n';
    }
    return renderOk;
}

int runRender(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
              bool errIsTerminal) {
    const ParseResult parsed = parseRenderArguments(arguments);
    if (const auto *problem = std::get_if<std::string>(&parsed)) {
        return fail(err, renderUsageError, *problem);
    }
    const RenderRequest &request = std::get<RenderRequest>(parsed);
    if (request.help) {
        out << renderHelp();
        return renderOk;
    }
    if (request.from) {
        return convertPair(request, err);
    }

    Palette fromFile{};
    if (request.paletteFile && !readPaletteFile(*request.paletteFile, fromFile)) {
        return fail(err, renderUsageError, "palette file not found: " + *request.paletteFile);
    }
    static HeadlessMachine m; // stays the current machine after the run
    if (drawsFineGrid(request)) {
        const int code = writeFinePicture(request, fromFile, m, err, errIsTerminal);
        return code == renderOk ? printRedrawLine(request, out, err) : code;
    }
    drawRequestedPattern(request, fromFile, m);

    std::vector<FileToWrite> files;
    if (request.out) {
        files.push_back({*request.out + ".bld", pixelFileBytes(m.frameBuffer)});
        if (hasPalette(request)) {
            files.push_back({*request.out + ".plt", paletteFileBytes(currentPalette)});
        }
    }
    if (request.png) {
        Bytes png = pngFileBytes(m.frameBuffer, currentPalette,
                                 request.pngSize.value_or(PngSize::fourThree));
        if (png.empty()) {
            return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
        }
        files.push_back({*request.png, std::move(png)});
    }
    if (const auto problem = writeAll(files)) {
        return fail(err, renderWriteFailed, *problem);
    }
    return printRedrawLine(request, out, err);
}
