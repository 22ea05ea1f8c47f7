// The command of the render program that draws a picture again: a pattern's parameters and
// its palette as render options, and the options as one line for a POSIX shell.
#pragma once

#include "generator/engine/patterns.h"
#include "generator/palettes/palettes.h"

#include <string>
#include <string_view>
#include <vector>

// The shortest text that reads back as exactly the same double.
std::string realText(double value);
std::string layoutName(CellLayout layout);
std::string kindName(PatternKind kind);

// --kind, --c (Julia-based kind only), --window, --layout, --step, --base, --iterations and
// --filter.
std::vector<std::string> patternWords(const PatternParameters &parameters);
// --palette N, and --rotation R when the colours have turned.
std::vector<std::string> paletteNumberWords(const PaletteOrigin &origin);
// Whether the palette number and rotation of currentPaletteOrigin give exactly
// currentPalette again (never for the random palette 6).
bool paletteRebuilds();
// The palette options that give currentPalette again: its number and rotation where these
// rebuild it, else --palette-file with the saved palette file `paletteFile`.
std::vector<std::string> paletteWords(const std::string &paletteFile);

// The words joined by blanks; a word that a shell would change or split is put in single
// quotes, or in $'...' when it holds a control character (a newline, ESC).
std::string commandLine(const std::vector<std::string> &words);

// The render command that draws the pattern again: the installed render's name, the pattern's
// options, then the palette's and the outputs' as given, as one line without its newline.
std::string redrawCommandLine(const PatternParameters &pattern,
                              const std::vector<std::string> &paletteOptions,
                              const std::vector<std::string> &outputOptions);

// The text with each control character written as C writes it (\n, \t, \r, \033), so that a
// message naming a file stays one line and sends the terminal nothing it acts on.
std::string withControlsEscaped(std::string_view text);
