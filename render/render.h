// The render program: draws one pattern with the pattern engine on a machine without a display,
// from explicit parameters or from the random choices a seed makes, and writes the picture as
// a saved pair and as a PNG; or turns a saved pair into a PNG.
#pragma once

#include "platform/headless/headless.h"
#include "render/render_request.h"

#include <iosfwd>
#include <string>
#include <vector>

// The render options that draw the picture just drawn again, as a command line beginning
// with "render"; `warning` receives a note when the palette cannot be given exactly.
std::string redrawLine(const RenderRequest &request, std::string &warning);

// Exit codes of the program.
constexpr int renderOk = 0;
constexpr int renderWriteFailed = 1; // a file, or the printed line, could not be written
constexpr int renderUsageError = 2;  // bad options, or a file to read is missing

// The whole program: arguments (without the program name); the command line that draws the
// picture again and the help to `out`, errors to `err`, and the progress of long work too
// when `errIsTerminal`.
int runRender(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err,
              bool errIsTerminal = false);
