// The pure parts of the terminal backend: the byte sequences that a terminal sends for
// keys, turned into PC keys; the place of the picture on the terminal; the choice of
// colours; and the escape sequences that draw a frame, only where it changed.
#pragma once

#include "platform/machine.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace terminal {

// ---- keys ----

// The key that a terminal sends as byte 3 (Ctrl+C); the backend ends the program on it.
constexpr KeyEntry interruptKey{3, 46};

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
