// Pictures that move: the colour cycling of a finished picture, or the pattern appearing
// column by column, as animated GIF and WebP files.
#pragma once

#include "files/frame_size.h"
#include "platform/machine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

enum class AnimationKind { cycle, drawing };
enum class AnimationFormat { gif, webp };

// The colours turn 70 steps a second, one step each vertical retrace.
constexpr int cycleStepsPerSecond = retracesPerSecond;
// GIF delays are whole hundredths, and browsers play a delay below 2 as 10: two steps a frame
// every 2 or 3 hundredths keeps the pace.
constexpr int gifStepsPerFrame = 2;
// A whole pattern appears in about 1.65 s at the designed pace; the finished picture is then
// held for two seconds before the drawing starts again.
constexpr int drawingMillis = 1650;
constexpr int drawingHoldMillis = 2000;

// A picture as palette register numbers, row by row.
struct IndexPicture {
    FrameSize size;
    std::vector<std::uint8_t> pixels;
};

// The picture with each row repeated so that 5 rows become 6: the proportions of the screen
// on a 4:3 monitor (320x200 becomes 320x240).
IndexPicture stretchedToFourThree(const IndexPicture &picture);

// The number of steps of step t after which the colours are back where they started:
// 255 / gcd(t, 255); 1 for a step of 0 or 255, which leaves the colours standing.
int turnSteps(std::uint8_t t);

// The frames of one animation file: each frame's pixels, palette and delay (hundredths of a
// second for GIF, milliseconds for WebP). The frames are made when asked for, from the
// picture or the columns the animation was made of, which must outlive it.
struct Animation {
    FrameSize size;
    int frames = 0;
    std::function<std::span<const std::uint8_t>(int frame)> pixels;
    std::function<Palette(int frame)> palette;
    std::function<int(int frame)> delay;
};

// One whole turn by step t (entries 1..255 move, entry 0 stays) as the format times it: WebP
// one step a frame, GIF two; either way one turn's number of frames, so that the loop has no
// seam. A standing step gives the one still frame.
Animation cycleAnimation(const IndexPicture &picture, const Palette &palette, std::uint8_t t,
                         AnimationFormat format);
// The screen after each column, at the designed pace, the last held two seconds longer.
Animation drawingAnimation(const std::vector<IndexPicture> &columns, const Palette &palette,
                           AnimationFormat format);

// The registers that some frame of the animation shows.
std::array<bool, 256> usedRegisters(const Animation &animation);
// The colours (0xRRGGBB) that those registers show in some frame, each once, in the order
// of the frames and registers; more than 256 are not all listed.
std::vector<std::uint32_t> shownColours(const Animation &animation,
                                        const std::array<bool, 256> &used);

// Gives every frame to the encoder (GifAnimation or WebpAnimation) in turn, telling one that
// asks which registers and colours the frames show first: false once it failed. `progress` hears
// the share of frames done.
template <class Encoder>
bool addFrames(const Animation &animation, Encoder &encoder,
               const std::function<void(double)> &progress = {}) {
    if constexpr (requires { encoder.useColours(std::array<bool, 256>{}, {}); }) {
        const std::array<bool, 256> used = usedRegisters(animation);
        encoder.useColours(used, shownColours(animation, used));
    }
    for (int frame = 0; frame < animation.frames; ++frame) {
        if (!encoder.addFrame(animation.pixels(frame), animation.palette(frame),
                              animation.delay(frame))) {
            return false;
        }
        if (progress) {
            progress(static_cast<double>(frame + 1) / animation.frames);
        }
    }
    return true;
}

// The screen as a picture of 320x200 register numbers.
IndexPicture screenPicture(const FrameBuffer &screen);
