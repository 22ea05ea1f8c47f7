// The random choices that both pattern kinds share.
#include "generator/engine/patterns.h"

#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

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

void drawPattern(const PatternParameters &parameters, AfterColumn afterColumn) {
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
