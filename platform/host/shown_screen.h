// What a backend last showed of the machine's screen, so that it shows the screen again
// only when something there has changed.
#pragma once

#include "platform/machine.h"

struct ShownScreen {
    bool valid = false;
    DisplayMode mode = DisplayMode::text;
    FrameBuffer frame{};
    Palette dac{};
    std::array<TextCell, textColumns * textRows> cells{};
    int cursorRow = 0;
    int cursorColumn = 0;

    // Whether the screen of `m` differs from what was shown (in its current mode).
    bool changedIn(const Machine &m) const;
    // Records the screen of `m` as shown.
    void take(const Machine &m);
    void forget() { valid = false; }
};
