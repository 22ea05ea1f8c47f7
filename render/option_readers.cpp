// How render's options read their values.
#include "render/option_readers.h"

#include "platform/host/host_files.h"

#include <charconv>
#include <cmath>

namespace {

// A leading '+' is allowed as a user writes it; the parsers of the library take only '-'.
std::string_view withoutPlus(std::string_view text) {
    // "+5" becomes "5", but "+-5" and "++5" keep their plus, so that the parser refuses them
    // instead of reading what follows the first sign. A lone "+" is kept and refused too.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
        text.remove_prefix(1);
    }
    return text;
}

// Blanks are not trimmed, since they can be part of a file name.
bool readName(std::optional<std::string> &field, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    field = std::string(text);
    return true;
}

// A finite real in decimal or exponent form.
std::optional<double> real(std::string_view text) {
    text = withoutPlus(trimmed(text));
    double value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The end must be the text's end, or "1.5x" would pass as 1.5. from_chars also reads "inf" and
    // "nan", which isfinite turns away.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// Only spaces count as blanks, not tabs or newlines. A text of nothing but spaces gives an empty
// view; otherwise the result points into the caller's text and is valid only as long as that is.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Gives nothing for a value out of range as for one that isn't an integer: with 1 to 100, " +7 "
// is 7, while "101", "7.0" and "" are refused. A number that overflows 64 bits is refused by the
// parser's error.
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

// Cuts the text at each comma and reads the parts in turn, giving up at the first bad one. "1,
// -.5" gives 1 and -0.5, as real trims each part.
std::optional<std::vector<double>> reals(std::string_view text, std::size_t count) {
    std::vector<double> values;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma, substr takes all that is left. After a trailing comma, as in "1,2,",
        // the last part is empty and the whole text is refused.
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
    // Checked only after all parts are read, so too many values are refused as well as too few.
    if (values.size() != count) {
        return std::nullopt;
    }
    return values;
}

std::string integerRange(std::int64_t lowest, std::int64_t highest) {
    return "an integer from " + std::to_string(lowest) + " to " + std::to_string(highest);
}

std::string realsExpected(std::size_t count) {
    // Indexed by the count; from five on the number is written in digits.
    constexpr std::string_view numbers[] = {"no", "one", "two", "three", "four"};
    const std::string number =
        count < std::size(numbers) ? std::string(numbers[count]) : std::to_string(count);
    return number + " reals separated by " + (count == 2 ? "a comma" : "commas");
}

OptionValue realPair(std::optional<double> RenderRequest::*first,
                     std::optional<double> RenderRequest::*second, std::string_view firstName,
                     std::string_view secondName) {
    // The lambda holds copies of the two member pointers, so it can be called after this function
    // has returned.
    return {std::string(firstName) + "," + std::string(secondName), realsExpected(2),
            [=](RenderRequest &request, std::string_view text) {
                const std::optional<std::vector<double>> values = reals(text, 2);
                // Both reals are read before either field is set, so a bad second one leaves the
                // request unchanged.
                if (values) {
                    request.*first = (*values)[0];
                    request.*second = (*values)[1];
                }
                return values.has_value();
            }};
}

OptionValue fileName(std::optional<std::string> RenderRequest::*field, NamedFiles names,
                     std::string_view valueName) {
    return {std::string(valueName), "a file name",
            [=](RenderRequest &request, std::string_view text) {
                return readName(request.*field, text);
            },
            names};
}

// BASE names the pair's files, so it needs a name of its own after its folder: "sub/", "."
// or ".." would make hidden files named only by their extension.
OptionValue baseName(std::optional<std::string> RenderRequest::*field) {
    return {"BASE", "a file name, not a folder",
            [=](RenderRequest &request, std::string_view text) {
                // Only the last part of the name is tested; the field gets the whole text, with
                // its folder. The tests come before readName, so a refused name sets nothing.
                const std::string base = host_files::lastName(std::string(text));
                return base != "." && base != ".." && !base.empty() &&
                       readName(request.*field, text);
            },
            NamedFiles::writtenPair};
}

OptionValue pictureSize(std::optional<PictureSize> RenderRequest::*field, int largest) {
    return {"WxH",
            "two integers from 1 to " + std::to_string(largest) + " joined by x, such as 3840x2160",
            [=](RenderRequest &request, std::string_view text) {
                text = trimmed(text);
                // Splits at the first x. "640x480x2" fails because "480x2" is no integer, and "640
                // x 480" is read because integerIn trims each side.
                const std::size_t x = text.find('x');
                if (x == std::string_view::npos) {
                    return false;
                }
                const auto width = integerIn(text.substr(0, x), 1, largest);
                const auto height = integerIn(text.substr(x + 1), 1, largest);
                if (!width || !height) {
                    return false;
                }
                // The casts lose nothing: both sides are between 1 and `largest`, itself an int.
                request.*field = PictureSize{static_cast<int>(*width), static_cast<int>(*height)};
                return true;
            }};
}

// The reader ignores its text and always succeeds; the empty strings leave it without a value name
// or a description of a good value.
OptionValue flag(bool RenderRequest::*field) {
    return {"", "", [=](RenderRequest &request, std::string_view) {
                request.*field = true;
                return true;
            }};
}
