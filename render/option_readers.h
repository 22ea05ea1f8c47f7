// How render's options read their values: the words a value is made of (integers, reals, file
// names, sizes, names to choose among), and one reader for each kind of value, bound to the
// field of the request it fills. A reader also says what a good value looks like, so that the
// messages and the help cannot drift from what it reads.
#pragma once

#include "render/render_request.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// ---- the words of a value ----

// The text without the blanks around it.
std::string_view trimmed(std::string_view text);
// A decimal integer within [lowest, highest], blanks around it and a leading '+' allowed.
std::optional<std::int64_t> integerIn(std::string_view text, std::int64_t lowest,
                                      std::int64_t highest);
// Exactly `count` finite reals in decimal or exponent form (1.5, -.25, 3e-2), separated by
// commas.
std::optional<std::vector<double>> reals(std::string_view text, std::size_t count);

// ---- the readers ----

// "an integer from -32768 to 32767"
std::string integerRange(std::int64_t lowest, std::int64_t highest);
// "three reals separated by commas"
std::string realsExpected(std::size_t count);

// A decimal integer from `lowest` to `highest`, written as `valueName`.
template <typename Field>
OptionValue integer(std::optional<Field> RenderRequest::*field, std::int64_t lowest,
                    std::int64_t highest, std::string_view valueName = "N") {
    return {std::string(valueName), integerRange(lowest, highest),
            [=](RenderRequest &request, std::string_view text) {
                const std::optional<std::int64_t> value = integerIn(text, lowest, highest);
                if (value) {
                    request.*field = static_cast<Field>(*value);
                }
                return value.has_value();
            }};
}

// Two reals separated by a comma, one into each field: RE,IM.
OptionValue realPair(std::optional<double> RenderRequest::*first,
                     std::optional<double> RenderRequest::*second, std::string_view firstName,
                     std::string_view secondName);

// The value whose members are the reals, in order.
template <typename Value, std::size_t... member>
Value madeOfReals(const std::vector<double> &values, std::index_sequence<member...>) {
    return Value{values[member]...};
}

// A value made of as many reals as `parts` names, in that order: XLOW,YLOW,XHIGH,YHIGH.
template <typename Value, std::size_t count>
OptionValue realsOf(std::optional<Value> RenderRequest::*field,
                    const std::array<std::string_view, count> &parts) {
    std::string valueName;
    for (const std::string_view part : parts) {
        valueName.append(valueName.empty() ? "" : ",").append(part);
    }
    return {valueName, realsExpected(count), [=](RenderRequest &request, std::string_view text) {
                const std::optional<std::vector<double>> values = reals(text, count);
                if (values) {
                    request.*field = madeOfReals<Value>(*values, std::make_index_sequence<count>{});
                }
                return values.has_value();
            }};
}

// Any name but the empty one, taken as it is written, of the files `names` says.
OptionValue fileName(std::optional<std::string> RenderRequest::*field, NamedFiles names,
                     std::string_view valueName = "FILE");

// A name for the files of a saved pair: BASE.bld and BASE.plt.
OptionValue baseName(std::optional<std::string> RenderRequest::*field);

// WIDTHxHEIGHT, each side from 1 to `largest`.
OptionValue pictureSize(std::optional<PictureSize> RenderRequest::*field, int largest);

// An option without a value, which sets the field.
OptionValue flag(bool RenderRequest::*field);

// One of a few names, each standing for a value; blanks around it allowed.
template <typename Value>
OptionValue choice(std::optional<Value> RenderRequest::*field,
                   const std::vector<std::pair<std::string_view, Value>> &names) {
    std::string valueName;
    for (const auto &[name, value] : names) {
        valueName.append(valueName.empty() ? "" : "|").append(name);
    }
    return {valueName, "", [=](RenderRequest &request, std::string_view text) {
                for (const auto &[name, value] : names) {
                    if (trimmed(text) == name) {
                        request.*field = value;
                        return true;
                    }
                }
                return false;
            }};
}
