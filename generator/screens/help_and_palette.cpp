/*
 * Prints two text screens from fixed tables of lines and then takes input from the keyboard. The
 * help screen changes no setting, while the palette menu passes settings.paletteNumber to
 * answerInto, which stores a typed number there. Neither clears the screen first, so the text
 * starts wherever the cursor stands, and both leave their text colour set for whatever is written
 * next.
 */
#include "generator/screens/help_and_palette.h"

#include "generator/screens/prompts.h"

#include <array>
#include <string_view>

namespace {

constexpr int red = 4, lightRed = 12, yellow = 14;

// The help screen below its title and the two empty lines: 21 lines, so that the whole
// screen takes 24 of the 25 text lines and never scrolls.
constexpr std::array<std::string_view, 21> helpLines = {
    R"( OPTIONS "ON THE FLY"- do NOT use <enter>)",
    "",
    "  + or -: Speeds up or slows down execution.",
    "  1-9:    Sets minimum colorstep (step=min + random(max)).",
    "  P{n}:   Sets palette to n where n=0 to 9, A(10), or B(11).",
    "          If {n} not included, enters palette menu.",
    "  M:      Mandel based pattern.",
    "  J:      Julia based pattern.",
    "  W:      Toggles wraparound filter-",
    R"(                 On produces "clean" images,)",
    R"(                 Off produces patterns in "quiet" zones.)",
    "  I:      Sets Maximum iterations.  Higher # = slower program",
    "  S:      Saves image to disk when completed.",
    "  C:      Enters color menu.",
    "  A:      Toggles automatic palette change",
    "  <space>: pauses program",
    R"(           "R" when paused will rotate palette)",
    "           + or - will determine direction of rotation",
    "  <esc>:  Exit program",
    "",
    "     Any other key enters general options menu.",
};

// Display text only: the number in each label is part of the string, and the typed answer is never
// looked up here. Adding or moving a line changes what the menu shows, not what a number selects.
constexpr std::array<std::string_view, 21> paletteNames = {
    "      0: basic",
    "      1: red/blue/yellow/green",
    "      2: purple/orange/yellow/green",
    "      3: pal001",
    "      4: red/blue",
    "      5: pastel ",
    "      6: random ",
    "      7: step one",
    "      8: step two",
    "      9: purple/orange/red/blue",
    "     10: double step",
    "     11: eightcolor ",
    "     12: neon",
    "     13: chroma",
    "     14: blues",
    "     15: firestrm",
    "     16: green",
    "     17: royal",
    "     18: topo",
    "     19: volcano",
    "     20: landscape",
};

} // namespace

void showHelp() {
    textColor(lightRed);
    writeLine("                             HELP!!!!!!!");
    writeLine();
    writeLine();
    textColor(yellow);
    for (std::string_view line : helpLines) {
        writeLine(line);
    }
    readKey();
}

// Any number is taken, whatever the menu lists; the palette code says what it builds.
bool paletteMenu() {
    textColor(red);
    writeLine("CHOOSE PALETTE (0-89) ");
    writeText("CURRENT=");
    writeLine(std::int32_t{settings.paletteNumber});
    for (std::string_view name : paletteNames) {
        writeLine(name);
    }
    // Written without a line end, so the answer is typed behind this text.
    writeText("     21-89: many more     ");
    // Esc gives true, which makes optionsMenu skip its remaining prompts; an empty line gives
    // false and keeps the current number.
    return answerInto(settings.paletteNumber);
}
