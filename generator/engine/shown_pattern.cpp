/*
 * Keeps the parameters of the last pattern started and a copy of its finished picture, against
 * which the screen is later compared.
 */
#include "generator/engine/shown_pattern.h"

#include "platform/services.h"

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
    // The flag comes first, so pixels are compared only once a pattern is finished.
    return shown.complete && frameBuffer() == shown.picture;
}
