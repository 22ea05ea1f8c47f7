// The two pattern kinds: each draws whole patterns until a key waits at the end of one.
#pragma once

#include "generator/engine/pace.h"
#include "generator/engine/pattern_choices.h"
#include "generator/engine/plotter.h"

#include <cstdint>
#include <functional>

// The rectangle of the complex plane that one pattern shows; x is the real axis (grid
// columns), y the imaginary axis (grid rows).
struct PatternWindow {
    double xLow = 0;
    double yLow = 0;
    double xHigh = 0;
    double yHigh = 0;
};

// How a pattern's counts become pixels: the layout and the colour of count k,
// (colorBase + k * colorStep) mod 256.
struct PatternLook {
    CellLayout cellLayout = centreLayout;
    std::int16_t colorStep = 0;
    std::int16_t colorBase = 0;
};

// Everything that decides the picture of one pattern.
struct PatternParameters {
    PatternKind kind = juliaBased;
    double cRe = 0; // the constant c of the Julia-based kind
    double cIm = 0;
    PatternWindow window;
    PatternLook look;
    std::int16_t iterations = 0;
    std::uint8_t wrapFilter = 1;
};

// Called after every column of a pattern, once the column's wait is slept off: the generator
// checks for Esc there, render keeps the screen. An empty one is not called.
using AfterColumn = std::function<void()>;

// What a run of patterns takes from its caller.
struct PatternRun {
    PatternChoices choices;
    CellDelay delay;
    // Called as each pattern starts, before its random choices: the generator changes the
    // palette there and wipes the keyboard buffer.
    std::function<void()> atPatternStart;
    AfterColumn afterColumn;
};

// The random choices of one pattern start, in the order the pattern loops make them: for the
// Julia-based kind the constant c, the window, then the layout, colour step and colour base.
// Iterations and filter are taken from the choices as they are.
PatternParameters choosePattern(PatternKind kind, const PatternChoices &choices);
// The constant c of a Julia-based pattern: a preset segment, then a point on it.
void randomJuliaConstant(double &cRe, double &cIm);
// One whole pattern over the whole screen, column by column, waiting `delay` after each cell
// and calling `afterColumn` after every column.
void drawPattern(const PatternParameters &parameters, const CellDelay &delay = {},
                 const AfterColumn &afterColumn = {});
// The two kinds as drawPattern draws them; the window's bounds are put in order first.
void drawJuliaPattern(const PatternParameters &parameters, const CellDelay &delay,
                      const AfterColumn &afterColumn);
void drawMandelPattern(const PatternParameters &parameters, const CellDelay &delay,
                       const AfterColumn &afterColumn);

// Patterns of the Julia-based kind (reseeded from the clock before every pattern) or the
// Mandel-based kind (seeded once per call) until a key waits at the end of a pattern; the key
// is left waiting.
void runJuliaPatterns(const PatternRun &run);
void runMandelPatterns(const PatternRun &run);

// Four random reals, in this order: xLow, yLow, xHigh, yHigh, from the axis ranges.
PatternWindow randomWindow(const PatternChoices &choices);
// The layout, colour step and colour base of a pattern, drawn in that order.
PatternLook randomLook(const PatternChoices &choices);
