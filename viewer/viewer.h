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
