/*
 * Saves a painted screen on a simulated machine in a scratch folder and checks the two files it
 * leaves, the counter it moves and the messages it gives on failure. paintScreen fills the frame
 * buffer and the global palette, runSaves does the saves inside runProgram, and the two
 * expected-file helpers rebuild the bytes from that same state. The settings, currentPalette and
 * the simulated file faults are global, so they are set before a run and the faults are lifted
 * after it.
 */
#include "generator/escape.h"
#include "generator/palettes/palettes.h"
#include "generator/save_image.h"
#include "generator/settings.h"
#include "generator/startup.h"
#include "platform/headless/headless.h"
#include "platform/services.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A picture and a palette with no two neighbouring bytes alike.
void paintScreen(Machine &m, int seed) {
    // The cast keeps the low byte: x = 100, y = 0 and seed 0 give 300, stored as 44. A step right
    // adds 3 and a step down 17, so swapped rows and columns would show.
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            m.frameBuffer[static_cast<std::size_t>(y * screenWidth + x)] =
                static_cast<std::uint8_t>(x * 3 + y * 17 + seed);
        }
    }
    // The remainder keeps the values within 0 to 63, the six-bit range of VGA colour registers:
    // with seed 0, byte 13 is 65 % 64 = 1.
    for (std::size_t i = 0; i < currentPalette.size(); ++i) {
        currentPalette[i] =
            static_cast<std::uint8_t>((i * 5 + static_cast<std::size_t>(seed)) % 64);
    }
}

// Reads the frame buffer at the time of the call. Used after a run, it is right only because a
// save leaves the frame buffer alone, which the first save test checks separately.
Bytes expectedPixelFile(const Machine &m) {
    Bytes bytes(7 + m.frameBuffer.size());
    const std::uint8_t header[] = {0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    std::copy(m.frameBuffer.begin(), m.frameBuffer.end(), bytes.begin() + 7);
    return bytes;
}

// Reads the global palette when called, so it has to come after the last change a test makes to
// currentPalette.
Bytes expectedPaletteFile() {
    Bytes bytes(7 + currentPalette.size() + 2);
    const std::uint8_t header[] = {0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
    std::copy(std::begin(header), std::end(header), bytes.begin());
    std::copy(currentPalette.begin(), currentPalette.end(), bytes.begin() + 7);
    bytes[bytes.size() - 2] = 0x1A;
    bytes[bytes.size() - 1] = 0x32;
    return bytes;
}

// The number of saves goes through a static, which a lambda without captures can read. It is
// assigned apart from its declaration because a static is initialised once only; a second call
// would otherwise repeat the first number.
int runSaves(HeadlessMachine &m, int saves = 1) {
    static int count = 0;
    count = saves;
    return runProgram(m, {}, [] {
        // The record of failed saves outlives a run; emptied here, it covers this call's saves
        // alone.
        forgetFailedSaves();
        for (int i = 0; i < count; ++i) {
            saveImage();
        }
    });
}

class Save : public ScratchFolder {
  protected:
    HeadlessMachine m;

    void SetUp() override {
        ScratchFolder::SetUp();
        settings.imageCounter = 0;
        paintScreen(m, 0);
    }

    void makeEmpty(const std::string &name) { putFile(name, {}); }
};

TEST(ImageName, FirstTwoDigitsOfTheCounter) {
    struct Case {
        std::uint8_t counter;
        const char *name;
    };
    // Counters with three digits lose the last one, so 255 gives 25. The 256 counter values share
    // 100 names, and the tests on taken names rest on this.
    for (const Case c : {Case{0, "tivoln0"}, Case{9, "tivoln9"}, Case{10, "tivoln10"},
                         Case{99, "tivoln99"}, Case{100, "tivoln10"}, Case{109, "tivoln10"},
                         Case{110, "tivoln11"}, Case{255, "tivoln25"}}) {
        EXPECT_EQ(imageName(c.counter), c.name) << int(c.counter);
    }
}

TEST_F(Save, FirstSaveWritesBothFilesByteForByte) {
    m.mode = DisplayMode::graphics;
    m.dac = defaultDac();
    const FrameBuffer screenBefore = m.frameBuffer;
    ASSERT_EQ(runSaves(m), 0);

    EXPECT_EQ(listing(), (std::set<std::string>{"tivoln0.bld", "tivoln0.plt"}));
    EXPECT_EQ(settings.imageCounter, 1);
    const Bytes pixels = contents("tivoln0.bld");
    const Bytes palette = contents("tivoln0.plt");
    // 7 + 320 * 200 = 64007 and 7 + 768 + 2 = 777. A wrong size ends the test here, before the
    // lines below index past the end of a short file.
    ASSERT_EQ(pixels.size(), 64007u);
    ASSERT_EQ(palette.size(), 777u);
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 7),
              (Bytes{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA}));
    EXPECT_EQ(Bytes(palette.begin(), palette.begin() + 7),
              (Bytes{0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}));
    struct Position {
        std::size_t offset;
        int x, y;
    };
    // Each offset is 7 + y * 320 + x, so 326 ends the top row and 327 starts the next. Written out
    // by hand, they do not depend on expectedPixelFile.
    for (const Position p : {Position{7, 0, 0}, Position{326, 319, 0}, Position{327, 0, 1},
                             Position{64006, 319, 199}, Position{7 + 57 * 320 + 123, 123, 57}}) {
        EXPECT_EQ(pixels[p.offset], m.frameBuffer[static_cast<std::size_t>(p.y * 320 + p.x)])
            << p.offset;
    }
    EXPECT_EQ(palette[7], currentPalette[0]);     // red of register 0
    EXPECT_EQ(palette[774], currentPalette[767]); // blue of register 255
    EXPECT_EQ(palette[775], 0x1A);
    EXPECT_EQ(palette[776], 0x32);
    EXPECT_EQ(pixels, expectedPixelFile(m));
    EXPECT_EQ(palette, expectedPaletteFile());

    EXPECT_EQ(m.mode, DisplayMode::graphics) << "the save changes nothing on the screen";
    EXPECT_EQ(m.frameBuffer, screenBefore);
    EXPECT_EQ(m.dac, defaultDac());
    EXPECT_EQ(m.errorOutput, "");
}

TEST_F(Save, TheCounterNamesEachSaveAndPassesOverTakenNames) {
    struct Case {
        const char *what;
        std::uint8_t counter;
        // A trailing slash asks for a folder of that name instead of a file.
        std::vector<std::string> existing;
        int saves;
        std::set<std::string> written; // base names
        // Passing over a name moves the counter too. From 99 with three saves, tivoln99 leaves 100
        // and tivoln10 leaves 101; 101 to 109 then give a taken name, so the third save uses 110
        // and leaves 111.
        std::uint8_t counterAfter;
    };
    // The wrap cases rely on a one-byte counter. From 250 with tivoln25 taken, 250 to 255 all give
    // that name, the counter goes on to 0, tivoln0 is free and 1 is left.
    const Case cases[] = {
        {"one digit to two", 9, {}, 2, {"tivoln9", "tivoln10"}, 11},
        {"two digits to three", 99, {}, 2, {"tivoln99", "tivoln10"}, 101},
        {"100 to 109 share tivoln10, taken by the save at 100",
         99,
         {},
         3,
         {"tivoln99", "tivoln10", "tivoln11"},
         111},
        {"tivoln10 of an earlier run is passed over", 100, {"tivoln10.bld"}, 1, {"tivoln11"}, 111},
        {"the palette file alone marks a taken name", 3, {"tivoln3.plt"}, 1, {"tivoln4"}, 5},
        {"a folder of that name is taken too", 3, {"tivoln3.bld/"}, 1, {"tivoln4"}, 5},
        {"255 wraps to 0", 255, {}, 2, {"tivoln25", "tivoln0"}, 1},
        {"taken names across the wrap", 250, {"tivoln25.plt"}, 1, {"tivoln0"}, 1},
    };
    for (const Case &c : cases) {
        // SetUp runs once for the whole table, so the files of the previous case are removed here;
        // left in place, they would count as taken names.
        for (const auto &entry : listing()) {
            std::filesystem::remove_all(entry);
        }
        std::set<std::string> before;
        for (const std::string &name : c.existing) {
            if (name.ends_with('/')) {
                std::filesystem::create_directory(name);
            } else {
                putFile(name, {42});
            }
            before.insert(name.ends_with('/') ? name.substr(0, name.size() - 1) : name);
        }
        settings.imageCounter = c.counter;
        ASSERT_EQ(runSaves(m, c.saves), 0) << c.what;
        std::set<std::string> expected = before;
        for (const std::string &base : c.written) {
            expected.insert(base + ".bld");
            expected.insert(base + ".plt");
        }
        EXPECT_EQ(listing(), expected) << c.what;
        EXPECT_EQ(settings.imageCounter, c.counterAfter) << c.what;
        for (const std::string &name : c.existing) {
            if (!name.ends_with('/')) {
                EXPECT_EQ(contents(name), Bytes{42}) << c.what << ": never replaced";
            }
        }
        EXPECT_EQ(m.errorOutput, "") << c.what;
    }
}

TEST_F(Save, TwoSavesOfOneScreenAreAlike) {
    ASSERT_EQ(runSaves(m, 2), 0);
    EXPECT_EQ(contents("tivoln0.bld"), contents("tivoln1.bld"));
    EXPECT_EQ(contents("tivoln0.plt"), contents("tivoln1.plt"));
}

TEST_F(Save, ThePaletteIsSavedAsItStandsRotatedOrNot) {
    // Pause mode rotates currentPalette in place; the save takes it as it is then, not
    // the colour registers and not the palette as it was built.
    m.dac = defaultDac();
    // Moves the colours of registers 1 to 255 down by one, three bytes each: register 1 takes the
    // colour of 2, and 255 that of 1. Register 0 stays.
    std::rotate(currentPalette.begin() + 3, currentPalette.begin() + 6, currentPalette.end());
    ASSERT_EQ(runSaves(m), 0);
    EXPECT_EQ(contents("tivoln0.plt"), expectedPaletteFile());
}

TEST_F(Save, AFailedSaveLeavesNothingAndTellsWhy) {
    struct Case {
        const char *what;
        host_files::FileFaults faults;
        const char *reason;
    };
    // The second number in the disk-full rows is the room in bytes. With 64007 the pixel file fits
    // exactly and the palette file gets nothing; with 64007 + 776 the palette's 777 bytes miss the
    // last one. A complete pixel file must not stay behind either.
    const Case cases[] = {
        {"read-only folder", {EACCES, -1, {}}, "permission denied"},
        {"disk full at once", {0, 0, {}}, "no room left on the disk"},
        {"disk full within the pixels", {0, 30000, {}}, "no room left on the disk"},
        {"disk full after the pixels", {0, 64007, {}}, "no room left on the disk"},
        {"disk full one byte short", {0, 64007 + 776, {}}, "no room left on the disk"},
    };
    for (const Case &c : cases) {
        HeadlessMachine fresh;
        paintScreen(fresh, 1);
        settings.imageCounter = 7;
        host_files::simulatedFileFaults() = c.faults;
        ASSERT_EQ(runSaves(fresh), 0) << c.what;
        // The faults are global, so they are lifted as soon as the run is over and cannot reach
        // later file work.
        host_files::simulatedFileFaults() = {};
        EXPECT_EQ(listing(), std::set<std::string>{}) << c.what << ": no file, no leftovers";
        EXPECT_EQ(fresh.errorOutput, std::string("Picture not saved as tivoln7.bld and "
                                                 "tivoln7.plt: ") +
                                         c.reason + "\n")
            << c.what;
        EXPECT_EQ(saveFailureNote(), std::string("The picture was not saved: ") + c.reason + ".")
            << c.what;
        EXPECT_EQ(settings.imageCounter, 8) << c.what << ": the counter moves on as always";
    }
}

TEST_F(Save, ARealReadOnlyFolderIsReported) {
    std::filesystem::permissions(".", std::filesystem::perms::owner_read |
                                          std::filesystem::perms::owner_exec);
    if (access(".", W_OK) == 0) {
        GTEST_SKIP()
            << "the superuser writes into a read-only folder, so no real one can refuse it "
               "here; the simulated fault covers the refusal";
    }
    ASSERT_EQ(runSaves(m), 0);
    EXPECT_EQ(m.errorOutput,
              "Picture not saved as tivoln0.bld and tivoln0.plt: permission denied\n");
}

TEST_F(Save, WhenEveryNameIsTakenNothingIsWritten) {
    for (int number = 0; number < 100; ++number) {
        // Even numbers get only the pixel file and odd ones only the palette file, since one of
        // the two is enough to take a name.
        makeEmpty("tivoln" + std::to_string(number) + (number % 2 == 0 ? ".bld" : ".plt"));
    }
    const std::set<std::string> before = listing();
    settings.imageCounter = 42;
    // Each save goes round from 42 to 42 and adds its own line; two failures also turn the note
    // below into the plural, with the last reason.
    ASSERT_EQ(runSaves(m, 2), 0);
    EXPECT_EQ(listing(), before);
    for (const std::string &name : before) {
        EXPECT_TRUE(contents(name).empty()) << name;
    }
    EXPECT_EQ(settings.imageCounter, 42) << "passed over all 256 numbers";
    EXPECT_EQ(m.errorOutput, "Picture not saved: every name from tivoln0 to tivoln99 is taken\n"
                             "Picture not saved: every name from tivoln0 to tivoln99 is taken\n");
    EXPECT_EQ(saveFailureNote(),
              "2 pictures were not saved, the last: every name from tivoln0 to tivoln99 is "
              "taken.");
}

// The note counts the saves that failed, not lines of the error output that read like it, and
// stays when that output has been taken away.
TEST_F(Save, TheNoteComesFromTheFailedSavesThemselves) {
    ASSERT_EQ(runProgram(m, {},
                         [] {
                             forgetFailedSaves();
                             machine().errorOutput += "Picture not saved: by someone else\n";
                         }),
              0);
    EXPECT_EQ(saveFailureNote(), "");

    host_files::simulatedFileFaults() = {0, 0, {}};
    ASSERT_EQ(runSaves(m), 0);
    host_files::simulatedFileFaults() = {};
    m.errorOutput.clear();
    EXPECT_EQ(saveFailureNote(), "The picture was not saved: no room left on the disk.");
}

// The screens after a failed save keep their text and their answers, a later save works,
// and the program ends through the banner with exit code 0 and a line telling of the failure.
TEST_F(Save, AFailedSavePoisonsNothingThatFollows) {
    auto program = [] {
        forgetFailedSaves();
        // 100 bytes are far less than the pixel file needs, so this save fails partway. The fault
        // is lifted before the second save, which runs at counter 1 and writes tivoln1.
        host_files::simulatedFileFaults().roomLeft = 100;
        saveImage();
        host_files::simulatedFileFaults() = {};
        textMode();
        writeLine("answer?");
        lineBuffer = readLine();
        saveImage();
        exitBanner();
    };
    HeadlessMachine failing;
    failing.type("12\r");
    ASSERT_EQ(runProgram(failing, {}, program), 0);
    EXPECT_EQ(lineBuffer, "12");
    EXPECT_EQ(listing(), (std::set<std::string>{"tivoln1.bld", "tivoln1.plt"}));
    EXPECT_EQ(failing.errorOutput,
              "Picture not saved as tivoln0.bld and tivoln0.plt: no room left on the disk\n");

    HeadlessMachine clean;
    ASSERT_EQ(runProgram(clean, {},
                         [] {
                             // The failure of the run above is still on record; without this call
                             // the second banner would carry the note too and could not serve as
                             // the pattern.
                             forgetFailedSaves();
                             exitBanner();
                         }),
              0);
    // This machine shows the banner alone, so its cursor row is both the number of banner rows and
    // the row where the other machine has its note.
    for (int row = 0; row < clean.cursorRow; ++row) {
        EXPECT_EQ(failing.textRow(row), clean.textRow(row)) << "the banner stays as it is";
        for (int column = 0; column < textColumns; ++column) {
            EXPECT_EQ(failing.attributeAt(row, column), clean.attributeAt(row, column));
        }
    }
    std::string note = failing.textRow(clean.cursorRow);
    note.erase(note.find_last_not_of(' ') + 1);
    EXPECT_EQ(note, "The picture was not saved: no room left on the disk.");
    EXPECT_EQ(failing.cursorRow, clean.cursorRow + 1);
}

} // namespace
