// Browser key names (KeyboardEvent.code) as the positions that the key table knows.
#include "platform/web/web_backend.h"

#include <array>
#include <utility>

namespace {

// Names whose usage codes follow no run of letters, digits or function keys.
constexpr std::array<std::pair<std::string_view, int>, 60> namedKeys{{
    {"Enter", 40},          {"Escape", 41},
    {"Backspace", 42},      {"Tab", 43},
    {"Space", 44},          {"Minus", 45},
    {"Equal", 46},          {"BracketLeft", 47},
    {"BracketRight", 48},   {"Backslash", 49},
    {"IntlHash", 50},       {"Semicolon", 51},
    {"Quote", 52},          {"Backquote", 53},
    {"Comma", 54},          {"Period", 55},
    {"Slash", 56},          {"CapsLock", 57},
    {"PrintScreen", 70},    {"ScrollLock", 71},
    {"Pause", 72},          {"Insert", 73},
    {"Home", 74},           {"PageUp", 75},
    {"Delete", 76},         {"End", 77},
    {"PageDown", 78},       {"ArrowRight", 79},
    {"ArrowLeft", 80},      {"ArrowDown", 81},
    {"ArrowUp", 82},        {"NumLock", 83},
    {"NumpadDivide", 84},   {"NumpadMultiply", 85},
    {"NumpadSubtract", 86}, {"NumpadAdd", 87},
    {"NumpadEnter", 88},    {"Numpad1", 89},
    {"Numpad2", 90},        {"Numpad3", 91},
    {"Numpad4", 92},        {"Numpad5", 93},
    {"Numpad6", 94},        {"Numpad7", 95},
    {"Numpad8", 96},        {"Numpad9", 97},
    {"Numpad0", 98},        {"NumpadDecimal", 99},
    {"IntlBackslash", 100}, {"ContextMenu", 101},
    {"NumpadEqual", 103},   {"IntlRo", 135},
    {"IntlYen", 137},       {"ControlLeft", 224},
    {"ShiftLeft", 225},     {"AltLeft", 226},
    {"MetaLeft", 227},      {"ControlRight", 228},
    {"ShiftRight", 229},    {"AltRight", 230},
}};

// The number after `prefix` in `code` when it is first..last, else -1.
int numberAfter(std::string_view code, std::string_view prefix, int first, int last) {
    // One or two characters must follow the prefix, so a bare "F" fails here and the number built
    // below stays under 100.
    if (code.size() <= prefix.size() || code.size() > prefix.size() + 2 ||
        code.substr(0, prefix.size()) != prefix) {
        return -1;
    }
    int number = 0;
    for (const char c : code.substr(prefix.size())) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    // The range check turns away names that have the right form but no key, such as "F0" or "F25".
    return number >= first && number <= last ? number : -1;
}

} // namespace

// Names that follow a run are worked out by arithmetic first, then come the names handled singly,
// and last the table is searched for an exact, case-sensitive match.
int usageCodeForDomCode(std::string_view code) {
    constexpr int usageA = 4, usageDigit1 = 30, usageF1 = 58, usageF13 = 104;
    // The length check comes first, so that code[3] is read only when it exists. "KeyA" gives 4
    // and "KeyZ" 29.
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
        return usageA + (code[3] - 'A');
    }
    if (const int digit = numberAfter(code, "Digit", 0, 9); digit >= 0) {
        // Zero comes after nine in the usage codes, as on the keyboard's top row: "Digit1" gives
        // 30, "Digit9" 38 and "Digit0" 39.
        return digit == 0 ? usageDigit1 + 9 : usageDigit1 + digit - 1;
    }
    if (const int number = numberAfter(code, "F", 1, 24); number >= 0) {
        // The function keys lie in two separate runs: F1 to F12 are 58 to 69, F13 to F24 are 104
        // to 115.
        return number <= 12 ? usageF1 + number - 1 : usageF13 + number - 13;
    }
    // The right Meta key is absent from the table, so both of its names are answered here.
    if (code == "MetaRight" || code == "OSRight") {
        return 231;
    }
    // The same code as the table's "MetaLeft".
    if (code == "OSLeft") {
        return 227;
    }
    for (const auto &[name, usage] : namedKeys) {
        if (name == code) {
            return usage;
        }
    }
    // webKeyDown passes this 0 on as the key's usage code without a check of its own.
    return 0;
}
