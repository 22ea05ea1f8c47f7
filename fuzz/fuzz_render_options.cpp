// render's option parser on any command line: the bytes are the words, each ended by a zero
// byte (the last may lack it), as a program's arguments come: a zero byte is the one byte no
// argument holds. The
// parser only reads the words, names files but opens none, so nothing here touches a file.
//
// It gives a request or a message, and the message is one line that says something: a line
// end in it can only be one that a word brought, which render escapes when it prints the
// message. The same words give the same answer each time.
#include "render/render_request.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

std::vector<std::string> wordsOf(std::string_view bytes) {
    std::vector<std::string> words;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\0'), bytes.size());
        words.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return words;
}

bool anyLineEnd(const std::vector<std::string> &words) {
    for (const std::string &word : words) {
        if (word.find('\n') != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string> words =
        wordsOf(std::string_view(reinterpret_cast<const char *>(data), size));
    const ParseResult result = parseRenderArguments(words);
    const ParseResult again = parseRenderArguments(words);
    require(result.index() == again.index());

    if (const auto *message = std::get_if<std::string>(&result)) {
        require(!message->empty());
        require(anyLineEnd(words) || message->find('\n') == std::string::npos);
        require(*message == std::get<std::string>(again));
    }
    return 0;
}
