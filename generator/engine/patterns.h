// The two pattern kinds: each draws whole patterns until a key waits at the end of one.
#pragma once

#include "generator/engine/plotter.h"
#include "generator/settings.h"

#include <cstdint>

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
// checks for Esc there. The pattern loops call nothing when it is null.
using AfterColumn = void (*)();

// The random choices of one pattern start, in the order the pattern loops make them: the
// automatic palette change, for the Julia-based kind the constant c, the window, then the
// layout, colour step and colour base. Iterations and filter come from the settings.
PatternParameters choosePattern(PatternKind kind);
// The constant c of a Julia-based pattern: a preset segment, then a point on it.
void randomJuliaConstant(double &cRe, double &cIm);
// Draws the pattern with these parameters, its wraparound filter put into the settings.
void drawPattern(const PatternParameters &parameters, AfterColumn afterColumn = nullptr);

// Patterns of the Julia-based kind (reseeded from the clock before every pattern) or the
// Mandel-based kind (seeded once per call) until a key waits at the end of a pattern; the key
// is left waiting.
void runJuliaPatterns(AfterColumn afterColumn);
void runMandelPatterns(AfterColumn afterColumn);

// Four random reals, in this order: xLow, yLow, xHigh, yHigh, from the axis settings.
PatternWindow randomWindow();
// The layout, colour step and colour base of a pattern, drawn in that order.
PatternLook randomLook();

// One whole pattern over the whole screen, column by column, with `afterColumn` after every
// column. The forms without a look draw it at random first.
void drawJuliaPattern(double cRe, double cIm, PatternWindow window, std::int16_t maxIterations,
                      AfterColumn afterColumn = nullptr);
void drawJuliaPattern(double cRe, double cIm, PatternWindow window, std::int16_t maxIterations,
                      const PatternLook &look, AfterColumn afterColumn = nullptr);
void drawMandelPattern(PatternWindow window, std::int16_t maxIterations,
                       AfterColumn afterColumn = nullptr);
void drawMandelPattern(PatternWindow window, std::int16_t maxIterations, const PatternLook &look,
                       AfterColumn afterColumn = nullptr);
