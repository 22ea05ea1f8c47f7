#include "generator/engine/redraw_command.h"

#include "generator/engine/fixed_point.h"
#include "platform/version.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace {

void append(std::vector<std::string> &words, std::initializer_list<std::string> more) {
    words.insert(words.end(), more);
}

void append(std::vector<std::string> &words, const std::vector<std::string> &more) {
    words.insert(words.end(), more.begin(), more.end());
}

bool plainWord(std::string_view word) {
    constexpr std::string_view plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                       "0123456789_-+=.,:/@%";
    return !word.empty() && word.find_first_not_of(plain) == std::string_view::npos;
}

bool isControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// A control character as C writes it: \n, \t, \r, else three octal digits, which no digit
// after it can lengthen.
std::string controlEscape(char c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default: {
        const auto code = static_cast<unsigned char>(c);
        return {'\\', static_cast<char>('0' + (code >> 6)),
                static_cast<char>('0' + ((code >> 3) & 7)), static_cast<char>('0' + (code & 7))};
    }
    }
}

// In single quotes every character stands for itself; a word with a control character is
// written $'...' instead, so that the line stays one line and no terminal acts on the
// character (bash, zsh, ksh and the POSIX shells of 2024 read it).
std::string shellQuoted(std::string_view word) {
    const bool hasControl = std::find_if(word.begin(), word.end(), isControl) != word.end();
    std::string quoted = hasControl ? "$'" : "'";
    for (const char c : word) {
        if (c == '\'') {
            quoted += hasControl ? "\\'" : "'\\''";
        } else if (hasControl && c == '\\') {
            quoted += "\\\\";
        } else if (isControl(c)) {
            quoted += controlEscape(c);
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

// One axis of the window as bounds a command line can give. The picture takes from an axis
// only its low bound and its extent, each turned into fixed point and held at the ends of
// its range; a bound that is not finite (an axis range of 1e308 reaches infinity) is written
// as those two held values, which read back as the same fixed-point numbers.
std::pair<double, double> writableAxis(double low, double high) {
    if (std::isfinite(low) && std::isfinite(high)) {
        return {low, high};
    }
    const std::int64_t origin = toFixed28(low);
    const std::int64_t extent = toFixed28(high - low); // never below 0: the bounds are ordered
    return {static_cast<double>(origin) / fixed28Scale,
            static_cast<double>(origin + extent) / fixed28Scale};
}

} // namespace

#if defined(__cpp_lib_to_chars)
std::string realText(double value) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : std::string("0");
}
#else
// Where the library cannot print reals with to_chars (the web build's): the shortest of 15,
// 16 and 17 significant digits that reads back as the same value, which is what to_chars
// gives but for the choice between fixed and exponent form.
std::string realText(double value) {
    char text[32];
    for (const int digits : {15, 16, 17}) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}
#endif

std::string layoutName(CellLayout layout) {
    return layout == quadrantLayout ? "quadrant" : "centre";
}

std::string kindName(PatternKind kind) {
    return kind == mandelBased ? "mandel" : "julia";
}

std::vector<std::string> patternWords(const PatternParameters &p) {
    std::vector<std::string> words = {"--kind", kindName(p.kind)};
    if (p.kind == juliaBased) {
        append(words, {"--c", realText(p.cRe) + "," + realText(p.cIm)});
    }
    const auto [xLow, xHigh] = writableAxis(p.window.xLow, p.window.xHigh);
    const auto [yLow, yHigh] = writableAxis(p.window.yLow, p.window.yHigh);
    append(words, {"--window", realText(xLow) + "," + realText(yLow) + "," + realText(xHigh) + "," +
                                   realText(yHigh)});
    append(words,
           {"--layout", layoutName(p.look.cellLayout), "--step", std::to_string(p.look.colorStep),
            "--base", std::to_string(p.look.colorBase), "--iterations",
            std::to_string(p.iterations), "--filter", std::to_string(p.wrapFilter)});
    return words;
}

std::vector<std::string> paletteNumberWords(const PaletteOrigin &origin) {
    std::vector<std::string> words = {"--palette", std::to_string(origin.number)};
    if (origin.rotation != 0) {
        append(words, {"--rotation", std::to_string(origin.rotation)});
    }
    return words;
}

bool paletteRebuilds() {
    const PaletteOrigin &origin = currentPaletteOrigin;
    if (!origin.built || !paletteRebuildable(origin.number)) {
        return false;
    }
    Palette rebuilt{};
    buildPaletteInto(origin.number, rebuilt);
    shiftPalette(rebuilt, origin.rotation);
    return rebuilt == currentPalette;
}

std::vector<std::string> paletteWords(const std::string &paletteFile) {
    if (paletteRebuilds()) {
        return paletteNumberWords(currentPaletteOrigin);
    }
    return {"--palette-file", paletteFile};
}

std::string withControlsEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        escaped += isControl(c) ? controlEscape(c) : std::string(1, c);
    }
    return escaped;
}

std::string commandLine(const std::vector<std::string> &words) {
    std::string line;
    for (const std::string &word : words) {
        if (!line.empty()) {
            line += ' ';
        }
        line += plainWord(word) ? word : shellQuoted(word);
    }
    return line;
}

std::string redrawCommandLine(const PatternParameters &pattern,
                              const std::vector<std::string> &paletteOptions,
                              const std::vector<std::string> &outputOptions) {
    std::vector<std::string> words = {renderCommand};
    append(words, patternWords(pattern));
    append(words, paletteOptions);
    append(words, outputOptions);
    return commandLine(words);
}
