/*
 * Turns the bytes a terminal sends into PC keys, and screen contents into the escape sequences
 * that show them, with no input or output of its own. KeyDecoder collects bytes and decodes from
 * the front of its buffer; the first bytes choose the decoder, and a length of 0 means wait for
 * more. FrameEncoder compares each new frame with what it last sent and writes the differences.
 * Its position and colour tracking starts afresh with each frame, while its record of the shown
 * cells lasts until the size or the mode changes or it is invalidated.
 */
#include "platform/terminal/terminal_codec.h"

#include "platform/host/keytable.h"
#include "platform/host/video_output.h"
#include "platform/pc/ansi.h"
#include "platform/pc/code_page.h"

#include <algorithm>
#include <array>
#include <optional>

namespace terminal {

// ---- keys ----

namespace {

constexpr std::uint8_t esc = 27;

KeyEntry plainKey(std::uint8_t character) {
    return {character, scanCodeForCharacter(character)};
}

KeyEntry extendedKey(std::uint8_t scanCode) {
    return {0, scanCode};
}

// The modifiers of an xterm key sequence's second parameter: 1 plus 1 for Shift, 2 for
// Alt and 4 for Ctrl.
Modifiers modifiersOf(int parameter) {
    // Parameter 6 gives bits 5, which is Shift and Ctrl; 0 and 1 both mean no modifier.
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 4) != 0, (bits & 2) != 0};
}

KeyEntry functionKey(int number, int modifier) {
    return extendedKey(functionKeyScanCode(number, modifiersOf(modifier)));
}

KeyEntry cursorKey(std::uint8_t scanCode, int modifier) {
    return extendedKey(cursorKeyScanCode(scanCode, modifiersOf(modifier)));
}

// Alt with a character: 0 and the scan code of the key, as the PC gives it.
std::optional<KeyEntry> altKey(std::uint8_t character) {
    KeyEntry key{};
    // Both codes a terminal may send for Backspace count. Space is left out here because
    // decodeEscKey deals with it first.
    if (character == 127 || character == 8) {
        key = extendedKey(scan::backspace);
    } else if (character > 32 && character < 127) {
        key = extendedKey(altScanCode(scanCodeForCharacter(character)));
    }
    // Scan code 0 marks a character without an Alt form; the caller then decides what becomes of
    // the Esc.
    if (key.scanCode == 0) {
        return std::nullopt;
    }
    return key;
}

// The key of a control sequence "Esc [ parameters final".
std::optional<KeyEntry> csiKey(std::string_view parameters, char final) {
    // An omitted key number reads as 0 and an omitted modifier as 1, which means none. "1;5" with
    // final 'A' yields 1 and 5, so Ctrl+Up.
    int numbers[2] = {0, 1};
    int count = 0;
    int value = 0;
    bool digits = false;
    for (char c : parameters) {
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing the int; 10000 matches no key
            // number.
            value = std::min(value * 10 + (c - '0'), 10000);
            digits = true;
        } else if (c == ';') {
            // Parameters after the second are counted but not stored, so they can't write past the
            // array.
            if (count < 2) {
                numbers[count] = digits ? value : (count == 0 ? 0 : 1);
            }
            ++count;
            value = 0;
            digits = false;
        } else {
            return std::nullopt; // private sequences (mouse reports and the like) are no keys
        }
    }
    // No semicolon follows the last parameter, so it is stored here. After "5;" nothing is pending
    // and the modifier stays 1.
    if (count < 2 && digits) {
        numbers[count] = value;
    }
    const int modifier = numbers[1];
    switch (final) {
    case 'A':
        return cursorKey(scan::up, modifier);
    case 'B':
        return cursorKey(scan::down, modifier);
    case 'C':
        return cursorKey(scan::right, modifier);
    case 'D':
        return cursorKey(scan::left, modifier);
    case 'H':
        return cursorKey(scan::home, modifier);
    case 'F':
        return cursorKey(scan::end, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return functionKey(final - 'P' + 1, modifier);
    case 'Z':
        return extendedKey(scan::tab); // Shift+Tab
    case '~':
        break;
    default:
        return std::nullopt;
    }
    // Home, Ins, Del, End, Page Up, Page Down; 7 and 8 are Home and End on some terminals.
    constexpr std::uint8_t editingKeys[] = {scan::home,   scan::insert,   scan::del,  scan::end,
                                            scan::pageUp, scan::pageDown, scan::home, scan::end};
    // The number is one-based: "3~" picks the entry at index 2, Del.
    if (numbers[0] >= 1 && numbers[0] <= 8) {
        return cursorKey(editingKeys[numbers[0] - 1], modifier);
    }
    // F1..F5 are 11..15, F6..F10 17..21, F11 and F12 23 and 24.
    constexpr int functionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    // The position in the table gives the function key: 17 stands at index 5 and becomes F6. A
    // number in a gap, such as 16, is no key.
    const auto *at = std::find(std::begin(functionNumbers), std::end(functionNumbers), numbers[0]);
    if (at == std::end(functionNumbers)) {
        return std::nullopt;
    }
    return functionKey(static_cast<int>(at - std::begin(functionNumbers)) + 1, modifier);
}

// The key of "Esc O final", the form of F1..F4 and of the cursor keys in application mode.
std::optional<KeyEntry> ss3Key(char final) {
    switch (final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return functionKey(final - 'P' + 1, 1);
    case 'M':
        return plainKey(13); // Enter on the keypad
    default:
        // With empty parameters the modifier is 1, so the cursor keys, Home and End come out
        // plain.
        return csiKey({}, final);
    }
}

// A single byte that is no part of a sequence.
KeyEntry byteKey(std::uint8_t byte) {
    // Line feed and Ctrl+H arrive as bytes 10 and 8, so they can't be told from Enter and
    // Backspace here.
    switch (byte) {
    case 13:
    case 10:
        return {13, scan::enter};
    case 127:
    case 8:
        return {8, scan::backspace};
    case 0:
        return {' ', scan::space}; // Ctrl+Space
    default:
        return plainKey(byte);
    }
}

// The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and fail
// the range checks.
std::uint8_t byteAt(std::string_view bytes, std::size_t i) {
    return static_cast<std::uint8_t>(bytes[i]);
}

// Esc and one character, when no more bytes come: what the user typed was Alt with it.
DecodedKey altOf(char character, std::size_t length) {
    // The length counts even when there is no Alt key, so the bytes are used up and decoding moves
    // on.
    return {length, altKey(static_cast<std::uint8_t>(character))};
}

constexpr DecodedKey waitForMore{};

// Needs at least one byte, which the loop in KeyDecoder::take ensures. "Esc [" and "Esc O" are
// tested before the general Esc case, since they could also be Alt with that character.
DecodedKey decodeKey(std::string_view bytes, bool complete) {
    const std::uint8_t first = byteAt(bytes, 0);
    if (first >= 0x80) {
        return decodeUtf8(bytes, complete);
    }
    if (first != esc) {
        return {1, byteKey(first)};
    }
    if (bytes.size() >= 2 && bytes[1] == '[') {
        return decodeCsi(bytes, complete);
    }
    if (bytes.size() >= 2 && bytes[1] == 'O') {
        return decodeSs3(bytes, complete);
    }
    return decodeEscKey(bytes, complete);
}

} // namespace

DecodedKey decodeUtf8(std::string_view bytes, bool complete) {
    // The first byte tells how long the character is; a shorter buffer waits unless no more bytes
    // are coming.
    if (bytes.size() < utf8Length(byteAt(bytes, 0)) && !complete) {
        return waitForMore;
    }
    std::size_t length = 0;
    const KeyEntry key = typedCharacterEntry(nextUtf8Character(bytes, length));
    // Character 0 stands for no typed key here; the bytes are still taken so that they don't block
    // those after them.
    if (key.character == 0) {
        return {length, std::nullopt};
    }
    return {length, key};
}

DecodedKey decodeCsi(std::string_view bytes, bool complete) {
    // "Esc [ [ A".."Esc [ [ E" are F1..F5 on the Linux console.
    const bool linuxFunctionKey = bytes.size() > 2 && bytes[2] == '[';
    // The second '[' must be skipped, because it lies outside the parameter range and would itself
    // be taken as the final character.
    std::size_t end = linuxFunctionKey ? 3 : 2;
    // Parameter and intermediate bytes run from 0x20 to 0x3F; the first byte outside ends the
    // sequence. For "Esc [ 1 ; 5 A" the scan stops at index 5, so the length is 6 and the
    // parameters are "1;5".
    while (end < bytes.size() && byteAt(bytes, end) >= 0x20 && byteAt(bytes, end) < 0x40) {
        ++end;
    }
    if (end >= bytes.size()) {
        if (!complete) {
            return waitForMore;
        }
        if (bytes.size() == 2) {
            return altOf('[', 2);
        }
        return {bytes.size(), std::nullopt}; // a sequence cut short is dropped
    }
    const char final = bytes[end];
    // Only a letter directly after the second '[' counts. Any other ending goes to csiKey, which
    // meets that '[' among the parameters and returns no key.
    if (linuxFunctionKey && end == 3 && final >= 'A' && final <= 'E') {
        return {end + 1, functionKey(final - 'A' + 1, 1)};
    }
    return {end + 1, csiKey(bytes.substr(2, end - 2), final)};
}

DecodedKey decodeSs3(std::string_view bytes, bool complete) {
    // Relies on decodeKey having seen both Esc and 'O'. Two bytes alone may be Alt+O or the start
    // of a longer sequence, and only `complete` settles which.
    if (bytes.size() == 2) {
        return complete ? altOf('O', 2) : waitForMore;
    }
    return {3, ss3Key(bytes[2])};
}

DecodedKey decodeEscKey(std::string_view bytes, bool complete) {
    if (bytes.size() == 1) {
        return complete ? DecodedKey{1, plainKey(esc)} : waitForMore;
    }
    const char second = bytes[1];
    if (second == ' ') {
        return {2, KeyEntry{' ', scan::space}}; // Alt+Space
    }
    // Alt+Enter switches a window to full screen; a terminal has no use for it.
    if (second == '\r') {
        return {2, std::nullopt};
    }
    if (const auto key = altKey(static_cast<std::uint8_t>(second))) {
        return {2, key};
    }
    // Esc before a key that has no Alt form (another Esc, a control key): both keys.
    return {1, plainKey(esc)};
}

void KeyDecoder::feed(std::string_view bytes) {
    buffer.append(bytes);
}

// Decodes key after key until the buffer is empty or its front is incomplete. What is left stays
// for the next call, so a sequence split over two reads still gives one key.
std::vector<KeyEntry> KeyDecoder::take(bool flushPending) {
    std::vector<KeyEntry> keys;
    std::size_t at = 0;
    while (at < buffer.size()) {
        const DecodedKey decoded = decodeKey(std::string_view(buffer).substr(at), flushPending);
        if (decoded.length == 0) {
            break;
        }
        if (decoded.key) {
            keys.push_back(*decoded.key);
        }
        at += decoded.length;
    }
    // Erased once after the loop, since the views handed to the decoders point into the buffer.
    buffer.erase(0, at);
    return keys;
}

// ---- picture ----

PictureArea pictureArea(int terminalColumns, int terminalRows) {
    terminalColumns = std::max(terminalColumns, 1);
    terminalRows = std::max(terminalRows, 1);
    // columns : 2 * rows = 4 : 3, so columns = 8 * rows / 3.
    const int rows = std::max(1, std::min(terminalRows, 3 * terminalColumns / 8));
    // Adding 1 before dividing by 3 rounds to the nearest column.
    const int columns = std::clamp((8 * rows + 1) / 3, 1, terminalColumns);
    return {(terminalColumns - columns) / 2, (terminalRows - rows) / 2, columns, rows};
}

ColourDepth colourDepthFor(const char *colorterm) {
    // A string_view must not be built from a null pointer, so an unset variable is replaced first.
    const std::string_view value = colorterm != nullptr ? colorterm : "";
    return value == "truecolor" || value == "24bit" ? ColourDepth::direct : ColourDepth::indexed256;
}

namespace {
constexpr int cubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The limits lie midway between neighbouring levels. From 115 on the levels are 40 apart, so 154
// gives index 2 (level 135) and 155 gives 3 (level 175).
int nearestCubeIndex(int value) {
    if (value < 48) {
        return 0;
    }
    if (value < 115) {
        return 1;
    }
    return (value - 35) / 40;
}

int squared(int value) {
    return value * value;
}
} // namespace

// Finds the best cube colour and the best grey separately and keeps the one with the smaller
// squared distance; a tie goes to the cube. For 128, 128, 128 the cube offers 135 at distance 147,
// while grey step 12 is exactly 128, so the result is 244.
std::uint8_t nearest256(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    const int r = nearestCubeIndex(red);
    const int g = nearestCubeIndex(green);
    const int b = nearestCubeIndex(blue);
    const int cubeDistance = squared(cubeLevels[r] - red) + squared(cubeLevels[g] - green) +
                             squared(cubeLevels[b] - blue);
    const int average = (red + green + blue) / 3;
    const int grey = std::clamp((average - 3) / 10, 0, 23);
    const int greyLevel = 8 + 10 * grey;
    const int greyDistance =
        squared(greyLevel - red) + squared(greyLevel - green) + squared(greyLevel - blue);
    if (greyDistance < cubeDistance) {
        return static_cast<std::uint8_t>(232 + grey);
    }
    return static_cast<std::uint8_t>(16 + 36 * r + 6 * g + b);
}

// ---- frames ----

namespace {
// A colour with this bit is one of the terminal's 16 text colours (0..15).
constexpr std::uint32_t textColourBit = 0x8000'0000u;
// No drawn cell can have this value, as each half of a real code holds at most 24 bits, so a cell
// marked with it is always sent.
constexpr std::uint64_t unknownCell = ~std::uint64_t{0};
constexpr char32_t upperHalf = 0x2580;
constexpr char32_t lowerHalf = 0x2584;

void appendNumber(std::string &out, unsigned value) {
    out += std::to_string(value);
}
} // namespace

void FrameEncoder::resize(int columns, int rows) {
    terminalColumns = std::max(columns, 1);
    terminalRows = std::max(rows, 1);
    invalidate();
}

// The stored cells may stay stale: both drawing methods check `shown` before they trust them.
void FrameEncoder::invalidate() {
    shown = Shown::nothing;
}

// Position and colours count as unknown at the start, so a frame doesn't depend on where the
// cursor was left or which colours were set before it.
void FrameEncoder::startFrame() {
    out.clear();
    atRow = -1;
    atColumn = -1;
    coloursKnown = false;
}

void FrameEncoder::moveTo(int row, int column) {
    if (row == atRow && column == atColumn) {
        return;
    }
    out += "\x1b[";
    // Within a row a relative step is enough. Otherwise the position is absolute and one-based:
    // row 4, column 9 is sent as "5;10H".
    if (row == atRow && column > atColumn) {
        appendNumber(out, static_cast<unsigned>(column - atColumn));
        out += 'C';
    } else {
        appendNumber(out, static_cast<unsigned>(row + 1));
        out += ';';
        appendNumber(out, static_cast<unsigned>(column + 1));
        out += 'H';
    }
    atRow = row;
    atColumn = column;
}

// The result is also what the cells are compared by, so in 256-colour mode two shades with the
// same palette number count as no change.
std::uint32_t FrameEncoder::colourOf(std::uint32_t rgb) const {
    if (depth == ColourDepth::direct) {
        return rgb;
    }
    return nearest256(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb));
}

// Appends only the parameters; setColours puts the start and the closing 'm' round them, so that
// both colours can share one sequence.
void FrameEncoder::colourCode(bool fore, std::uint32_t colour) {
    if ((colour & textColourBit) != 0) {
        const auto number = static_cast<int>(colour & 15u);
        appendNumber(
            out, static_cast<unsigned>(fore ? ansi::foreground(number) : ansi::background(number)));
        return;
    }
    out += fore ? "38;" : "48;";
    if (depth == ColourDepth::direct) {
        out += "2;";
        appendNumber(out, (colour >> 16) & 0xFF);
        out += ';';
        appendNumber(out, (colour >> 8) & 0xFF);
        out += ';';
        appendNumber(out, colour & 0xFF);
    } else {
        out += "5;";
        appendNumber(out, colour & 0xFF);
    }
}

// Sends only the colours that differ from the last ones set in this frame, or both when none are
// known yet.
void FrameEncoder::setColours(std::uint32_t fore, std::uint32_t back) {
    const bool foreChanges = !coloursKnown || fore != foreground;
    const bool backChanges = !coloursKnown || back != background;
    if (!foreChanges && !backChanges) {
        return;
    }
    out += "\x1b[";
    if (foreChanges) {
        colourCode(true, fore);
    }
    if (backChanges) {
        if (foreChanges) {
            out += ';';
        }
        colourCode(false, back);
    }
    out += 'm';
    foreground = fore;
    background = back;
    coloursKnown = true;
}

// Returns the sequences for the changed cells, or an empty string if none changed. Cells are
// compared by final colour, so a change of palette alone also redraws the cells it affects.
std::string FrameEncoder::graphics(const FrameBuffer &pixels, const Palette &dac) {
    startFrame();
    const PictureArea area = pictureArea(terminalColumns, terminalRows);
    const auto cellCount = static_cast<std::size_t>(area.columns * area.rows);
    if (shown != Shown::graphics || cellCodes.size() != cellCount) {
        // Hide the cursor and fill the terminal with black, the border round the picture.
        out += "\x1b[?25l\x1b[0m";
        // Black is set before the erase because terminals commonly fill erased cells with the
        // current background colour.
        setColours(colourOf(0), colourOf(0));
        out += "\x1b[2J";
        cellCodes.assign(cellCount, unknownCell);
        shown = Shown::graphics;
    }

    std::array<std::uint32_t, 256> rgb{};
    for (std::size_t r = 0; r < rgb.size(); ++r) {
        // Looking up the 256 registers once per frame spares a conversion for every pixel.
        rgb[r] = registerColour(dac, static_cast<int>(r));
    }
    // Each pixel of the terminal shows the average colour of the screen pixels it covers.
    const auto spanStart = [](int index, int count, int size) { return index * size / count; };
    const auto average = [&](int tx, int ty) {
        const int x0 = spanStart(tx, area.columns, screenWidth);
        // Where the terminal is finer than the screen, neighbouring spans can start at the same
        // pixel. The minimum of one pixel keeps the area, and so the divisor below, above 0.
        const int x1 = std::max(x0 + 1, spanStart(tx + 1, area.columns, screenWidth));
        const int y0 = spanStart(ty, 2 * area.rows, screenHeight);
        const int y1 = std::max(y0 + 1, spanStart(ty + 1, 2 * area.rows, screenHeight));
        unsigned red = 0, green = 0, blue = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t c = rgb[pixels[static_cast<std::size_t>(y * screenWidth + x)]];
                red += (c >> 16) & 0xFF;
                green += (c >> 8) & 0xFF;
                blue += c & 0xFF;
            }
        }
        const auto n = static_cast<unsigned>((x1 - x0) * (y1 - y0));
        // Adding half the divisor rounds to nearest: a sum of 7 over 2 pixels gives 4, not 3.
        return colourOf(((red + n / 2) / n) << 16 | ((green + n / 2) / n) << 8 |
                        ((blue + n / 2) / n));
    };

    for (int row = 0; row < area.rows; ++row) {
        for (int column = 0; column < area.columns; ++column) {
            const std::uint32_t upper = average(column, 2 * row);
            const std::uint32_t lower = average(column, 2 * row + 1);
            const std::uint64_t code = std::uint64_t{upper} << 32 | lower;
            std::uint64_t &shownCode =
                cellCodes[static_cast<std::size_t>(row * area.columns + column)];
            // A skipped cell leaves the tracked position behind, and the next moveTo bridges the
            // gap.
            if (code == shownCode) {
                continue;
            }
            shownCode = code;
            moveTo(area.top + row, area.left + column);
            if (upper == lower) {
                // A space shows only the background, so the foreground is kept as it is to avoid
                // sending a needless change.
                setColours(coloursKnown ? foreground : upper, upper);
                out += ' ';
            } else if (coloursKnown && foreground == lower && background == upper) {
                appendUtf8(out, lowerHalf);
            } else {
                setColours(upper, lower);
                appendUtf8(out, upperHalf);
            }
            // After the last column terminals differ on whether the cursor has wrapped, so the
            // position is marked unknown and the next move is absolute.
            if (++atColumn >= terminalColumns) {
                atRow = -1;
            }
        }
    }
    return out;
}

std::string FrameEncoder::text(const std::array<TextCell, textColumns * textRows> &cells,
                               int cursorRow, int cursorColumn) {
    startFrame();
    const bool full = shown != Shown::text;
    if (full) {
        out += "\x1b[0m\x1b[2J";
        shown = Shown::text;
    }
    bool written = full;
    // A smaller terminal shows the top left part of the text screen; the rest is not sent.
    const int rows = std::min(textRows, terminalRows);
    const int columns = std::min(textColumns, terminalColumns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto index = static_cast<std::size_t>(row * textColumns + column);
            const TextCell cell = cells[index];
            if (!full && cell == textShown[index]) {
                continue;
            }
            written = true;
            moveTo(row, column);
            // The low four bits are the foreground and the next three the background: 0x1E gives
            // 14 on 1. The top bit is not used.
            setColours(textColourBit | (cell.attribute & 0x0Fu),
                       textColourBit | ((cell.attribute >> 4) & 0x07u));
            appendUtf8(out, cp437ToUnicode(cell.character));
            if (++atColumn >= terminalColumns) {
                atRow = -1;
            }
        }
    }
    // Cells outside a small terminal are stored too; that does no harm, since resize forces a full
    // drawing.
    textShown = cells;
    // Writing cells moves the terminal's cursor, so it has to be put back even if its own place is
    // unchanged.
    if (written || cursorRow != cursorShownRow || cursorColumn != cursorShownColumn) {
        if (cursorRow < terminalRows && cursorColumn < terminalColumns) {
            // Forces an absolute move to the cursor's place, whatever position was tracked.
            atRow = -1;
            moveTo(cursorRow, cursorColumn);
            out += "\x1b[?25h";
        } else {
            out += "\x1b[?25l";
        }
        cursorShownRow = cursorRow;
        cursorShownColumn = cursorColumn;
    }
    return out;
}

} // namespace terminal
