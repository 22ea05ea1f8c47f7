/*
 * Splits the screensaver options from the other command-line words in one pass, keeping those in
 * order, and only then settles which window is meant. An id from the command line goes before the
 * environment's, and both pass the same number check; a bad one is reported as text in the
 * request, not thrown.
 */
#include "platform/launcher/screensaver.h"

#include <charconv>

namespace {

// The option name without its one or two leading dashes, or empty for a word that is not one.
std::string optionName(const std::string &word) {
    // Two dashes are tested first, since such a word also begins with one.
    if (word.rfind("--", 0) == 0) {
        return word.substr(2);
    }
    if (word.rfind('-', 0) == 0) {
        return word.substr(1);
    }
    return {};
}

} // namespace

std::optional<std::uint32_t> windowIdNumber(const std::string &text) {
    const bool hexadecimal = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0;
    const char *first = text.data() + (hexadecimal ? 2 : 0);
    const char *last = text.data() + text.size();
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hexadecimal ? 16 : 10);
    // The whole text must be digits: "0x" alone leaves nothing to read, and "12ab" stops before
    // the end.
    if (first == last || error != std::errc{} || end != last || value == 0 || value >= (1u << 29)) {
        return std::nullopt;
    }
    return value;
}

ScreensaverRequest takeScreensaverOptions(std::vector<std::string> &words,
                                          const char *environmentWindow) {
    ScreensaverRequest request;
    bool root = false;
    std::optional<std::string> givenId;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string name = optionName(words[i]);
        if (name == "root") {
            root = true;
        } else if (name == "window-id") {
            if (i + 1 < words.size()) {
                // The next word is consumed whatever it looks like; a repeated option replaces the
                // earlier id.
                givenId = words[++i];
            } else {
                request.error = "--window-id needs a window id";
            }
        } else if (name.rfind("window-id=", 0) == 0) {
            givenId = name.substr(10);
        } else {
            rest.push_back(words[i]);
        }
    }
    words = std::move(rest);
    // A missing id counts as wanted too, so its error comes with a request for the screensaver.
    request.wanted = root || givenId.has_value() || !request.error.empty();
    if (givenId) {
        if (const std::optional<std::uint32_t> id = windowIdNumber(*givenId)) {
            request.window = *id;
        } else {
            request.error = "not a window id: \"" + *givenId + "\"";
        }
    } else if (root && environmentWindow != nullptr && *environmentWindow != '\0') {
        if (const std::optional<std::uint32_t> id = windowIdNumber(environmentWindow)) {
            request.window = *id;
        } else {
            request.error = std::string("not a window id in ") + screensaverWindowVariable +
                            ": \"" + environmentWindow + "\"";
        }
    }
    return request;
}
