#include "generator/engine/pace.h"
#include "generator/engine/patterns.h"
#include "generator/escape.h"
#include "generator/main_loop.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/generator/engine/pattern_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace {

enum class Kind { julia, mandel };

struct Picture {
    Kind kind;
    double cRe, cIm;
    PatternWindow window;
    std::int16_t iterations;
    bool filter;
    PatternLook look;
};

std::uint64_t fnv1a(const FrameBuffer &pixels) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::uint8_t byte : pixels) {
        hash = (hash ^ byte) * 0x100000001b3u;
    }
    return hash;
}

class Patterns : public ::testing::Test {
  protected:
    HeadlessMachine m;
    void SetUp() override {
        setMachine(&m);
        settings = Settings{};
        settings.delayCount = 0;
        incrementNanos = 100.0;
        resetPace();
        m.frameBuffer.fill(0);
    }
    const FrameBuffer &draw(const Picture &p) {
        drawPattern({p.kind == Kind::julia ? juliaBased : mandelBased, p.cRe, p.cIm, p.window,
                     p.look, p.iterations, static_cast<std::uint8_t>(p.filter ? 1 : 0)});
        return m.frameBuffer;
    }
    std::uint8_t cellColour(int i, int j) const { // centre layout
        return m.frameBuffer[static_cast<std::size_t>(j * screenWidth + i)];
    }
    // Runs a pattern loop as the main loop does; the exit code of the run.
    int run(void (*loop)()) { return runProgram(m, {}, loop); }
};

constexpr PatternLook plainCentre{centreLayout, 1, 0};

// Whole pictures, against an independent model of the kernels, the grid and the plotter.
TEST_F(Patterns, WholePicturesAreExact) {
    const PatternWindow juliaWindow{-1.0, -0.9, 1.1, 1.0};
    const PatternWindow mandelWindow{-1.5, -1.2, 0.6, 1.2};
    const struct {
        const char *name;
        Picture picture;
        std::uint64_t hash;
    } cases[] = {
        {"julia, 30, filter on",
         {Kind::julia, -0.8, 0.15, juliaWindow, 30, true, {centreLayout, 3, 7}},
         0x94c796f58053c5b5u},
        {"julia, 1000, filter off",
         {Kind::julia, -0.8, 0.15, juliaWindow, 1000, false, {centreLayout, 3, 7}},
         0x6d27990bbb2220c5u},
        {"julia, wide window, quadrant",
         {Kind::julia, 0.45, 0.2, {-3.0, -2.5, 3.0, 2.5}, 50, true, {quadrantLayout, 5, 200}},
         0xac76f0345fd7b3a5u},
        {"julia, window beyond the fixed-point range",
         {Kind::julia, -0.1, 1.05, {-10.0, -1.0, 12.0, 1.0}, 30, false, {centreLayout, 1, 1}},
         0x2ec2eeb869a6e235u},
        {"mandel, 30, filter on",
         {Kind::mandel, 0, 0, mandelWindow, 30, true, {quadrantLayout, 2, 5}},
         0xfaed306a3d1d05a5u},
        {"mandel, bounds exchanged",
         {Kind::mandel, 0, 0, {0.6, 1.2, -1.5, -1.2}, 30, true, {quadrantLayout, 2, 5}},
         0xfaed306a3d1d05a5u},
        {"mandel, 0, filter off",
         {Kind::mandel, 0, 0, mandelWindow, 0, false, {quadrantLayout, 2, 5}},
         0xb6787ac221aca9a5u},
        {"mandel, 1",
         {Kind::mandel, 0, 0, mandelWindow, 1, true, {quadrantLayout, 2, 5}},
         0xafd2f330e2503a25u},
        {"mandel, 256",
         {Kind::mandel, 0, 0, mandelWindow, 256, true, {quadrantLayout, 2, 5}},
         0x69bd8b39ae1153a5u},
        {"mandel, 300, filter off",
         {Kind::mandel, 0, 0, {-2.5, -2.2, 2.6, 2.4}, 300, false, {centreLayout, 1, 0}},
         0x934287a329d88fd5u},
        {"mandel, upper bounds wrapping past 8.0",
         {Kind::mandel, 0, 0, {5.0, -20.0, 11.0, 40.0}, 30, false, {quadrantLayout, 7, 9}},
         0xde051113ef6921f5u},
    };
    for (const auto &c : cases) {
        m.frameBuffer.fill(0xEE);
        EXPECT_EQ(fnv1a(draw(c.picture)), c.hash) << c.name;
    }
}

TEST_F(Patterns, CountsOfSingleCells) {
    // Cell (0, 0) lies on (xLow, yLow); with step 1 and base 0 its colour is its count.
    const PatternWindow atZero{0, 0, 1, 1};
    const PatternWindow farLeft{-2.5, 0, -2.2, 1};
    const struct {
        Kind kind;
        PatternWindow window;
        std::int16_t iterations;
        bool filter;
        int count;
    } cases[] = {
        // Julia with c = 0: z = 0 never fails, so it takes every step allowed.
        {Kind::julia, atZero, 30, true, 30},
        {Kind::julia, atZero, 1000, false, 1000 % 256},
        {Kind::julia, atZero, 0, true, 0},
        {Kind::julia, atZero, -7, true, 0},
        // A starting point at 2.0 or beyond fails before the first step with the filter on.
        {Kind::julia, farLeft, 30, true, 0},
        // Mandel at c = 0: never fails; the 8-bit counter stops at the low byte of the limit.
        {Kind::mandel, atZero, 30, true, 30},
        {Kind::mandel, atZero, 1, true, 1},   // 256 steps, round to 1 again
        {Kind::mandel, atZero, 256, true, 0}, // 255 steps, wrapped to 0
        {Kind::mandel, atZero, 0, false, 0},
        {Kind::mandel, atZero, 300, true, 44},
        {Kind::mandel, atZero, -1, true, 255},
        // |cR| >= 2.0 with the filter on stops after the first step.
        {Kind::mandel, farLeft, 30, true, 1},
    };
    for (const auto &c : cases) {
        draw({c.kind, 0, 0, c.window, c.iterations, c.filter, plainCentre});
        EXPECT_EQ(cellColour(0, 0), c.count)
            << (c.kind == Kind::julia ? "julia " : "mandel ") << c.iterations;
    }
}

TEST_F(Patterns, OneColourPictures) {
    const PatternWindow window{-1.0, -0.9, 1.1, 1.0};
    const struct {
        Kind kind;
        std::int16_t iterations;
        PatternLook look;
    } cases[] = {
        {Kind::julia, 0, {quadrantLayout, 3, 77}},
        {Kind::julia, -30, {centreLayout, 3, 77}},
        {Kind::julia, 30, {centreLayout, 256, 77}}, // a step of 256 adds nothing
        {Kind::mandel, 30, {centreLayout, -512, 77}},
    };
    for (const auto &c : cases) {
        m.frameBuffer.fill(0);
        draw({c.kind, -0.8, 0.15, window, c.iterations, true, c.look});
        EXPECT_EQ(std::count(m.frameBuffer.begin(), m.frameBuffer.end(), 77), frameBufferSize)
            << c.iterations << " step " << c.look.colorStep;
    }
}

TEST_F(Patterns, MandelIterationsActByTheirLowByte) {
    const PatternWindow window{-2.0, -1.3, 0.7, 1.3};
    for (const bool filter : {true, false}) {
        const FrameBuffer at44 = draw({Kind::mandel, 0, 0, window, 44, filter, plainCentre});
        EXPECT_EQ(draw({Kind::mandel, 0, 0, window, 300, filter, plainCentre}), at44);
        const FrameBuffer at0 = draw({Kind::mandel, 0, 0, window, 0, filter, plainCentre});
        EXPECT_EQ(draw({Kind::mandel, 0, 0, window, 256, filter, plainCentre}), at0);
    }
}

// The random draws of one pattern, made again by hand in the order the patterns make them.
struct Draws {
    double cRe = 0, cIm = 0;
    PatternWindow window;
    PatternLook look;
};

constexpr double presets[6][4] = {
    {-0.8, 0, -0.8, 0.3},   {-1.5, 0, -1.2, 0.3}, {-0.8, 0.36, -0.1, 1.05},
    {-0.1, 1.05, 0.5, 0.3}, {0.4, 0, 0.5, 0.3},   {-1.2, 0.36, -0.8, 0.3},
};

Draws drawAgain(Kind kind) {
    Draws d;
    autoChangePalette();
    if (kind == Kind::julia) {
        const double *preset = presets[random(6)];
        const double t = randomReal() + 0.001;
        d.cRe = (preset[2] - preset[0]) * t + preset[0];
        d.cIm = (preset[3] - preset[1]) * t + preset[1];
    }
    d.window.xLow = randomReal() * settings.realAxis.minimum;
    d.window.yLow = randomReal() * settings.imagAxis.minimum;
    d.window.xHigh =
        randomReal() * settings.realAxis.maxStep + d.window.xLow + settings.realAxis.minStep;
    d.window.yHigh =
        randomReal() * settings.imagAxis.maxStep + d.window.yLow + settings.imagAxis.minStep;
    d.look.cellLayout = random(2) == 1 ? quadrantLayout : centreLayout;
    d.look.colorStep = static_cast<std::int16_t>(
        settings.minColorStep + random(static_cast<std::uint16_t>(settings.maxColorStep)));
    d.look.colorBase = static_cast<std::int16_t>(random(256));
    return d;
}

FrameBuffer pictureOf(Kind kind, const Draws &d) {
    drawPattern({kind == Kind::julia ? juliaBased : mandelBased, d.cRe, d.cIm, d.window, d.look,
                 settings.iterations, settings.wrapFilter});
    return frameBuffer();
}

void (*loopOf(Kind kind))() {
    return kind == Kind::julia ? juliaLoop : mandelLoop;
}

// Two patterns, the second one 0.4 s after the first (a wait of 0.1 ms a cell); a key typed
// during the second ends the loop after it. The Julia-based kind reseeds from the clock before
// every pattern, the Mandel-based kind only once.
TEST_F(Patterns, RandomDrawsFollowTheirOrderAndSeeding) {
    for (const Kind kind : {Kind::julia, Kind::mandel}) {
        SCOPED_TRACE(kind == Kind::julia ? "julia" : "mandel");
        HeadlessMachine local;
        resetPace();
        settings.delayCount = 1000;
        settings.minColorStep = 3;
        settings.maxColorStep = 7;
        settings.realAxis = {-1.2, 1.7, 0.2};
        local.type("a", 500'000);
        ASSERT_EQ(runProgram(local, {}, loopOf(kind)), 0);
        EXPECT_EQ(paceRecord().completedPatterns, 2);
        EXPECT_EQ(local.clock, 800'000);
        const FrameBuffer shown = local.frameBuffer;
        const std::int16_t shownPalette = settings.paletteNumber;
        EXPECT_EQ(readKey(), 'a') << "the key typed during the pattern stays waiting";

        const auto noon = static_cast<std::uint32_t>(local.timeOfDayStart);
        settings.delayCount = 0;
        setRandSeed(noon);
        const Draws first = drawAgain(kind);
        const FrameBuffer firstPicture = pictureOf(kind, first);
        if (kind == Kind::julia) {
            setRandSeed(noon + 40); // 0.4 s later
        }
        const Draws second = drawAgain(kind);
        EXPECT_EQ(pictureOf(kind, second), shown);
        EXPECT_NE(firstPicture, shown);
        EXPECT_EQ(settings.paletteNumber, shownPalette);
    }
}

TEST_F(Patterns, AKeyWaitingAtAPatternStartIsWipedButStillEndsTheLoop) {
    m.type("x");
    m.pollEvents();
    ASSERT_EQ(run(juliaLoop), 0);
    EXPECT_EQ(paceRecord().completedPatterns, 1);
    EXPECT_TRUE(keyPressed());
    EXPECT_EQ(readKey(), 3) << "the wiped entry reads as character 3";
}

TEST_F(Patterns, EscEndsTheProgramAfterTheCurrentColumn) {
    for (const Kind kind : {Kind::julia, Kind::mandel}) {
        SCOPED_TRACE(kind == Kind::julia ? "julia" : "mandel");
        HeadlessMachine local;
        setMachine(&local);
        resetPace();
        settings.autoPalette = false;
        settings.delayCount = 0;
        // The picture the loop will draw, made first.
        setRandSeed(static_cast<std::uint32_t>(local.timeOfDayStart));
        const FrameBuffer full = pictureOf(kind, drawAgain(kind));
        int unwritten = 0;
        while (unwritten < 256 && std::count(full.begin(), full.end(), unwritten) > 0) {
            ++unwritten;
        }
        ASSERT_LT(unwritten, 256) << "the picture uses every colour";
        local.frameBuffer.fill(static_cast<std::uint8_t>(unwritten));
        // Columns take 5 ms each, slept after the column is drawn; Esc comes in the middle of
        // the third column's wait and ends it at once.
        settings.delayCount = 1000;
        local.type("\x1b", 12'500);
        ASSERT_EQ(runProgram(local, {}, loopOf(kind)), 0);
        EXPECT_EQ(local.mode, DisplayMode::text);
        EXPECT_FALSE(keyPressed());
        EXPECT_EQ(local.clock, 12'500);
        int drawn = 0;
        for (std::size_t p = 0; p < full.size(); ++p) {
            if (local.frameBuffer[p] != unwritten) {
                ASSERT_EQ(local.frameBuffer[p], full[p]) << p;
                ++drawn;
            }
        }
        EXPECT_EQ(drawn, 3 * 50 * 16);
    }
}

// The pattern loops know nothing of keys beyond the pace: whatever is to happen between
// columns is handed in, and is called once after each column, that column already drawn.
TEST_F(Patterns, TheAfterColumnCallComesOncePerDrawnColumn) {
    // Pixels drawn when each call comes; no cell of this look has the colour 0xEE.
    std::vector<std::ptrdiff_t> drawnAtCall;
    const auto note = [&drawnAtCall] {
        drawnAtCall.push_back(std::count_if(frameBuffer().begin(), frameBuffer().end(),
                                            [](std::uint8_t p) { return p != 0xEE; }));
    };
    std::vector<std::ptrdiff_t> columnByColumn;
    for (std::ptrdiff_t column = 1; column <= 80; ++column) {
        columnByColumn.push_back(column * 50 * 16);
    }
    for (const Kind kind : {Kind::julia, Kind::mandel}) {
        SCOPED_TRACE(kind == Kind::julia ? "julia" : "mandel");
        drawnAtCall.clear();
        m.frameBuffer.fill(0xEE);
        m.type("\x1b");
        if (kind == Kind::julia) {
            drawPattern(
                {juliaBased, -0.8, 0.15, {-1.0, -0.9, 1.1, 1.0}, {centreLayout, 3, 8}, 30, 1}, {},
                note);
        } else {
            drawPattern({mandelBased, 0, 0, {-1.5, -1.2, 0.6, 1.2}, {centreLayout, 3, 8}, 30, 1},
                        {}, note);
        }
        EXPECT_EQ(drawnAtCall, columnByColumn);
        EXPECT_TRUE(keyPressed()) << "Esc is left to the caller";
        EXPECT_EQ(readKey(), 27);

        // Without a call the whole pattern is drawn, Esc or not.
        m.type("\x1b");
        drawPattern(PatternParameters{});
        EXPECT_TRUE(keyPressed());
        readKey();
    }
}

TEST_F(Patterns, ThePictureGrowsColumnByColumnOnTheScreen) {
    // A machine that notes every distinct picture it would show.
    struct Watcher : HeadlessMachine {
        std::set<std::uint64_t> shown;
        void pollEvents() override {
            shown.insert(fnv1a(frameBuffer));
            HeadlessMachine::pollEvents();
        }
    } watcher;
    setMachine(&watcher);
    watcher.frameBuffer.fill(0xEE);
    drawPattern({juliaBased, -0.8, 0.15, {-1.0, -0.9, 1.1, 1.0}, {centreLayout, 3, 8}, 30, 1}, {},
                checkEscape);
    EXPECT_EQ(watcher.shown.size(), 80u);
}

} // namespace
