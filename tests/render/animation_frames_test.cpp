// render's GIF and WebP animations read back with giflib and libwebp: every frame of the
// colour turn against the rule applied to the still picture's palette, every frame of the
// drawing against the headless generator's screen after that column, and the timing.
#include "files/picture_files.h"
#include "generator/escape.h"
#include "generator/palettes/palettes.h"
#include "platform/headless/headless.h"
#include "platform/host/video_output.h"
#include "platform/services.h"
#include "render/animation_frames.h"
#include "render/animation_outputs.h"
#include "tests/support/animation_reader.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <numeric>
#include <set>

namespace {

using namespace render_test;
using namespace animation_test;

class RenderAnimation : public ScratchFolder {};

std::uint32_t colourOf(const Palette &palette, int index) {
    return std::uint32_t{widenComponent(palette[3 * index])} << 16 |
           std::uint32_t{widenComponent(palette[3 * index + 1])} << 8 |
           widenComponent(palette[3 * index + 2]);
}

// The colour register r shows after `places` steps: entries 1..255 move down cyclically,
// entry 0 stays.
int sourceEntry(int r, int places) {
    return r == 0 ? 0 : (r - 1 + places) % 255 + 1;
}

// The end of frame n of a loop, in the file's unit, must be within `slack` of n frames at
// `framesPerSecond`.
void expectPace(const DecodedAnimation &animation, double unitsPerFrame, double slack) {
    int end = 0;
    for (std::size_t n = 0; n < animation.frames.size(); ++n) {
        end += animation.frames[n].delay;
        EXPECT_NEAR(end, static_cast<double>(n + 1) * unitsPerFrame, slack) << "frame " << n;
    }
}

TEST_F(RenderAnimation, TheColoursTurnByThePicturesStepOverOneWholeTurn) {
    const std::vector<std::string> manyStepsOf15 = {
        "--kind",       "julia",  "--c",      "-0.8,0.15", "--window",  "-1,-1,1,1",
        "--layout",     "centre", "--step",   "15",        "--base",    "0",
        "--iterations", "30",     "--filter", "1",         "--palette", "2"};
    std::vector<std::string> oneColour = manyStepsOf15;
    oneColour[9] = "0"; // every point the colour of the base: no step at all
    const struct {
        std::vector<std::string> picture;
        std::vector<std::string> more;
        int step; // as the picture gives it
        int turn; // frames
        bool raw; // 320x200 rather than 320x240
    } cases[] = {
        {{"--seed", "3"}, {}, 4, 255, false},
        {{"--seed", "1"}, {"--backward"}, 3, 85, false},
        {{"--seed", "8"}, {"--animation-size", "raw"}, 5, 51, true},
        {{"--seed", "48"}, {"--rotation", "7"}, 241, 255, false},
        {manyStepsOf15, {"--animation-size", "raw"}, 15, 17, true},
        {oneColour, {}, 0, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture[1] + (c.more.empty() ? "" : " " + c.more[0]));
        std::vector<std::string> arguments = c.picture;
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        arguments.insert(arguments.end(),
                         {"--out", "still", "--gif", "turn.gif", "--webp", "turn.webp"});
        const RenderRun run = render(arguments);
        ASSERT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(run.err.find("stand still") != std::string::npos, c.turn == 1) << run.err;

        HeadlessMachine m;
        Palette palette{};
        ASSERT_EQ(loadPicturePair("still", palette, m.frameBuffer), PairLoad::loaded);
        setMachine(&m);
        ASSERT_EQ(findRotationStep(), c.step);
        const bool backward = !c.more.empty() && c.more[0] == "--backward";
        const int t = backward ? 255 - c.step : c.step;
        const int height = c.raw ? 200 : 240;

        const DecodedAnimation gif = readGif(bytesOf("turn.gif"));
        const DecodedAnimation webp = readWebp(bytesOf("turn.webp"));
        for (const auto &[animation, stepsPerFrame] : {std::pair{&gif, 2}, std::pair{&webp, 1}}) {
            ASSERT_TRUE(animation->ok);
            if (c.turn > 1) {
                EXPECT_EQ(animation->loopCount, 0);
            }
            EXPECT_EQ(animation->width, 320);
            EXPECT_EQ(animation->height, height);
            ASSERT_EQ(static_cast<int>(animation->frames.size()), c.turn);
            for (int f = 0; f < c.turn; ++f) {
                const std::vector<std::uint32_t> &colours = animation->frames[f].colours;
                ASSERT_EQ(colours.size(), 320u * height);
                const int places = f * stepsPerFrame * t % 255;
                std::array<std::uint32_t, 256> shown{};
                for (int r = 0; r < 256; ++r) {
                    shown[r] = colourOf(palette, sourceEntry(r, places));
                }
                int wrong = 0;
                for (int y = 0; y < height; ++y) {
                    const int row = c.raw ? y : y * 5 / 6;
                    for (int x = 0; x < 320; ++x) {
                        wrong += colours[y * 320 + x] != shown[m.frameBuffer[row * 320 + x]];
                    }
                }
                EXPECT_EQ(wrong, 0) << "frame " << f << " of " << stepsPerFrame << " steps";
            }
        }
        if (c.turn > 1) {
            // 70 steps a second: the GIF two steps every 2 or 3 hundredths, the WebP one step
            // every 14 or 15 ms, both keeping the pace over the whole loop.
            expectPace(gif, 200.0 / 70, 0.5);
            expectPace(webp, 1000.0 / 70, 1.0);
            for (const DecodedFrame &frame : gif.frames) {
                EXPECT_GE(frame.delay, 2) << "browsers play shorter delays as 10";
            }
        }
    }
}

// The generator's screen after each column, as its escape check sees it.
class ColumnWatcher : public HeadlessMachine {
  public:
    std::vector<FrameBuffer> screens;
    void pollEvents() override {
        if (mode == DisplayMode::graphics) {
            screens.push_back(frameBuffer);
        }
        HeadlessMachine::pollEvents();
    }
};

TEST_F(RenderAnimation, TheDrawingShowsTheScreenAfterEachColumnThenHoldsThePicture) {
    for (const std::string seed : {"5", "21"}) {
        SCOPED_TRACE("seed " + seed);
        ColumnWatcher watcher;
        const auto request = parseRenderArguments({"--seed", seed, "--out", "unused"});
        const PatternParameters pattern =
            requestedPatternOn(std::get<RenderRequest>(request), Palette{}, watcher);
        watcher.screens.clear(); // the mode set and the palette sent before the drawing
        drawPattern(pattern, {}, checkEscape); // as the generator draws
        ASSERT_EQ(watcher.screens.size(), 80u) << "one escape check a column";
        const Palette palette = currentPalette;

        const RenderRun run = render({"--seed", seed, "--animate", "drawing", "--gif", "d.gif",
                                      "--webp", "d.webp", "--animation-size", "raw"});
        ASSERT_EQ(run.code, renderOk) << run.err;
        const DecodedAnimation gif = readGif(bytesOf("d.gif"));
        const DecodedAnimation webp = readWebp(bytesOf("d.webp"));
        for (const auto &[animation, perSecond] : {std::pair{&gif, 100}, std::pair{&webp, 1000}}) {
            ASSERT_TRUE(animation->ok);
            EXPECT_EQ(animation->loopCount, 0);
            ASSERT_EQ(animation->frames.size(), 80u);
            for (std::size_t column = 0; column < 80; ++column) {
                std::vector<std::uint32_t> expected;
                for (const std::uint8_t r : watcher.screens[column]) {
                    expected.push_back(colourOf(palette, r));
                }
                EXPECT_EQ(animation->frames[column].colours, expected) << "column " << column;
            }
            // 1.65 s for the columns at an even pace, then the picture held 2 s.
            DecodedAnimation columns = *animation;
            columns.frames.back().delay -= 2 * perSecond;
            expectPace(columns, 1.65 * perSecond / 80, 0.5);
        }
    }
}

// Each keeper holds its own list: making a second one leaves the first keeping into its own.
TEST(KeptColumns, EachKeeperKeepsIntoItsOwnList) {
    HeadlessMachine m;
    setMachine(&m);
    setVideoMode(graphicsMode);
    std::vector<IndexPicture> first;
    std::vector<IndexPicture> second;
    const AfterColumn keepFirst = keepColumnsIn(first);
    const AfterColumn keepSecond = keepColumnsIn(second);
    const PatternParameters pattern{juliaBased,           -0.8, 0.15, {-1.0, -0.9, 1.1, 1.0},
                                    {centreLayout, 3, 8}, 30,   1};
    drawPattern(pattern, {}, keepFirst);
    EXPECT_EQ(first.size(), 80u);
    EXPECT_TRUE(second.empty());
    drawPattern(pattern, {}, keepSecond);
    EXPECT_EQ(first.size(), 80u);
    ASSERT_EQ(second.size(), 80u);
    EXPECT_EQ(second.back().pixels, first.back().pixels);
}

TEST(AnimationTiming, EveryTurnLengthKeepsThePaceAndHasNoSeam) {
    const IndexPicture picture{{1, 1}, {1}};
    Palette distinct{}; // every entry a colour of its own
    for (int k = 0; k < 256; ++k) {
        distinct[3 * k] = static_cast<std::uint8_t>(k & 63);
        distinct[3 * k + 1] = static_cast<std::uint8_t>(k >> 6);
    }
    for (const int t : {1, 3, 5, 15, 17, 51, 85, 127, 170, 254}) {
        SCOPED_TRACE("step " + std::to_string(t));
        const int turn = 255 / std::gcd(t, 255);
        for (const auto format : {AnimationFormat::gif, AnimationFormat::webp}) {
            const Animation animation =
                cycleAnimation(picture, distinct, static_cast<std::uint8_t>(t), format);
            ASSERT_EQ(animation.frames, turn);
            // Every frame a different arrangement, and the frame after the last the first.
            std::set<Palette> seen;
            for (int f = 0; f < turn; ++f) {
                EXPECT_TRUE(seen.insert(animation.palette(f)).second) << "frame " << f;
            }
            EXPECT_EQ(animation.palette(turn), animation.palette(0));
        }
        const Animation gif =
            cycleAnimation(picture, distinct, static_cast<std::uint8_t>(t), AnimationFormat::gif);
        int hundredths = 0;
        for (int f = 0; f < gif.frames; ++f) {
            EXPECT_GE(gif.delay(f), 2);
            hundredths += gif.delay(f);
        }
        EXPECT_NEAR(2.0 * turn / (hundredths / 100.0), 70, 3.5) << "within 5 %";
    }
}

} // namespace
