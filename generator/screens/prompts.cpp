/*
 * Splits a prompt into a first-key test, a line read into the shared lineBuffer, and a conversion
 * chosen by the field's type. The store functions read lineBuffer, so readAnswer must run before
 * them.
 */
#include "generator/screens/prompts.h"

#include "generator/screens/real_conversion.h"

namespace {
constexpr std::uint8_t escapeKey = 27;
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

void showValue(std::int32_t value) {
    writeText(value);
}

void showValue(double value) {
    writeText(value, 6);
}

void showValue(bool value) {
    writeBool(value);
}

void store(std::int16_t &field) {
    field = low16(convertNumber(lineBuffer));
}

void store(std::int32_t &field) {
    field = convertNumber(lineBuffer);
}

// Keeps the value modulo 256: 300 is stored as 44 and -1 as 255.
void store(std::uint8_t &field) {
    field = static_cast<std::uint8_t>(static_cast<std::uint32_t>(convertNumber(lineBuffer)));
}

void store(double &field) {
    field = convertReal(lineBuffer);
}

void store(bool &field) {
    field = lineBuffer == "Y";
}
