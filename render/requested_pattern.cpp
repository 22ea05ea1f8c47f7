// The pattern that render's options name, drawn on a machine: the generator's settings with
// the options on top, the random choices of a seed, and the palette as named. The web page
// draws shared pictures with it too, so it needs nothing of render's files or larger pictures.
#include "render/render_request.h"

#include "generator/engine/pace.h"
#include "generator/palettes/palettes.h"
#include "platform/services.h"

namespace {

// The generator's settings with the options given on top.
void applySettings(const RenderRequest &request) {
    settings = Settings{};
    settings.delayCount = 0;
    settings.patternKind = request.kind.value_or(juliaBased);
    settings.iterations = request.iterations.value_or(settings.iterations);
    settings.wrapFilter = request.wrapFilter.value_or(settings.wrapFilter);
    settings.minColorStep = request.minColorStep.value_or(settings.minColorStep);
    settings.maxColorStep = request.maxColorStep.value_or(settings.maxColorStep);
    settings.realAxis = request.realAxis.value_or(settings.realAxis);
    settings.imagAxis = request.imagAxis.value_or(settings.imagAxis);
    settings.autoPalette = drawsPalette(request);
    settings.paletteNumber = request.paletteNumber.value_or(settings.paletteNumber);
}

// The pattern's parameters: the random choices of a pattern start when there is a seed, each
// replaced by the option that names it.
PatternParameters requestedPattern(const RenderRequest &request) {
    PatternParameters p;
    if (request.seed) {
        setRandSeed(*request.seed);
        p = choosePattern(settings.patternKind);
    } else {
        p.kind = settings.patternKind;
        p.iterations = settings.iterations;
        p.wrapFilter = settings.wrapFilter;
    }
    p.cRe = request.cRe.value_or(p.cRe);
    p.cIm = request.cIm.value_or(p.cIm);
    p.window = request.window.value_or(p.window);
    p.look.cellLayout = request.layout.value_or(p.look.cellLayout);
    p.look.colorStep = request.colorStep.value_or(p.look.colorStep);
    p.look.colorBase = request.colorBase.value_or(p.look.colorBase);
    return p;
}

// The palette as named; a drawn palette was built with the random choices.
void finishPalette(const RenderRequest &request, const Palette &fromFile) {
    if (request.paletteFile) {
        currentPalette = fromFile;
        currentPaletteOrigin = PaletteOrigin{}; // not built from a number

    } else if (request.paletteNumber) {
        buildPalette();
    }
    if (request.rotation) {
        rotatePaletteBy(*request.rotation);
    }
}

} // namespace

PatternParameters requestedPatternOn(const RenderRequest &request, const Palette &fromFile,
                                     Machine &m) {
    setMachine(&m);
    setVideoMode(graphicsMode);
    resetPace();
    setRandSeed(0);
    applySettings(request);
    const PatternParameters pattern = requestedPattern(request);
    finishPalette(request, fromFile);
    return pattern;
}

void drawRequestedPattern(const RenderRequest &request, const Palette &fromFile, Machine &m,
                          AfterColumn afterColumn) {
    drawPattern(requestedPatternOn(request, fromFile, m), afterColumn);
}
