// The file services on Windows: UTF-8 names reach the wide-character API intact, and
// render's output rules hold for Windows' own spellings of a file and its devices.
#include "files/picture_files.h"
#include "files/writers.h"
#include "platform/pc/file_handles.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>

namespace {

using namespace render_test;
namespace fs = std::filesystem;

using WindowsFiles = ScratchFolder;

// Takes each name through the whole life of a file: written, found, refused a second time, read,
// renamed and deleted. The checks use std::filesystem beside the services under test, so a name
// garbled the same way by both writing and reading would still be noticed.
TEST_F(WindowsFiles, Utf8NamesAreTheFilesNames) {
    const Bytes bytes = {1, 2, 3, 4};
    for (const std::string name : {"grün.bld", "日本語.plt", "emoji-😀.png", "Ωmega/../Ωmega.txt"}) {
        SCOPED_TRACE(name);
        // The last name passes through this folder, so it must exist; creating it again in a later
        // round is no error.
        fs::create_directory(utf8Path("Ωmega"));
        ASSERT_TRUE(writeFilesTogether(std::vector<PendingFile>{{name, bytes, 0}}).ok());
        EXPECT_TRUE(fs::exists(utf8Path(name)));
        EXPECT_TRUE(nameTaken(name));
        // The second write offers empty contents, so the read below would show it if the file had
        // been replaced after all.
        EXPECT_EQ(writeFilesTogether(std::vector<PendingFile>{{name, {}, 0}}).result.error, EEXIST)
            << "never replaced";

        const std::int16_t handle = openByName(name);
        ASSERT_GE(handle, 0);
        // Twice the size of the file: the read must stop at its end and report 4, not the 8 asked
        // for.
        Bytes read(8);
        EXPECT_EQ(readBlock(handle, 8, read.data()), 4);
        closeFile(handle);
        read.resize(4);
        EXPECT_EQ(read, bytes);

        EXPECT_EQ(renameFile(name, name + "2"), 0);
        EXPECT_TRUE(fs::exists(utf8Path(name + "2")));
        EXPECT_EQ(deleteFile(name + "2"), 0);
        EXPECT_FALSE(nameTaken(name));
    }
}

TEST_F(WindowsFiles, RenderWritesUnderAUtf8Name) {
    const RenderRun run = render({"--seed", "3", "--out", "Bild-ü", "--png", "Bild-ü.png"});
    ASSERT_EQ(run.code, renderOk) << run.err;
    for (const char *name : {"Bild-ü.bld", "Bild-ü.plt", "Bild-ü.png"}) {
        EXPECT_TRUE(fs::exists(utf8Path(name))) << name;
    }
    // A run prints the arguments that repeat it, so the UTF-8 names must also survive being
    // printed and parsed again.
    EXPECT_EQ(render(argumentsOf(run.out)).code, renderOk) << "its line runs again: " << run.out;
}

// The input pair exists already, and the picture's name differs from it in case, in a leading dot
// or in a detour through a folder. Comparing the names as text would miss each of these.
TEST_F(WindowsFiles, RenderKnowsAFileByAnyOfItsWindowsNames) {
    Palette palette{};
    palette[3] = 63;
    const auto pixels = std::make_unique<FrameBuffer>();
    pixels->fill(1);
    putFile("good.plt", paletteFileBytes(palette));
    putFile("good.bld", pixelFileBytes(*pixels));
    fs::create_directory("sub");
    const Bytes before = bytesOf("good.plt");
    for (const std::string png : {"GOOD.PLT", ".\\good.bld", "sub\\..\\Good.Bld"}) {
        const RenderRun run = render({"--from", "good", "--png", png});
        EXPECT_EQ(run.code, renderUsageError) << png;
        EXPECT_NE(run.err.find("would overwrite the input"), std::string::npos) << run.err;
    }
    EXPECT_EQ(bytesOf("good.plt"), before);
    // The refusal must come before anything is written, so no extra file may appear either.
    EXPECT_EQ(listing(), (std::set<std::string>{"good.bld", "good.plt", "sub"}));
}

// Before any of them exists, as after: names that Windows takes for one file are one output.
TEST_F(WindowsFiles, RenderKnowsANewFileByAnyOfItsWindowsNames) {
    fs::create_directory("sub");
    // The run already writes x.bld and x.plt. Windows ignores case and drops dots and blanks at
    // the end of a name, so each of these means one of the two. There is no file yet to compare by
    // identity, so the names themselves have to be matched.
    for (const std::string png : {"X.PLT", "x.plt.", "x.plt ", "x.BLD", "sub\\..\\x.Plt . "}) {
        const RenderRun run = render({"--seed", "3", "--out", "x", "--png", png});
        EXPECT_EQ(run.code, renderUsageError) << png;
        EXPECT_NE(run.err.find("both write the file"), std::string::npos) << run.err;
        EXPECT_EQ(listing(), std::set<std::string>{"sub"}) << png;
    }
    // The same clash inside a folder, where the folder's case and the kind of slash differ as
    // well.
    const RenderRun run = render({"--seed", "3", "--out", "sub/x", "--png", "SUB\\X.plt"});
    EXPECT_EQ(run.code, renderUsageError) << run.err;
    EXPECT_TRUE(fs::is_empty("sub"));
}

TEST_F(WindowsFiles, RenderRefusesAFolderAndWritesIntoADevice) {
    fs::create_directory("folder");
    const RenderRun refused = render({"--seed", "3", "--png", "folder"});
    EXPECT_EQ(refused.code, renderWriteFailed);
    EXPECT_NE(refused.err.find(": is a directory"), std::string::npos) << refused.err;

    // NUL is a device in any folder and in either case. Output goes straight into it, where an
    // ordinary file would be put in place under its name.
    const RenderRun device = render({"--seed", "3", "--png", "nul"});
    EXPECT_EQ(device.code, renderOk) << device.err;
    EXPECT_EQ(listing(), std::set<std::string>{"folder"}) << "nothing put in place of NUL";
}

// A file that another program holds open cannot be replaced on Windows: the run fails
// before it replaces anything, and the pair of the same name is kept as it was.
TEST_F(WindowsFiles, AFileHeldOpenStopsTheRunAndNothingIsLost) {
    // Three different lengths and fill values, so that a file replaced or swapped with another is
    // recognised.
    putFile("pic.bld", Bytes(10, 1));
    putFile("pic.plt", Bytes(11, 2));
    putFile("pic.gif", Bytes(12, 3));
    // Sharing is granted for reading but not for writing or deleting, so Windows refuses to
    // replace the file while this handle is open.
    const HANDLE held = CreateFileW(L"pic.gif", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RenderRun run = render({"--seed", "3", "--out", "pic", "--gif", "pic.gif"});
    // Closed before the checks, so that the handle no longer stands in the way of reading the file
    // or clearing the folder, even when a check fails.
    CloseHandle(held);
    EXPECT_EQ(run.code, renderWriteFailed);
    EXPECT_EQ(run.err, "render: cannot write pic.gif: file in use\n");
    EXPECT_EQ(bytesOf("pic.bld"), Bytes(10, 1));
    EXPECT_EQ(bytesOf("pic.plt"), Bytes(11, 2));
    EXPECT_EQ(bytesOf("pic.gif"), Bytes(12, 3));
    // The listing also shows that no temporary file was left behind by the run that stopped.
    EXPECT_EQ(listing(), (std::set<std::string>{"pic.bld", "pic.gif", "pic.plt"}));
}

} // namespace
