// A small model of a terminal: it reads the escape sequences that the frame encoder
// writes and keeps what each cell shows, so tests compare pictures, not byte streams.
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Colours are kept in the form in which they were sent, so direct red, "rgb 255 0 0", and palette
// red, "index 196", count as different.
struct ModelCell {
    char32_t glyph = ' ';
    std::string foreground = "default"; // "rgb r g b", "index n" or "ansi n"
    std::string background = "default";
    bool operator==(const ModelCell &) const = default;
};

// Holds the cells, the cursor and the current colours, and changes them as apply reads bytes.
// Anything it doesn't know throws, so a test fails on unexpected output instead of passing over
// it. Rows and columns count from 0 here, but from 1 in the escape sequences.
class ScreenModel {
  public:
    ScreenModel(int width, int height)
        : columns(width), rows(height), cells(static_cast<std::size_t>(width * height)) {}

    int columns;
    int rows;
    std::vector<ModelCell> cells;
    int cursorRow = 0;
    int cursorColumn = 0;
    bool cursorVisible = true;

    const ModelCell &at(int row, int column) const {
        // Cells are stored row by row: with 100 columns, row 2, column 20 is cell 220.
        return cells.at(static_cast<std::size_t>(row * columns + column));
    }

    // The colours of a cell's upper and lower half, whatever glyph shows them.
    std::string upper(int row, int column) const { return half(at(row, column), true); }
    std::string lower(int row, int column) const { return half(at(row, column), false); }

    // What every cell looks like: its upper and lower colour (text cells: glyph and colours).
    std::vector<std::string> looks() const {
        std::vector<std::string> result;
        for (const ModelCell &cell : cells) {
            // An upper half block in red on blue looks the same as a lower one in blue on red.
            // Comparing the halves leaves the encoder free to use either, or a space where both
            // halves match.
            if (cell.glyph == U' ' || cell.glyph == U'\u2580' || cell.glyph == U'\u2584') {
                result.push_back(half(cell, true) + " / " + half(cell, false));
            } else {
                result.push_back(std::to_string(cell.glyph) + " " + cell.foreground + " " +
                                 cell.background);
            }
        }
        return result;
    }

    // Cursor and colours carry over to the next call, so updates must be applied in order. A
    // sequence may not be split between two calls: the missing byte makes at() throw.
    void apply(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0x1b) {
                i = escape(bytes, i);
            } else {
                i = glyph(bytes, i);
            }
        }
    }

  private:
    // The colours set last; a written glyph takes both.
    std::string foreground = "default";
    std::string background = "default";

    static std::string half(const ModelCell &cell, bool upperHalf) {
        switch (cell.glyph) {
        case U' ':
            return cell.background;
        case U'\u2580':
            return upperHalf ? cell.foreground : cell.background;
        case U'\u2584':
            return upperHalf ? cell.background : cell.foreground;
        default:
            throw std::logic_error("not a half-block cell");
        }
    }

    std::size_t glyph(std::string_view bytes, std::size_t i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Keeps the data bits of the first byte; each further byte adds six. E2 96 80 gives 2,
        // then 0x96, then 0x2580, the upper half block.
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<unsigned char>(bytes.at(i + k)) & 0x3F);
        }
        if (c < 32) {
            throw std::logic_error("control character written: " + std::to_string(c));
        }
        // Cursor movements are not checked themselves; a position outside matters only when
        // something is written there.
        if (cursorRow < 0 || cursorRow >= rows || cursorColumn < 0 || cursorColumn >= columns) {
            throw std::logic_error("glyph written outside the terminal");
        }
        cells[static_cast<std::size_t>(cursorRow * columns + cursorColumn)] = {c, foreground,
                                                                               background};
        if (cursorColumn < columns - 1) {
            ++cursorColumn; // no wrap: the last column keeps the cursor
        }
        return i + length;
    }

    // Splits at semicolons and reads an empty piece as 0, so "1;" gives 1 and 0. Empty text gives
    // a single 0, which is why callers may use the first number without a check.
    static std::vector<int> numbers(std::string_view text) {
        std::vector<int> result;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find(';', start), text.size());
            const std::string_view piece = text.substr(start, end - start);
            result.push_back(piece.empty() ? 0 : std::stoi(std::string(piece)));
            start = end + 1;
        }
        return result;
    }

    std::size_t escape(std::string_view bytes, std::size_t i) {
        if (bytes.at(i + 1) != '[') {
            throw std::logic_error("unexpected escape sequence");
        }
        std::size_t end = i + 2;
        // Digits and semicolons lie below 0x40, so the first byte from 0x40 to 0x7E ends the
        // sequence.
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
            ++end;
        }
        const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
        const char final = bytes.at(end);
        if (!parameters.empty() && parameters[0] == '?') {
            // Mode 25 is cursor visibility, where h shows and any other ending hides. Other
            // private modes change no cell and are skipped.
            if (parameters == "?25") {
                cursorVisible = final == 'h';
            }
            return end + 1;
        }
        const std::vector<int> n = numbers(parameters);
        switch (final) {
        case 'H':
            // A missing or zero number counts as 1: "3;8H" goes to row 2, column 7 and a bare H to
            // the top left.
            cursorRow = (n.size() > 0 && n[0] > 0 ? n[0] : 1) - 1;
            cursorColumn = (n.size() > 1 && n[1] > 0 ? n[1] : 1) - 1;
            break;
        case 'C':
            cursorColumn += n[0] > 0 ? n[0] : 1;
            break;
        case 'J':
            // Clears the whole screen whatever the parameter says, in the current background, and
            // leaves the cursor where it is.
            for (ModelCell &cell : cells) {
                cell = {U' ', "default", background};
            }
            break;
        case 'm':
            graphicRendition(n);
            break;
        default:
            throw std::logic_error(std::string("unexpected control ") + final);
        }
        return end + 1;
    }

    void graphicRendition(const std::vector<int> &n) {
        // One sequence can set several colours. In 38;2;255;0;0;48;5;16 the first colour uses up
        // five numbers, so the next round starts at 48. Too few numbers make at() throw.
        for (std::size_t k = 0; k < n.size(); ++k) {
            const int code = n[k];
            if (code == 0) {
                foreground = background = "default";
            } else if (code == 38 || code == 48) {
                std::string &target = code == 38 ? foreground : background;
                if (n.at(k + 1) == 2) {
                    target = "rgb " + std::to_string(n.at(k + 2)) + " " +
                             std::to_string(n.at(k + 3)) + " " + std::to_string(n.at(k + 4));
                    k += 4;
                } else {
                    target = "index " + std::to_string(n.at(k + 2));
                    k += 2;
                }
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                foreground = "ansi " + std::to_string(code);
            } else if (code >= 40 && code <= 47) {
                background = "ansi " + std::to_string(code);
            } else {
                // Bold or bright backgrounds end up here too, so an encoder that starts to use
                // them needs a branch above.
                throw std::logic_error("unexpected rendition " + std::to_string(code));
            }
        }
    }
};
