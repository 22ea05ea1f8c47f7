// PNG pictures: drawn patterns and saved pairs, read back with libpng.
#include "files/picture_files.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace render_test;

// Checks PNG files by decoding them again and comparing pixels and palette with their source. That
// source is a pair saved by the same run, a pair putPair makes by hand, or a formula that gives
// each row to writePng directly. The comparisons undo the scaling: a screen pixel is 5 by 6 PNG
// pixels at 4:3 and a single one when raw. None of the tests holds a stored picture, so a change
// of the drawn patterns alone does not break them.
class Png : public ScratchFolder {
  protected:
    // Both sizes count the 7 header bytes. A size below the whole file cuts its end off, which is
    // how the test of short files gets them.
    static void putPair(const std::string &base, std::size_t pixelBytes, std::size_t paletteBytes);
};

Bytes pixelsOf(const Bytes &pixelFile) {
    // Skips the header; the file must hold at least those 7 bytes, or the range would start past
    // its end.
    return Bytes(pixelFile.begin() + 7, pixelFile.end());
}

// Every PNG pixel is the screen pixel under it, `across` by `down` PNG pixels a screen pixel.
void expectPixels(const PngImage &image, const Bytes &screen, int across, int down) {
    ASSERT_EQ(image.rows.size(), static_cast<std::size_t>(200 * down));
    // Wrong pixels are counted and checked once, since a shifted picture at 4:3 could otherwise
    // report up to 1,920,000 failures.
    int wrong = 0;
    for (std::size_t y = 0; y < image.rows.size(); ++y) {
        ASSERT_EQ(image.rows[y].size(), static_cast<std::size_t>(320 * across));
        for (std::size_t x = 0; x < image.rows[y].size(); ++x) {
            // Whole division finds the screen pixel: at 5 by 6, y = 13 and x = 1599 give row 2 and
            // column 319, so index 2 * 320 + 319 = 959.
            const std::size_t under = (y / down) * 320 + x / across;
            wrong += image.rows[y][x] != screen[under] ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The PLTE colours: each 6-bit component c of the palette file as (c * 255 + 31) / 63.
void expectPlte(const PngImage &image, const Bytes &paletteFile) {
    ASSERT_EQ(image.plte.size(), 256u);
    for (std::size_t r = 0; r < 256; ++r) {
        // Adding 31 before the division by 63 rounds to the nearest value: 32 gives 8191 / 63 =
        // 130, and 63 gives exactly 255. Entry r starts at byte 7 + 3 * r, after the header.
        const png_color expected{static_cast<png_byte>((paletteFile[7 + 3 * r] * 255 + 31) / 63),
                                 static_cast<png_byte>((paletteFile[8 + 3 * r] * 255 + 31) / 63),
                                 static_cast<png_byte>((paletteFile[9 + 3 * r] * 255 + 31) / 63)};
        EXPECT_EQ(image.plte[r].red, expected.red) << r;
        EXPECT_EQ(image.plte[r].green, expected.green) << r;
        EXPECT_EQ(image.plte[r].blue, expected.blue) << r;
    }
}

TEST_F(Png, BothSizesHoldThePixelsAndThePalette) {
    // An empty size leaves --png-size out, and its expectations equal those of 4:3, which makes
    // 4:3 the default. Only raw needs the pixel shape noted in the file, as its 320 by 200 pixels
    // are not square on the screen.
    const struct {
        std::string size;
        int across, down;
        bool phys;
    } cases[] = {{"", 5, 6, false}, {"4:3", 5, 6, false}, {"raw", 1, 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size.empty() ? "default" : c.size);
        // Every round writes the same three names, so the second and third also test the replacing
        // of files that exist.
        std::vector<std::string> arguments = {"--seed", "21", "--out", "a", "--png", "a.png"};
        if (!c.size.empty()) {
            arguments.insert(arguments.end(), {"--png-size", c.size});
        }
        ASSERT_EQ(render(arguments).code, renderOk);
        const PngImage image = readPng("a.png");
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.width, static_cast<png_uint_32>(320 * c.across));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(200 * c.down));
        EXPECT_EQ(image.bitDepth, 8);
        EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
        // Compared with the pair this same run saved, so the test needs no knowledge of what seed
        // 21 draws.
        expectPlte(image, bytesOf("a.plt"));
        expectPixels(image, pixelsOf(bytesOf("a.bld")), c.across, c.down);
        EXPECT_EQ(image.hasPhys, c.phys);
        if (c.phys) {
            // 6 pixels a unit across and 5 down: a pixel is 5 wide for 6 tall.
            EXPECT_EQ(image.physX, 6u);
            EXPECT_EQ(image.physY, 5u);
            EXPECT_EQ(image.physUnit, PNG_RESOLUTION_UNKNOWN);
        }
        EXPECT_EQ(listing(), (std::set<std::string>{"a.bld", "a.plt", "a.png"}))
            << "the earlier files are replaced, no temporary file stays";
    }
}

// A pair made by hand: known colours, pixels that differ from their neighbours.
void Png::putPair(const std::string &base, std::size_t pixelBytes, std::size_t paletteBytes) {
    FrameBuffer pixels{};
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The values go 0, 2, 4, 7, 9 and wrap at 256. Pixels side by side differ by 2 or 3, and
        // those one row apart by 234 or 235 modulo 256, so a picture shifted by a column or a row
        // cannot match.
        pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    }
    Palette palette{};
    constexpr std::array<std::uint8_t, 6> components = {0, 1, 31, 32, 62, 63};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Six components fill two entries, so even entries are 0, 1, 31 and odd ones 32, 62, 63:
        // both ends of the range and the two values around its middle.
        palette[i] = components[i % components.size()];
    }
    Bytes pixelFile = pixelFileBytes(pixels);
    Bytes paletteFile = paletteFileBytes(palette);
    pixelFile.resize(pixelBytes);
    paletteFile.resize(paletteBytes);
    putFile(base + ".bld", pixelFile);
    putFile(base + ".plt", paletteFile);
}

TEST_F(Png, ASavedPairBecomesAPng) {
    putPair("pair", pixelFileSize, paletteFileSize);
    const RenderRun run = render({"--from", "pair", "--png", "pair.png", "--png-size", "raw"});
    ASSERT_EQ(run.code, renderOk);
    EXPECT_EQ(run.err, "") << "a whole pair has nothing to tell";
    const PngImage image = readPng("pair.png");
    ASSERT_TRUE(image.ok);
    expectPixels(image, pixelsOf(bytesOf("pair.bld")), 1, 1);
    ASSERT_EQ(image.plte.size(), 256u);
    // 0, 1, 31, 32, 62 and 63 widened.
    EXPECT_EQ(image.plte[0].red, 0);
    EXPECT_EQ(image.plte[0].green, 4);
    EXPECT_EQ(image.plte[0].blue, 125);
    EXPECT_EQ(image.plte[1].red, 130);
    EXPECT_EQ(image.plte[1].green, 251);
    EXPECT_EQ(image.plte[1].blue, 255);

    ASSERT_EQ(render({"--from", "pair", "--png", "big.png"}).code, renderOk);
    const PngImage big = readPng("big.png");
    EXPECT_EQ(big.width, 1600u);
    EXPECT_EQ(big.height, 1200u);
    expectPixels(big, pixelsOf(bytesOf("pair.bld")), 5, 6);
}

TEST_F(Png, ShortFilesGiveZerosWhereBytesAreMissing) {
    // Leaves 1000 pixels, which is three rows and 40 pixels of the fourth, and 30 palette bytes,
    // which is entries 0 to 9.
    putPair("short", 7 + 1000, 7 + 30);
    const RenderRun run = render({"--from", "short", "--png", "short.png", "--png-size", "raw"});
    ASSERT_EQ(run.code, renderOk);
    // The palette is told of before the pixels, and both sizes include the header.
    EXPECT_EQ(run.err, "render: short.plt: 37 of 777 bytes\n"
                       "render: short.bld: 1007 of 64007 bytes\n");
    const PngImage image = readPng("short.png");
    ASSERT_TRUE(image.ok);
    Bytes screen = pixelsOf(bytesOf("short.bld"));
    // The expected screen is the 1000 pixels that are there, filled up with zeros to 320 * 200.
    screen.resize(64000, 0);
    expectPixels(image, screen, 1, 1);
    ASSERT_EQ(image.plte.size(), 256u);
    // An odd entry, so its red is 32, widened to 130.
    EXPECT_EQ(image.plte[9].red, 130) << "entry 9 is in the file";
    for (std::size_t r = 10; r < 256; ++r) {
        EXPECT_EQ(image.plte[r].red + image.plte[r].green + image.plte[r].blue, 0) << r;
    }
}

} // namespace

namespace {

TEST_F(Png, BandsMadeOnAnyNumberOfThreadsJoinIntoTheSamePicture) {
    // Raw, 701-byte rows: bands of 1495 rows, so that 4000 rows make three, the last one
    // short, each primed with the rows before it. 4:3, 3501-byte rows: nine bands.
    Palette palette{};
    palette[3 * 50] = 63;
    for (const PngSize size : {PngSize::raw, PngSize::fourThree}) {
        // Raw gives two full bands and one of 4000 - 2 * 1495 = 1010 rows. At 4:3 the 400 rows
        // become 2400 in the file.
        const std::uint32_t height = size == PngSize::raw ? 4000 : 400;
        // Each row depends on y alone and the function keeps no state, so rows can be asked for in
        // any order and from several threads.
        const PictureRows picture{700, height, [](std::uint32_t y, std::uint8_t *pixels) {
                                      for (std::uint32_t x = 0; x < 700; ++x) {
                                          pixels[x] =
                                              static_cast<std::uint8_t>((x * x + y / 7) % 97);
                                      }
                                  }};
        std::vector<Bytes> files;
        // One thread gives the file the others are held against; five are more than the three
        // bands of the raw picture.
        for (const unsigned threads : {1u, 2u, 5u}) {
            Bytes file;
            ASSERT_TRUE(writePng(
                picture, palette, size,
                [&](std::span<const std::uint8_t> bytes) {
                    // Appends without a lock, so the test relies on the pieces coming one at a
                    // time and in file order, whichever thread made them.
                    file.insert(file.end(), bytes.begin(), bytes.end());
                    return true;
                },
                {}, threads));
            files.push_back(file);
        }
        // The files must agree byte for byte and not just in their pixels, which is why decoding
        // the first one is enough.
        EXPECT_EQ(files[1], files[0]) << "2 threads";
        EXPECT_EQ(files[2], files[0]) << "5 threads";
        putFile("bands.png", files[0]);
        const PngImage image = readPng("bands.png");
        ASSERT_TRUE(image.ok);
        const int across = size == PngSize::raw ? 1 : 5, down = size == PngSize::raw ? 1 : 6;
        ASSERT_EQ(image.height, height * static_cast<std::uint32_t>(down));
        int wrong = 0;
        for (std::uint32_t y = 0; y < image.height; ++y) {
            for (std::uint32_t x = 0; x < image.width; ++x) {
                // The formula of the rows with the scaling undone: at 4:3, x = 52 and y = 100 come
                // from column 10 and row 16, so (100 + 2) % 97 = 5.
                const auto expected =
                    static_cast<std::uint8_t>((x / across * (x / across) + y / down / 7) % 97);
                wrong += image.rows[y][x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(image.plte[50].red, 255);
    }
}

} // namespace
