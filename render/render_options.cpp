// The command line of the render program, as a table of options.
#include "render/render_request.h"

#include "generator/engine/many_points/fine_grid.h"
#include "platform/host/host_files.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <set>

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A leading '+' is allowed as a user writes it; the parsers of the library take only '-'.
std::string_view withoutPlus(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// A decimal integer within [lowest, highest].
std::optional<std::int64_t> integerIn(std::string_view text, std::int64_t lowest,
                                      std::int64_t highest) {
    text = withoutPlus(trimmed(text));
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        value < lowest || value > highest) {
        return std::nullopt;
    }
    return value;
}

// A finite real in decimal or exponent form (1.5, -.25, 3e-2).
std::optional<double> real(std::string_view text) {
    text = withoutPlus(trimmed(text));
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Exactly `count` reals separated by commas.
std::optional<std::vector<double>> reals(std::string_view text, std::size_t count) {
    std::vector<double> values;
    for (;;) {
        const std::size_t comma = text.find(',');
        const std::optional<double> value = real(text.substr(0, comma));
        if (!value) {
            return std::nullopt;
        }
        values.push_back(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

template <typename Field>
bool readInteger(std::optional<Field> &field, std::string_view text, std::int64_t lowest,
                 std::int64_t highest) {
    const std::optional<std::int64_t> value = integerIn(text, lowest, highest);
    if (value) {
        field = static_cast<Field>(*value);
    }
    return value.has_value();
}

bool readSeed(RenderRequest &r, std::string_view text) {
    return readInteger(r.seed, text, 0, UINT32_MAX);
}

bool readName(std::optional<std::string> &field, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    field = std::string(text);
    return true;
}

bool readFrom(RenderRequest &r, std::string_view text) {
    return readName(r.from, text);
}

bool readKind(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    if (text == "julia") {
        r.kind = juliaBased;
    } else if (text == "mandel") {
        r.kind = mandelBased;
    } else {
        return false;
    }
    return true;
}

bool readC(RenderRequest &r, std::string_view text) {
    const auto values = reals(text, 2);
    if (values) {
        r.cRe = (*values)[0];
        r.cIm = (*values)[1];
    }
    return values.has_value();
}

bool readWindow(RenderRequest &r, std::string_view text) {
    const auto values = reals(text, 4);
    if (values) {
        r.window = PatternWindow{(*values)[0], (*values)[1], (*values)[2], (*values)[3]};
    }
    return values.has_value();
}

bool readLayout(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    if (text == "centre") {
        r.layout = centreLayout;
    } else if (text == "quadrant") {
        r.layout = quadrantLayout;
    } else {
        return false;
    }
    return true;
}

bool readStep(RenderRequest &r, std::string_view text) {
    return readInteger(r.colorStep, text, INT16_MIN, INT16_MAX);
}

bool readBase(RenderRequest &r, std::string_view text) {
    return readInteger(r.colorBase, text, 0, 255);
}

bool readIterations(RenderRequest &r, std::string_view text) {
    return readInteger(r.iterations, text, INT16_MIN, INT16_MAX);
}

bool readFilter(RenderRequest &r, std::string_view text) {
    return readInteger(r.wrapFilter, text, 0, 255);
}

bool readMinStep(RenderRequest &r, std::string_view text) {
    return readInteger(r.minColorStep, text, INT16_MIN, INT16_MAX);
}

bool readMaxStep(RenderRequest &r, std::string_view text) {
    return readInteger(r.maxColorStep, text, INT16_MIN, INT16_MAX);
}

bool readAxis(std::optional<AxisRange> &axis, std::string_view text) {
    const auto values = reals(text, 3);
    if (values) {
        axis = AxisRange{(*values)[0], (*values)[1], (*values)[2]};
    }
    return values.has_value();
}

bool readRealAxis(RenderRequest &r, std::string_view text) {
    return readAxis(r.realAxis, text);
}

bool readImagAxis(RenderRequest &r, std::string_view text) {
    return readAxis(r.imagAxis, text);
}

bool readPalette(RenderRequest &r, std::string_view text) {
    return readInteger(r.paletteNumber, text, INT16_MIN, INT16_MAX);
}

bool readPaletteFile(RenderRequest &r, std::string_view text) {
    return readName(r.paletteFile, text);
}

bool readAutoPalette(RenderRequest &r, std::string_view) {
    r.autoPalette = true;
    return true;
}

bool readRotation(RenderRequest &r, std::string_view text) {
    return readInteger(r.rotation, text, 0, 254);
}

// BASE names the pair's files, so it needs a name of its own after its folder: "sub/", "."
// or ".." would make hidden files named only by their extension.
bool readOut(RenderRequest &r, std::string_view text) {
    const std::string base = host_files::lastName(std::string(text));
    return base != "." && base != ".." && !base.empty() && readName(r.out, text);
}

bool readPng(RenderRequest &r, std::string_view text) {
    return readName(r.png, text);
}

bool readPngSize(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    if (text == "4:3") {
        r.pngSize = PngSize::fourThree;
    } else if (text == "raw") {
        r.pngSize = PngSize::raw;
    } else {
        return false;
    }
    return true;
}

bool readGif(RenderRequest &r, std::string_view text) {
    return readName(r.gif, text);
}

bool readWebp(RenderRequest &r, std::string_view text) {
    return readName(r.webp, text);
}

bool readAnimate(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    if (text == "cycle") {
        r.animate = AnimationKind::cycle;
    } else if (text == "drawing") {
        r.animate = AnimationKind::drawing;
    } else {
        return false;
    }
    return true;
}

bool readBackward(RenderRequest &r, std::string_view) {
    r.backward = true;
    return true;
}

bool readAnimationSize(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    if (text == "4:3") {
        r.animationSize = AnimationSize::fourThree;
    } else if (text == "raw") {
        r.animationSize = AnimationSize::raw;
    } else {
        return false;
    }
    return true;
}

bool readScale(RenderRequest &r, std::string_view text) {
    return readInteger(r.scale, text, 1, largestScale);
}

// WIDTHxHEIGHT, each side from 1 to largestSide.
bool readSize(RenderRequest &r, std::string_view text) {
    text = trimmed(text);
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return false;
    }
    const auto width = integerIn(text.substr(0, x), 1, largestSide);
    const auto height = integerIn(text.substr(x + 1), 1, largestSide);
    if (!width || !height) {
        return false;
    }
    r.size = PictureSize{static_cast<int>(*width), static_cast<int>(*height)};
    return true;
}

bool readHelp(RenderRequest &r, std::string_view) {
    r.help = true;
    return true;
}

// ---- when each option is needed ----

constexpr Requirement mustGive{Need::required, {}};
constexpr Requirement mayGive{Need::optional, {}};
constexpr Requirement unusedWithFrom{Need::unused, "with --from"};

Requirement always(const RenderRequest &) {
    return mayGive;
}

Requirement forDrawing(const RenderRequest &r) {
    return r.from ? unusedWithFrom : mayGive;
}

// A value the seed would choose: required only without a seed.
Requirement patternValue(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return r.seed ? mayGive : mustGive;
}

Requirement forJulia(const RenderRequest &r) {
    if (r.kind == mandelBased) {
        return {Need::unused, "with --kind mandel"};
    }
    return patternValue(r);
}

// A setting that only steers the random choices.
Requirement forSeed(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return r.seed ? mayGive : Requirement{Need::unused, "without --seed"};
}

Requirement forPalette(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return hasPalette(r) ? mayGive : Requirement{Need::unused, "without a palette"};
}

Requirement forOut(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    if (r.size) {
        return {Need::unused, "with --size: BASE.bld holds only the 320x200 screen"};
    }
    if (drawsFineGrid(r)) {
        return {Need::unused, "with --scale above 1: BASE.bld holds only the 320x200 screen"};
    }
    return r.png || animates(r) ? mayGive : mustGive;
}

Requirement forPng(const RenderRequest &r) {
    return (r.from || drawsFineGrid(r)) && !animates(r) ? mustGive : mayGive;
}

constexpr Requirement withoutAnimation{Need::unused, "without --gif or --webp"};

Requirement forAnimate(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    if (r.animate == AnimationKind::drawing) {
        if (r.from) {
            return {Need::unused, "with --from: a saved picture has no drawing to show"};
        }
        if (drawsFineGrid(r)) {
            return {Need::unused, "as drawing with --scale above 1 or --size: the drawing is "
                                  "the screen's own"};
        }
    }
    return mayGive;
}

Requirement forBackward(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    return r.animate == AnimationKind::drawing ? Requirement{Need::unused, "with --animate drawing"}
                                               : mayGive;
}

Requirement forAnimationSize(const RenderRequest &r) {
    if (!animates(r)) {
        return withoutAnimation;
    }
    return r.size ? Requirement{Need::unused, "with --size (its pixels are square)"} : mayGive;
}

Requirement forPngSize(const RenderRequest &r) {
    if (r.size) {
        return {Need::unused, "with --size (its pixels are square)"};
    }
    return r.png ? mayGive : Requirement{Need::unused, "without --png"};
}

Requirement forScale(const RenderRequest &r) {
    if (r.from) {
        return unusedWithFrom;
    }
    return r.size ? Requirement{Need::unused, "with --size"} : mayGive;
}

const std::vector<RenderOption> table = {
    {"--seed", "N", "an integer from 0 to 4294967295",
     "make the random choices of the pattern (the palette unless one is named, the constant c, "
     "the window, the layout, the colour step and the colour base) as the generator makes them "
     "after seeding its random generator with N; options given besides it replace the choices",
     readSeed, forDrawing},
    {"--kind", "julia|mandel", "",
     "the pattern kind: julia (a constant c for the whole picture) or mandel (each point is "
     "its own c); with --seed julia unless given",
     readKind, patternValue},
    {"--c", "RE,IM", "two reals separated by a comma",
     "the constant c of the julia kind (needed with --kind julia, not taken with mandel); the "
     "iteration is x <- x^2 - y^2 + RE, y <- 2xy - IM",
     readC, forJulia},
    {"--window", "XLOW,YLOW,XHIGH,YHIGH", "four reals separated by commas",
     "the rectangle of the plane on the 80x50 grid: column 0 on XLOW, row 0 on YLOW; bounds "
     "given the wrong way round are exchanged",
     readWindow, patternValue},
    {"--layout", "centre|quadrant", "",
     "where cell (0, 0) lands: centre (screen centre, corners and edge middles) or quadrant "
     "(the centres of the four quadrants)",
     readLayout, patternValue},
    {"--step", "N", "an integer from -32768 to 32767",
     "the colour step: a point that survives k steps gets colour (base + k * step) mod 256",
     readStep, patternValue},
    {"--base", "N", "an integer from 0 to 255", "the colour base (see --step)", readBase,
     patternValue},
    {"--iterations", "N", "an integer from -32768 to 32767",
     "the most steps per point (the mandel kind uses only its low 8 bits); with --seed 30 "
     "unless given",
     readIterations, patternValue},
    {"--filter", "N", "an integer from 0 to 255",
     "the wraparound filter: 0 off (values wrap around and go on), anything else on; with "
     "--seed 1 unless given",
     readFilter, patternValue},
    {"--min-step", "N", "an integer from -32768 to 32767",
     "with --seed: the fixed part of the colour step (default 2)", readMinStep, forSeed},
    {"--max-step", "N", "an integer from -32768 to 32767",
     "with --seed: the range of the random part of the colour step (default 4)", readMaxStep,
     forSeed},
    {"--real-axis", "MIN,MAXSTEP,MINSTEP", "three reals separated by commas",
     "with --seed: how the window is drawn along the real axis: its low bound a random "
     "fraction of MIN, its extent MINSTEP plus a random fraction of MAXSTEP (default "
     "-1.5,2,0.3)",
     readRealAxis, forSeed},
    {"--imag-axis", "MIN,MAXSTEP,MINSTEP", "three reals separated by commas",
     "with --seed: the same along the imaginary axis (default -1.5,2,0.3)", readImagAxis, forSeed},
    {"--palette", "N", "an integer from -32768 to 32767",
     "also write BASE.plt with palette N (0..93; other numbers give palette 91); with --seed "
     "the palette is then not drawn",
     readPalette, forDrawing},
    {"--palette-file", "FILE", "a file name",
     "also write BASE.plt with the colours of the saved palette file FILE", readPaletteFile,
     forDrawing},
    {"--auto-palette", "", "",
     "with --seed: draw the palette number from 0 to 89 as the generator's automatic palette "
     "change does (what --seed does when no palette is named)",
     readAutoPalette, forSeed},
    {"--rotation", "N", "an integer from 0 to 254",
     "turn the colours of entries 1..255 by N places, as the generator's pause mode does: "
     "entry k takes the colour of entry ((N + k - 1) mod 255) + 1",
     readRotation, forPalette},
    {"--out", "BASE", "a file name, not a folder",
     "write the picture to BASE.bld, and its palette to BASE.plt (existing files are "
     "replaced); not needed with --png",
     readOut, forOut},
    {"--png", "FILE", "a file name",
     "also write the picture as a paletted PNG (an existing file is replaced); needs a palette",
     readPng, forPng},
    {"--png-size", "4:3|raw", "",
     "4:3 (1600x1200, each pixel 5 wide and 6 tall: the proportions of the screen, the default) "
     "or raw (320x200, with the pixels' 5:6 shape in a pHYs chunk); with --scale K both are K "
     "times as wide and tall, so 4:3 at large scales makes very large files (at 64 a PNG of "
     "102400x76800)",
     readPngSize, forPngSize},
    {"--gif", "FILE", "a file name",
     "also write the picture as an animated GIF that loops for ever (an existing file is "
     "replaced); needs a palette. Each frame carries its own 256 colours, widened as the PNG's",
     readGif, always},
    {"--webp", "FILE", "a file name",
     "also write the animation as a lossless animated WebP that loops for ever (an existing "
     "file is replaced); needs a palette",
     readWebp, always},
    {"--animate", "cycle|drawing", "",
     "cycle (the default): the colours turning as the generator turns them after Space then R, "
     "entries 1..255 moving by the step the picture gives (after --rotation), entry 0 "
     "standing, 70 steps a second over one whole turn (255 / gcd(step, 255) steps), so that "
     "the loop has no seam; WebP frames are one step each, lasting 14, 14, 15, 14, 14, 15, 14 "
     "ms (seven steps in 100 ms), GIF frames two steps each, lasting 2 or 3 hundredths so "
     "that frame n ends at n/35 s rounded to the hundredth. A step of 0 or 255 turns nothing: "
     "the still picture is written and standard error says so. drawing: the pattern "
     "appearing column by column as the generator draws it (80 frames of the screen after "
     "each column, the mirrored cells included, 1.65 s in all), then the finished picture "
     "held for 2 s",
     readAnimate, forAnimate},
    {"--backward", "", "", "turn the colours the other way, as the - key does", readBackward,
     forBackward},
    {"--animation-size", "4:3|raw", "",
     "4:3 (320x240, each picture row shown once or twice so that 5 rows become 6: the "
     "proportions of the screen, the default) or raw (320x200); with --scale K both are K "
     "times as wide and tall, and --size WxH gives exactly W by H square pixels as for the PNG",
     readAnimationSize, forAnimationSize},
    {"--scale", "K", "an integer from 1 to 64",
     "draw the pattern on a grid K times finer in each direction: (80K)x(50K) points over the "
     "same window, each its own pixel, mirrored as on the screen into a picture of "
     "(320K)x(200K); 1 is the screen's picture. Above 1 only the PNG is written. Beyond 61 a "
     "window 0.3 wide (the narrowest the generator draws) adds no detail: Fixed14 holds 16384 "
     "values per unit, and neighbouring points then start on the same value",
     readScale, forScale},
    {"--size", "WxH", "two integers from 1 to 16384 joined by x, such as 3840x2160",
     "write a PNG of exactly W by H square pixels showing what the 4:3 screen shows, every pixel "
     "its own point of the plane; a size that is not 4:3 is cut from the middle of the 4:3 "
     "picture that covers it. Only the PNG is written. A picture whose 4:3 cover is larger than "
     "19520x14640 (--scale 61) adds no detail to a window 0.3 wide",
     readSize, forDrawing},
    {"--from", "BASE", "a file name",
     "draw nothing: turn the saved pair BASE.plt and BASE.bld into the PNG of --png; a file "
     "that is short, too long or wrongly headed is turned as the viewer shows it (missing bytes "
     "as zeros) and named on standard error",
     readFrom, always},
    {"--help", "", "", "show this text", readHelp, always},
};

const RenderOption *findOption(std::string_view name) {
    for (const RenderOption &option : table) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The pieces joined into one string.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string quoted(std::string_view text) {
    return joined({"\"", text, "\""});
}

std::string malformed(const RenderOption &option, std::string_view value) {
    std::string message = joined({option.name, ": ", quoted(value), " is not ", option.valueName});
    if (!option.expects.empty()) {
        message.append(joined({" (", option.expects, ")"}));
    }
    return message;
}

// Every required option given, no option given that the others leave unused, at most one
// way of naming the palette, and a palette for a PNG.
std::optional<std::string> checkNeeds(const RenderRequest &request,
                                      const std::set<std::string_view> &given) {
    for (const RenderOption &option : table) {
        const Requirement requirement = option.need(request);
        const bool isGiven = given.count(option.name) > 0;
        if (requirement.need == Need::required && !isGiven) {
            std::string message = joined({"missing ", option.name});
            if (!option.valueName.empty()) {
                message.append(joined({" ", option.valueName}));
            }
            return message;
        }
        if (requirement.need == Need::unused && isGiven) {
            return joined({option.name, " is not used ", requirement.because});
        }
    }
    const int paletteNames = (request.paletteNumber ? 1 : 0) + (request.paletteFile ? 1 : 0) +
                             (request.autoPalette ? 1 : 0);
    if (paletteNames > 1) {
        return "give only one of --palette, --palette-file and --auto-palette";
    }
    if (request.png && !request.from && !hasPalette(request)) {
        return "--png needs a palette: --palette N or --palette-file FILE";
    }
    if (animates(request) && !request.from && !hasPalette(request)) {
        return joined({request.gif ? "--gif" : "--webp",
                       " needs a palette: --palette N or --palette-file FILE"});
    }
    return std::nullopt;
}

} // namespace

bool drawsPalette(const RenderRequest &request) {
    return request.seed && !request.paletteNumber && !request.paletteFile;
}

bool animates(const RenderRequest &request) {
    return request.gif || request.webp;
}

bool drawsFineGrid(const RenderRequest &request) {
    return request.size || request.scale.value_or(1) > 1;
}

bool hasPalette(const RenderRequest &request) {
    return drawsPalette(request) || request.paletteNumber || request.paletteFile;
}

const std::vector<RenderOption> &renderOptions() {
    return table;
}

ParseResult parseRenderArguments(const std::vector<std::string> &arguments) {
    RenderRequest request;
    std::set<std::string_view> given;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string_view word = arguments[a];
        // --name value, or --name=value.
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const RenderOption *option = word.starts_with("--") ? findOption(name) : nullptr;
        if (option == nullptr) {
            return word.starts_with("-") ? joined({"unknown option ", quoted(name)})
                                         : joined({"unexpected argument ", quoted(word)});
        }
        if (!given.insert(option->name).second) {
            return joined({option->name, " is given twice"});
        }
        std::string_view value;
        if (option->valueName.empty()) {
            if (equals != std::string_view::npos) {
                return joined({option->name, " takes no value"});
            }
        } else if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (a + 1 < arguments.size()) {
            value = arguments[++a];
        } else {
            return joined({option->name, " needs a value: ", option->valueName});
        }
        if (!option->read(request, value)) {
            return malformed(*option, value);
        }
    }
    if (request.help) {
        return request;
    }
    if (const auto problem = checkNeeds(request, given)) {
        return *problem;
    }
    return request;
}

namespace {

// The words of `text` on lines of at most `width` characters, each line indented.
std::string wrapped(std::string_view text, std::string_view indent, std::size_t width) {
    std::string lines;
    std::string line(indent);
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            lines.append(line).append("\n");
            line = indent;
        }
        if (line.size() > indent.size()) {
            line.append(" ");
        }
        line.append(word);
    }
    return lines.append(line).append("\n");
}

} // namespace

std::string renderHelp() {
    std::string text =
        "Usage: render --kind julia|mandel [--c RE,IM] --window XLOW,YLOW,XHIGH,YHIGH\n"
        "              --layout centre|quadrant --step N --base N --iterations N --filter N\n"
        "              [--palette N | --palette-file FILE] [--rotation N]\n"
        "              [--out BASE] [--png FILE [--png-size 4:3|raw]]\n"
        "              [--scale K | --size WxH]\n"
        "              [--gif FILE] [--webp FILE] [--animate cycle|drawing] [--backward]\n"
        "              [--animation-size 4:3|raw]\n"
        "       render --seed N [any of the options above] [--min-step N] [--max-step N]\n"
        "              [--real-axis MIN,MAXSTEP,MINSTEP] [--imag-axis MIN,MAXSTEP,MINSTEP]\n"
        "              [--auto-palette] [--out BASE] [--png FILE [--png-size 4:3|raw]]\n"
        "       render --from BASE [--png FILE [--png-size 4:3|raw]] [--gif FILE]\n"
        "              [--webp FILE] [--backward] [--animation-size 4:3|raw]\n"
        "\n"
        "Draws one symmetric pattern of 320x200 pixels and writes it as BASE.bld (a 7-byte\n"
        "header, then one palette register number per pixel, row by row), with its palette as\n"
        "BASE.plt, and as a PNG; or, with --scale or --size, draws it on a finer grid\n"
        "as a larger PNG, on every processor core, with its progress shown on a\n"
        "terminal. With --gif or --webp it is also written as an animation that loops\n"
        "for ever: its colours turning as the generator turns them (Space, then R), or\n"
        "the pattern appearing column by column; 320x240 unless --animation-size raw,\n"
        "--scale or --size say otherwise (a turn of 255 frames at 320x240 is typically a\n"
        "GIF of 1 to 7 MB and a WebP of under 1 MB; twice as wide and tall, about three\n"
        "times that).\n"
        "With --seed the pattern's random choices are made as the generator\n"
        "makes them, and the generator's defaults stand for what is not given.\n"
        "After drawing, one line goes to standard output: the render command with every\n"
        "value spelt out that draws the same picture again (--from prints nothing). Reals\n"
        "may be written in decimal or exponent form (-0.8, .15, 1e-3). An option's value\n"
        "may also follow an equals sign (--step=3).\n"
        "Exit codes: 0 when every file and the line were written; 1 when a file or the\n"
        "line could not be written (no file of the run is then left behind, except when\n"
        "only the line failed); 2 for a missing or malformed option, a file to read that\n"
        "is not there or cannot be read (a FIFO, a folder or a device is not a regular\n"
        "file), or an output that names an input or another output, and then nothing is\n"
        "written. A palette file of another size or header than a saved one is named on\n"
        "standard error, as the damaged files of --from are, and read as it is.\n"
        "Files are written whole under a temporary name and renamed into place. An output\n"
        "that names a device or a FIFO (/dev/stdout) is written straight into, and the\n"
        "line then goes to standard error; a link is followed and the file it leads to\n"
        "replaced; a folder is refused (\"is a directory\"). An output that is one of the\n"
        "files read (the pair of --from, --palette-file) or another output of the run is\n"
        "refused with exit code 2; only --palette-file BASE.plt with --out BASE is\n"
        "allowed, and then that palette file is left as it is. Ctrl+C, or any other\n"
        "signal that ends render (SIGTERM, SIGHUP, SIGQUIT, SIGPIPE from a closed pipe,\n"
        "SIGUSR1, SIGALRM...), removes the temporary files of the files being written;\n"
        "those of a run killed outright (SIGKILL) go with the next run to the same file.\n"
        "\n";
    for (const RenderOption &option : table) {
        text.append(joined({"  ", option.name}));
        if (!option.valueName.empty()) {
            text.append(joined({" ", option.valueName}));
        }
        std::string explanation(option.help);
        if (!option.expects.empty()) {
            explanation.append(joined({"; ", option.expects}));
        }
        text.append("\n");
        text.append(wrapped(explanation, "      ", 78));
    }
    return text;
}
