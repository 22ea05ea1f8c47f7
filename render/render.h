// The render program: draws one pattern with the pattern engine on a machine without a display,
// from explicit parameters or from the random choices a seed makes, or reads a saved pair, and
// writes the picture as a saved pair, a PNG (the screen's or a larger one, counted on a finer
// grid) and animations (the colours turning, or the pattern drawn column by column).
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
