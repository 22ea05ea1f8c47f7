// The request's animations: their size, their direction, and a note when nothing moves.
#include "render/animated_outputs.h"

#include <algorithm>

namespace {

constexpr std::uint8_t rotatingEntries = 255;

// The picture at the animation's size: 4:3 stretches the rows unless the picture was drawn
// at an exact size of square pixels.
IndexPicture sizedForAnimation(const RenderRequest &request, const IndexPicture &picture) {
    if (request.size || request.animationSize == AnimationSize::raw) {
        return picture;
    }
    return stretchedToFourThree(picture);
}

// `name` refers into the request, so an Output must not outlive it; an empty optional means that
// the format was not asked for and is skipped.
struct Output {
    const std::optional<std::string> &name;
    AnimationFormat format;
    const char *stage;
    const char *library;
};

} // namespace

IndexPicture screenPicture(const FrameBuffer &screen) {
    return {{screenWidth, screenHeight}, {screen.begin(), screen.end()}};
}

// addAnimations draws from `columns` when this holds and from `still` otherwise, so the pictures
// passed to it have to match this answer.
bool keepsColumns(const RenderRequest &request) {
    return animates(request) && request.animate == AnimationKind::drawing;
}

std::optional<std::string> addAnimations(const RenderRequest &request, const IndexPicture &still,
                                         const std::vector<IndexPicture> &columns,
                                         const Palette &palette, std::uint8_t step,
                                         std::vector<FileToWrite> &files, std::ostream &err,
                                         ProgressLine &progress) {
    const bool drawing = keepsColumns(request);
    const IndexPicture picture = drawing ? IndexPicture{} : sizedForAnimation(request, still);
    std::vector<IndexPicture> sizedColumns;
    for (const IndexPicture &column : columns) {
        sizedColumns.push_back(sizedForAnimation(request, column));
    }
    // With 255 entries turning, a backward step of 3 is a forward step of 252, since 3 + 252 is a
    // full turn. Step 0 becomes 255 and 255 becomes 0, which both stand still, so the test below
    // holds in either direction.
    const auto t = static_cast<std::uint8_t>(request.backward ? rotatingEntries - step : step);
    if (!drawing && turnSteps(t) == 1) {
        err << "render: the colours of this picture stand still (step " << int{step}
            << "): the animation holds the still picture\n";
    }
    const Output outputs[] = {{request.gif, AnimationFormat::gif, "making the GIF", "giflib"},
                              {request.webp, AnimationFormat::webp, "making the WebP", "libwebp"}};
    for (const Output &output : outputs) {
        if (!output.name) {
            continue;
        }
        progress.stage(output.stage);
        // The animation reads `picture` or `sizedColumns` while it is being encoded, so both have
        // to stay alive and unchanged until encodeAnimation returns.
        const Animation animation = drawing ? drawingAnimation(sizedColumns, palette, output.format)
                                            : cycleAnimation(picture, palette, t, output.format);
        std::vector<std::uint8_t> bytes =
            encodeAnimation(animation, output.format, [&](double done) { progress.update(done); });
        // An empty result counts as failure and ends the loop at once, so a GIF finished before a
        // failing WebP is already in `files`.
        if (bytes.empty()) {
            return std::string("cannot make ") + *output.name + ": " + output.library +
                   " failed (out of memory?)";
        }
        files.push_back({*output.name, std::move(bytes)});
    }
    return std::nullopt;
}
