/*
 * Holds the current machine that the platform services act on, runs a program on it and turns its
 * text screen into a string. runProgram makes the given machine current before the program starts,
 * and the program ends by returning or by throwing ProgramEnd. pushKey fills the keyboard ring
 * that the keyboard services empty.
 */
#include "platform/machine.h"

#include "platform/pc/ansi.h"

#include <string>

namespace {
// Read by the timer signal too.
std::atomic<Machine *> current{nullptr};
// A signal handler may touch an atomic only if it is lock-free; a lock held by the interrupted
// code would never be released.
static_assert(std::atomic<Machine *>::is_always_lock_free);
static_assert(std::atomic<TickHandler>::is_always_lock_free);
} // namespace

Machine::Machine() {
    textCells.fill(TextCell{});
}

bool Machine::pushKey(KeyEntry key) {
    const int next = (keyTail + 2) % keyboardStoreSize;
    // One entry always stays unused, so that a full ring differs from an empty one: 32 bytes hold
    // 15 keys.
    if (next == keyHead) {
        return false;
    }
    keyboardStore[keyTail] = key.character;
    keyboardStore[keyTail + 1] = key.scanCode;
    keyTail = next;
    return true;
}

void Machine::busyWaitUnit() {
    countUpTo(100);
}

void Machine::ending(int) {}

Machine &machine() {
    return *current.load();
}

Machine *currentMachine() {
    return current.load();
}

void setMachine(Machine *m) {
    current = m;
}

void countUpTo(std::uint16_t limit) {
    // volatile keeps the compiler from dropping a loop that has no other effect.
    volatile std::uint16_t counter = 0;
    while (counter != limit) {
        counter = static_cast<std::uint16_t>(counter + 1);
    }
}

int runProgram(Machine &m, const std::vector<std::string> &params, void (*program)()) {
    setMachine(&m);
    m.params = params;
    try {
        program();
    } catch (const ProgramEnd &end) {
        // halt calls ending before it throws, so it is not called again here.
        return end.exitCode;
    }
    m.ending(0);
    return 0;
}

namespace {
// A space on a coloured background is visible and does not count as blank.
bool blank(const TextCell &cell) {
    return cell.character == ' ' && (cell.attribute & 0x70) == 0;
}

std::string ansiAttribute(std::uint8_t attribute) {
    return "\x1b[0;" + std::to_string(ansi::foreground(attribute & 0x0F)) + ";" +
           std::to_string(ansi::background((attribute >> 4) & 0x07)) + "m";
}
} // namespace

std::string textScreenImage(const Machine &m, bool colours) {
    std::vector<std::string> lines;
    std::size_t used = 0;
    for (int row = 0; row < textRows; ++row) {
        const TextCell *cells = &m.textCells[static_cast<std::size_t>(row * textColumns)];
        int length = textColumns;
        while (length > 0 && blank(cells[length - 1])) {
            --length;
        }
        std::string line;
        // No attribute byte equals -1, so the first cell always writes its colours.
        int attribute = -1;
        for (int column = 0; column < length; ++column) {
            if (colours && cells[column].attribute != attribute) {
                attribute = cells[column].attribute;
                line += ansiAttribute(cells[column].attribute);
            }
            line.push_back(static_cast<char>(cells[column].character));
        }
        if (colours && attribute >= 0) {
            line += "\x1b[0m";
        }
        lines.push_back(line);
        // Blank rows between used ones are kept; only those after the last used row are dropped.
        if (length > 0) {
            used = lines.size();
        }
    }
    std::string image;
    for (std::size_t i = 0; i < used; ++i) {
        image += lines[i];
        image += '\n';
    }
    return image;
}
