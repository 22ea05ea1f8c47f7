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

// Frames of a larger picture, as the animations make them: a drawing that adds a few pixels
// each frame, a palette that turns, frames that repeat, and pictures whose colours or
// registers fill every table.
struct Sequence {
    const char *name;
    FrameSize size;
    std::vector<std::vector<std::uint8_t>> pixels;
    std::vector<Palette> palettes;
};

// Register numbers that vary enough to fill the LZW dictionary several times over.
std::vector<std::uint8_t> noisyPicture(FrameSize size, int registers) {
    std::vector<std::uint8_t> pixels(std::size_t(size.width) * size.height);
    std::uint32_t state = 12345;
    for (std::uint8_t &p : pixels) {
        state = state * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>((state >> 16) % static_cast<std::uint32_t>(registers));
    }
    return pixels;
}

Palette greyPalette(int shift) {
    Palette palette{};
    for (int r = 0; r < 256; ++r) {
        const auto level = static_cast<std::uint8_t>((r + shift) % 256 / 4);
        palette[3 * r] = palette[3 * r + 1] = palette[3 * r + 2] = level;
        palette[3 * r + 2] = static_cast<std::uint8_t>((r + shift) % 4 * 16); // 256 colours
    }
    return palette;
}

std::vector<Sequence> sequences() {
    constexpr FrameSize size{61, 47}; // odd sides: rectangles reach every edge
    std::vector<Sequence> all;
    Sequence drawing{"drawing", size, {std::vector<std::uint8_t>(61 * 47, 0)}, {greyPalette(0)}};
    for (int f = 0; f < 6; ++f) {
        std::vector<std::uint8_t> next = drawing.pixels.back();
        for (int y = 0; y < size.height; y += 3) {
            next[std::size_t(y) * size.width + std::size_t(f * 11 % size.width)] =
                static_cast<std::uint8_t>(f * 40 + y);
        }
        drawing.pixels.push_back(next);
        drawing.palettes.push_back(greyPalette(0));
    }
    drawing.pixels.push_back(drawing.pixels.back()); // the last frame held: nothing changes
    drawing.palettes.push_back(greyPalette(0));
    all.push_back(drawing);
    for (const int registers : {20, 256}) {
        Sequence turn{
            registers == 20 ? "turn of a few registers" : "turn of every register", size, {}, {}};
        for (int f = 0; f < 5; ++f) {
            turn.pixels.push_back(noisyPicture(size, registers));
            turn.palettes.push_back(greyPalette(f * 7));
        }
        all.push_back(turn);
    }
    // Large enough that its colour turn is coded once: the same registers in every frame,
    // with colours that repeat in some frames.
    Sequence large{"a large picture that turns", {512, 256}, {}, {}};
    for (int f = 0; f < 4; ++f) {
        large.pixels.push_back(noisyPicture(large.size, 256));
        large.pixels.back() = large.pixels.front();
        Palette palette = greyPalette(f * 7);
        if (f == 2) {
            std::copy_n(palette.begin(), 3 * 128, palette.begin() + 3 * 128);
        }
        large.palettes.push_back(palette);
    }
    all.push_back(large);
    Sequence corner{"one corner pixel", {2, 3}, {{1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 2}}, {}};
    corner.palettes = {greyPalette(0), greyPalette(0)};
    all.push_back(corner);
    return all;
}

template <class Encoder, class... Threads>
std::vector<std::uint8_t> encodedSequence(const Sequence &sequence, Threads... threads) {
    Encoder encoder(sequence.size, threads...);
    for (std::size_t f = 0; f < sequence.pixels.size(); ++f) {
        EXPECT_TRUE(encoder.addFrame(sequence.pixels[f], sequence.palettes[f], int(f) + 2));
    }
    return encoder.finish();
}

void expectSequence(const DecodedAnimation &animation, const Sequence &sequence) {
    ASSERT_TRUE(animation.ok);
    ASSERT_EQ(animation.frames.size(), sequence.pixels.size());
    for (std::size_t f = 0; f < sequence.pixels.size(); ++f) {
        EXPECT_EQ(animation.frames[f].delay, int(f) + 2);
        std::vector<std::uint32_t> expected;
        for (const std::uint8_t r : sequence.pixels[f]) {
            expected.push_back(widened(sequence.palettes[f], r));
        }
        EXPECT_EQ(animation.frames[f].colours, expected) << "frame " << f;
    }
}

TEST(AnimationOutput, EveryFrameShowsExactlyItsPictureOverWhatTheOthersLeft) {
    for (const Sequence &sequence : sequences()) {
        SCOPED_TRACE(sequence.name);
        expectSequence(readGif(encodedSequence<GifAnimation>(sequence)), sequence);
        const std::vector<std::uint8_t> webp = encodedSequence<WebpAnimation>(sequence, 1u);
        expectSequence(readWebp(webp), sequence);
        EXPECT_EQ(encodedSequence<WebpAnimation>(sequence, 3u), webp)
            << "the same file on any number of threads";
    }
}

TEST(AnimationOutput, FramesCarryOnlyWhatChanged) {
    // A frame that changes one pixel costs a few dozen bytes, not a picture.
    const FrameSize size{64, 64};
    const std::vector<std::uint8_t> picture = noisyPicture(size, 30);
    std::vector<std::uint8_t> touched = picture;
    touched[64 * 40 + 33] = 31;
    const Palette palette = greyPalette(0);
    GifAnimation oneGif(size), twoGifs(size);
    WebpAnimation oneWebp(size), twoWebps(size);
    oneGif.addFrame(picture, palette, 5);
    oneWebp.addFrame(picture, palette, 5);
    for (const auto &frame : {picture, touched}) {
        twoGifs.addFrame(frame, palette, 5);
        twoWebps.addFrame(frame, palette, 5);
    }
    EXPECT_LT(twoGifs.finish().size(), oneGif.finish().size() + 40);
    EXPECT_LT(twoWebps.finish().size(), oneWebp.finish().size() + 60);
}
