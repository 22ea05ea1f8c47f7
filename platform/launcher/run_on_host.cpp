#include "platform/launcher/run_on_host.h"

#include "platform/host/pictures_folder.h"
#include "platform/launcher/screensaver.h"
#include "platform/services.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/version.h"
#include "platform/window/window_backend.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>
#ifdef _WIN32
#include "platform/host/windows/windows_host.h"
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Windows always has its desktop to open a window on.
bool displaySet() {
    return true;
}

bool onATerminal() {
    return false;
}

// Where the text screen goes at the end: the console the program was started from, in
// colour where it shows ANSI colours.
bool prepareStandardOutput() {
    return useStartingConsole();
}
#else
bool displaySet() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

bool onATerminal() {
    return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
}

bool prepareStandardOutput() {
    // A closed standard output (generator | true) makes writes fail instead of ending the
    // program, so that the exit screen and the notes on standard error still come.
    std::signal(SIGPIPE, SIG_IGN);
    return isatty(STDOUT_FILENO) != 0;
}
#endif

// The backend that DISPLAY_BACKEND asks for; with "auto" the window where a display can
// be opened, else the terminal where standard input and output are one.
std::unique_ptr<Machine> openMachine(const WindowName &title, std::string &reason) {
    const char *choice = std::getenv(backendVariable);
    const std::string wanted = choice != nullptr && *choice != '\0' ? choice : "auto";
    if (wanted == "window") {
        std::string why;
        std::unique_ptr<Machine> window = openWindowMachine(title, why);
        if (!window) {
            reason = "cannot open a window: " + why;
        }
        return window;
    }
    if (wanted == "terminal") {
        std::string why;
        std::unique_ptr<Machine> terminal = openTerminalMachine(why);
        if (!terminal) {
            reason = "cannot use the terminal: " + why;
        }
        return terminal;
    }
    if (wanted != "auto") {
        reason = std::string("unknown ") + backendVariable + " value \"" + wanted +
                 "\" (use window, terminal or auto)";
        return nullptr;
    }
    // Without a display named in the environment the window is not tried: SDL would
    // fall back to an off-screen driver and run the program where nobody sees it.
    std::string windowWhy = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    if (displaySet()) {
        if (std::unique_ptr<Machine> window = openWindowMachine(title, windowWhy)) {
            return window;
        }
    }
    if (!onATerminal()) {
        reason = "cannot open a display (" + windowWhy +
                 ") and standard input and output are not a terminal";
        return nullptr;
    }
    std::string terminalWhy;
    std::unique_ptr<Machine> terminal = openTerminalMachine(terminalWhy);
    if (!terminal) {
        reason =
            "cannot open a display (" + windowWhy + ") nor use the terminal (" + terminalWhy + ")";
    }
    return terminal;
}

// Standard output written whole: 0, else 1 (a closed or full output).
int outputWritten() {
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

bool given(const std::vector<std::string> &params, std::string_view word) {
    return std::find(params.begin(), params.end(), word) != params.end();
}

// The word of the desktop entries' command lines: the pictures are kept in the user's pictures
// folder, not in the folder the menu happens to start programs in (the home folder).
constexpr std::string_view picturesWord = "--in-pictures";

// Where the pictures folder cannot be used, the current folder serves, as in a terminal.
void enterPicturesFolder(const char *command) {
    std::string reason;
    if (!enterOwnPicturesFolder(reason)) {
        std::fprintf(stderr, "%s: pictures stay in the current folder: %s\n", command,
                     reason.c_str());
    }
}

} // namespace

int runOnHost(int argc, char **argv, const HostProgram &program) {
    const bool colouredOutput = prepareStandardOutput();
    std::vector<std::string> params = programArguments(argc, argv);
    // The words of two dashes among the programs' own: they name the installed command.
    if (given(params, "--version")) {
        std::printf("%s%s %s\n", commandPrefix, program.name, programVersion);
        return outputWritten();
    }
    if (given(params, "--help")) {
        std::printf("Usage: %s%s %s", commandPrefix, program.name, program.help);
        return outputWritten();
    }
    if (given(params, picturesWord)) {
        std::erase(params, picturesWord);
        enterPicturesFolder(argv[0]);
    }
    ScreensaverRequest request;
    if (program.screensaver == ScreensaverOptions::taken) {
        request = takeScreensaverOptions(params, std::getenv(screensaverWindowVariable));
    }
    std::string reason = request.error;
    std::unique_ptr<Machine> host;
    if (reason.empty()) {
        host = request.wanted ? openScreensaverMachine(request.window, reason)
                              : openMachine({program.title, program.appId}, reason);
    }
    if (!host) {
        std::fprintf(stderr, "%s: %s\n", argv[0], reason.c_str());
        return 1;
    }
    const int exitCode = runProgram(*host, params, program.run);
    // The backend has given the display or the terminal back (ending); the text screen
    // the program ends on stays in sight on standard output.
    if (host->mode == DisplayMode::text) {
        const std::string screen = textScreenImage(*host, colouredOutput);
        std::fputs(screen.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!host->errorOutput.empty()) {
        std::fputs(host->errorOutput.c_str(), stderr);
    }
    setMachine(nullptr);
    return exitCode;
}
