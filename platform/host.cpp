/*
 * Runs a program on a machine opened for the host's display and gives back its exit code. When no
 * machine opens, the reason is filled in on the way and printed to stderr, and the exit code is 1.
 * After the program returns, a text screen is written and flushed to stdout before collected
 * errors go to stderr.
 */
#include "platform/host.h"

#include "platform/window_backend.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<Machine> openMachine(const char *title, std::string &reason) {
    const char *choice = std::getenv(backendVariable);
    const std::string wanted = choice != nullptr ? choice : "auto";
    if (wanted == "window" || wanted == "auto") {
        return openWindowMachine(title, reason);
    }
    reason = std::string("unknown ") + backendVariable + " value \"" + wanted +
             "\" (use window, terminal or auto)";
    return nullptr;
}

} // namespace

int runOnHost(int argc, char **argv, void (*program)(), const char *title) {
    std::string reason;
    std::unique_ptr<Machine> host = openMachine(title, reason);
    if (!host) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", argv[0], reason.c_str());
        return 1;
    }
    const std::vector<std::string> params(argv + 1, argv + argc);
    const int exitCode = runProgram(*host, params, program);
    if (host->mode == DisplayMode::text) {
        const std::string screen = textScreenImage(*host, isatty(STDOUT_FILENO) != 0);
        std::fputs(screen.c_str(), stdout);
        std::fflush(stdout);
    }
    if (!host->errorOutput.empty()) {
        std::fputs(host->errorOutput.c_str(), stderr);
    }
    // Cleared while `host` still exists, since it is destroyed on return.
    setMachine(nullptr);
    return exitCode;
}
