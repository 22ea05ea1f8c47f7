// The random choices and the grid that both pattern kinds share.
#include "generator/engine/grid.h"

#include "generator/engine/pace.h"
#include "generator/escape.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

#include <utility>

namespace {

struct ShownPattern {
    PatternParameters parameters;
    bool complete = false;
    FrameBuffer picture{};
};

ShownPattern shown;

} // namespace

void notePatternStart(const PatternParameters &parameters) {
    shown.parameters = parameters;
    shown.complete = false;
}

void notePatternEnd() {
    shown.picture = frameBuffer();
    shown.complete = true;
}

const PatternParameters &shownPattern() {
    return shown.parameters;
}

bool screenShowsPattern() {
    return shown.complete && frameBuffer() == shown.picture;
}

PatternParameters choosePattern(PatternKind kind) {
    PatternParameters parameters;
    parameters.kind = kind;
    autoChangePalette();
    if (kind == juliaBased) {
        randomJuliaConstant(parameters.cRe, parameters.cIm);
    }
    parameters.window = randomWindow();
    parameters.look = randomLook();
    parameters.iterations = settings.iterations;
    parameters.wrapFilter = settings.wrapFilter;
    return parameters;
}

void drawPattern(const PatternParameters &parameters, const AfterColumn &afterColumn) {
    // The kernels read the filter from the settings, as the generator's own patterns do; in
    // the generator the parameters were taken from there, so this changes nothing.
    settings.wrapFilter = parameters.wrapFilter;
    if (parameters.kind == juliaBased) {
        drawJuliaPattern(parameters.cRe, parameters.cIm, parameters.window, parameters.iterations,
                         parameters.look, afterColumn);
    } else if (parameters.kind == mandelBased) {
        drawMandelPattern(parameters.window, parameters.iterations, parameters.look, afterColumn);
    }
}

PatternWindow randomWindow() {
    PatternWindow window;
    window.xLow = randomReal() * settings.realAxis.minimum;
    window.yLow = randomReal() * settings.imagAxis.minimum;
    window.xHigh =
        randomReal() * settings.realAxis.maxStep + window.xLow + settings.realAxis.minStep;
    window.yHigh =
        randomReal() * settings.imagAxis.maxStep + window.yLow + settings.imagAxis.minStep;
    return window;
}

PatternLook randomLook() {
    PatternLook look;
    look.cellLayout = random(2) == 1 ? quadrantLayout : centreLayout;
    // The range is taken as unsigned 16-bit: a negative maxColorStep v acts as 65536 + v.
    const std::int32_t step =
        settings.minColorStep + random(static_cast<std::uint16_t>(settings.maxColorStep));
    look.colorStep = low16(step);
    look.colorBase = static_cast<std::int16_t>(random(256));
    return look;
}

void orderBounds(PatternWindow &window) {
    if (window.xLow > window.xHigh) {
        std::swap(window.xLow, window.xHigh);
    }
    if (window.yLow > window.yHigh) {
        std::swap(window.yLow, window.yHigh);
    }
}

GridSetup gridSetup(const PatternWindow &window, std::int32_t lastCol, std::int32_t lastRw) {
    GridSetup grid;
    grid.xStep = toFixed28(window.xHigh - window.xLow) / lastCol;
    grid.xOrigin = toFixed28(window.xLow);
    grid.yStep = toFixed28(window.yHigh - window.yLow) / lastRw;
    grid.yOrigin = toFixed28(window.yLow);
    return grid;
}

void endOfColumn() {
    payWaitDebt();
    checkEscape();
}
