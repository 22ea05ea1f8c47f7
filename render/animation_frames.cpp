// The frames of the animations and their timing.
#include "render/animation_frames.h"

#include "generator/palettes/palettes.h"
#include "platform/colours.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int rotatingEntries = 255; // entries 1..255; entry 0 stays
constexpr int hundredthsPerSecond = 100;
constexpr int millisPerSecond = 1000;

// WebP durations of one step each: seven steps in exactly 100 ms, so that any n frames take
// n/70 s to within a millisecond.
constexpr int webpStepMillis[] = {14, 14, 15, 14, 14, 15, 14};

// Rounded a / b for a, b > 0.
std::int64_t roundedQuotient(std::int64_t a, std::int64_t b) {
    // Adds half the divisor before dividing, in whole numbers: 200 / 70 is (400 + 70) / 140 = 3.
    return (2 * a + b) / (2 * b);
}

// The delay of frame n when frame k ends at round(k * numerator / denominator): the rounding
// errors never add up.
int evenDelay(int n, std::int64_t numerator, std::int64_t denominator) {
    // For GIF cycling the quotient is 200 / 70 hundredths: the frames end at 3, 6, 9 and 11, which
    // gives delays of 3, 3, 3 and 2.
    return static_cast<int>(roundedQuotient((n + 1) * numerator, denominator) -
                            roundedQuotient(n * numerator, denominator));
}

} // namespace

IndexPicture stretchedToFourThree(const IndexPicture &picture) {
    IndexPicture stretched;
    stretched.size = {picture.size.width, picture.size.height * 6 / 5};
    const auto width = static_cast<std::size_t>(picture.size.width);
    stretched.pixels.resize(width * static_cast<std::size_t>(stretched.size.height));
    for (std::size_t y = 0; y < static_cast<std::size_t>(stretched.size.height); ++y) {
        // Target rows 0 to 5 take source rows 0, 0, 1, 2, 3 and 4, so the first of every five rows
        // is doubled. For 200 rows the last target row, 239, takes row 199.
        const std::size_t from = y * 5 / 6;
        std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from * width), width,
                    stretched.pixels.begin() + static_cast<std::ptrdiff_t>(y * width));
    }
    return stretched;
}

int turnSteps(std::uint8_t t) {
    // gcd(0, 255) is 255, so step 0 gives 1 without a case of its own. Step 3 gives 255 / 3 = 85,
    // and step 2, which shares no factor with 255, needs all 255.
    return rotatingEntries / std::gcd(static_cast<int>(t), rotatingEntries);
}

Animation cycleAnimation(const IndexPicture &picture, const Palette &palette, std::uint8_t t,
                         AnimationFormat format) {
    const int stepsPerFrame = format == AnimationFormat::gif ? gifStepsPerFrame : 1;
    const int turn = turnSteps(t);
    Animation animation;
    animation.size = picture.size;
    // The turn is an odd number of steps, so that two steps a frame pass through every
    // arrangement in one turn's number of frames too.
    animation.frames = turn;
    // Each frame shows the same pixels and only the palette differs. The picture is held by
    // reference, while the palette below is copied into its function.
    animation.pixels = [&picture](int) { return std::span<const std::uint8_t>(picture.pixels); };
    animation.palette = [palette, t, stepsPerFrame](int frame) {
        Palette turned = palette;
        // The shift is worked out from the starting palette for each frame, so frames can be asked
        // for in any order. The remainder keeps it within a byte: for a GIF with step 3, frame 84
        // shifts by 504 % 255 = 249, and one more frame of 6 would reach 255, the starting
        // colours.
        shiftPalette(turned, static_cast<std::uint8_t>(static_cast<std::int64_t>(frame) *
                                                       stepsPerFrame * t % rotatingEntries));
        return turned;
    };
    // A single still frame has nothing to follow it, so it needs no delay.
    if (turn == 1) {
        animation.delay = [](int) { return 0; };
    } else if (format == AnimationFormat::gif) {
        animation.delay = [](int frame) {
            return evenDelay(frame, gifStepsPerFrame * hundredthsPerSecond, cycleStepsPerSecond);
        };
    } else {
        animation.delay = [](int frame) {
            return webpStepMillis[frame % std::size(webpStepMillis)];
        };
    }
    return animation;
}

// `columns` must hold at least one picture, as the size is taken from the first, and the others
// are expected to share that size.
Animation drawingAnimation(const std::vector<IndexPicture> &columns, const Palette &palette,
                           AnimationFormat format) {
    const int perSecond = format == AnimationFormat::gif ? hundredthsPerSecond : millisPerSecond;
    const int count = static_cast<int>(columns.size());
    Animation animation;
    animation.size = columns.front().size;
    animation.frames = count;
    animation.pixels = [&columns](int frame) {
        return std::span<const std::uint8_t>(columns[static_cast<std::size_t>(frame)].pixels);
    };
    animation.palette = [palette](int) { return palette; };
    animation.delay = [count, perSecond](int frame) {
        // The delays add up to drawingMillis whatever the number of columns: 165 hundredths for
        // GIF, 1650 ms for WebP. With 320 columns a WebP frame lasts 5.16 ms on average, so the
        // delays start 5, 5, 5, 6.
        const int delay = evenDelay(frame, std::int64_t{drawingMillis} * perSecond,
                                    std::int64_t{count} * millisPerSecond);
        // The hold is converted to the format's unit, 200 hundredths or 2000 ms, and added to the
        // last frame's own share.
        return frame == count - 1 ? delay + drawingHoldMillis * perSecond / millisPerSecond : delay;
    };
    return animation;
}

std::array<bool, 256> usedRegisters(const Animation &animation) {
    std::array<bool, 256> used{};
    const std::uint8_t *seen = nullptr; // frames of one picture are looked at once
    for (int frame = 0; frame < animation.frames; ++frame) {
        const std::span<const std::uint8_t> pixels = animation.pixels(frame);
        // Colour cycling returns the same buffer for every frame, so it is scanned once; a drawing
        // has a buffer for each column, and each is scanned.
        if (pixels.data() != seen) {
            for (const std::uint8_t r : pixels) {
                used[r] = true;
            }
            seen = pixels.data();
        }
    }
    return used;
}

std::vector<std::uint32_t> shownColours(const Animation &animation,
                                        const std::array<bool, 256> &used) {
    std::vector<std::uint32_t> colours;
    // The limit is tested between frames only, so the list can end well above 256 entries; a size
    // over 256 means just that there are too many colours for one table of 256.
    for (int frame = 0; frame < animation.frames && colours.size() <= 256; ++frame) {
        const Palette palette = animation.palette(frame);
        for (int r = 0; r < 256; ++r) {
            const std::uint32_t colour = registerColour(palette, r);
            // Registers that share a colour add one entry between them, and a colour held only by
            // an unused register is left out.
            if (used[static_cast<std::size_t>(r)] &&
                std::find(colours.begin(), colours.end(), colour) == colours.end()) {
                colours.push_back(colour);
            }
        }
    }
    return colours;
}

IndexPicture screenPicture(const FrameBuffer &screen) {
    return {{screenWidth, screenHeight}, {screen.begin(), screen.end()}};
}
