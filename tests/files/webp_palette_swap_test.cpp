// A picture coded once by libwebp, given other colours: decoded, every pixel shows its
// register's new colour, whatever codes libwebp chose for the colour table.
#include "files/webp_palette_swap.h"

#include <gtest/gtest.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Colours = std::array<std::uint32_t, 256>;

// The same arguments give the same picture, since the state starts from a fixed number. Every
// value is below `registers`, which must be 1 to 256: zero would divide by zero, and more would
// not fit a byte.
std::vector<std::uint8_t> registersOf(int width, int height, int registers) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t state = 99;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition. The noise is taken from the upper
        // bits because the low bits of such a generator repeat after a few steps.
        state = state * 1103515245u + 12345u;
        // Runs and gradients, as a pattern has, with some noise.
        const auto smooth = static_cast<std::uint32_t>(i % static_cast<std::size_t>(width) / 3);
        // Without noise the register grows by one every three columns: at width 61 and 20
        // registers, columns 0 to 2 give 0, column 59 gives 19 and column 60 gives 20 % 20 = 0.
        // About one pixel in four has noise added before the remainder is taken.
        pixels[i] =
            static_cast<std::uint8_t>((smooth + ((state >> 16) % 4 == 0 ? state >> 20 : 0)) %
                                      static_cast<std::uint32_t>(registers));
    }
    return pixels;
}

// The VP8L data that libwebp makes of the registers shown in `colours`.
Bytes codedByLibwebp(const std::vector<std::uint8_t> &pixels, int width, int height,
                     const Colours &colours) {
    std::vector<std::uint8_t> bgra;
    for (const std::uint8_t r : pixels) {
        // Lowest byte first turns 0xAARRGGBB into the order B, G, R, A that the encoder reads:
        // 0xFF010305 becomes 05 03 01 FF.
        for (int shift : {0, 8, 16, 24}) {
            bgra.push_back(static_cast<std::uint8_t>(colours[r] >> shift));
        }
    }
    std::uint8_t *file = nullptr;
    const std::size_t size = WebPEncodeLosslessBGRA(bgra.data(), width, height, width * 4, &file);
    Bytes data;
    constexpr std::size_t headers = 20; // RIFF, then the VP8L chunk's own
    // The encoder returns 0 when it fails; the data then stays empty, which takeApart refuses, so
    // the calling test stops at its assertion.
    if (size > headers) {
        data.assign(file + headers, file + size);
    }
    WebPFree(file);
    return data;
}

// The colours (0xAARRGGBB) of the VP8L data's pixels, as libwebp decodes them.
std::vector<std::uint32_t> decoded(const Bytes &vp8l, int width, int height) {
    Bytes file = {'R', 'I', 'F', 'F', 0,   0,   0, 0, 'W', 'E',
                  'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0,   0};
    const auto put32 = [&file](std::size_t at, std::size_t value) {
        for (int b = 0; b < 4; ++b) {
            file[at + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    };
    // The chunk's size leaves out the padding byte and the RIFF size counts it, so one is written
    // before the padding and the other after. For 101 bytes of data, offset 16 holds 101, the file
    // grows from 121 to 122 bytes and offset 4 holds 114.
    put32(16, vp8l.size());
    file.insert(file.end(), vp8l.begin(), vp8l.end());
    if (file.size() % 2 != 0) {
        file.push_back(0);
    }
    put32(4, file.size() - 8);
    int w = 0, h = 0;
    std::uint8_t *bgra = WebPDecodeBGRA(file.data(), file.size(), &w, &h);
    std::vector<std::uint32_t> colours;
    // A failed decoding or a wrong size gives an empty list, which the callers' comparisons with
    // the expected pixels then reject.
    if (bgra != nullptr && w == width && h == height) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
             ++i) {
            std::uint32_t c = 0;
            for (int b = 0; b < 4; ++b) {
                c |= std::uint32_t{bgra[4 * i + static_cast<std::size_t>(b)]} << (8 * b);
            }
            colours.push_back(c);
        }
    }
    WebPFree(bgra);
    return colours;
}

TEST(PaletteSwap, EveryPixelShowsItsRegistersNewColour) {
    const struct {
        int width, height, registers;
    } cases[] = {
        {61, 47, 20},   // a table of 20 colours
        {7, 3, 2},      // two colours: eight pixels packed in a byte
        {33, 9, 16},    // sixteen: two in a byte
        {512, 256, 256} // every register
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<std::uint8_t> pixels = registersOf(c.width, c.height, c.registers);
        Colours distinct{};
        for (std::uint32_t r = 0; r < 256; ++r) {
            // The low byte is 5 * r modulo 256, different for each r because 5 is odd, so no two
            // registers share a colour and each table entry points to one register. Register 2
            // gets 0xFF02060A.
            distinct[r] = 0xFF000000u | (r * 0x010305u & 0xFFFFFF) | r << 16;
        }
        const Bytes coded = codedByLibwebp(pixels, c.width, c.height, distinct);
        // Taken apart once and used for three recolourings below, so withColours must leave
        // `apart` as it was.
        const auto apart = takeApart(coded, distinct);
        ASSERT_TRUE(apart.has_value()) << "coded through a colour table";
        EXPECT_EQ(decoded(withColours(*apart, distinct), c.width, c.height).size(), pixels.size());
        // Turned, with colours repeated, and some see-through.
        for (const int turn : {1, 77}) {
            Colours turned{};
            for (std::size_t r = 0; r < 256; ++r) {
                // Registers 128 apart get the same colour: with turn 77, registers 60 and 188 both
                // show distinct[9]. Only the picture of 256 registers has pixels of both halves,
                // so only there can two used table entries become equal.
                turned[r] = distinct[(r + static_cast<std::size_t>(turn)) % 128];
            }
            turned[1] = 0x80123456u;
            std::vector<std::uint32_t> expected;
            for (const std::uint8_t r : pixels) {
                expected.push_back(turned[r]);
            }
            EXPECT_EQ(decoded(withColours(*apart, turned), c.width, c.height), expected)
                << "turned by " << turn;
        }
    }
}

TEST(PaletteSwap, APictureCodedWithoutAColourTableIsRefused) {
    const Colours none{};
    // The VP8L signature byte followed by zeros: the bit that would announce a first transform is
    // 0, so there is no colour table.
    EXPECT_FALSE(takeApart(Bytes{0x2F, 0, 0, 0, 0, 0}, none));
    EXPECT_FALSE(takeApart(Bytes{}, none));
    Colours distinct{};
    for (std::uint32_t r = 0; r < 256; ++r) {
        distinct[r] = 0xFF000000u | r;
    }
    const std::vector<std::uint8_t> pixels = registersOf(20, 10, 5);
    const Bytes coded = codedByLibwebp(pixels, 20, 10, distinct);
    Colours other = distinct;
    // Register 3 is in the picture, as columns 9 to 11 show it wherever no noise is added. The
    // coded table therefore holds 0xFF000003, which `other` no longer has.
    other[3] = 0xFF999999u;
    EXPECT_FALSE(takeApart(coded, other)) << "a colour of the table that no register has";
}

} // namespace
