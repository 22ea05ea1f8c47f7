// Where render's outputs go: devices, FIFOs and links stay what they are, a folder is refused,
// and no output may be an input or another output of the same run.
#include "files/picture_files.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <memory>

namespace {

using namespace render_test;

// Runs render with outputs named as FIFOs, devices, links, folders, inputs and one another, and
// checks the exit code, the message and what is left on disk. Each test first puts in the current
// folder what the run is to meet, then calls render() with relative names. Where a run must be
// refused, listing() is compared with what was there before, so that a stray output shows as a
// difference. The later tests turn to the wording: one line for a failure, its true reason,
// control characters escaped, and a printed line that bash reads back to the same names.
class RenderOutputs : public ScratchFolder {
  protected:
    void putPair(const std::string &base) {
        Palette palette{};
        palette[3] = 63; // entry 1 red
        const auto pixels = std::make_unique<FrameBuffer>();
        pixels->fill(1);
        putFile(base + ".plt", paletteFileBytes(palette));
        putFile(base + ".bld", pixelFileBytes(*pixels));
    }
};

// The eight bytes that open a PNG file.
const Bytes pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The size is compared first, so that std::equal never reads past a short file. A file of the
// signature alone does not pass: something must follow it.
bool startsWithPng(const Bytes &bytes) {
    return bytes.size() > pngSignature.size() &&
           std::equal(pngSignature.begin(), pngSignature.end(), bytes.begin());
}

// The file type bits of the name itself: lstat does not follow a link, so a link to a file gives
// S_IFLNK and not S_IFREG. A name that cannot be looked up gives 0, which is none of the kinds the
// tests expect.
mode_t kindOf(const char *name) {
    struct stat status {};
    return lstat(name, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

TEST_F(RenderOutputs, AFifoADeviceAndALinkAreWrittenThroughNotReplaced) {
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    {
        // The reader must be there before render runs, as opening a FIFO for writing waits until
        // some process has it open for reading.
        FifoReader reader("pipe");
        const RenderRun run = render({"--seed", "3", "--png", "pipe"});
        EXPECT_EQ(run.code, renderOk) << run.err;
        EXPECT_TRUE(startsWithPng(reader.finish()));
        EXPECT_EQ(kindOf("pipe"), S_IFIFO);
    }

    // Three bytes that are no PNG, so that finding the signature in old.png afterwards proves that
    // the run wrote through link.png.
    putFile("old.png", {1, 2, 3});
    ASSERT_EQ(symlink("old.png", "link.png"), 0);
    ASSERT_EQ(symlink("made.bld", "pic.bld"), 0); // dangling until written
    // The name pic becomes pic.bld, which is a link to a file not made yet; the pixels must end up
    // in made.bld with pic.bld still a link.
    ASSERT_EQ(render({"--seed", "3", "--png", "link.png", "--out", "pic"}).code, renderOk);
    EXPECT_EQ(kindOf("link.png"), S_IFLNK);
    EXPECT_TRUE(startsWithPng(bytesOf("old.png")));
    EXPECT_EQ(kindOf("pic.bld"), S_IFLNK);
    EXPECT_EQ(bytesOf("made.bld").size(), pixelFileSize);

    // The device comes last because GTEST_SKIP returns from the test: by then the FIFO and the
    // links have been checked on every machine.
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) {
        GTEST_SKIP() << "this machine refuses its user mknod, so no device can be made here";
    }
    EXPECT_EQ(render({"--seed", "3", "--png", "null"}).code, renderOk);
    EXPECT_EQ(kindOf("null"), S_IFCHR);
}

// A folder is met in three ways: named outright, through a link, and as the file that --out builds
// from its name, where folder/a becomes folder/a.bld. The last two cases also name an output that
// could be written, b or b.png; it must not appear, so one refused output has to stop the whole
// run before the first file is made.
TEST_F(RenderOutputs, AFolderIsRefusedAndNothingIsWritten) {
    std::filesystem::create_directories("folder/a.bld");
    ASSERT_EQ(symlink("folder", "toFolder"), 0);
    // The first list spells out its type because a loop over a braced list needs it to deduce the
    // element type; the lists after it are converted to that type.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--seed", "3", "--png", "folder"},
          {"--seed", "3", "--png", "toFolder", "--out", "b"},
          {"--seed", "3", "--png", "b.png", "--out", "folder/a"}}) {
        const RenderRun run = render(arguments);
        EXPECT_EQ(run.code, renderWriteFailed);
        EXPECT_NE(run.err.find(": is a directory"), std::string::npos) << run.err;
        EXPECT_EQ(listing(), (std::set<std::string>{"folder", "toFolder"}));
    }
}

// Files are to be told apart by what they are and not by how they are spelled: the cases reach one
// file through a link, a hard link, "./" and "sub/..". In the first two cases the file does not
// exist yet, and still x.plt and sub/../x.plt must count as the same.
TEST_F(RenderOutputs, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
    putPair("good");
    std::filesystem::create_directory("sub");
    ASSERT_EQ(symlink("good.bld", "toGood.bld"), 0);
    // A hard link is an equal second name of the same file, so following links or tidying the path
    // cannot show that sub/hard.plt is good.plt.
    ASSERT_EQ(link("good.plt", "sub/hard.plt"), 0);
    // The text in named is looked for anywhere in the message. It holds the arguments as they were
    // typed, so ./good is not shortened to good. The last case differs from the run accepted in
    // the next test by --rotation 2 alone.
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{"--seed", "3", "--out", "x", "--png", "x.bld"}, "--out x and --png x.bld"},
        {{"--seed", "3", "--out", "x", "--png", "sub/../x.plt"}, "--out x and --png sub/../x.plt"},
        {{"--from", "good", "--png", "good.plt"},
         "--png good.plt would overwrite the input "
         "good.plt of --from good"},
        {{"--from", "good", "--png", "toGood.bld"}, "the input good.bld of --from good"},
        {{"--from", "./good", "--png", "sub/hard.plt"}, "--from ./good"},
        {{"--seed", "3", "--palette-file", "good.plt", "--png", "sub/hard.plt"},
         "--png sub/hard.plt would overwrite the input --palette-file good.plt"},
        {{"--seed", "3", "--palette-file", "good.plt", "--rotation", "2", "--out", "good"},
         "--out good would overwrite the input --palette-file good.plt"},
    };
    // The listing shows only names, and an overwritten file keeps its name, so the bytes of both
    // inputs are kept as well.
    const std::set<std::string> before = listing();
    const Bytes palette = bytesOf("good.plt");
    const Bytes pixels = bytesOf("good.bld");
    for (const auto &c : cases) {
        const RenderRun run = render(c.arguments);
        EXPECT_EQ(run.code, renderUsageError) << c.named;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
        // A run that succeeds prints its line on standard output; a refused one must not print a
        // line that would not run.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(listing(), before) << c.named;
        EXPECT_EQ(bytesOf("good.plt"), palette) << c.named;
        EXPECT_EQ(bytesOf("good.bld"), pixels) << c.named;
    }
}

// The one overlap that is allowed: without --rotation, the palette file may also be the .plt of
// --out, and it must come out byte for byte the same.
TEST_F(RenderOutputs, APaletteFileNamedAsItsOwnOutputIsKeptAsItIs) {
    putPair("good");
    const Bytes palette = bytesOf("good.plt");
    const RenderRun run = render({"--seed", "3", "--palette-file", "good.plt", "--out", "good"});
    ASSERT_EQ(run.code, renderOk) << run.err;
    EXPECT_EQ(bytesOf("good.plt"), palette);
    EXPECT_NE(bytesOf("good.bld"), pixelFileBytes(FrameBuffer{}));
    // The printed line is run again in the same folder, where good.plt is once more both palette
    // file and output.
    EXPECT_EQ(render(argumentsOf(run.out)).code, renderOk) << "its line runs as well";
}

// Why an output cannot be written or an input read, in the host's own words; an input that
// is there but no regular file is refused before anything is written.
TEST_F(RenderOutputs, EachFailureIsToldByItsTrueReason) {
    // Nothing ever writes to these FIFOs, so a run that simply opened one for reading would hang
    // instead of failing. The palette half.plt is whole, which leaves half.bld as the only reason
    // for --from half to be refused.
    putFile("file", {1});
    putFile("half.plt", paletteFileBytes(Palette{}));
    ASSERT_EQ(mkfifo("half.bld", 0600), 0);
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(mkfifo("fifo.plt", 0600), 0);
    std::filesystem::create_directories("dir.plt");
    ASSERT_EQ(symlink("loop", "loop"), 0);
    // One more than the 255 bytes that common Linux file systems allow in a name.
    const std::string longName(256, 'n');
    // An output that cannot be written ends the run with renderWriteFailed, an input that cannot
    // be read with renderUsageError.
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string told;
        int faultError = 0; // a file system that refuses with this error
    };
    std::vector<Case> cases = {
        {{"--seed", "3", "--png", longName}, renderWriteFailed, ": name too long"},
        {{"--seed", "3", "--png", "loop"}, renderWriteFailed, "loop: too many levels of links"},
        {{"--seed", "3", "--png", "file/x.png"}, renderWriteFailed, "file/x.png: not a folder"},
        {{"--seed", "3", "--png", "none/x.png"}, renderWriteFailed, "none/x.png: folder not found"},
        {{"--seed", "3", "--out", "x"}, renderWriteFailed, "x.bld: read-only file system", EROFS},
        {{"--seed", "3", "--png", "x.png"}, renderWriteFailed, "x.png: permission denied", EACCES},
        {{"--seed", "3", "--palette-file", longName, "--png", "p.png"},
         renderUsageError,
         ": name too long"},
        {{"--seed", "3", "--palette-file", "loop", "--png", "p.png"},
         renderUsageError,
         "cannot read loop: too many levels of links"},
        {{"--seed", "3", "--palette-file", "file/x.plt", "--png", "p.png"},
         renderUsageError,
         "cannot read file/x.plt: not a folder"},
        {{"--seed", "3", "--palette-file", "pipe", "--png", "p.png"},
         renderUsageError,
         "cannot read pipe: not a regular file"},
        {{"--seed", "3", "--palette-file", "dir.plt", "--png", "p.png"},
         renderUsageError,
         "cannot read dir.plt: not a regular file"},
        {{"--from", "fifo", "--png", "p.png"},
         renderUsageError,
         "cannot read fifo.plt: not a regular file"},
        {{"--from", "dir", "--png", "p.png"},
         renderUsageError,
         "cannot read dir.plt: not a regular file"},
        {{"--from", "half", "--png", "p.png"},
         renderUsageError,
         "cannot read half.bld: not a regular file"},
    };
    // Without the right to make a device only this case is left out; the others still run.
    if (mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
        cases.push_back({{"--seed", "3", "--palette-file", "null", "--png", "p.png"},
                         renderUsageError,
                         "cannot read null: not a regular file"});
    }
    // A folder where no file can be made, which the system tells as a name not found.
    if (std::filesystem::is_directory("/proc/self")) {
        // Unlike none/x.png above, the folder is there, so the message has to speak of the file
        // and not of the folder.
        cases.push_back({{"--seed", "3", "--gif", "/proc/x.gif"},
                         renderWriteFailed,
                         "/proc/x.gif: file not found"});
    }
    // Taken after mknod, so that the device counts among the files that were there before.
    const std::set<std::string> before = listing();
    for (const Case &c : cases) {
        // Set for this one run and cleared before the checks, so that no later test meets the
        // fault; 0 stands for no fault.
        host_files::simulatedFileFaults().refuseCreate = c.faultError;
        const RenderRun run = render(c.arguments);
        host_files::simulatedFileFaults() = {};
        EXPECT_EQ(run.code, c.code) << c.told;
        EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        // One newline means one message: the reason is told once, with no second complaint after
        // it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(listing(), before) << c.told;
    }
}

// A palette file that is not one as the generator saves it is named on standard error, as the
// damaged files of --from are, and used as it reads; only one byte past a good file's size
// is ever read, so that a huge file costs nothing.
TEST_F(RenderOutputs, ADamagedPaletteFileIsNamed) {
    putFile("empty.plt", {});
    Bytes good = paletteFileBytes(Palette{});
    // The 777 bytes are a header of 7 and 256 entries of 3. At 100 bytes the header and 31 whole
    // entries are left, as 7 + 31 * 3 = 100.
    putFile("short.plt", Bytes(good.begin(), good.begin() + 100));
    putFile("huge.plt", good);
    // The first 777 bytes stay those of the good file, so the size is all there is to complain of.
    // It is also more than a signed 32-bit number can hold.
    std::filesystem::resize_file("huge.plt", 3'000'000'000); // sparse: no room taken
    const struct {
        std::string file;
        std::string told;
    } cases[] = {
        {"empty.plt", "render: empty.plt: 0 of 777 bytes\n"},
        {"short.plt", "render: short.plt: 100 of 777 bytes\n"},
        {"huge.plt", "render: huge.plt: 3000000000 bytes, not 777\n"},
        // Its size reads as 0, but it holds more than a palette file.
        {"/proc/self/status",
         "render: /proc/self/status: more than 777 bytes; not the header of a palette file\n"},
    };
    for (const auto &c : cases) {
        const RenderRun run = render({"--seed", "3", "--palette-file", c.file, "--png", "p.png"});
        EXPECT_EQ(run.code, renderOk) << c.file;
        // The whole of standard error is compared, so a further message would fail too, though the
        // run itself succeeds.
        EXPECT_EQ(run.err, c.told);
        EXPECT_TRUE(startsWithPng(bytesOf("p.png"))) << c.file;
    }
}

// The words of a line as bash reads them, the line's first word standing for a command
// that lists the others.
std::vector<std::string> wordsAsBashReadsThem(const std::string &line) {
    // The line travels in the environment, so its own quotes cannot clash with those around the
    // script below.
    setenv("REDRAW_LINE", line.c_str(), 1);
    // Bash gets a function with the name of the command, and eval then runs the line as a call of
    // it. Each argument is printed with a NUL after it, the one byte that no argument can contain,
    // so newlines inside names stay part of their word.
    const std::string lister = std::string("bash -c '") + renderCommand +
                               R"(() { printf "%s\0" "$@"; }; eval "$REDRAW_LINE"')";
    FILE *listed = popen(lister.c_str(), "r");
    // The last word is always the one being filled. A NUL closes it and opens an empty one, so
    // "--seed" NUL "3" NUL gives three words, and the empty third is dropped at the end.
    std::vector<std::string> words(1);
    for (int c; listed != nullptr && (c = fgetc(listed)) != EOF;) {
        if (c == '\0') {
            words.emplace_back();
        } else {
            words.back() += static_cast<char>(c);
        }
    }
    EXPECT_EQ(listed == nullptr ? -1 : pclose(listed), 0) << line;
    words.pop_back();
    return words;
}

bool holdsControl(const std::string &text) {
    // Where char is signed, a byte from 0x80 up is negative and would count as below 0x20 without
    // the cast; letters in UTF-8 would then pass for control characters.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// A name with a newline or ESC stays on its line and never reaches the terminal raw: the
// printed line quotes it so that a shell still reads the name back, and a message shows it
// escaped.
TEST_F(RenderOutputs, ControlCharactersInNamesAreQuotedAndEscaped) {
    const struct {
        std::string name;
        std::string escaped; // as a message shows it
    } cases[] = {
        {"two\nlines", "two\\nlines"}, {"\x1b[31mred", "\\033[31mred"}, {"tab\there", "tab\\there"},
        {"bell\a1", "bell\\0071"}, // a digit after the escape is not taken into it
        {"del\x7f", "del\\177"},       {"it's\\\x01", "it's\\\\001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.escaped);
        const RenderRun run = render({"--seed", "3", "--out", c.name, "--png", c.name + ".png"});
        ASSERT_EQ(run.code, renderOk) << run.err;
        EXPECT_EQ(run.err, "");
        ASSERT_TRUE(run.out.ends_with("\n"));
        // The newline that ends the line is cut off first, as it is a control character itself.
        EXPECT_FALSE(holdsControl(run.out.substr(0, run.out.size() - 1))) << run.out;
        const std::vector<std::string> words = wordsAsBashReadsThem(run.out);
        EXPECT_EQ(valueOf(words, "--out"), c.name);
        EXPECT_EQ(valueOf(words, "--png"), c.name + ".png");
        EXPECT_EQ(bytesOf(c.name + ".bld").size(), pixelFileSize);

        // The name is given as a folder that is not there, a palette file that is not there, a
        // stray argument and a pair that is not there. The pair needs the added 2, because the run
        // above has saved one under the name itself.
        for (const std::vector<std::string> &wrong :
             {std::vector<std::string>{"--seed", "3", "--png", c.name + "/a.png"},
              {"--seed", "3", "--palette-file", c.name, "--out", "a"},
              {"--seed", "3", "--out", "a", c.name},
              {"--from", c.name + "2", "--png", "a.png"}}) {
            const RenderRun refused = render(wrong);
            EXPECT_NE(refused.code, renderOk);
            EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
            EXPECT_FALSE(holdsControl(refused.err.substr(0, refused.err.size() - 1)))
                << refused.err;
            EXPECT_NE(refused.err.find(c.escaped), std::string::npos) << refused.err;
        }
    }
}

} // namespace
