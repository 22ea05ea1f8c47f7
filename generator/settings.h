// The generator's settings record and its start-up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct AxisRange {
    double minimum = -1.5;
    double maxStep = 2;
    double minStep = 0.3;
};

using PatternKind = std::int16_t;
constexpr PatternKind juliaBased = 0;
constexpr PatternKind mandelBased = 1;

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
// A copy of the frame buffer while a text screen is shown.
extern std::vector<std::uint8_t> screenSave;
// Receives each command-line word and each typed answer.
extern std::string lineBuffer;
// How long one increment of the busy-wait counter takes on this machine, in nanoseconds,
// as the calibration measured it.
extern double incrementNanos;

// The number conversion for everything the user types: blanks, sign, decimal or $hex;
// a bad number gives 0.
std::int32_t convertNumber(std::string_view text);
// The low 16 bits of a converted number, as a signed value.
std::int16_t low16(std::int32_t value);

void wipeKeyBuffer();
void calibrateDelay();
void scaleDelay();
void applyCommandLine();
void startUp();
