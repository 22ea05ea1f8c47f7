// The GIF and WebP encoders, read back with giflib's reader and libwebp's demuxer: every
// frame's colours exact, its delay, and a loop for ever.
#include "files/gif_encoder.h"
#include "files/webp_encoder.h"
#include "platform/host/video_output.h"
#include "tests/support/animation_reader.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace animation_test;

constexpr FrameSize tiny{3, 2};

// Three frames of one small picture, each with its own palette. Neighbouring 6-bit values
// (20, 21) would merge in a lossy file; 0, 1 and 63 are the ends of the widening.
struct Frame {
    std::array<std::uint8_t, 6> pixels;
    std::array<std::uint8_t, 3> colourOfRegister5;
    int delay;
};
const Frame frames[] = {
    {{0, 5, 5, 255, 5, 0}, {20, 21, 63}, 2},
    {{0, 5, 5, 255, 5, 0}, {21, 20, 1}, 3},
    {{5, 0, 255, 5, 0, 5}, {63, 0, 62}, 150},
};

Palette paletteOf(const Frame &frame) {
    Palette palette{};
    palette[3 * 255] = 63; // register 255 white in every frame
    std::copy(frame.colourOfRegister5.begin(), frame.colourOfRegister5.end(), palette.begin() + 15);
    return palette;
}

std::uint32_t widened(const Palette &palette, int index) {
    return std::uint32_t{widenComponent(palette[3 * index])} << 16 |
           std::uint32_t{widenComponent(palette[3 * index + 1])} << 8 |
           widenComponent(palette[3 * index + 2]);
}

template <class Encoder> std::vector<std::uint8_t> encoded() {
    Encoder encoder(tiny);
    for (const Frame &frame : frames) {
        EXPECT_TRUE(encoder.addFrame(frame.pixels, paletteOf(frame), frame.delay));
    }
    return encoder.finish();
}

void expectFrames(const DecodedAnimation &animation) {
    ASSERT_TRUE(animation.ok);
    EXPECT_EQ(animation.width, tiny.width);
    EXPECT_EQ(animation.height, tiny.height);
    EXPECT_EQ(animation.loopCount, 0) << "loops for ever";
    ASSERT_EQ(animation.frames.size(), std::size(frames));
    for (std::size_t f = 0; f < std::size(frames); ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        EXPECT_EQ(animation.frames[f].delay, frames[f].delay);
        const Palette palette = paletteOf(frames[f]);
        ASSERT_EQ(animation.frames[f].colours.size(), frames[f].pixels.size());
        for (std::size_t p = 0; p < frames[f].pixels.size(); ++p) {
            EXPECT_EQ(animation.frames[f].colours[p], widened(palette, frames[f].pixels[p]))
                << "pixel " << p;
        }
    }
}

TEST(AnimationOutput, GifFramesShowTheirColoursAndDelays) {
    expectFrames(readGif(encoded<GifAnimation>()));
}

TEST(AnimationOutput, WebpFramesAreLosslessWithTheirDurations) {
    expectFrames(readWebp(encoded<WebpAnimation>()));
}

} // namespace
