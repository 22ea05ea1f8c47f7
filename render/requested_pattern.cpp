// The pattern that render's options name, drawn on a machine: the generator's settings with
// the options on top, the random choices of a seed, and the palette as named. The web page
// draws shared pictures with it too, so it needs nothing of render's files or larger pictures.
#include "render/render_request.h"

#include "generator/engine/pace.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "platform/services.h"

namespace {

// The choices of the generator's default settings with the options given on top.
PatternChoices requestedChoices(const RenderRequest &request) {
    PatternChoices choices = patternChoicesOf(Settings{});
    choices.iterations = request.iterations.value_or(choices.iterations);
    choices.wrapFilter = request.wrapFilter.value_or(choices.wrapFilter);
    choices.minColorStep = request.minColorStep.value_or(choices.minColorStep);
    choices.maxColorStep = request.maxColorStep.value_or(choices.maxColorStep);
    choices.realAxis = request.realAxis.value_or(choices.realAxis);
    choices.imagAxis = request.imagAxis.value_or(choices.imagAxis);
    return choices;
}

// The pattern's parameters: the random choices of a pattern start when there is a seed (the
// palette drawn first, as the generator draws it), each replaced by the option that names it.
PatternParameters requestedPattern(const RenderRequest &request) {
    const PatternChoices choices = requestedChoices(request);
    const PatternKind kind = request.kind.value_or(juliaBased);
    PatternParameters p;
    if (request.seed) {
        setRandSeed(*request.seed);
        if (drawsPalette(request)) {
            changePaletteAtRandom();
        }
        p = choosePattern(kind, choices);
    } else {
        p.kind = kind;
        p.iterations = choices.iterations;
        p.wrapFilter = choices.wrapFilter;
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
        buildPalette(*request.paletteNumber);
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
    const PatternParameters pattern = requestedPattern(request);
    finishPalette(request, fromFile);
    return pattern;
}

void drawRequestedPattern(const RenderRequest &request, const Palette &fromFile, Machine &m,
                          const AfterColumn &afterColumn) {
    drawPattern(requestedPatternOn(request, fromFile, m), CellDelay{}, afterColumn);
}
