// The random choices that both pattern kinds share.
#include "generator/engine/patterns.h"

#include "generator/engine/fixed_point.h"
#include "platform/services.h"

PatternParameters choosePattern(PatternKind kind, const PatternChoices &choices) {
    PatternParameters parameters;
    parameters.kind = kind;
    // The constant is drawn before the window and look, so this order decides which random numbers
    // each gets. The Mandel-based kind draws none here and leaves c at 0.
    if (kind == juliaBased) {
        randomJuliaConstant(parameters.cRe, parameters.cIm);
    }
    parameters.window = randomWindow(choices);
    parameters.look = randomLook(choices);
    parameters.iterations = choices.iterations;
    parameters.wrapFilter = choices.wrapFilter;
    return parameters;
}

void drawPattern(const PatternParameters &parameters, const CellDelay &delay,
                 const AfterColumn &afterColumn) {
    // A kind that is neither of the two draws nothing.
    if (parameters.kind == juliaBased) {
        drawJuliaPattern(parameters, delay, afterColumn);
    } else if (parameters.kind == mandelBased) {
        drawMandelPattern(parameters, delay, afterColumn);
    }
}

namespace {

// Draws at least one pattern, since the key is looked at only after a pattern is complete and has
// been held for the flash limit.
void runPatterns(PatternKind kind, const PatternRun &run, bool reseedEachPattern) {
    if (!reseedEachPattern) {
        randomize();
    }
    for (;;) {
        if (reseedEachPattern) {
            randomize();
        }
        if (run.atPatternStart) {
            run.atPatternStart();
        }
        drawPattern(choosePattern(kind, run.choices), run.delay, run.afterColumn);
        holdForFlashLimit();
        if (keyPressed()) {
            return;
        }
    }
}

} // namespace

void runJuliaPatterns(const PatternRun &run) {
    runPatterns(juliaBased, run, true);
}

void runMandelPatterns(const PatternRun &run) {
    runPatterns(mandelBased, run, false);
}

PatternWindow randomWindow(const PatternChoices &choices) {
    const AxisRange &real = choices.realAxis;
    const AxisRange &imag = choices.imagAxis;
    PatternWindow window;
    window.xLow = randomReal() * real.minimum;
    window.yLow = randomReal() * imag.minimum;
    // The high bound is built on the low one, so xLow must be set first. With the default real
    // axis and 0.5 from both draws, xLow is -0.75 and xHigh is 1 - 0.75 + 0.3 = 0.55.
    window.xHigh = randomReal() * real.maxStep + window.xLow + real.minStep;
    window.yHigh = randomReal() * imag.maxStep + window.yLow + imag.minStep;
    return window;
}

PatternLook randomLook(const PatternChoices &choices) {
    PatternLook look;
    look.cellLayout = random(2) == 1 ? quadrantLayout : centreLayout;
    // The range is taken as unsigned 16-bit: a negative maxColorStep v acts as 65536 + v.
    const std::int32_t step =
        choices.minColorStep + random(static_cast<std::uint16_t>(choices.maxColorStep));
    // The sum can exceed 16 bits, but the colour is taken mod 256, so dropping multiples of 65536
    // changes nothing: 40000 becomes -25536, and both are 64 mod 256.
    look.colorStep = low16(step);
    look.colorBase = static_cast<std::int16_t>(random(256));
    return look;
}
