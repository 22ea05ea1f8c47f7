// Prompted input, which the menus and the help's palette menu share.
//
// Every prompt follows one discipline: the prompt text, the current value and the closing
// text stand on the current line; Esc as the first key leaves the whole screen; otherwise the
// typed line is read, an empty line keeps the value, and anything else is converted (a bad
// number gives 0) and stored at once, with no range test.
#pragma once

#include "generator/number_conversion.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/services.h"

#include <cstdint>
#include <string_view>

// The first-key test of a prompt: waits for a key; Esc (with everything typed after it)
// is consumed and gives true; any other key stays waiting as the start of the answer.
bool waitKeyOrEscape();
// Reads one edited line into lineBuffer.
void readAnswer();

// The display of a current value.
void showValue(std::int32_t value);
void showValue(double value);
void showValue(bool value);

// Storing the answer in lineBuffer, converted for the field's type; for a yes/no field only
// the single upper-case letter Y means yes.
void store(std::int16_t &field);
void store(std::int32_t &field);
void store(std::uint8_t &field);
void store(double &field);
void store(bool &field);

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
