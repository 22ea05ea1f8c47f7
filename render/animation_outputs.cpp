// The request's animations: their size, their direction, and a note when nothing moves.
#include "render/animation_outputs.h"

#include "files/gif_encoder.h"
#include "files/webp_encoder.h"
#include "generator/engine/many_points/fine_grid.h"
#include "generator/palettes/palettes.h"
#include "platform/services.h"
#include "render/cpu_count.h"
#include "render/job_estimate.h"

#include <algorithm>
#include <ostream>

namespace {

// Turns a finished picture, or the screens kept after each drawn column, into animated GIF and
// WebP files. addAnimations brings the pictures to size, settles the step the colours turn by, and
// for each requested format streams frames, made on demand, through an encoder into a
// StreamedOutput that it hands over in RunOutputs. addFineFiles does the whole run for a fine
// grid: it draws the pattern, adds the PNG and ends in addAnimations. Entry 0 of the palette stays
// put, so steps are counted modulo the 255 entries that turn.
constexpr std::uint8_t rotatingEntries = 255;

// The picture at the animation's size: 4:3 stretches the rows unless the picture was drawn
// at an exact size of square pixels.
IndexPicture sizedForAnimation(const RenderRequest &request, const IndexPicture &picture) {
    // An exact size wins over animationSize, and raw also keeps the rows as they are: a 320x200
    // picture stays 320x200 here, while otherwise it becomes 320x240.
    if (request.size || request.animationSize == AnimationSize::raw) {
        return picture;
    }
    return stretchedToFourThree(picture);
}

// The frames given to the encoder of the format, which writes them into `out` as they are
// made: false when the encoder or the file failed. A device or a FIFO cannot be written
// again where the WebP's length goes, so its WebP is made in memory first.
bool encodeInto(StreamedOutput &out, const Animation &animation, AnimationFormat format,
                unsigned threads, const std::function<void(double)> &progress) {
    const ByteSink sink = [&out](std::span<const std::uint8_t> bytes) { return out.append(bytes); };
    if (format == AnimationFormat::gif) {
        GifAnimation gif(animation.size, sink);
        // close() runs only after every frame was accepted, and its own failure counts as a
        // failure of the whole animation.
        return addFrames(animation, gif, progress) && gif.close();
    }
    if (out.rewritable()) {
        WebpAnimation webp(animation.size, threads, sink,
                           [&out](std::uint64_t offset, std::span<const std::uint8_t> bytes) {
                               return out.rewrite(offset, bytes);
                           });
        return addFrames(animation, webp, progress) && webp.close();
    }
    WebpAnimation webp(animation.size, threads);
    // An empty vector stands for failure, so nothing reaches `out` unless the whole WebP was made.
    const std::vector<std::uint8_t> bytes =
        addFrames(animation, webp, progress) ? webp.finish() : std::vector<std::uint8_t>{};
    return !bytes.empty() && out.append(bytes);
}

// The animation written into its file frame by frame, to be put in place with the run's
// other files: a message when that failed.
std::optional<std::string> streamAnimation(const Animation &animation, AnimationFormat format,
                                           const std::string &name, unsigned threads,
                                           RunOutputs &files,
                                           const std::function<void(double)> &progress) {
    auto file = std::make_unique<StreamedOutput>(name);
    const bool made =
        file->result().ok() && encodeInto(*file, animation, format, threads, progress);
    // The file is asked before `made`, because a failed write also makes encodeInto return false.
    // Only when the file is still sound is the encoder to blame.
    if (!file->result().ok()) {
        return "cannot write " + shortened(name) + ": " + file->result().reason();
    }
    if (!made) {
        return "cannot make " + shortened(name) + ": " +
               (format == AnimationFormat::gif ? "out of memory"
                                               : "libwebp failed (out of memory?)");
    }
    // Ownership passes to the run's outputs only on success; on the returns above, the
    // StreamedOutput is destroyed with `file`.
    files.streamed.push_back({name, std::move(file)});
    return std::nullopt;
}

// The step the colours turn by each time: the picture's, or backward its opposite.
std::uint8_t turnOf(const RenderRequest &request, std::uint8_t step) {
    // Turning by 255 - step undoes a turn by step: for 70 it gives 185, and 70 + 185 is one full
    // turn. The result stays within 0..255; step 0 becomes 255, which also leaves the colours
    // standing.
    return static_cast<std::uint8_t>(request.backward ? rotatingEntries - step : step);
}

// Refers to the request's own optional file name, so it must not outlive the request.
struct Output {
    const std::optional<std::string> &name;
    AnimationFormat format;
    const char *stage;
};

} // namespace

bool keepsColumns(const RenderRequest &request) {
    return animates(request) && request.animate == AnimationKind::drawing;
}

// The callback holds `columns` by reference, so the vector must outlive it. Each call appends the
// screen as it is then, which makes the order of calls the order of the frames.
AfterColumn keepColumnsIn(std::vector<IndexPicture> &columns) {
    return [&columns] { columns.push_back(screenPicture(frameBuffer())); };
}

// Returns the message of the first failure, or nothing on success. The GIF is made first, so it is
// already in `files` if the WebP then fails.
std::optional<std::string> addAnimations(const RenderRequest &request, const IndexPicture &still,
                                         const std::vector<IndexPicture> &columns,
                                         const Palette &palette, std::uint8_t step,
                                         RunOutputs &files, std::ostream &err,
                                         ProgressLine &progress) {
    const bool drawing = keepsColumns(request);
    // These sized pictures live outside the loop because an Animation only refers to them and
    // makes its frames while the encoder asks for them.
    const IndexPicture picture = drawing ? IndexPicture{} : sizedForAnimation(request, still);
    std::vector<IndexPicture> sizedColumns;
    for (const IndexPicture &column : columns) {
        sizedColumns.push_back(sizedForAnimation(request, column));
    }
    const std::uint8_t t = turnOf(request, step);
    // The test uses the turned step but the note prints the picture's own: step 0 played backward
    // gives t = 255, and is still reported as step 0.
    if (!drawing && turnSteps(t) == 1) {
        err << "render: the colours of this picture stand still (step " << int{step}
            << "): the animation holds the still picture\n";
    }
    const Output outputs[] = {{request.gif, AnimationFormat::gif, "making the GIF"},
                              {request.webp, AnimationFormat::webp, "making the WebP"}};
    for (const Output &output : outputs) {
        if (!output.name) {
            continue;
        }
        progress.stage(output.stage);
        const Animation animation = drawing ? drawingAnimation(sizedColumns, palette, output.format)
                                            : cycleAnimation(picture, palette, t, output.format);
        const auto showProgress = [&](double done) { progress.update(done); };
        if (auto problem = streamAnimation(animation, output.format, *output.name,
                                           threadsOf(request), files, showProgress)) {
            return problem;
        }
    }
    return std::nullopt;
}

namespace {

// The picture held whole as a PNG in memory; empty when libpng failed.
std::vector<std::uint8_t> pngInMemory(const RenderRequest &request, const IndexPicture &picture,
                                      const std::function<void(double)> &progress) {
    const auto width = static_cast<std::size_t>(picture.size.width);
    const PictureRows rows{static_cast<std::uint32_t>(picture.size.width),
                           static_cast<std::uint32_t>(picture.size.height),
                           [&](std::uint32_t y, std::uint8_t *pixels) {
                               // Rows lie end to end, so in a picture 320 wide row 2 starts at
                               // pixel 640.
                               std::copy_n(picture.pixels.begin() +
                                               static_cast<std::ptrdiff_t>(y * width),
                                           width, pixels);
                           }};
    const PngSize size =
        request.size ? PngSize::square : request.pngSize.value_or(PngSize::fourThree);
    std::vector<std::uint8_t> png;
    const auto keep = [&](std::span<const std::uint8_t> bytes) {
        png.insert(png.end(), bytes.begin(), bytes.end());
        return true;
    };
    // On failure the bytes gathered so far are dropped, so a partial PNG is never returned.
    return writePng(rows, currentPalette, size, keep, progress, threadsOf(request))
               ? png
               : std::vector<std::uint8_t>{};
}

} // namespace

// The scale is read without a check, so a request that draws a fine grid without a size must hold
// one. Other requests get an empty grid.
FineJob jobOf(const RenderRequest &request, int frames) {
    const FineGrid grid = !drawsFineGrid(request) ? FineGrid{}
                          : request.size ? sizedGrid(request.size->width, request.size->height)
                                         : scaledGrid(*request.scale);
    FineJob job{grid.width, grid.height};
    const PictureSize animation = animationSizeOf(request);
    // Widened before multiplying: 50000 x 50000 is 2.5 billion, more than a 32-bit int holds.
    job.animationPixels = std::int64_t{animation.width} * animation.height;
    job.frames = frames;
    job.png = request.png.has_value();
    job.gif = request.gif.has_value();
    job.webp = request.webp.has_value();
    job.threads = threadsOf(request);
    return job;
}

void tellOfLargeJob(const FineJob &job, std::ostream &err) {
    if (const auto line = largeJobLine(job, machineMemory())) {
        err << *line << '\n';
    }
}

std::optional<std::string> addFineFiles(const RenderRequest &request,
                                        const PatternParameters &pattern, RunOutputs &files,
                                        std::ostream &err, bool errIsTerminal) {
    // findRotationStep takes no arguments and works from what drawing the pattern left behind, so
    // this call must come first.
    drawPattern(pattern);
    const std::uint8_t step = findRotationStep();
    // Told before the long drawing starts. The frames are counted as one turn of the colours: step
    // 70 shares the factor 5 with 255, giving 51, and the backward step 185 gives 51 too.
    tellOfLargeJob(jobOf(request, turnSteps(turnOf(request, step))), err);
    const FineGrid grid = request.size ? sizedGrid(request.size->width, request.size->height)
                                       : scaledGrid(*request.scale);
    ProgressLine progress(err, errIsTerminal);
    const auto showProgress = [&](double done) { progress.update(done); };
    progress.stage("drawing");
    const FinePicture fine(pattern, grid,
                           {CountKernel::fast, threadsOf(request), showProgress, {}});
    IndexPicture still{{fine.width(), fine.height()}, {}};
    const auto width = static_cast<std::size_t>(fine.width());
    // row() writes through a bare pointer, so the pixels must have their full size before the
    // loop.
    still.pixels.resize(width * static_cast<std::size_t>(fine.height()));
    for (std::int32_t y = 0; y < fine.height(); ++y) {
        fine.row(y, still.pixels.data() + static_cast<std::size_t>(y) * width);
    }
    if (request.png) {
        progress.stage("writing");
        std::vector<std::uint8_t> png = pngInMemory(request, still, showProgress);
        if (png.empty()) {
            return "cannot make the PNG: out of memory";
        }
        files.whole.push_back({*request.png, std::move(png)});
    }
    return addAnimations(request, still, {}, currentPalette, step, files, err, progress);
}

// Gives the request's animation options back as command-line words, each value a word of its own,
// so a file name with spaces stays whole. Without an animation the list is empty.
std::vector<std::string> animationWords(const RenderRequest &request) {
    std::vector<std::string> words;
    if (request.gif) {
        words.insert(words.end(), {"--gif", *request.gif});
    }
    if (request.webp) {
        words.insert(words.end(), {"--webp", *request.webp});
    }
    if (animates(request)) {
        const bool drawing = request.animate == AnimationKind::drawing;
        words.insert(words.end(), {"--animate", drawing ? "drawing" : "cycle"});
        if (request.backward) {
            words.push_back("--backward");
        }
        // Left out for an exact size, since sizedForAnimation then ignores animationSize.
        if (!request.size) {
            words.insert(
                words.end(),
                {"--animation-size", request.animationSize == AnimationSize::raw ? "raw" : "4:3"});
        }
    }
    return words;
}
