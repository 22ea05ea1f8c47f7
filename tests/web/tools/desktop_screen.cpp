// The text screen that the generator shows on the desktop after typed keys, for the browser
// tests to compare the page's screen with:
//   desktop_screen "P12" "c12<Enter>"   (the command-line words, then the keys)
// The keys arrive while the first pattern is drawn; the screen is printed once the generator
// waits for a key that does not come, or has ended.
#include "generator/generator.h"
#include "platform/headless/headless.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fputs("usage: desktop_screen WORDS KEYS\n", stderr);
        return 2;
    }
    std::vector<std::string> words;
    std::istringstream split(argv[1]);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    HeadlessMachine m;
    constexpr std::int64_t duringFirstPattern = 500'000;
    m.type(argv[2], duringFirstPattern);
    runProgram(m, words, runGenerator);
    std::fputs(textScreenImage(m, false).c_str(), stdout);
    return 0;
}
