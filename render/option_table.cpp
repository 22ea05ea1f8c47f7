// render's options as one table: each option's name, its reader, its help and its rule. The
// help and the usage are both made from it.
#include "generator/engine/many_points/fine_grid.h"
#include "generator/engine/redraw_command.h"
#include "generator/palettes/palettes.h"
#include "generator/settings.h"
#include "render/option_readers.h"
#include "render/option_rules.h"

#include <array>
#include <cstdint>

namespace {

using namespace option_rules;

// What a seed takes where an option is not given: the generator's own settings.
const Settings defaults;

// Writes the three numbers in the order of axisParts, MIN then MAXSTEP then MINSTEP, so that a
// default shown in the help stands in the same order as the value the user types. Change the order
// in both places or in neither.
std::string axisText(const AxisRange &axis) {
    return realText(axis.minimum) + "," + realText(axis.maxStep) + "," + realText(axis.minStep);
}

// The low bounds of both axes come first and then the high ones, so the value is two corners and
// not one axis after the other.
constexpr std::array<std::string_view, 4> windowParts = {"XLOW", "YLOW", "XHIGH", "YHIGH"};
constexpr std::array<std::string_view, 3> axisParts = {"MIN", "MAXSTEP", "MINSTEP"};

// Each row gives a name, a reader bound to the request field it fills, the help text and the need
// function that brokenRule calls. Row order shows: the help lists the options in it, and
// brokenRule reports the first breach in it. Names must be unique, because findOption stops at the
// first match, and a name written in usageLines needs a row here to be shown with its value.
std::vector<RenderOption> optionTable() {
    using R = RenderRequest;
    // Limits quoted in the help are computed from the constants that the rules use, so the two
    // cannot drift apart: for --webp, 16383 / 320 gives 51 in whole numbers, and webpTooLarge
    // accepts 51 and refuses 52. The defaults quoted come from `defaults` in the same way. It is a
    // namespace-scope object, so the table should not be asked for from another file's static
    // initialiser, which may run before this file's.
    return {
        {"--seed", integer(&R::seed, 0, UINT32_MAX),
         "make the random choices of the pattern (the palette unless one is named, the constant "
         "c, the window, the layout, the colour step and the colour base) as the generator "
         "makes them after seeding its random generator with N; options given besides it "
         "replace the choices",
         forDrawing},
        {"--kind", choice(&R::kind, {{"julia", juliaBased}, {"mandel", mandelBased}}),
         "the pattern kind: julia (a constant c for the whole picture) or mandel (each point is "
         "its own c); with --seed " +
             kindName(defaults.patternKind) + " unless given",
         patternValue},
        {"--c", realPair(&R::cRe, &R::cIm, "RE", "IM"),
         "the constant c of the julia kind (needed with --kind julia, not taken with mandel); "
         "the iteration is x <- x^2 - y^2 + RE, y <- 2xy - IM",
         forJulia},
        {"--window", realsOf(&R::window, windowParts),
         "the rectangle of the plane on the 80x50 grid: column 0 on XLOW, row 0 on YLOW; bounds "
         "given the wrong way round are exchanged",
         patternValue},
        {"--layout", choice(&R::layout, {{"centre", centreLayout}, {"quadrant", quadrantLayout}}),
         "where cell (0, 0) lands: centre (screen centre, corners and edge middles) or quadrant "
         "(the centres of the four quadrants)",
         patternValue},
        {"--step", integer(&R::colorStep, INT16_MIN, INT16_MAX),
         "the colour step: a point that survives k steps gets colour (base + k * step) mod 256",
         patternValue},
        {"--base", integer(&R::colorBase, 0, 255), "the colour base (see --step)", patternValue},
        {"--iterations", integer(&R::iterations, INT16_MIN, INT16_MAX),
         "the most steps per point (the mandel kind uses only its low 8 bits); with --seed " +
             std::to_string(defaults.iterations) + " unless given",
         patternValue},
        {"--filter", integer(&R::wrapFilter, 0, 255),
         "the wraparound filter: 0 off (values wrap around and go on), anything else on; with "
         "--seed " +
             std::to_string(defaults.wrapFilter) + " unless given",
         patternValue},
        {"--min-step", integer(&R::minColorStep, INT16_MIN, INT16_MAX),
         "with --seed: the fixed part of the colour step (default " +
             std::to_string(defaults.minColorStep) + ")",
         forSeed},
        {"--max-step", integer(&R::maxColorStep, INT16_MIN, INT16_MAX),
         "with --seed: the range of the random part of the colour step (default " +
             std::to_string(defaults.maxColorStep) + ")",
         forSeed},
        {"--real-axis", realsOf(&R::realAxis, axisParts),
         "with --seed: how the window is drawn along the real axis: its low bound a random "
         "fraction of MIN, its extent MINSTEP plus a random fraction of MAXSTEP (default " +
             axisText(defaults.realAxis) + ")",
         forSeed},
        {"--imag-axis", realsOf(&R::imagAxis, axisParts),
         "with --seed: the same along the imaginary axis (default " + axisText(defaults.imagAxis) +
             ")",
         forSeed},
        {"--palette", integer(&R::paletteNumber, 0, lastPaletteNumber),
         "also write BASE.plt with palette N; with --seed the palette is then not drawn",
         forDrawing},
        {"--palette-file", fileName(&R::paletteFile, NamedFiles::read),
         "also write BASE.plt with the colours of the saved palette file FILE", forDrawing},
        {"--auto-palette", flag(&R::autoPalette),
         "with --seed: draw the palette number from 0 to 89 as the generator's automatic "
         "palette change does (what --seed does when no palette is named)",
         forSeed},
        {"--rotation", integer(&R::rotation, 0, 254),
         "turn the colours of entries 1..255 by N places, as the generator's pause mode does: "
         "entry k takes the colour of entry ((N + k - 1) mod 255) + 1",
         forPalette},
        {"--out", baseName(&R::out),
         "write the picture to BASE.bld, and its palette to BASE.plt (existing files are "
         "replaced); not needed with --png",
         forOut},
        {"--png", fileName(&R::png, NamedFiles::written),
         "also write the picture as a paletted PNG (an existing file is replaced); needs a "
         "palette",
         forPng},
        {"--png-size", choice(&R::pngSize, {{"4:3", PngSize::fourThree}, {"raw", PngSize::raw}}),
         "4:3 (1600x1200, each pixel 5 wide and 6 tall: the proportions of the screen, the "
         "default) or raw (320x200, with the pixels' 5:6 shape in a pHYs chunk); with --scale K "
         "both are K times as wide and tall, so 4:3 at large scales makes very large files (at "
         "64 a PNG of 102400x76800)",
         forPngSize},
        {"--gif", fileName(&R::gif, NamedFiles::written),
         "also write the picture as an animated GIF that loops for ever (an existing file is "
         "replaced); needs a palette. Each frame carries its own 256 colours, widened as the "
         "PNG's",
         always},
        {"--webp", fileName(&R::webp, NamedFiles::written),
         "also write the animation as a lossless animated WebP that loops for ever (an existing "
         "file is replaced; a WebP is at most " +
             std::to_string(largestWebpSide) + " pixels wide and tall, so --scale " +
             std::to_string(largestWebpSide / screenWidth) + " at most); needs a palette",
         always},
        {"--animate",
         choice(&R::animate,
                {{"cycle", AnimationKind::cycle}, {"drawing", AnimationKind::drawing}}),
         "cycle (the default): the colours turning as the generator turns them after Space then "
         "R, entries 1..255 moving by the step the picture gives (after --rotation), entry 0 "
         "standing, 70 steps a second over one whole turn (255 / gcd(step, 255) steps), so "
         "that the loop has no seam; WebP frames are one step each, lasting 14, 14, 15, 14, 14, "
         "15, 14 ms (seven steps in 100 ms), GIF frames two steps each, lasting 2 or 3 "
         "hundredths so that frame n ends at n/35 s rounded to the hundredth. A step of 0 or "
         "255 turns nothing: the still picture is written and standard error says so. drawing: "
         "the pattern appearing column by column as the generator draws it (80 frames of the "
         "screen after each column, the mirrored cells included, 1.65 s in all), then the "
         "finished picture held for 2 s",
         forAnimate},
        {"--backward", flag(&R::backward), "turn the colours the other way, as the - key does",
         forBackward},
        {"--animation-size",
         choice(&R::animationSize,
                {{"4:3", AnimationSize::fourThree}, {"raw", AnimationSize::raw}}),
         "4:3 (320x240, each picture row shown once or twice so that 5 rows become 6: the "
         "proportions of the screen, the default) or raw (320x200); with --scale K both are K "
         "times as wide and tall, and --size WxH gives exactly W by H square pixels as for the "
         "PNG",
         forAnimationSize},
        {"--scale", integer(&R::scale, 1, largestScale, "K"),
         "draw the pattern on a grid K times finer in each direction: (80K)x(50K) points over "
         "the same window, each its own pixel, mirrored as on the screen into a picture of "
         "(320K)x(200K); 1 is the screen's picture. Above 1 the saved pair of --out is refused "
         "(it holds only the 320x200 screen); the PNG, GIF and WebP are written. Beyond 61 a "
         "window 0.3 wide (the narrowest the generator draws) adds no detail: Fixed14 holds "
         "16384 values per unit, and neighbouring points then start on the same value",
         forScale},
        {"--size", pictureSize(&R::size, largestSide),
         "write a PNG of exactly W by H square pixels showing what the 4:3 screen shows, every "
         "pixel its own point of the plane; a size that is not 4:3 is cut from the middle of "
         "the 4:3 picture that covers it. The saved pair of --out is refused (it holds only the "
         "320x200 screen); the PNG, GIF and WebP are written. A picture whose 4:3 cover is "
         "larger than 19520x14640 (--scale 61) adds no detail to a window 0.3 wide. With --from "
         "the saved screen is shown at that size in the same way, each pixel the screen's "
         "pixel under it (a file manager's thumbnail)",
         always},
        {"--from", fileName(&R::from, NamedFiles::read, "BASE"),
         "draw nothing: turn the saved pair BASE.plt and BASE.bld into the PNG of --png; a file "
         "that is short, too long or wrongly headed is turned as the viewer shows it (missing "
         "bytes as zeros) and named on standard error",
         always},
        {"--threads", integer(&R::threads, 1, largestThreadCount),
         "share the drawing and the writing among N threads; by default as many as the "
         "processors render may run on (its affinity, as taskset sets it, within the CPU quota "
         "of its control group, as a container's limit sets it). The files are the same for "
         "any N",
         always},
        {"--help", flag(&R::help), "show this text", always},
        {"--version", flag(&R::version), "show the command's name and version", always},
    };
}

// The forms of a command line, one line of the usage each; every option is written with the
// value the table gives it.
constexpr std::string_view usageLines[] = {
    "render --kind [--c] --window",
    "--layout --step --base --iterations --filter",
    "[--palette | --palette-file] [--rotation]",
    "[--out] [--png [--png-size]]",
    "[--scale | --size] [--threads]",
    "[--gif] [--webp] [--animate] [--backward]",
    "[--animation-size]",
    "render --seed [any of the options above] [--min-step] [--max-step]",
    "[--real-axis] [--imag-axis]",
    "[--auto-palette] [--out] [--png [--png-size]]",
    "render --from [--png [--png-size]] [--gif]",
    "[--webp] [--backward] [--animation-size] [--threads]",
    "render --help | --version",
};

// The line with each option name followed by its value.
std::string withValues(std::string_view line) {
    // `line` is a view that shrinks from the front as its text is copied, so what remains is
    // always the part not yet handled. Each round copies the plain text before an option and then
    // the option itself; for "[--scale | --size]" the first round copies "[" and --scale with its
    // value name, the second " | " and --size with its own, and the last one "]".
    std::string text;
    while (!line.empty()) {
        const std::size_t dashes = line.find("--");
        // With no option left, `dashes` is npos and substr takes the whole rest, so the tail is
        // copied before the loop ends just below.
        text.append(line.substr(0, dashes));
        if (dashes == std::string_view::npos) {
            break;
        }
        line.remove_prefix(dashes);
        // The hyphen is in the set, so --png-size is taken as one name and not cut after --png; a
        // blank or a bracket ends it. Digits and capitals are not in the set, so an option name
        // holding one would be cut short and not found.
        const std::size_t end = line.find_first_not_of("-abcdefghijklmnopqrstuvwxyz");
        const std::string_view name = line.substr(0, end);
        // The lookup goes through renderOptions and so builds the table on first use. The table's
        // own construction must therefore never call usage or withValues, or the static table
        // would be entered again while it is being made.
        const RenderOption *option = findOption(name);
        // A name without a row is printed bare: a misspelling in usageLines raises no error and
        // shows only as an option without its value.
        text.append(option != nullptr ? withValueName(*option) : std::string(name));
        // Advances by the name's length and not by `end`, which is npos when the name closes the
        // line, as --window does in the first usage line. The name holds at least the two dashes,
        // so every round shortens the line and the loop ends.
        line.remove_prefix(name.size());
    }
    return text;
}

std::string usage() {
    std::string text;
    for (const std::string_view line : usageLines) {
        // An empty text marks the first line, which alone gets the heading; this works because
        // each round appends at least a line break.
        if (text.empty()) {
            text.append("Usage: ");
        } else {
            // "Usage: " is 7 characters wide, so a further form starting with "render " is
            // indented by 7 to stand under the first one. Any other line continues the form above
            // it and is indented by 14, which puts it under the first option after "render ". A
            // new form in usageLines must therefore begin with "render " and a blank, and a
            // continuation must not.
            text.append(line.starts_with("render ") ? "       " : "              ");
        }
        text.append(withValues(line)).append("\n");
    }
    return text;
}

// What render does, its exit codes and how it writes its files.
constexpr std::string_view about =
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
    "allowed, and then that palette file is left as it is.\n"
    "A file name is taken as it is written, but \"-\" is not standard input or output\n"
    "here: it is refused with exit code 2, as is a name that is one of the options\n"
    "(its value left out) or any value that ends in a carriage return (a command file\n"
    "with Windows line endings). ./- and ./--png name files so called; /dev/stdout\n"
    "is standard output. Ctrl+C, or any other signal that ends render (SIGTERM,\n"
    "SIGHUP, SIGQUIT, SIGPIPE from a closed pipe, SIGUSR1, SIGALRM...), removes the\n"
    "temporary files of the files being written; those of a run killed outright\n"
    "(SIGKILL) go with the next run to the same file.\n";

// The words of `text` on lines of at most `width` characters, each line indented.
std::string wrapped(std::string_view text, std::string_view indent, std::size_t width) {
    std::string lines;
    // The line starts out holding just the indent, so being longer than the indent is the test,
    // used twice below, for whether it has a word yet.
    std::string line(indent);
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The last word has no blank after it and needs its own case: npos + 1 wraps round to 0,
        // so substr would return the same text again and the loop would never end.
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        // The 1 is the blank that would go before the word. With a width of 78, a line of 70
        // characters still takes a word of 7 (70 + 1 + 7 = 78), while a word of 8 starts a new
        // line. The first condition keeps a word too long for any line from leaving an empty line
        // before it: such a word stands alone and runs past the width, as words are not split.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            lines.append(line).append("\n");
            line = indent;
        }
        // Tested again after the possible break above, because a line just begun takes its first
        // word straight after the indent.
        if (line.size() > indent.size()) {
            line.append(" ");
        }
        line.append(word);
    }
    // The last line has not been stored by the loop, so it is added here. An empty text thus gives
    // one line holding only the indent.
    return lines.append(line).append("\n");
}

// The heading line is not wrapped, however long the value name is; only the explanation under it
// is.
std::string optionHelp(const RenderOption &option) {
    std::string text = "  " + withValueName(option);
    std::string explanation = option.help;
    // What the reader says it expects is joined to the help as one sentence, so the accepted
    // values are worded by the reader and need no copy in the table. Readers that leave it empty
    // add nothing, which avoids a trailing semicolon.
    if (!option.value.expects.empty()) {
        explanation.append("; ").append(option.value.expects);
    }
    // The indent counts towards the 78 characters, which leaves 72 for the words.
    return text.append("\n").append(wrapped(explanation, "      ", 78));
}

} // namespace

// The table is built on the first call and kept until the program ends; the language makes that
// first call safe when threads race for it. As the vector is const and never grows, references to
// it and the pointers from findOption stay valid between calls.
const std::vector<RenderOption> &renderOptions() {
    static const std::vector<RenderOption> table = optionTable();
    return table;
}

// The match is exact and includes the dashes: a shortened name, or one still joined to its value
// as in --step=3, finds nothing. The result is null for an unknown name, so callers must test it;
// otherwise it points into the shared table and must not be deleted.
const RenderOption *findOption(std::string_view name) {
    for (const RenderOption &option : renderOptions()) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

// The usage, the help headings and brokenRule's "missing" message all take their wording from
// here, so an option looks the same in each. One with an empty value name is shown by its name
// alone, without a trailing blank.
std::string withValueName(const RenderOption &option) {
    std::string text(option.name);
    if (!option.value.name.empty()) {
        text.append(" ").append(option.value.name);
    }
    return text;
}

std::string renderHelp() {
    std::string text = usage();
    // The usage and the description both end in a line break already, so the one added after each
    // makes an empty line between the sections.
    text.append("\n").append(about).append("\n");
    // The options follow in table order with no empty line between them; the deeper indent of each
    // explanation is what sets the headings apart.
    for (const RenderOption &option : renderOptions()) {
        text.append(optionHelp(option));
    }
    return text;
}
