// The line editor fed with any keys: the first two bytes place the cursor, every further
// byte is a key (a 0 byte makes the next byte the scan code of an extended key). Lines are
// read until the keys run out. No line may be longer than 126 characters or hold a control
// character, and the cursor must stay on the screen, at the start of a line after Enter.
#include "platform/headless/headless.h"
#include "platform/host/keytable.h"
#include "platform/services.h"

#include <cstddef>
#include <cstdint>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

int startColumn = 1;
int startRow = 1;

void readLines() {
    textMode();
    textBackground(1);
    clearScreen();
    gotoXY(startColumn, startRow);
    writeText("? ");
    for (;;) {
        const std::string line = readLine();
        require(line.size() <= 126);
        for (char c : line) {
            require(static_cast<std::uint8_t>(c) >= 32);
        }
        const Machine &m = machine();
        require(m.cursorColumn == 0);
        require(m.cursorRow >= 0 && m.cursorRow < textRows);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    startColumn = 1 + data[0] % textColumns;
    startRow = 1 + data[1] % textRows;
    HeadlessMachine m;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0 && i + 1 < size) {
            m.typeExtended(data[++i]);
        } else {
            m.typeKey({data[i], scanCodeForCharacter(data[i])});
        }
    }
    const int exitCode = runProgram(m, {}, readLines);
    require(exitCode == scriptExhausted);
    require(m.cursorRow >= 0 && m.cursorRow < textRows);
    require(m.cursorColumn >= 0 && m.cursorColumn < textColumns);
    return 0;
}
