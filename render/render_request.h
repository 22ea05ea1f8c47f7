// What a render command line asks for: the options as a table, the request they make, and
// the pattern it names, its parameters made (and at the screen's size drawn) on a machine.
// The web page shares this to draw the pictures of shared links.
#pragma once

#include "files/png_output.h"
#include "generator/engine/patterns.h"
#include "platform/machine.h"
#include "render/animation_frames.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A picture size in pixels, as --size gives it.
struct PictureSize {
    int width = 0;
    int height = 0;
};

// The animations' size: 4:3 (each picture pixel 1 wide and 1.2 tall: 320x240 for the screen)
// or raw (one pixel for each picture pixel).
enum class AnimationSize { fourThree, raw };

// The most threads --threads takes.
constexpr int largestThreadCount = 1024;

// Everything the command line asks for; an option not given is empty.
struct RenderRequest {
    std::optional<std::uint32_t> seed;
    std::optional<std::string> from;
    std::optional<PatternKind> kind;
    std::optional<double> cRe, cIm;
    std::optional<PatternWindow> window;
    std::optional<CellLayout> layout;
    std::optional<std::int16_t> colorStep;
    std::optional<std::int16_t> colorBase;
    std::optional<std::int16_t> iterations;
    std::optional<std::uint8_t> wrapFilter;
    std::optional<std::int16_t> minColorStep;
    std::optional<std::int16_t> maxColorStep;
    std::optional<AxisRange> realAxis;
    std::optional<AxisRange> imagAxis;
    std::optional<std::int16_t> paletteNumber;
    std::optional<std::string> paletteFile;
    bool autoPalette = false;
    std::optional<std::uint8_t> rotation;
    std::optional<std::string> out;
    std::optional<std::string> png;
    std::optional<PngSize> pngSize;
    std::optional<int> scale;
    std::optional<PictureSize> size;
    std::optional<std::string> gif;
    std::optional<std::string> webp;
    std::optional<AnimationKind> animate;
    bool backward = false;
    std::optional<AnimationSize> animationSize;
    std::optional<int> threads;
    bool help = false;
    bool version = false;
};

// Whether the picture is drawn on a grid finer than the screen's (--scale above 1, or
// --size): then only as a PNG, written row by row.
bool drawsFineGrid(const RenderRequest &request);

// Whether a GIF or a WebP is asked for.
bool animates(const RenderRequest &request);
// The animations' size in pixels: --size exactly, else the screen's times --scale, its rows
// stretched 5 to 6 unless --animation-size raw.
PictureSize animationSizeOf(const RenderRequest &request);

// Whether the request draws a palette with the pattern's random choices: with a seed and no
// palette named.
bool drawsPalette(const RenderRequest &request);
// Whether the picture comes with a palette at all.
bool hasPalette(const RenderRequest &request);

// Whether an option must, may or must not be given, once the other options are known; for
// an option that must not be given, the reason.
enum class Need { required, optional, unused };
struct Requirement {
    Need need = Need::optional;
    std::string_view because; // "with --from", "without --seed", ...
};

// The files a value names, if any: files read, a pair of files written (BASE.bld and
// BASE.plt), or one file written, which a device such as /dev/stdout may stand for.
enum class NamedFiles { none, read, writtenPair, written };

// How an option reads its value into the request: what a value looks like, and the reading
// itself (false when the value is malformed).
struct OptionValue {
    std::string name;    // "N", "RE,IM", "julia|mandel"; empty for an option without a value
    std::string expects; // what a good value is, for messages and help; may be empty
    std::function<bool(RenderRequest &request, std::string_view text)> read;
    NamedFiles names = NamedFiles::none;
};

// One command-line option: its name, its value, its help text, and when it is needed.
struct RenderOption {
    std::string_view name;
    OptionValue value;
    std::string help;
    Requirement (*need)(const RenderRequest &request);
};

// Every option, in the order of the help: the table of option_table.cpp, whose values are read
// by option_readers and whose needs are option_rules.
const std::vector<RenderOption> &renderOptions();
// The option of that name ("--seed"), or null.
const RenderOption *findOption(std::string_view name);
// The option as the usage writes it: "--seed N", "--backward".
std::string withValueName(const RenderOption &option);

// A user's value or file name as a message shows it: its first 60 characters and "…" when it
// is longer, so that a runaway argument cannot flood the terminal.
std::string shortened(std::string_view text);

// The message of a command line that names no file to write (render alone, render --seed 3):
// the program follows it with an example and where the help is.
constexpr std::string_view noOutputNamed =
    "no output named: give --png FILE, --out BASE, --gif FILE or --webp FILE";

// The request, or a one-line message naming the option that is missing or malformed.
using ParseResult = std::variant<RenderRequest, std::string>;
ParseResult parseRenderArguments(const std::vector<std::string> &arguments);

// The usage, what render does, and every option with its help.
std::string renderHelp();

// Draws the requested pattern on `m` (which becomes the current machine) at no delay and
// leaves its palette in currentPalette: `palette` is the palette read from --palette-file.
// `afterColumn` hears each column drawn.
void drawRequestedPattern(const RenderRequest &request, const Palette &fromFile, Machine &m,
                          const AfterColumn &afterColumn = {});
// The same without the drawing: the settings, the random choices and the palette made on `m`,
// and the parameters of the pattern to draw.
PatternParameters requestedPatternOn(const RenderRequest &request, const Palette &fromFile,
                                     Machine &m);
