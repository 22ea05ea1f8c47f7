// The command line of the render program, read against the option table: each word an option
// of the table with its value, then the rules between the options.
#include "files/picture_files.h"
#include "render/option_rules.h"
#include "render/render_request.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>

namespace {

// The name by which a file name reaches standard output, where the system has one.
#ifdef _WIN32
constexpr std::string_view standardOutputName;
#else
constexpr std::string_view standardOutputName = "/dev/stdout";
#endif

// The pieces joined into one string.
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

std::string quoted(std::string_view text) {
    return joined({"\"", shortened(text), "\""});
}

std::string malformed(const RenderOption &option, std::string_view value) {
    std::string message = joined({option.name, ": ", quoted(value), " is not ", option.value.name});
    if (!option.value.expects.empty()) {
        message.append(joined({" (", option.value.expects, ")"}));
    }
    return message;
}

// A command saved with Windows line endings and run by a POSIX shell keeps a carriage return
// at the end of each line's last word, which would end up in a file's name.
bool endsInCarriageReturn(std::string_view word) {
    return word.ends_with('\r');
}

std::string windowsLineEnding(std::string_view named, std::string_view what) {
    return joined({named, ": the ", what,
                   " ends in a carriage return: the command's file has Windows line endings "
                   "(convert it with dos2unix)"});
}

// "-" stands for standard input or output to many programs, but render would take it for a
// file's name.
std::string dashRefused(const RenderOption &option) {
    const NamedFiles names = option.value.names;
    std::string message = joined({option.name, ": \"-\" is not standard ",
                                  names == NamedFiles::read ? "input" : "output",
                                  " here: write ./- for the name \"-\""});
    if (names == NamedFiles::written && !standardOutputName.empty()) {
        message.append(joined({", or ", standardOutputName, " for standard output"}));
    }
    return message;
}

// The extension at the end of `name`, lower-cased, with its dot (".png"), or empty.
std::string extensionOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    std::string extension(name.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A pair's base name given with a picture's extension (--out wall.png) would silently make
// wall.png.bld and wall.png.plt and no picture of that name: the option meant is named.
std::optional<std::string> pictureExtensionRefused(const RenderOption &option,
                                                   std::string_view value) {
    const std::string extension = extensionOf(value);
    static constexpr std::pair<std::string_view, std::string_view> meant[] = {
        {".png", "--png"}, {".gif", "--gif"}, {".webp", "--webp"}};
    for (const auto &[pictureExtension, pictureOption] : meant) {
        if (extension == pictureExtension) {
            return joined({option.name, ": ", quoted(value), " would be written as ",
                           shortened(value), ".bld and ", shortened(value),
                           ".plt; for a picture of that name write ", pictureOption, " ",
                           shortened(value)});
        }
    }
    if (extension == ".bld" || extension == ".plt") {
        return joined({option.name, ": ", quoted(value), " ends in ", extension,
                       "; BASE is the pair's name without .bld or .plt"});
    }
    return std::nullopt;
}

// Why the option cannot take `value` though its reader would: a value whose line has Windows
// line endings, or a file name that is an option's (its own value forgotten, as in
// "--gif --backward") or "-"; nothing when it can.
std::optional<std::string> refusal(const RenderOption &option, std::string_view value) {
    const bool namesFiles = option.value.names != NamedFiles::none;
    if (endsInCarriageReturn(value)) {
        return windowsLineEnding(option.name, namesFiles ? "name" : "value");
    }
    if (!namesFiles) {
        return std::nullopt;
    }
    if (findOption(value.substr(0, value.find('='))) != nullptr) {
        return joined({option.name, " needs a file name; ", shortened(value), " is an option (./",
                       shortened(value), " names a file of that name)"});
    }
    if (value == "-") {
        return dashRefused(option);
    }
    if (option.value.names == NamedFiles::writtenPair) {
        if (!pairNameFits(value)) {
            return joined({option.name, ": ", quoted(value), " is ", std::to_string(value.size()),
                           " bytes long; a pair's name is at most ",
                           std::to_string(longestName - pairExtensionSize),
                           " bytes, so that BASE.bld and BASE.plt are read back by their names"});
        }
        return pictureExtensionRefused(option, value);
    }
    return std::nullopt;
}

// Whether the request names anything to write.
bool namesAnOutput(const RenderRequest &request) {
    return request.out || request.png || request.gif || request.webp;
}

} // namespace

std::string shortened(std::string_view text) {
    constexpr std::size_t shownCharacters = 60;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Every byte but a UTF-8 continuation byte begins a character, so no character is cut.
        const bool begins = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (begins && characters++ == shownCharacters) {
            return joined({text.substr(0, at), "…"});
        }
    }
    return std::string(text);
}

ParseResult parseRenderArguments(const std::vector<std::string> &arguments) {
    RenderRequest request;
    std::set<std::string_view> given;
    for (std::size_t a = 0; a < arguments.size(); ++a) {
        const std::string_view word = arguments[a];
        // --name value, or --name=value.
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        if (endsInCarriageReturn(name)) {
            return windowsLineEnding(shortened(name.substr(0, name.size() - 1)), "word");
        }
        const RenderOption *option = word.starts_with("--") ? findOption(name) : nullptr;
        if (option == nullptr) {
            return word.starts_with("-") ? joined({"unknown option ", quoted(name)})
                                         : joined({"unexpected argument ", quoted(word)});
        }
        if (!given.insert(option->name).second) {
            return joined({option->name, " is given twice"});
        }
        std::string_view value;
        if (option->value.name.empty()) {
            if (equals != std::string_view::npos) {
                return joined({option->name, " takes no value"});
            }
        } else if (equals != std::string_view::npos) {
            value = word.substr(equals + 1);
        } else if (a + 1 < arguments.size()) {
            value = arguments[++a];
        } else {
            return joined({option->name, " needs a value: ", option->value.name});
        }
        if (const auto problem = refusal(*option, value)) {
            return *problem;
        }
        if (!option->value.read(request, value)) {
            return malformed(*option, value);
        }
    }
    if (request.help || request.version) {
        return request;
    }
    if (!request.from && !drawsFineGrid(request) && !namesAnOutput(request)) {
        return std::string(noOutputNamed);
    }
    if (const auto problem = option_rules::brokenRule(renderOptions(), request, given)) {
        return *problem;
    }
    return request;
}
