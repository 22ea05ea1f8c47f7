/*
 * Ends the program when Esc waits during drawing: the key is only peeked at, so any other key
 * stays in the buffer for the main loop to read as a command. The banner prints its text, empties
 * the keyboard buffer and halts with code 0.
 */
#include "generator/escape.h"

#include "generator/save_image.h"
#include "platform/services.h"

#include <string>

namespace {
constexpr int lightGrey = 7, lightBlue = 9, lightRed = 12, yellow = 14, white = 15;
constexpr int black = 0;
constexpr int escapeKey = 27;
} // namespace

void checkEscape() {
    KeyEntry key;
    if (!peekKey(key)) {
        return;
    }
    if (key.character == escapeKey) {
        textMode();
        clearScreen();
        exitBanner();
    }
}

void exitBanner() {
    textMode();
    textBackground(black);
    textColor(lightGrey);
    clearScreen();
    textColor(lightRed);
    writeText("                         A f");
    textColor(yellow);
    writeText("QOZ");
    textColor(lightRed);
    writeLine("ieware release");
    writeLine();
    writeLine();
    textColor(lightBlue);
    writeLine("                 Patterns drawn by a small band of hobbyists");
    writeLine("                 Somewhere on a quiet street, in a small town");
    writeLine();
    textColor(white);
    writeLine(std::string(71, '*'));
    writeLine();
    textColor(lightGrey);
    const std::string saveNote = saveFailureNote();
    if (!saveNote.empty()) {
        writeLine(saveNote);
    }
    // The Esc that checkEscape only peeked at is still waiting here and is read away with the
    // rest.
    while (keyPressed()) {
        readKey();
    }
    halt(0);
}
