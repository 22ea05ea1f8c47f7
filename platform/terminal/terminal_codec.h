// The pure parts of the terminal backend: the byte sequences that a terminal sends for
// keys, turned into PC keys; the place of the picture on the terminal; the choice of
// colours; and the escape sequences that draw a frame, only where it changed.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// ---- keys ----

// The key that a terminal sends as byte 3 (Ctrl+C); the backend ends the program on it.
constexpr KeyEntry interruptKey{3, 46};

// One key decoded from the front of the bytes read: how many bytes it took, and the key they
// make, or none where they make no key (a mouse report, a character the PC cannot show).
// A length of 0 means the key's bytes are not all there yet.
struct DecodedKey {
    std::size_t length = 0;
    std::optional<KeyEntry> key;
};

// The decoders of the kinds of input, each given the bytes from the first of its key on;
// `complete` says that no more bytes come, so that what was begun is taken as typed.
// A UTF-8 character, as the code page has it.
DecodedKey decodeUtf8(std::string_view bytes, bool complete);
// A control sequence "Esc [ parameters final": cursor, editing and function keys.
DecodedKey decodeCsi(std::string_view bytes, bool complete);
// "Esc O final": F1..F4 and the cursor keys in application mode.
DecodedKey decodeSs3(std::string_view bytes, bool complete);
// Esc alone, or Esc before a character: that character with Alt.
DecodedKey decodeEscKey(std::string_view bytes, bool complete);

// Turns the bytes read from a terminal into PC keys: the character and scan code the
// BIOS would give. Escape sequences become extended keys (character 0 and the scan
// code); Esc followed by a character is that character with Alt.
class KeyDecoder {
  public:
    void feed(std::string_view bytes);
    // The keys complete so far. A trailing Esc, or the start of a sequence, stays pending
    // until more bytes come, unless `flushPending` is set: then a lone Esc is the Esc key.
    std::vector<KeyEntry> take(bool flushPending);
    bool pending() const { return !buffer.empty(); }

  private:
    std::string buffer;
};

// ---- picture ----

// The picture's place on the terminal, in cells. Each cell shows two pixels, one above
// the other, so the picture is `columns` by 2 * `rows` square pixels and keeps the 4:3
// shape of the screen when a cell is twice as tall as it is wide.
struct PictureArea {
    int left = 0;
    int top = 0;
    int columns = 0;
    int rows = 0;
    bool operator==(const PictureArea &) const = default;
};
PictureArea pictureArea(int terminalColumns, int terminalRows);

enum class ColourDepth { direct, indexed256 };
// 24-bit colour where COLORTERM says the terminal has it, else the 256-colour palette.
ColourDepth colourDepthFor(const char *colorterm);
// The nearest colour of the 256-colour palette's colour cube and grey ramp (16..255).
std::uint8_t nearest256(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Draws the machine's screen on a terminal of a given size. It remembers what the
// terminal shows, so each frame sends only the cells that changed.
class FrameEncoder {
  public:
    explicit FrameEncoder(ColourDepth colourDepth) : depth(colourDepth) {}
    // A new terminal size; the next frame is drawn in full.
    void resize(int columns, int rows);
    // The next frame is drawn in full (the terminal's contents are unknown).
    void invalidate();
    std::string graphics(const FrameBuffer &pixels, const Palette &dac);
    std::string text(const std::array<TextCell, textColumns * textRows> &cells, int cursorRow,
                     int cursorColumn);

  private:
    enum class Shown { nothing, text, graphics };
    ColourDepth depth;
    int terminalColumns = 80;
    int terminalRows = 24;
    Shown shown = Shown::nothing;
    std::vector<std::uint64_t> cellCodes; // graphics: upper and lower colour of each cell
    std::array<TextCell, textColumns * textRows> textShown{};
    int cursorShownRow = -1;
    int cursorShownColumn = -1;

    // The terminal's state while one frame is written.
    std::string out;
    int atRow = -1;
    int atColumn = -1;
    std::uint32_t foreground = 0;
    std::uint32_t background = 0;
    bool coloursKnown = false;
    void startFrame();
    void moveTo(int row, int column);
    void setColours(std::uint32_t fore, std::uint32_t back);
    void colourCode(bool fore, std::uint32_t colour);
    std::uint32_t colourOf(std::uint32_t rgb) const;
};

} // namespace terminal
