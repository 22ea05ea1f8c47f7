// Prompted input and the text screens: colour menu, iterations prompt, help, palette
// menu and the general options menu.
#pragma once

#include <string_view>

bool waitKeyOrEscape();
void readAnswer();
// The real conversion: blanks, sign, digits with an optional point and exponent; a bad
// number, or one the real type cannot hold, gives 0.
double convertReal(std::string_view text);

bool colorMenu();
void iterationsPrompt();
void showHelp();
bool paletteMenu();
void optionsMenu();
