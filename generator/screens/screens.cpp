// The colour menu, the iterations prompt and the general options menu, all made of prompts.
#include "generator/screens/screens.h"

#include "generator/screens/help_and_palette.h"
#include "generator/screens/prompts.h"

#include <cstdint>

namespace {

constexpr int cyan = 3, lightRed = 12, yellow = 14, white = 15;

bool axisMenu(AxisRange &axis) {
    return prompt("     minimum (def -1.5,current=", axis.minimum, ") ") ||
           prompt("     maxstep (def 2,current=", axis.maxStep, ") ") ||
           prompt("     minstep (def 0.3,current=", axis.minStep, ") ");
}

// The prompts of the options menu after the palette menu; true when Esc ended them.
bool remainingOptions() {
    textColor(white);
    if (prompt<std::uint8_t, std::int32_t>(
            "WRAPAROUND FILTER (0-OFF,1-ON; CURRENT= ", settings.wrapFilter, ")")) {
        return true;
    }
    writeLine();
    if (prompt("AUTO PALETTE CHANGE(Y/N)?  CURRENT= ", settings.autoPalette, ")")) {
        return true;
    }
    writeLine();
    textColor(cyan);
    if (prompt<std::int16_t, std::int32_t>("ITERATIONS (CURRENT=", settings.iterations, ") ")) {
        return true;
    }
    writeLine();
    if (prompt("DELAY (CURRENT=", settings.delayCount, ") ")) {
        return true;
    }
    writeLine();
    textColor(white);
    writeText("JULIA(0) OR MANDEL(1) ");
    return answerInto(settings.patternKind);
}

} // namespace

bool colorMenu() {
    textColor(lightRed);
    writeLine("COLOR PARAMETERS");
    return prompt<std::int16_t, std::int32_t>(
               "     Maximum color step (def 4,current=", settings.maxColorStep, ") ") ||
           prompt<std::int16_t, std::int32_t>(
               "     Minimum color step (def 2,current=", settings.minColorStep, ") ");
}

// The iterations prompt of the I key has no first-key test: Esc only erases the line.
void iterationsPrompt() {
    writeLine();
    writeLine();
    textColor(cyan);
    writeText("ITERATIONS (CURRENT=");
    showValue(std::int32_t{settings.iterations});
    writeText(") ");
    readAnswer();
    if (!lineBuffer.empty()) {
        store(settings.iterations);
    }
}

void optionsMenu() {
    textColor(white);
    writeLine("Press <cr> to accept current value");
    writeLine();
    textColor(yellow);
    writeLine("REAL PARAMETERS:");
    if (axisMenu(settings.realAxis)) {
        return;
    }
    writeLine();
    writeLine("IMAGINARY PARAMETERS:");
    if (axisMenu(settings.imagAxis)) {
        return;
    }
    writeLine();
    if (colorMenu()) {
        return;
    }
    writeLine();
    if (paletteMenu()) {
        return;
    }
    writeLine();
    remainingOptions();
}
