// Prompted input, the colour menu, the iterations prompt and the general options menu.
//
// Every prompt follows one discipline: the prompt text, the current value and the
// closing text stand on the current line; Esc as the first key leaves the whole screen;
// otherwise the typed line is read, an empty line keeps the value, and anything else is
// converted (a bad number gives 0) and stored at once, with no range test.
#include "generator/screens/screens.h"

#include "generator/settings.h"
#include "platform/services.h"

#include <cstdint>

namespace {

constexpr std::uint8_t escapeKey = 27;
constexpr int cyan = 3, lightRed = 12, yellow = 14, white = 15;

// ---- the display of current values ----

void showValue(std::int32_t value) {
    writeText(value);
}

void showValue(double value) {
    writeText(value, 6);
}

void showValue(bool value) {
    writeBool(value);
}

// ---- storing an answer ----

void store(std::int16_t &field) {
    field = low16(convertNumber(lineBuffer));
}

void store(std::int32_t &field) {
    field = convertNumber(lineBuffer);
}

void store(std::uint8_t &field) {
    field = static_cast<std::uint8_t>(static_cast<std::uint32_t>(convertNumber(lineBuffer)));
}

void store(double &field) {
    field = convertReal(lineBuffer);
}

// Only the single upper-case letter Y means yes.
void store(bool &field) {
    field = lineBuffer == "Y";
}

// The answer to the prompt just written: true when Esc left the screen; otherwise the
// typed line, if any, goes into `field`.
template <typename Field> bool answerInto(Field &field) {
    if (waitKeyOrEscape()) {
        return true;
    }
    readAnswer();
    if (!lineBuffer.empty()) {
        store(field);
    }
    return false;
}

// One prompt with its current value shown between the prompt text and the closing text.
template <typename Field, typename Shown = Field>
bool prompt(std::string_view text, Field &field, std::string_view closing) {
    writeText(text);
    showValue(static_cast<Shown>(field));
    writeText(closing);
    return answerInto(field);
}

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

bool waitKeyOrEscape() {
    waitForKey();
    KeyEntry key;
    if (peekKey(key) && key.character == escapeKey) {
        while (keyPressed()) {
            readKey();
        }
        return true;
    }
    return false;
}

void readAnswer() {
    lineBuffer = readLine();
}

bool answerNumber(std::int16_t &field) {
    return answerInto(field);
}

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
