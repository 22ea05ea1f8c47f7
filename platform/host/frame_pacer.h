// The pace at which a backend shows the machine's screen: at most one picture a period, and
// when the screen has changed, a wake-up no later than the end of the period.
#pragma once

#include <algorithm>
#include <cstdint>

// The periods of the backends: the window shows up to 60 pictures a second; a screensaver
// runs unattended for hours, and 30 a second show the drawing as smoothly for half the cost;
// a terminal receives every picture as text, and 30 a second keep up with it.
constexpr std::int64_t windowFramePeriod = 1'000'000 / 60;
constexpr std::int64_t screensaverFramePeriod = 1'000'000 / 30;
constexpr std::int64_t terminalFramePeriod = 1'000'000 / 30;

struct FramePacer {
    std::int64_t period = windowFramePeriod;
    std::int64_t last = 0; // clock time of the last picture

    // Whether a period has passed since the last picture at clock time `now`.
    bool due(std::int64_t now) const { return now - last >= period; }
    // Notes a picture at `now`.
    void shown(std::int64_t now) { last = now; }
    // Makes the next picture due at once.
    void dueNow(std::int64_t now) { last = now - period; }
    // `wake`, or the end of the period when that comes first: the time to show a changed screen.
    std::int64_t wakeFor(std::int64_t wake) const { return std::min(wake, last + period); }
};
