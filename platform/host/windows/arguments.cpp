/*
 * Takes the arguments from the wide command line and converts them to UTF-8, since argv holds them
 * in a code page that may lack some characters; argv serves only when the split fails.
 */
#include "platform/services.h"

#include <windows.h>

#include <shellapi.h>

std::vector<std::string> programArguments(int argc, char **argv) {
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) {
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        // The length includes the closing zero, which the resize below takes off. A failed
        // conversion gives 0 and ends as an empty argument.
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, words[i], -1, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(std::max(length, 1)), '\0');
        WideCharToMultiByte(CP_UTF8, 0, words[i], -1, word.data(), length, nullptr, nullptr);
        word.resize(word.size() - 1);
        arguments.push_back(std::move(word));
    }
    LocalFree(words);
    return arguments;
}
