// Prompted input and the text screens: colour menu, iterations prompt, help, palette
// menu and the general options menu.
#pragma once

#include <cstdint>
#include <string_view>

// The first-key test of a prompt: waits for a key; Esc (with everything typed after it)
// is consumed and gives true; any other key stays waiting as the start of the answer.
bool waitKeyOrEscape();
// Reads one edited line into lineBuffer.
void readAnswer();
// The answer to the prompt just written, by the prompt rules: true when Esc left the screen;
// otherwise a typed number, if any, goes into `field` (its low 16 bits).
bool answerNumber(std::int16_t &field);
// The real conversion: blanks, sign, digits with an optional point and exponent; a bad
// number, or one the real type cannot hold, gives 0.
double convertReal(std::string_view text);

// Each returns true when the user left it with Esc as the first key of a prompt.
bool colorMenu();
void iterationsPrompt();
void showHelp();
bool paletteMenu();
void optionsMenu();
