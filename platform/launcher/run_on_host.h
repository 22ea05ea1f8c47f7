// Running a program on the user's machine: picks the backend, runs the program, and
// leaves the text screen it ends on in the terminal.
#pragma once

// The environment setting that chooses the backend: "window", "terminal" or "auto"
// (the default: a window where a display can be opened, else the terminal when standard
// input and output are one).
constexpr const char *backendVariable = "DISPLAY_BACKEND";

// Whether the program takes the screensaver daemon's options (--root, --window-id ID) off its
// command line and then draws in the daemon's window (screensaver.h).
enum class ScreensaverOptions { none, taken };

// `title` is the program's name: its window's title, and after the installed commands' prefix
// the name that --version prints with the version.
int runOnHost(int argc, char **argv, void (*program)(), const char *title,
              ScreensaverOptions screensaver = ScreensaverOptions::none);
