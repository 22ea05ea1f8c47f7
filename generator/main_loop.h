// The main loop and the keys that act between patterns.
#pragma once

#include "generator/engine/patterns.h"

#include <cstdint>

// Set by the palette key and by every return from a text screen: the palette is then
// built anew from the palette number and uploaded before drawing resumes.
extern bool refreshPalette;

[[noreturn]] void mainLoop();
// The pattern loops' run as the settings give it: the automatic palette change at each pattern
// start and the check for Esc after each column.
PatternRun generatorPatterns();
// At each pattern start: with autoPalette on, a palette drawn at random becomes the palette
// number, built and uploaded; then the keyboard buffer is wiped.
void autoChangePalette();
// Reads the next command key: upper-cased, or for an extended key its scan code as it
// comes, with F1 taken as H.
std::uint8_t readCommandKey();
// One turn of the loop between patterns: read a key, carry it out, and build and upload
// the palette again when the key asked for it.
void handleNextKey();
void dispatchKey(std::uint8_t key);
void choosePalette();
void pauseMode();
void openTextScreen();
void restoreGraphics();
