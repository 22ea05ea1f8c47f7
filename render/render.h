// The render program: draws one pattern from explicit parameters with the pattern engine, on a
// machine without a display, and writes the picture (and, when asked, its palette) as files.
#pragma once

#include "generator/engine/patterns.h"
#include "generator/settings.h"
#include "platform/headless.h"
#include "platform/machine.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Everything the command line asks for; an option not given is empty.
struct RenderRequest {
    std::optional<PatternKind> kind;
    std::optional<double> cRe, cIm;
    std::optional<PatternWindow> window;
    std::optional<CellLayout> layout;
    std::optional<std::int16_t> colorStep;
    std::optional<std::int16_t> colorBase;
    std::optional<std::int16_t> iterations;
    std::optional<std::uint8_t> wrapFilter;
    std::optional<std::int16_t> paletteNumber;
    std::optional<std::string> out;
    bool help = false;
};

// Whether an option must, may or must not be given, once the other options are known.
enum class Need { required, optional, unused };

// One command-line option: its name, what its value looks like, its help text, and how it
// reads its value into the request (false when the value is malformed).
struct RenderOption {
    std::string_view name;
    std::string_view valueName; // empty for an option without a value
    std::string_view expects;   // what a good value is, for messages and help
    std::string_view help;
    bool (*read)(RenderRequest &request, std::string_view value);
    Need (*need)(const RenderRequest &request);
};

const std::vector<RenderOption> &renderOptions();

// The request, or a one-line message naming the option that is missing or malformed.
using ParseResult = std::variant<RenderRequest, std::string>;
ParseResult parseRenderArguments(const std::vector<std::string> &arguments);

std::string renderHelp();

// Draws the requested pattern on `m` (which becomes the current machine) at no delay.
void drawRequestedPattern(const RenderRequest &request, Machine &m);

// The bytes of the two picture files.
std::vector<std::uint8_t> pixelFileBytes(const FrameBuffer &pixels);
std::vector<std::uint8_t> paletteFileBytes(const Palette &palette);

// Exit codes of the program.
constexpr int renderOk = 0;
constexpr int renderWriteFailed = 1;
constexpr int renderUsageError = 2;

// The whole program: arguments (without the program name), help and errors to the streams.
int runRender(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err);
