/*
 * Runs the whole viewer on a headless machine with scripted, timed keys, then checks what it
 * leaves there: display mode, frame buffer, colours, text rows and standard error. The fixture
 * writes two known picture pairs into a fresh folder; tests add short, missing or oddly named
 * files beside them. A viewer run that returns scriptExhausted was still waiting for a key when
 * the script ran out, while 0 means that Esc ended it. Tests that loop over cases give each case
 * its own machine, so that no screen or palette carries over.
 */
#include "generator/palettes/palettes.h"
#include "generator/save_image.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/support/scratch_folder.h"
#include "viewer/viewer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    FrameBuffer pixels{};
    Palette palette{};
};

// The seed shifts every pixel byte, so pictures of seeds 3, 4 and 11 differ from one another at
// each position. With seed 3 the pixels start 3, 5, 7, 10 and wrap at 256.
Picture makePicture(int seed) {
    Picture picture;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = static_cast<std::uint8_t>(i * 7 / 3 + static_cast<std::size_t>(seed));
    }
    for (std::size_t i = 0; i < picture.palette.size(); ++i) {
        // The remainder keeps the colour components within the DAC's range of 0 to 63: with seed 3
        // they run 3, 14, 25, 36, 47, 58, 5.
        picture.palette[i] =
            static_cast<std::uint8_t>((i * 11 + static_cast<std::size_t>(seed)) % 64);
    }
    return picture;
}

// A file's header followed by its body, sized once: an insert after a seven-byte start makes
// GCC's array-bounds check see a copy past it.
template <typename Body>
Bytes withHeader(const std::array<std::uint8_t, 7> &header, const Body &body) {
    Bytes bytes(header.size() + body.size());
    std::copy(header.begin(), header.end(), bytes.begin());
    std::copy(body.begin(), body.end(), bytes.begin() + static_cast<std::ptrdiff_t>(header.size()));
    return bytes;
}

// 7 header bytes and 64000 pixels give the 64007 bytes that the viewer's messages count against.
Bytes pixelFile(const Picture &picture) {
    return withHeader({0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA}, picture.pixels);
}

// 7 header bytes, 768 colour bytes and the two closing bytes make 777; the colours thus occupy
// offsets 7 to 774.
Bytes paletteFile(const Picture &picture) {
    Bytes bytes = withHeader({0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}, picture.palette);
    bytes.push_back(0x1A);
    bytes.push_back(0x32);
    return bytes;
}

std::string trimmed(std::string row) {
    // For a row of nothing but spaces the search gives npos, and npos + 1 wraps to 0, so the whole
    // row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}

class Viewer : public ScratchFolder {
  protected:
    HeadlessMachine m;
    const Picture three = makePicture(3);
    const Picture four = makePicture(4);

    void SetUp() override {
        // Must come first: it makes the scratch folder current, and putPair writes to relative
        // names.
        ScratchFolder::SetUp();
        putPair("tivoln3", three);
        putPair("tivoln4", four);
    }

    static void putPair(const std::string &name, const Picture &picture) {
        putFile(name + ".plt", paletteFile(picture));
        putFile(name + ".bld", pixelFile(picture));
    }

    int run(std::vector<std::string> words) { return runProgram(m, words, runViewer); }

    void expectShown(const Picture &picture, const char *what) {
        EXPECT_EQ(m.mode, DisplayMode::graphics) << what;
        EXPECT_TRUE(m.frameBuffer == picture.pixels) << what;
        EXPECT_TRUE(m.dac == picture.palette) << what;
    }

    // The text screen and mode at the moment the first key of the script is taken.
    struct Seen {
        std::vector<std::string> rows;
        DisplayMode mode = DisplayMode::text;
        FrameBuffer pixels{};
    };
    // One entry per key taken, in script order, so an index here is the position of a key in what
    // the test typed.
    std::vector<Seen> seen;
    void watchKeys() {
        m.onKey = [this](HeadlessMachine &h, KeyEntry) {
            Seen s;
            for (int row = 0; row < 4; ++row) {
                s.rows.push_back(trimmed(h.textRow(row)));
            }
            s.mode = h.mode;
            s.pixels = h.frameBuffer;
            seen.push_back(s);
        };
    }
};

TEST_F(Viewer, ThePictureFromTheCommandLineComesWithoutAPrompt) {
    struct Case {
        std::vector<std::string> words;
        const Picture *shown;
    };
    // The second case has two words and expects the first one's picture: further words neither
    // replace it nor queue up.
    for (const Case &c : {Case{{"tivoln3"}, &three}, Case{{"tivoln4", "tivoln3"}, &four}}) {
        HeadlessMachine fresh;
        ASSERT_EQ(runProgram(fresh, c.words, runViewer), scriptExhausted) << "waits for a key";
        EXPECT_EQ(fresh.mode, DisplayMode::graphics);
        EXPECT_TRUE(fresh.frameBuffer == c.shown->pixels) << c.words[0];
        EXPECT_TRUE(fresh.dac == c.shown->palette) << c.words[0];
    }
}

TEST_F(Viewer, AKeyAsksForTheNextNameAndEscEnds) {
    watchKeys();
    m.type("x", 1'000'000);
    m.type("tivoln4\r", 2'000'000);
    m.type("\x1b", 3'000'000);
    ASSERT_EQ(run({"tivoln3"}), 0);
    // One key for x, eight for the name with its Enter, one for Esc. Entry 0 therefore sees the
    // first picture, entry 1 the fresh prompt and entry 9 the second picture.
    ASSERT_EQ(seen.size(), 10u);
    EXPECT_TRUE(seen[0].pixels == three.pixels) << "the first picture was up for the key";
    EXPECT_EQ(seen[1].rows[0], "input file?");
    EXPECT_EQ(seen[9].mode, DisplayMode::graphics);
    EXPECT_TRUE(seen[9].pixels == four.pixels);
    EXPECT_EQ(m.mode, DisplayMode::text);
    EXPECT_EQ(m.screenText(), std::string(25, '\n')) << "Esc leaves an empty text screen";
}

TEST_F(Viewer, MissingFilesAreToldOnTheTextScreen) {
    // Each of these is half a pair: "only" lacks its pixels and "tivoln9" its palette, so the two
    // messages can be told apart.
    putFile("only.plt", paletteFile(three));
    putFile("tivoln9.bld", pixelFile(three));
    struct Case {
        std::vector<std::string> words;
        std::string typed;
        std::vector<std::string> rows; // the top of the screen while the message waits
        std::string named;             // the line on standard error
    };
    // A name from the command line leaves the message on row 0; at the prompt, the question and
    // the answer take rows 0 and 1 and push it to row 2. A typed "tivoln3.bld" keeps its ending
    // and so looks for "tivoln3.bld.plt", unlike the same word on the command line. In the last
    // case a file stands where a folder is needed, which gives a reason other than "not found".
    const Case cases[] = {
        {{"tivoln9"}, "", {".plt file not found", ""}, "tivoln9.plt: not found\n"},
        {{"only"}, "", {".bld file not found", ""}, "only.bld: not found\n"},
        {{}, "\r", {"input file?", "", ".plt file not found"}, ".plt: not found\n"},
        {{},
         "tivoln3.bld\r",
         {"input file?", "tivoln3.bld", ".plt file not found"},
         "tivoln3.bld.plt: not found\n"},
        {{}, "only\r", {"input file?", "only", ".bld file not found"}, "only.bld: not found\n"},
        {{},
         "nofolder/tivoln3\r",
         {"input file?", "nofolder/tivoln3", ".plt file not found"},
         "nofolder/tivoln3.plt: not found\n"},
        {{"tivoln3.bld/x"}, "", {".plt file not found", ""}, "tivoln3.bld/x.plt: not a folder\n"},
    };
    for (const Case &c : cases) {
        // The vector belongs to the fixture, so entries of the previous case would otherwise
        // remain in it.
        seen.clear();
        HeadlessMachine fresh;
        fresh.onKey = [this](HeadlessMachine &h, KeyEntry) {
            Seen s;
            for (int row = 0; row < 4; ++row) {
                s.rows.push_back(trimmed(h.textRow(row)));
            }
            s.mode = h.mode;
            seen.push_back(s);
        };
        // An empty string adds no keys, which leaves Esc as the first key of the command-line
        // cases.
        fresh.type(c.typed, 1'000'000);
        fresh.type("\x1b", 2'000'000);
        const std::string what = c.words.empty() ? c.typed : c.words[0];
        ASSERT_EQ(runProgram(fresh, c.words, runViewer), 0) << what << ": Esc ends it";
        ASSERT_FALSE(seen.empty());
        // Esc is the last key, and by then the message is on the screen.
        const Seen &atEsc = seen.back();
        EXPECT_EQ(atEsc.mode, DisplayMode::text) << what;
        for (std::size_t row = 0; row < c.rows.size(); ++row) {
            EXPECT_EQ(trimmed(atEsc.rows[row]), c.rows[row]) << what << " row " << row;
        }
        // This holds even for "only", whose palette file is there: colours are uploaded after both
        // files have loaded.
        EXPECT_EQ(fresh.dac, Palette{}) << what << ": no palette was loaded";
        EXPECT_EQ(fresh.errorOutput, c.named) << what;
    }
}

// A file manager hands over one file of the pair; a pair whose own name ends in .bld is
// still found by that name.
TEST_F(Viewer, AFileOfThePairOnTheCommandLineShowsThePair) {
    // Writes odd.bld.plt and odd.bld.bld, while the next pair writes odd.plt and odd.bld. The word
    // "odd.bld" could then mean either pair, and the differing pictures show which was taken.
    putPair("odd.bld", four);
    putPair("odd", three);
    struct Case {
        std::string word;
        const Picture *shown;
    };
    const Case cases[] = {
        {"tivoln3.bld", &three},
        {"tivoln3.plt", &three},
        {(folder / "tivoln4.bld").string(), &four},
        {"odd.bld", &four},
    };
    for (const Case &c : cases) {
        HeadlessMachine fresh;
        ASSERT_EQ(runProgram(fresh, {c.word}, runViewer), scriptExhausted) << c.word;
        EXPECT_EQ(fresh.mode, DisplayMode::graphics) << c.word;
        EXPECT_TRUE(fresh.frameBuffer == c.shown->pixels) << c.word;
        EXPECT_EQ(fresh.errorOutput, "") << c.word;
    }
}

TEST_F(Viewer, AMissingPixelFileThenAnotherKeyAsksAgain) {
    putFile("only.plt", paletteFile(three));
    watchKeys();
    m.type("x", 1'000'000);
    m.type("tivoln4\r", 2'000'000);
    // Any key but Esc leaves the message, as it leaves a picture; the x is used up and does not
    // reach the answer.
    ASSERT_EQ(run({"only"}), scriptExhausted);
    EXPECT_EQ(seen[0].rows[0], ".bld file not found");
    EXPECT_EQ(seen[1].rows[0], "input file?");
    expectShown(four, "the next picture after the message");
}

TEST_F(Viewer, EscAtThePromptClearsTheAnswerOnly) {
    // Had Esc ended the viewer here, the run would return 0. The escape \x1b stops at the t
    // because that is no hex digit; a name starting with a to f would need a split literal.
    m.type("tivoln4\x1btivoln3\r");
    ASSERT_EQ(run({}), scriptExhausted);
    expectShown(three, "Esc cleared the typed text and the viewer went on");
}

TEST_F(Viewer, AnExtendedKeyAfterAPictureAsksForTheNextName) {
    m.typeExtended(72); // up arrow: 0, then 72, which is 'H'
    m.type("tivoln4\r", 1'000'000);
    ASSERT_EQ(run({"tivoln3"}), scriptExhausted);
    expectShown(four, "the scan code was not typed into the answer");
}

// The prompt takes the PC's characters (u with diaeresis is 81h there); the file has the
// UTF-8 name it has on the command line.
TEST_F(Viewer, ANameTypedWithLettersBeyondAsciiOpensTheSameFile) {
    // The UTF-8 pairs C3 BC and CE B1 are the letters typed below as the single bytes 81h and E0h.
    putPair("gr\xc3\xbcn \xce\xb1", four);
    m.type("gr\x81n \xe0\r");
    ASSERT_EQ(run({}), scriptExhausted);
    expectShown(four, "typed at the prompt");
}

TEST_F(Viewer, ShortFilesShowZerosWhereBytesAreMissing) {
    const Bytes fullPalette = paletteFile(four);
    const Bytes fullPixels = pixelFile(four);
    struct Case {
        std::size_t paletteBytes;
        std::size_t pixelBytes;
    };
    // The sizes sit on the edges: nothing, header alone, a cut inside the body, one colour byte
    // short (774), all colours without the closing bytes (775), and one byte short of the full
    // file (776 and 64006). All fall below 777 and 64007, so both messages are due every time.
    for (const Case c : {Case{0, 0}, Case{7, 7}, Case{100, 1000}, Case{774, 32004},
                         Case{775, 32005}, Case{776, 64006}}) {
        putFile("short.plt", Bytes(fullPalette.begin(),
                                   fullPalette.begin() + static_cast<long>(c.paletteBytes)));
        putFile("short.bld",
                Bytes(fullPixels.begin(), fullPixels.begin() + static_cast<long>(c.pixelBytes)));
        HeadlessMachine fresh;
        // A full picture first, so that leftovers of it would show.
        fresh.type("x");
        fresh.type("short\r", 1'000'000);
        ASSERT_EQ(runProgram(fresh, {"tivoln3"}, runViewer), scriptExhausted);
        Palette palette{};
        // The cap at 775 leaves out the closing bytes; without it, 776 would write palette[768],
        // past the end.
        for (std::size_t i = 7; i < std::min<std::size_t>(c.paletteBytes, 775); ++i) {
            palette[i - 7] = fullPalette[i];
        }
        FrameBuffer pixels{};
        for (std::size_t i = 7; i < c.pixelBytes; ++i) {
            pixels[i - 7] = fullPixels[i];
        }
        EXPECT_EQ(fresh.mode, DisplayMode::graphics);
        EXPECT_TRUE(fresh.dac == palette) << c.paletteBytes;
        EXPECT_TRUE(fresh.frameBuffer == pixels) << c.pixelBytes;
        // Told on standard error, the full picture before it having nothing to tell.
        EXPECT_EQ(fresh.errorOutput, "short.plt: " + std::to_string(c.paletteBytes) +
                                         " of 777 bytes\nshort.bld: " +
                                         std::to_string(c.pixelBytes) + " of 64007 bytes\n");
    }
}

TEST_F(Viewer, LongerFilesAndOddHeadersShowTheSameBytes) {
    Bytes palette = paletteFile(four);
    Bytes pixels = pixelFile(four);
    // Bytes unlike the real header show that the picture does not depend on it, though the message
    // mentions it.
    std::fill(palette.begin(), palette.begin() + 7, 0x55);
    std::fill(pixels.begin(), pixels.begin() + 7, 0x55);
    // The padding follows the colours and closing bytes, so the first 775 bytes still hold the
    // whole palette.
    palette.resize(2000, 0x3F);
    pixels.resize(70000, 0xFF);
    putFile("odd.plt", palette);
    putFile("odd.bld", pixels);
    ASSERT_EQ(run({"odd"}), scriptExhausted);
    expectShown(four, "headers and trailing bytes are skipped");
    EXPECT_EQ(m.errorOutput, "odd.plt: 2000 bytes, not 777; not the header of a palette file\n"
                             "odd.bld: 70000 bytes, not 64007; not the header of a pixel file\n");
}

// What the generator saves, the viewer shows byte for byte.
TEST_F(Viewer, AGeneratorSaveComesBackExactly) {
    HeadlessMachine generatorMachine;
    const Picture picture = makePicture(11);
    generatorMachine.frameBuffer = picture.pixels;
    currentPalette = picture.palette;
    // Clears away the pair from SetUp, so that the generator saves into a folder without it; seed
    // 11 also differs from both fixture pictures.
    std::filesystem::remove("tivoln3.bld");
    std::filesystem::remove("tivoln3.plt");
    ASSERT_EQ(runProgram(generatorMachine, {}, [] { saveImage(); }), 0);
    ASSERT_EQ(run({imageName(0)}), scriptExhausted);
    // Compares with the generator's screen as it stands after saving, not with the picture put
    // there before.
    EXPECT_TRUE(m.frameBuffer == generatorMachine.frameBuffer);
    EXPECT_TRUE(m.dac == currentPalette);
}

} // namespace
