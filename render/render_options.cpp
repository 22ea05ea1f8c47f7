// The command line of the render program, as a table of options.
#include "render/render.h"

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

bool readPalette(RenderRequest &r, std::string_view text) {
    return readInteger(r.paletteNumber, text, INT16_MIN, INT16_MAX);
}

bool readOut(RenderRequest &r, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    r.out = std::string(text);
    return true;
}

bool readHelp(RenderRequest &r, std::string_view) {
    r.help = true;
    return true;
}

Need required(const RenderRequest &) {
    return Need::required;
}

Need optional(const RenderRequest &) {
    return Need::optional;
}

Need forJulia(const RenderRequest &r) {
    return r.kind == juliaBased ? Need::required : Need::unused;
}

const std::vector<RenderOption> table = {
    {"--kind", "julia|mandel", "",
     "the pattern kind: julia (a constant c for the whole picture) or mandel (each point is "
     "its own c)",
     readKind, required},
    {"--c", "RE,IM", "two reals separated by a comma",
     "the constant c of the julia kind (needed with --kind julia, not taken with mandel); the "
     "iteration is x <- x^2 - y^2 + RE, y <- 2xy - IM",
     readC, forJulia},
    {"--window", "XLOW,YLOW,XHIGH,YHIGH", "four reals separated by commas",
     "the rectangle of the plane on the 80x50 grid: column 0 on XLOW, row 0 on YLOW; bounds "
     "given the wrong way round are exchanged",
     readWindow, required},
    {"--layout", "centre|quadrant", "",
     "where cell (0, 0) lands: centre (screen centre, corners and edge middles) or quadrant "
     "(the centres of the four quadrants)",
     readLayout, required},
    {"--step", "N", "an integer from -32768 to 32767",
     "the colour step: a point that survives k steps gets colour (base + k * step) mod 256",
     readStep, required},
    {"--base", "N", "an integer from 0 to 255", "the colour base (see --step)", readBase, required},
    {"--iterations", "N", "an integer from -32768 to 32767",
     "the most steps per point (the mandel kind uses only its low 8 bits)", readIterations,
     required},
    {"--filter", "N", "an integer from 0 to 255",
     "the wraparound filter: 0 off (values wrap around and go on), anything else on", readFilter,
     required},
    {"--palette", "N", "an integer from -32768 to 32767",
     "also write BASE.plt with palette N (0..93; other numbers give palette 91)", readPalette,
     optional},
    {"--out", "BASE", "a file name", "write the picture to BASE.bld (existing files are replaced)",
     readOut, required},
    {"--help", "", "", "show this text", readHelp, optional},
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

std::string_view kindName(const RenderRequest &r) {
    return r.kind == juliaBased ? "julia" : "mandel";
}

// Every required option given, no option given that the others leave unused.
std::optional<std::string> checkNeeds(const RenderRequest &request,
                                      const std::set<std::string_view> &given) {
    for (const RenderOption &option : table) {
        const Need need = option.need(request);
        const bool isGiven = given.count(option.name) > 0;
        if (need == Need::required && !isGiven) {
            std::string message = joined({"missing ", option.name});
            if (!option.valueName.empty()) {
                message.append(joined({" ", option.valueName}));
            }
            return message;
        }
        if (need == Need::unused && isGiven) {
            return joined({option.name, " is not used with --kind ", kindName(request)});
        }
    }
    return std::nullopt;
}

} // namespace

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
        "              [--palette N] --out BASE\n"
        "\n"
        "Draws one symmetric pattern of 320x200 pixels and writes it as BASE.bld (a 7-byte\n"
        "header, then one palette register number per pixel, row by row). Reals may be\n"
        "written in decimal or exponent form (-0.8, .15, 1e-3). An option's value may also\n"
        "follow an equals sign (--step=3). A missing or malformed option ends with a message\n"
        "and exit code 2, and no file is written.\n"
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
        if (option.need({}) == Need::optional) {
            explanation.append(" (optional)");
        }
        text.append("\n");
        text.append(wrapped(explanation, "      ", 78));
    }
    return text;
}
