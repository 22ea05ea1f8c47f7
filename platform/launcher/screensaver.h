// The screensaver daemon's conventions for a display program: `--root` draws in the window
// that the daemon names in XSCREENSAVER_WINDOW (or in the root window), `--window-id ID` in
// the window given, and wins over `--root`. One dash or two are accepted, and `--window-id=ID`
// too. These words are taken off the command line before the program reads its own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The environment setting in which the daemon names its window.
constexpr const char *screensaverWindowVariable = "XSCREENSAVER_WINDOW";

struct ScreensaverRequest {
    bool wanted = false;      // --root or --window-id was given
    std::uint32_t window = 0; // the window to draw in; 0 for the root window
    std::string error;        // a window id that is not a number, or one missing
};

// Takes the screensaver options off `words`; `environmentWindow` is the value of
// XSCREENSAVER_WINDOW, or null when it is not set.
ScreensaverRequest takeScreensaverOptions(std::vector<std::string> &words,
                                          const char *environmentWindow);

// A window id as the daemon writes it: hexadecimal after 0x, or decimal; X window ids are
// 29-bit and never 0. Nothing for anything else.
std::optional<std::uint32_t> windowIdNumber(const std::string &text);
