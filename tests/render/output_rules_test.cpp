// Outputs that replace what they name: devices and FIFOs are written into, links are
// followed, folders are refused; and the temporary files that a signal ending the program
// must not leave behind.
#include "render/outputs.h"
#include "tests/support/fifo_reader.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

namespace {

using Outputs = ScratchFolder;
using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A character device of the scratch folder's own, as the superuser may make one.
bool makeDevice(const char *name, unsigned minor) {
    return mknod(name, S_IFCHR | 0666, makedev(1, minor)) == 0;
}

bool isKind(const char *name, mode_t kind) {
    struct stat status {};
    return lstat(name, &status) == 0 && (status.st_mode & S_IFMT) == kind;
}

TEST_F(Outputs, EachNameIsWrittenAsWhatItStandsFor) {
    putFile("file", {1});
    fs::create_directories("folder/inner");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(symlink("file", "toFile"), 0);
    ASSERT_EQ(symlink("toFile", "toLink"), 0);
    ASSERT_EQ(symlink("not-yet", "dangling"), 0);
    ASSERT_EQ(symlink("../made", "folder/up"), 0);
    ASSERT_EQ(symlink("folder", "toFolder"), 0);
    ASSERT_EQ(symlink("pipe", "toPipe"), 0);
    ASSERT_EQ(symlink("loop", "loop"), 0);
    const std::string file = fs::canonical("file").string();
    struct Case {
        std::string name;
        OutputKind kind;
        OutputWay way;
        std::string path;
        int error;
    };
    const Case cases[] = {
        {"new", OutputKind::missing, OutputWay::replaceAtomically, "new", 0},
        {"nofolder/new", OutputKind::missing, OutputWay::replaceAtomically, "nofolder/new", 0},
        {"file", OutputKind::regularFile, OutputWay::replaceAtomically, "file", 0},
        {"folder", OutputKind::directory, OutputWay::refuse, "folder", EISDIR},
        {"folder/", OutputKind::directory, OutputWay::refuse, "folder/", EISDIR},
        {"pipe", OutputKind::deviceOrFifo, OutputWay::writeInto, "pipe", 0},
        {"toFile", OutputKind::link, OutputWay::replaceAtomically, file, 0},
        {"toLink", OutputKind::link, OutputWay::replaceAtomically, file, 0},
        {"dangling", OutputKind::link, OutputWay::replaceAtomically, "not-yet", 0},
        {"folder/up", OutputKind::link, OutputWay::replaceAtomically, "folder/../made", 0},
        {"toFolder", OutputKind::link, OutputWay::refuse, "toFolder", EISDIR},
        {"toPipe", OutputKind::link, OutputWay::writeInto, "toPipe", 0},
        {"loop", OutputKind::link, OutputWay::refuse, "loop", ELOOP},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(classifyOutput(c.name), c.kind) << c.name;
        const OutputPlan plan = planOutput(c.name);
        EXPECT_EQ(plan.way, c.way) << c.name;
        EXPECT_EQ(plan.path, c.path) << c.name;
        EXPECT_EQ(plan.error, c.error) << c.name;
    }
    EXPECT_EQ(FileResult{EISDIR}.reason(), "is a directory");
}

TEST_F(Outputs, DevicesFifosAndLinksStayWhatTheyAre) {
    if (!makeDevice("null", 3)) {
        GTEST_SKIP() << "this machine refuses its user mknod, so no device can be made here";
    }
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    putFile("file", {1});
    ASSERT_EQ(symlink("file", "toFile"), 0);
    ASSERT_EQ(symlink("made", "dangling"), 0);
    putFile("plain", {2});
    const Bytes bytes(70000, 0x5A); // more than the FIFO holds at once
    FifoReader reader("pipe");
    const std::vector<FileToWrite> files = {
        {"null", bytes}, {"pipe", bytes}, {"toFile", bytes}, {"dangling", bytes}, {"plain", bytes}};
    ASSERT_TRUE(writeOutputsTogether(files).ok());
    EXPECT_EQ(reader.finish(), bytes);
    EXPECT_TRUE(isKind("null", S_IFCHR));
    EXPECT_TRUE(isKind("pipe", S_IFIFO));
    EXPECT_TRUE(isKind("toFile", S_IFLNK));
    EXPECT_TRUE(isKind("dangling", S_IFLNK));
    for (const char *name : {"file", "made", "plain"}) {
        EXPECT_TRUE(isKind(name, S_IFREG)) << name;
        EXPECT_EQ(contents(name), bytes) << name;
    }
    EXPECT_EQ(listing(), (std::set<std::string>{"null", "pipe", "file", "toFile", "dangling",
                                                "made", "plain"}))
        << "no temporary file left";
}

TEST_F(Outputs, AFailedOutputLeavesTheOthersUnwritten) {
    fs::create_directory("folder");
    putFile("old", {7});
    const bool full = makeDevice("full", 7); // every write: no room left
    struct Case {
        std::string bad;
        int error;
    };
    std::vector<Case> cases = {{"folder", EISDIR}, {"nofolder/x", host_files::errorFolderMissing}};
    if (full) {
        cases.push_back({"full", ENOSPC});
    }
    for (const Case &c : cases) {
        const std::vector<FileToWrite> files = {{"new", {1}}, {"old", {2}}, {c.bad, {3}}};
        std::size_t failed = 0;
        const FileResult result = writeOutputsTogether(files, &failed);
        EXPECT_EQ(result.error, c.error) << c.bad;
        EXPECT_EQ(failed, 2u) << c.bad;
        EXPECT_FALSE(fs::exists("new")) << c.bad;
        EXPECT_EQ(contents("old"), Bytes{7}) << c.bad;
    }
    std::set<std::string> left = {"folder", "old"};
    if (full) {
        left.insert("full");
    }
    EXPECT_EQ(listing(), left);
}

TEST_F(Outputs, SameFileComparesTheFilesNotTheirSpelling) {
    putFile("a", {1});
    putFile("b", {1});
    fs::create_directory("sub");
    ASSERT_EQ(symlink("a", "toA"), 0);
    ASSERT_EQ(symlink("new", "toNew"), 0);
    ASSERT_EQ(link("a", "hard"), 0);
    const struct {
        std::string first, second;
        bool same;
    } cases[] = {
        {"a", "a", true},          {"a", "./a", true},     {"a", "sub/../a", true},
        {"a", "toA", true},        {"a", "hard", true},    {"a", fs::absolute("a"), true},
        {"new", "./new", true},    {"toNew", "new", true}, {"a", "b", false},
        {"new", "sub/new", false}, {"new", "new2", false}, {"a", "new", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sameFile(c.first, c.second), c.same) << c.first << " and " << c.second;
    }
}

// A program ended by a signal while it writes: a streamed file and a staged one are both
// removed, and the program still ends by that signal.
TEST_F(Outputs, ASignalRemovesTheTemporaryFiles) {
    for (const int signalNumber :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
          SIGVTALRM, SIGPROF, SIGRTMIN, SIGRTMAX}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0}; // SIGQUIT's and SIGXCPU's core would be left here
            setrlimit(RLIMIT_CORE, &noCore);
            removeTemporaryFilesOnSignals();
            StreamedOutput file("picture.png");
            file.append(Bytes(1000, 4));
            StagedFile staged;
            stageFile("picture.bld", Bytes(100, 5), staged);
            std::raise(signalNumber);
            _exit(0); // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_EQ(listing(), std::set<std::string>{}) << signalNumber;
    }
}

// A signal ignored by whoever started the program (nohup's SIGHUP) stays ignored.
TEST_F(Outputs, AnIgnoredSignalStaysIgnored) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGHUP, SIG_IGN);
        removeTemporaryFilesOnSignals();
        std::raise(SIGHUP);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The number of a process that has ended.
pid_t endedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// A run killed outright (SIGKILL) leaves its temporary files; the next run to the same output
// removes them, but never those of a run still going, nor those of other names.
TEST_F(Outputs, TheTemporaryFilesOfAKilledRunGoWithTheNextRun) {
    const std::string ended = std::to_string(endedProcess());
    const std::string running = std::to_string(getppid());
    const std::string own = std::to_string(getpid());
    fs::create_directory("sub");
    const struct {
        std::string name;
        bool removed;
    } cases[] = {
        {".x.png." + ended + ".1.tmp", true},
        {"sub/.x.png." + ended + ".7.tmp", false}, // beside another file
        {".x.png." + running + ".2.tmp", false},
        {".x.png." + own + ".3.tmp", false},
        {".y.png." + ended + ".1.tmp", false},
        {".x.png.5." + ended + ".1.tmp", false}, // x.png.5's
        {".x.png." + ended + ".tmp", false},
        {".x.png.1" + ended + "x.1.tmp", false},
        {"x.png." + ended + ".1.tmp", false},
        {".x.png." + ended + ".4.old", true}, // a killed run's side name: x.png is there
        {".x.png." + running + ".5.old", false},
    };
    for (const auto &c : cases) {
        putFile(c.name, {1});
    }
    ASSERT_TRUE(writeOutputsTogether(std::vector<FileToWrite>{{"x.png", {2}}}).ok());
    EXPECT_EQ(contents("x.png"), Bytes{2});
    for (const auto &c : cases) {
        EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
    }
}

// A FIFO whose reader goes away while the run writes into it: the pair staged beside it goes
// too, and the run ends by SIGPIPE, as a filter does, or, where SIGPIPE is ignored, fails
// with one line.
TEST_F(Outputs, AClosedPipeLeavesNothingOfTheRunBehind) {
    for (const bool pipeSignalIgnored : {false, true}) {
        SCOPED_TRACE(pipeSignalIgnored);
        ASSERT_EQ(mkfifo("pipe", 0600), 0);
        // A reader there from the start, with a pipe of one page: the writer blocks on it,
        // full, and the reader goes away then, while the writer waits.
        const int reader = open("pipe", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const int page = fcntl(reader, F_SETPIPE_SZ, 4096);
        ASSERT_GT(page, 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(reader); // the parent's reader is the only one
            if (pipeSignalIgnored) {
                std::signal(SIGPIPE, SIG_IGN);
            }
            removeTemporaryFilesOnSignals();
            const render_test::RenderRun run =
                render_test::render({"--seed", "3", "--out", "x", "--png", "pipe"});
            const bool oneLine = std::count(run.err.begin(), run.err.end(), '\n') == 1 &&
                                 run.err.find("cannot write pipe: ") != std::string::npos;
            _exit(run.code == renderWriteFailed && oneLine ? 0 : 100 + run.code);
        }
        int waiting = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (waiting < page && std::chrono::steady_clock::now() < deadline) {
            ioctl(reader, FIONREAD, &waiting);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(waiting, page) << "the writer filled the pipe";
        close(reader);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (pipeSignalIgnored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
        }
        EXPECT_EQ(listing(), std::set<std::string>{"pipe"});
        fs::remove("pipe");
    }
}

// The files in the folder with their bytes: what a failed run must leave exactly as it was.
std::map<std::string, Bytes> folderContents(const std::string &folder = ".") {
    std::map<std::string, Bytes> files;
    for (const auto &entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = render_test::bytesOf(entry.path().string());
        }
    }
    return files;
}

// A run whose last output cannot take its name fails, and every file that existed before it
// is left as it was, though others of the run were placed before the failure showed.
TEST_F(Outputs, AFailedRunLeavesEveryFileAsItWas) {
    const struct {
        std::string what;
        std::vector<std::string> existing;
        std::string arguments;
        std::string refused;
    } cases[] = {
        {"two animations", {"a.gif", "b.webp"}, "--seed 3 --gif a.gif --webp b.webp", "b.webp"},
        {"a saved pair and a PNG",
         {"tivoln0.bld", "tivoln0.plt"},
         "--seed 3 --out tivoln0 --png pic.png",
         "pic.png"},
        {"a pair and a GIF",
         {"pic.bld", "pic.plt", "pic.gif"},
         "--seed 3 --out pic --gif pic.gif",
         "pic.gif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t i = 0; i < c.existing.size(); ++i) {
            putFile(c.existing[i], Bytes(10 + i, static_cast<std::uint8_t>(i)));
        }
        const auto before = folderContents();
        host_files::simulatedFileFaults().unreplaceable = c.refused;
        const render_test::RenderRun run =
            render_test::render(render_test::shellWords(c.arguments));
        host_files::simulatedFileFaults() = {};
        EXPECT_EQ(run.code, renderWriteFailed);
        EXPECT_EQ(run.err, "render: cannot write " + c.refused + ": permission denied\n");
        EXPECT_EQ(folderContents(), before) << "nothing new, nothing lost, no side names left";
        for (const std::string &name : c.existing) {
            fs::remove(name);
        }
    }
}

std::uint32_t modeOf(const std::string &name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

uid_t ownerOf(const std::string &name) {
    struct stat status {};
    return stat(name.c_str(), &status) == 0 ? status.st_uid : 0;
}

// A file that is replaced keeps its permissions, so that a private file stays private, and,
// where the program may give it (as the superuser), its owner.
TEST_F(Outputs, AReplacedFileKeepsItsModeAndOwner) {
    const bool superuser = geteuid() == 0;
    constexpr uid_t anotherUser = 12345;
    for (const std::string name : {"x.png", "x.gif", "x.bld"}) { // made whole, streamed, a pair
        SCOPED_TRACE(name);
        putFile(name, {1});
        ASSERT_EQ(chmod(name.c_str(), 0600), 0);
        if (superuser) {
            ASSERT_EQ(chown(name.c_str(), anotherUser, anotherUser), 0);
        }
        const std::string option = name == "x.png" ? "--png" : name == "x.gif" ? "--gif" : "--out";
        const std::string value = name == "x.bld" ? "x" : name;
        ASSERT_EQ(render_test::render({"--seed", "3", option, value}).code, 0);
        EXPECT_NE(render_test::bytesOf(name), Bytes{1});
        EXPECT_EQ(modeOf(name), 0600u);
        EXPECT_EQ(ownerOf(name), superuser ? anotherUser : geteuid());
    }
    // A new name is made as any new file is.
    const mode_t mask = umask(022);
    ASSERT_EQ(render_test::render({"--seed", "3", "--png", "new.png"}).code, 0);
    umask(mask);
    EXPECT_EQ(modeOf("new.png"), 0644u);
}

// In a shared folder with the sticky bit (as /tmp), a user may not replace another user's
// file: the run fails before it replaces anything, and the user's own file is kept.
TEST_F(Outputs, AnotherUsersFileInAStickyFolderIsNeverReachedAndNothingIsLost) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs the superuser, to make files of two other users";
    }
    constexpr uid_t user = 65534; // the one who runs render
    constexpr uid_t anotherUser = 12345;
    ASSERT_EQ(chmod(".", 0755), 0);
    fs::create_directory("shared");
    ASSERT_EQ(chmod("shared", 01777), 0);
    putFile("shared/a.gif", {1});
    putFile("shared/b.webp", {2});
    ASSERT_EQ(chown("shared/a.gif", user, user), 0);
    ASSERT_EQ(chown("shared/b.webp", anotherUser, anotherUser), 0);
    const auto before = folderContents("shared");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(user) != 0 || setuid(user) != 0) {
            _exit(99);
        }
        const render_test::RenderRun run = render_test::render(
            {"--seed", "3", "--gif", "shared/a.gif", "--webp", "shared/b.webp"});
        const bool said = run.err == "render: cannot write shared/b.webp: permission denied\n";
        _exit(run.code == renderWriteFailed && said ? 0 : 100 + run.code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(folderContents("shared"), before);
    EXPECT_EQ(ownerOf("shared/a.gif"), user);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The address space in use now, in bytes: the limit set below leaves a little more.
rlim_t addressSpaceInUse() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:")) {
            return std::stoull(line.substr(7)) * 1024;
        }
    }
    return 0;
}

// A run with too little memory for its picture says so in one line and leaves no file.
TEST_F(Outputs, TooLittleMemorySaysSoAndLeavesNothing) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlim_t limit = addressSpaceInUse() + 40'000'000; // the picture needs 100 MB
        const rlimit memory{limit, limit};
        setrlimit(RLIMIT_AS, &memory);
        const render_test::RenderRun run = render_test::render(
            {"--seed", "3", "--scale", "16", "--gif", "x.gif"});
        const bool said =
            run.err == "render: not enough memory for a 5120x3200 picture with a GIF\n";
        _exit(run.code == renderWriteFailed && said ? 0 : 100 + run.code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(listing(), std::set<std::string>{});
}
#endif

} // namespace
