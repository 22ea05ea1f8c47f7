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

// A program as the user and the desktop know it.
struct HostProgram {
    void (*run)() = nullptr;
    // After the installed commands' prefix, the command that --version and --help name.
    const char *name = "";
    // Its window's title: the name the menu shows ("Kaleidoscope Patterns").
    const char *title = "";
    // The name of its desktop entry without ".desktop", given to its window as X11 class and
    // Wayland app id, so that a dock shows the window under the entry's icon.
    const char *appId = "";
    // What --help prints after the usage line: the words it takes, the keys, the manual.
    const char *help = "";
    ScreensaverOptions screensaver = ScreensaverOptions::none;
};

// Runs the program on the backend its setting picks; --version and --help are answered on
// standard output and start nothing.
int runOnHost(int argc, char **argv, const HostProgram &program);
