// The viewer: shows saved picture pairs, one after another, until Esc.
#pragma once

#include <string>

// The base name of the next picture: the first command-line word the first time, else
// typed after the prompt "input file? ".
void getFileName(std::string &name);
// Loads name + ".plt" and name + ".bld" and shows the picture in its colours; when a file
// is missing, says so on the text screen instead.
void showImage(const std::string &name);
void runViewer();

// What --help prints after "Usage: kaleidoscope-viewer ".
constexpr const char *viewerHelp =
    "[BASE | BASE.bld | BASE.plt]\n"
    "Shows a picture saved by the generator: the pair BASE.bld (pixels) and BASE.plt\n"
    "(palette). Without a name it asks for one (\"input file?\"); after a picture any key\n"
    "asks for the next, and Esc ends. Alt+Enter switches to full screen.\n"
    "  --version, --help   the version, this text\n"
    "\n"
    "The manual: man kaleidoscope-viewer\n";
