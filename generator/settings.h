// The generator's settings record, the one global record of the program, with its defaults.
#pragma once

#include "generator/engine/pattern_choices.h"

#include <cstdint>

struct Settings {
    std::int16_t iterations = 30;
    PatternKind patternKind = juliaBased;
    std::int16_t minColorStep = 2;
    std::int16_t maxColorStep = 4;
    std::int16_t paletteNumber = 11;
    bool autoPalette = true;
    std::uint8_t wrapFilter = 1;
    std::int32_t delayCount = 0;
    AxisRange realAxis;
    AxisRange imagAxis;
    std::uint8_t imageCounter = 0;
};

extern Settings settings;

// What the random choices of a pattern take from the settings.
inline PatternChoices patternChoicesOf(const Settings &s) {
    return {s.iterations, s.wrapFilter, s.minColorStep, s.maxColorStep, s.realAxis, s.imagAxis};
}
