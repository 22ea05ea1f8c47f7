// Drawing the requested pattern and writing the files.
#include "render/render.h"

#include "files/picture_files.h"
#include "files/png_output.h"
#include "generator/engine/many_points/fine_grid.h"
#include "generator/engine/pace.h"
#include "generator/engine/redraw_command.h"
#include "generator/engine/shown_pattern.h"
#include "generator/palettes/palettes.h"
#include "platform/services.h"
#include "platform/version.h"
#include "render/animation_frames.h"
#include "render/animation_outputs.h"
#include "render/cpu_count.h"
#include "render/outputs.h"
#include "render/progress.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <span>

namespace {

using Bytes = std::vector<std::uint8_t>;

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
// names are replaced, and a device, a FIFO or a link named as an output stays what it is.
std::optional<std::string> writeAll(RunOutputs &files) {
    std::string failed;
    const FileResult result = writeRunOutputs(files, failed);
    if (result.ok()) {
        return std::nullopt;
    }
    return "cannot write " + shortened(failed) + ": " + result.reason();
}

// A file the run reads or writes, with the words that named it, for messages.
struct RunFile {
    std::string name;
    std::string namedBy;
};

std::vector<RunFile> inputsOf(const RenderRequest &request) {
    std::vector<RunFile> inputs;
    if (request.from) {
        for (const std::string_view extension : {".plt", ".bld"}) {
            const std::string name = pairFileName(*request.from, extension);
            inputs.push_back(
                {name, "the input " + shortened(name) + " of --from " + shortened(*request.from)});
        }
    }
    if (request.paletteFile) {
        inputs.push_back(
            {*request.paletteFile, "the input --palette-file " + shortened(*request.paletteFile)});
    }
    return inputs;
}

// A palette file written back onto itself unturned already holds those colours: it is left
// as it is, so that the line that draws a picture of random colours again (--palette-file
// BASE.plt --out BASE) keeps working.
bool paletteWrittenOntoItself(const RenderRequest &request) {
    return request.out && request.paletteFile && !request.rotation &&
           sameFile(*request.out + ".plt", *request.paletteFile);
}

std::vector<RunFile> outputsOf(const RenderRequest &request) {
    std::vector<RunFile> outputs;
    if (request.out) {
        outputs.push_back({*request.out + ".bld", "--out " + shortened(*request.out)});
        if (hasPalette(request) && !paletteWrittenOntoItself(request)) {
            outputs.push_back({*request.out + ".plt", "--out " + shortened(*request.out)});
        }
    }
    if (request.png) {
        outputs.push_back({*request.png, "--png " + shortened(*request.png)});
    }
    if (request.gif) {
        outputs.push_back({*request.gif, "--gif " + shortened(*request.gif)});
    }
    if (request.webp) {
        outputs.push_back({*request.webp, "--webp " + shortened(*request.webp)});
    }
    return outputs;
}

// Whether an output is the program's standard output (--png /dev/stdout | viewer-program).
bool writesStandardOutput(const RenderRequest &request) {
    const std::vector<RunFile> outputs = outputsOf(request);
    return std::any_of(outputs.begin(), outputs.end(),
                       [](const RunFile &output) { return sameFile(output.name, "/dev/stdout"); });
}

// An output that is one of the run's inputs, or another of its outputs, would destroy what
// the run reads or writes: the two named, or nothing when every file is distinct.
std::optional<std::string> sameFileTwice(const RenderRequest &request) {
    const std::vector<RunFile> inputs = inputsOf(request);
    const std::vector<RunFile> outputs = outputsOf(request);
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (const RunFile &input : inputs) {
            if (sameFile(outputs[o].name, input.name)) {
                return outputs[o].namedBy + " would overwrite " + input.namedBy;
            }
        }
        for (std::size_t other = 0; other < o; ++other) {
            if (sameFile(outputs[o].name, outputs[other].name)) {
                return outputs[other].namedBy + " and " + outputs[o].namedBy +
                       " both write the file " + shortened(outputs[o].name);
            }
        }
    }
    return std::nullopt;
}

// One line on standard error. Names in it are the user's, which may hold a newline or ESC:
// these are shown escaped.
void say(std::ostream &err, const std::string &message) {
    err << "render: " << withControlsEscaped(message) << '\n';
}

int fail(std::ostream &err, int code, const std::string &message) {
    say(err, message);
    return code;
}

// An input that could not be read: one that does not exist is named as not found, any other
// with the reason ("not a regular file" for a FIFO, a folder or a device).
int unreadable(std::ostream &err, const std::string &notFound, const std::string &name) {
    const std::string reason = readFailure();
    return fail(err, renderUsageError,
                reason.empty() ? notFound + ": " + shortened(name)
                               : "cannot read " + shortened(name) + ": " + reason);
}

// A command line that asks for nothing to be written, as a newcomer's first try does: what is
// missing, a line that works, and where every option is told.
int firstSteps(std::ostream &err) {
    say(err, std::string(noOutputNamed));
    err << "For example: " << renderCommand << " --seed 3 --png picture.png\n"
        << "Every option: " << renderCommand << " --help\n";
    return renderUsageError;
}

// A line that could not be written (a full disk, a closed pipe) is a failure, not a success.
int finished(std::ostream &out, std::ostream &err) {
    if (!out.flush()) {
        return fail(err, renderWriteFailed, "cannot write to standard output");
    }
    return renderOk;
}

// The step by which the colours of the picture on `m` turn.
std::uint8_t stepOfPicture(Machine &m) {
    setMachine(&m);
    return findRotationStep();
}

// The screen as the 4:3 monitor shows it, at exactly `size` square pixels: the middle of the
// 4:3 picture that covers that size, each pixel the screen's pixel under its centre (a file
// manager's thumbnail of a saved pair).
IndexPicture screenAtSize(const FrameBuffer &screen, PictureSize size) {
    // Measured in the units of the 320x240 picture: each screen row is 1.2 of them tall.
    const double scale = std::max(size.width / 320.0, size.height / 240.0);
    const double left = (320.0 * scale - size.width) / 2;
    const double top = (240.0 * scale - size.height) / 2;
    IndexPicture picture{{size.width, size.height}, {}};
    picture.pixels.resize(static_cast<std::size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y) {
        const int row =
            std::clamp(static_cast<int>((top + y + 0.5) / scale / 1.2), 0, screenHeight - 1);
        for (int x = 0; x < size.width; ++x) {
            const int column =
                std::clamp(static_cast<int>((left + x + 0.5) / scale), 0, screenWidth - 1);
            picture.pixels[static_cast<std::size_t>(y) * size.width + x] =
                screen[static_cast<std::size_t>(row * screenWidth + column)];
        }
    }
    return picture;
}

// A picture's PNG of square pixels, in memory; empty when memory runs out.
Bytes pngOfSize(const IndexPicture &picture, const Palette &palette) {
    const auto width = static_cast<std::size_t>(picture.size.width);
    const PictureRows rows{static_cast<std::uint32_t>(picture.size.width),
                           static_cast<std::uint32_t>(picture.size.height),
                           [&](std::uint32_t y, std::uint8_t *pixels) {
                               std::copy_n(picture.pixels.data() + y * width, width, pixels);
                           }};
    Bytes png;
    const auto keep = [&](std::span<const std::uint8_t> bytes) {
        png.insert(png.end(), bytes.begin(), bytes.end());
        return true;
    };
    return writePng(rows, palette, PngSize::square, keep) ? png : Bytes{};
}

// --from: the saved pair as a PNG and as animations.
int convertPair(const RenderRequest &request, Machine &m, std::ostream &err, bool errIsTerminal) {
    const auto pixels = std::make_unique<FrameBuffer>();
    Palette palette{};
    const PairLoad load = loadPicturePair(*request.from, palette, *pixels);
    if (load != PairLoad::loaded) {
        const std::string_view extension = load == PairLoad::paletteNotFound ? ".plt" : ".bld";
        return unreadable(err, std::string(pairLoadMessage(load)),
                          pairFileName(*request.from, extension));
    }
    for (const std::string &damage : pairDamage(*request.from)) {
        say(err, damage);
    }
    RunOutputs files;
    if (request.png) {
        Bytes png = request.size ? pngOfSize(screenAtSize(*pixels, *request.size), palette)
                                 : pngFileBytes(*pixels, palette,
                                                request.pngSize.value_or(PngSize::fourThree));
        if (png.empty()) {
            return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
        }
        files.whole.push_back({*request.png, std::move(png)});
    }
    if (animates(request)) {
        m.frameBuffer = *pixels;
        ProgressLine progress(err, errIsTerminal);
        const IndexPicture still =
            request.size ? screenAtSize(*pixels, *request.size) : screenPicture(*pixels);
        if (const auto problem = addAnimations(request, still, {}, palette, stepOfPicture(m), files,
                                               err, progress)) {
            return fail(err, renderWriteFailed, *problem);
        }
    }
    if (const auto problem = writeAll(files)) {
        return fail(err, renderWriteFailed, *problem);
    }
    return renderOk;
}

// --scale above 1 or --size: the pattern counted on the fine grid with the fast kernel on
// every core, then the PNG made band by band on every core straight into its file.
int writeFinePicture(const RenderRequest &request, const Palette &fromFile, Machine &m,
                     std::ostream &err, bool errIsTerminal) {
    const PatternParameters pattern = requestedPatternOn(request, fromFile, m);
    tellOfLargeJob(jobOf(request, 0), err);
    const FineGrid grid = request.size ? sizedGrid(request.size->width, request.size->height)
                                       : scaledGrid(*request.scale);
    ProgressLine progress(err, errIsTerminal);
    const auto showProgress = [&](double done) { progress.update(done); };
    progress.stage("drawing");
    const FinePicture picture(pattern, grid,
                              {CountKernel::fast, threadsOf(request), showProgress, {}});

    progress.stage("writing");
    const PictureRows rows{static_cast<std::uint32_t>(picture.width()),
                           static_cast<std::uint32_t>(picture.height()),
                           [&](std::uint32_t y, std::uint8_t *pixels) {
                               picture.row(static_cast<std::int32_t>(y), pixels);
                           }};
    const PngSize size =
        request.size ? PngSize::square : request.pngSize.value_or(PngSize::fourThree);
    StreamedOutput file(*request.png);
    const bool made = file.result().ok() &&
                      writePng(
                          rows, currentPalette, size,
                          [&](std::span<const std::uint8_t> bytes) { return file.append(bytes); },
                          showProgress, threadsOf(request));
    const FileResult written = made ? file.place() : file.result();
    progress.clear();
    if (!written.ok()) {
        return fail(err, renderWriteFailed,
                    "cannot write " + shortened(*request.png) + ": " + written.reason());
    }
    if (!made) {
        return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
    }
    return renderOk;
}

// --scale above 1 or --size with animations: every file made in memory, then written together.
int writeFineAnimations(const RenderRequest &request, const Palette &fromFile, Machine &m,
                        std::ostream &err, bool errIsTerminal) {
    const PatternParameters pattern = requestedPatternOn(request, fromFile, m);
    RunOutputs files;
    if (const auto problem = addFineFiles(request, pattern, files, err, errIsTerminal)) {
        return fail(err, renderWriteFailed, *problem);
    }
    if (const auto problem = writeAll(files)) {
        return fail(err, renderWriteFailed, *problem);
    }
    return renderOk;
}

// The palette options of the line that draws the picture again; `warning` receives a note
// when they cannot give the palette exactly.
std::vector<std::string> redrawPaletteWords(const RenderRequest &request, std::string &warning) {
    if (!hasPalette(request)) {
        return {};
    }
    if (request.out) {
        return paletteWords(*request.out + ".plt");
    }
    if (paletteRebuilds()) {
        return paletteNumberWords(currentPaletteOrigin);
    }
    if (request.paletteFile) {
        std::vector<std::string> words = {"--palette-file", *request.paletteFile};
        if (request.rotation) {
            append(words, {"--rotation", std::to_string(*request.rotation)});
        }
        return words;
    }
    warning = "palette " + std::to_string(currentPaletteOrigin.number) +
              " has random colours that this line does not give again; with --out "
              "they are kept in BASE.plt";
    return paletteNumberWords(currentPaletteOrigin);
}

// The size and output options of that line.
std::vector<std::string> redrawOutputWords(const RenderRequest &request) {
    std::vector<std::string> words;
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
    append(words, animationWords(request));
    return words;
}

} // namespace

std::string redrawLine(const RenderRequest &request, std::string &warning) {
    return redrawCommandLine(shownPattern(), redrawPaletteWords(request, warning),
                             redrawOutputWords(request));
}

// After the files are written: the line that draws the picture again, and the warning that
// may go with it.
int printRedrawLine(const RenderRequest &request, std::ostream &out, std::ostream &err) {
    // The line must not run into a picture written to standard output.
    std::ostream &lineOut = writesStandardOutput(request) ? err : out;
    std::string warning;
    lineOut << redrawLine(request, warning) << '\n';
    if (!warning.empty()) {
        say(err, warning);
    }
    return finished(lineOut, err);
}

namespace {

// The run of a request that asks for files.
int runRequest(const RenderRequest &request, std::ostream &out, std::ostream &err,
               bool errIsTerminal) {
    if (const auto clash = sameFileTwice(request)) {
        return fail(err, renderUsageError, *clash);
    }
    static HeadlessMachine m; // stays the current machine after the run
    if (request.from) {
        return convertPair(request, m, err, errIsTerminal);
    }

    Palette fromFile{};
    if (request.paletteFile) {
        if (!readPaletteFile(*request.paletteFile, fromFile)) {
            return unreadable(err, "palette file not found", *request.paletteFile);
        }
        if (const std::string damage = paletteFileDamage(*request.paletteFile); !damage.empty()) {
            say(err, damage);
        }
    }
    if (drawsFineGrid(request)) {
        const int code = animates(request)
                             ? writeFineAnimations(request, fromFile, m, err, errIsTerminal)
                             : writeFinePicture(request, fromFile, m, err, errIsTerminal);
        return code == renderOk ? printRedrawLine(request, out, err) : code;
    }
    std::vector<IndexPicture> columns;
    drawRequestedPattern(request, fromFile, m,
                         keepsColumns(request) ? keepColumnsIn(columns) : nullptr);

    RunOutputs files;
    if (request.out) {
        files.whole.push_back({*request.out + ".bld", pixelFileBytes(m.frameBuffer)});
        if (hasPalette(request) && !paletteWrittenOntoItself(request)) {
            files.whole.push_back({*request.out + ".plt", paletteFileBytes(currentPalette)});
        }
    }
    if (request.png) {
        Bytes png = pngFileBytes(m.frameBuffer, currentPalette,
                                 request.pngSize.value_or(PngSize::fourThree));
        if (png.empty()) {
            return fail(err, renderWriteFailed, "cannot make the PNG: out of memory");
        }
        files.whole.push_back({*request.png, std::move(png)});
    }
    if (animates(request)) {
        ProgressLine progress(err, errIsTerminal);
        if (const auto problem =
                addAnimations(request, screenPicture(m.frameBuffer), columns, currentPalette,
                              findRotationStep(), files, err, progress)) {
            return fail(err, renderWriteFailed, *problem);
        }
    }
    if (const auto problem = writeAll(files)) {
        return fail(err, renderWriteFailed, *problem);
    }
    return printRedrawLine(request, out, err);
}

} // namespace

int runRender(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
              bool errIsTerminal) {
    const ParseResult parsed = parseRenderArguments(arguments);
    if (const auto *problem = std::get_if<std::string>(&parsed)) {
        if (*problem == noOutputNamed) {
            return firstSteps(err);
        }
        return fail(err, renderUsageError, *problem);
    }
    RenderRequest request = std::get<RenderRequest>(parsed);
    if (request.from) {
        request.from = pairBaseOf(*request.from);
    }
    if (request.help) {
        out << renderHelp();
        return finished(out, err);
    }
    if (request.version) {
        out << renderCommand << ' ' << programVersion << '\n';
        return finished(out, err);
    }
    // Out of memory anywhere: the files being written are gone with the work (their
    // temporary files removed as it unwinds), and one line says so.
    try {
        return runRequest(request, out, err, errIsTerminal);
    } catch (const std::bad_alloc &) {
        return fail(err, renderWriteFailed,
                    "not enough memory for " + jobDescription(jobOf(request, 0)));
    }
}
