// Text console services: 80x25 cells with a cursor, scrolling like a console.
#include "platform/services.h"

#include <algorithm>
#include <cstdio>

namespace {

void scrollUp(Machine &m) {
    std::copy(m.textCells.begin() + textColumns, m.textCells.end(), m.textCells.begin());
    std::fill(m.textCells.end() - textColumns, m.textCells.end(), TextCell{' ', m.textAttribute});
}

void newLine(Machine &m) {
    if (++m.cursorRow >= textRows) {
        m.cursorRow = textRows - 1;
        scrollUp(m);
    }
}

void putCharacter(Machine &m, char c) {
    switch (c) {
    case '\a':
        return;
    case '\b':
        if (m.cursorColumn > 0) {
            --m.cursorColumn;
        }
        return;
    case '\n':
        newLine(m);
        return;
    case '\r':
        m.cursorColumn = 0;
        return;
    default:
        break;
    }
    m.textCells[m.cursorRow * textColumns + m.cursorColumn] =
        TextCell{static_cast<std::uint8_t>(c), m.textAttribute};
    if (++m.cursorColumn >= textColumns) {
        m.cursorColumn = 0;
        newLine(m);
    }
}

// Takes back the last echoed character of a line being read: the cursor steps back one
// place, to the end of the row above when it stands at the start of a row (an answer
// that ran past the right edge), and that place becomes blank.
void eraseEcho(Machine &m) {
    if (m.cursorColumn > 0) {
        --m.cursorColumn;
    } else if (m.cursorRow > 0) {
        --m.cursorRow;
        m.cursorColumn = textColumns - 1;
    }
    m.textCells[m.cursorRow * textColumns + m.cursorColumn] = TextCell{' ', m.textAttribute};
}

} // namespace

void textMode() {
    Machine &m = machine();
    m.mode = DisplayMode::text;
    m.textAttribute = 0x07;
    clearScreen();
}

void clearScreen() {
    Machine &m = machine();
    m.textCells.fill(TextCell{' ', m.textAttribute});
    m.cursorRow = 0;
    m.cursorColumn = 0;
    m.pollEvents();
}

void textColor(int color) {
    Machine &m = machine();
    m.textAttribute = static_cast<std::uint8_t>((m.textAttribute & 0x70) | (color & 0x0F));
}

void textBackground(int color) {
    Machine &m = machine();
    m.textAttribute = static_cast<std::uint8_t>((m.textAttribute & 0x0F) | ((color & 0x07) << 4));
}

void gotoXY(int column, int row) {
    Machine &m = machine();
    if (column >= 1 && column <= textColumns && row >= 1 && row <= textRows) {
        m.cursorColumn = column - 1;
        m.cursorRow = row - 1;
    }
}

void writeText(std::string_view text) {
    Machine &m = machine();
    for (char c : text) {
        putCharacter(m, c);
    }
}

void writeText(std::int32_t value) {
    writeText(std::to_string(value));
}

void writeText(double value, int decimals) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value);
    writeText(std::string_view(text));
}

void writeBool(bool value) {
    writeText(value ? "TRUE" : "FALSE");
}

void writeLine() {
    writeText("\r\n");
}

void writeLine(std::string_view text) {
    writeText(text);
    writeLine();
}

void writeLine(std::int32_t value) {
    writeText(value);
    writeLine();
}

std::string readLine() {
    constexpr std::size_t longestLine = 126;
    constexpr std::uint8_t deleteCharacter = 127; // Ctrl+Backspace: a control character too
    Machine &m = machine();
    std::string line;
    for (;;) {
        const std::uint8_t key = readKey();
        if (key == 13) {
            writeLine();
            return line;
        }
        if (key == 0) {
            readKey(); // the scan code of an extended key has no meaning here
        } else if (key == 8) {
            if (!line.empty()) {
                line.pop_back();
                eraseEcho(m);
            }
        } else if (key == 27) {
            for (std::size_t i = 0; i < line.size(); ++i) {
                eraseEcho(m);
            }
            line.clear();
        } else if (key >= 32 && key != deleteCharacter && line.size() < longestLine) {
            line.push_back(static_cast<char>(key));
            writeText(std::string_view(&line.back(), 1));
        }
    }
}
