// What the random choices of a pattern read: its kind, and the ranges its window, its colour
// step, its iterations and its filter are drawn from or taken as.
#pragma once

#include <cstdint>

// One axis of the random window: its low bound is a random part of `minimum`, its extent
// `minStep` and a random part of `maxStep`.
struct AxisRange {
    double minimum = -1.5;
    double maxStep = 2;
    double minStep = 0.3;
};

using PatternKind = std::int16_t;
constexpr PatternKind juliaBased = 0;
constexpr PatternKind mandelBased = 1;

struct PatternChoices {
    std::int16_t iterations = 0;
    std::uint8_t wrapFilter = 0;
    std::int16_t minColorStep = 0;
    std::int16_t maxColorStep = 0;
    AxisRange realAxis;
    AxisRange imagAxis;
};
