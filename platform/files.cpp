// File services on POSIX file descriptors, with DOS results.
#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#ifdef _WIN32
#include "platform/host/windows/posix_files.h"
#include "platform/host/windows_names.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
// Windows accepts both slashes, so "a\b/c.plt" splits into the folder "a\b/" and the name "c.plt".
constexpr const char *folderSeparators = "/\\";
#else
// Elsewhere a backslash is an ordinary character of a name and does not end a folder.
constexpr const char *folderSeparators = "/";
#endif

// One code for all handles, set when a service fails and left alone when one succeeds. It
// therefore means something just after a failure, not as a test of whether a call worked.
std::int16_t lastError = 0;
FileFaults faults;
// Counts the temporary names made by this process. Together with the process id it keeps two names
// for the same target apart.
unsigned temporaryCount = 0;

// Records a positive DOS code and returns it negated, so that one 16-bit result can carry either a
// handle or count (0 or more) or an error. For a missing file it stores 2 and returns -2.
std::int16_t fail(std::int16_t code) {
    lastError = code;
    return static_cast<std::int16_t>(-code);
}

// Many errno values share one DOS code, so the exact cause is lost here: a full disk, a used-up
// quota and a file grown too large all become errorDiskFull. Values not listed become
// errorGeneralFailure.
std::int16_t dosError(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
        return errorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return errorPathNotFound;
    case EMFILE:
    case ENFILE:
        return errorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return errorAccessDenied;
    case EBADF:
        return errorInvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return errorDiskFull;
    case EEXIST:
        return errorFileExists;
    default:
        return errorGeneralFailure;
    }
}

// Must run straight after the failing system call, before another call can change errno.
std::int16_t failFromErrno() {
    return fail(dosError(errno));
}

// A transfer on an open handle that does not allow it is refused as access denied, as DOS
// does, rather than as an unknown handle.
std::int16_t failTransfer(std::int16_t handle) {
    // F_GETFD works on any open descriptor, so EBADF from the transfer then means the wrong access
    // mode: writing to a handle opened with accessRead gives -5. On a closed handle fcntl fails
    // with EBADF as well, so errno still holds that value below and the result is -6.
    if (errno == EBADF && fcntl(handle, F_GETFD) >= 0) {
        return fail(errorAccessDenied);
    }
    return failFromErrno();
}

// A name with a zero byte in it would reach the system cut short: refused instead.
bool usableName(const std::string &name) {
    return name.find('\0') == std::string::npos;
}

// Turns a freshly opened descriptor into a handle. Only plain files are opened: a folder,
// a device or a pipe is refused, so that no open or read can hang the program.
std::int16_t handleFor(int descriptor) {
    if (descriptor < 0) {
        return failFromErrno();
    }
    struct stat status {};
    // The check looks at the descriptor, not the name, so it judges the very thing that was opened
    // even if the name has changed hands since.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return fail(errorAccessDenied);
    }
    // A handle has 16 bits. Descriptor 40000 would turn into -25536 and be taken for an error,
    // while the descriptor itself stayed open.
    if (descriptor > INT16_MAX) {
        close(descriptor);
        return fail(errorTooManyOpenFiles);
    }
    // O_NONBLOCK was wanted just for the opening; the handle goes back to ordinary blocking
    // transfers.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    return static_cast<std::int16_t>(descriptor);
}

// O_NONBLOCK lets the opening of a FIFO return at once instead of waiting for its other end, so
// that handleFor gets to refuse it. O_NOCTTY keeps a terminal from becoming the controlling one,
// and O_CLOEXEC keeps handles out of programs started with exec.
constexpr int commonFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// The shared part of both create services. `flags` decides what happens to an existing file:
// O_TRUNC empties it, O_EXCL makes the call fail with EEXIST.
std::int16_t create(const std::string &name, std::uint16_t attribute, int flags) {
    if (!usableName(name)) {
        return fail(errorPathNotFound);
    }
    if (faults.refuseCreate) {
        return fail(errorAccessDenied);
    }
    // The permissions apply to a newly made file and are narrowed by the umask. A file made
    // read-only can still be written through the handle that created it, since its mode is checked
    // at later openings.
    const mode_t permissions = (attribute & attributeReadOnly) != 0 ? 0444 : 0666;
    const int descriptor = open(name.c_str(), O_RDWR | O_CREAT | flags | commonFlags, permissions);
    if (descriptor < 0 && errno == ENOENT) {
        return fail(errorPathNotFound); // creating: only the folder can be missing
    }
    return handleFor(descriptor);
}

// The limit equals the largest 16-bit signed value, so a full count still fits in the result and
// cannot look like an error.
bool countAllowed(int count) {
    return count >= 0 && count <= largestBlock;
}

// Renames without replacing: the kernel's no-replace rename where the file system has it,
// else a hard link and an unlink, else a check before a plain rename.
int renameNoReplace(const char *from, const char *to) {
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These three values say that the kernel or the file system lacks the operation, and the next
    // method is tried. Other errors, EEXIST among them, are the real answer and go to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
#endif
    // link fails with EEXIST when the new name is taken, which gives the same refusal to replace.
    // For a moment the file has both names, until the old one is removed.
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    // EMLINK: a file system that has no hard links at all (the browser's) says so; the file
    // just made has one link, so it cannot mean that the file has too many.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) {
        return -1;
    }
    // lstat does not follow links, so a dangling link also counts as a taken name.
    struct stat status {};
    if (lstat(to, &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

// A plain rename, which replaces a file of the new name in one step.
std::int16_t renameReplacing(const std::string &from, const std::string &to) {
    if (!usableName(from) || !usableName(to)) {
        return fail(errorPathNotFound);
    }
    if (faults.refuseCreate) {
        return fail(errorAccessDenied);
    }
    if (rename(from.c_str(), to.c_str()) != 0) {
        return failFromErrno();
    }
    return 0;
}

// The folder part of a path ("" for a bare name) and the name after the last slash.
std::string folderOf(const std::string &path) {
    // The slash stays with the folder, so folder and name can simply be joined again: "out/a.plt"
    // gives "out/" and "a.plt", "/a.plt" gives "/", and a bare name gives "".
    const std::size_t slash = path.find_last_of(folderSeparators);
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string lastName(const std::string &path) {
    const std::size_t slash = path.find_last_of(folderSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a hidden name in the target's own folder, because a rename cannot cross file systems. For
// "out/a.plt" in process 1234 the first name is "out/.a.plt.1234.1.tmp".
std::string temporaryNameFor(const std::string &target) {
    std::string base = lastName(target);
    // Leaves room for the dots, the two numbers and the ending within the usual 255-byte limit on
    // a name. Long names that agree in their first 160 bytes still differ by the counter.
    base.resize(std::min<std::size_t>(base.size(), 160));
    return folderOf(target) + "." + base + "." + std::to_string(getpid()) + "." +
           std::to_string(++temporaryCount) + ".tmp";
}

// Splits the bytes into blocks that writeBlock accepts: 70000 bytes go out as 32767, 32767 and
// 4466. Unlike the services it returns a positive error code, or 0 when everything was written.
std::int16_t writeAll(std::int16_t handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int count =
            static_cast<int>(std::min<std::size_t>(bytes.size() - done, largestBlock));
        const std::int16_t written = writeBlock(handle, count, bytes.data() + done);
        if (written < 0) {
            return static_cast<std::int16_t>(-written);
        }
        // A short count means that the disk took no more, so the rest is not tried.
        if (written < count) {
            return errorDiskFull;
        }
        done += static_cast<std::size_t>(count);
    }
    return 0;
}

// The temporary files being written, for the signal handler to remove: plain bytes that it
// can read at any moment.
struct TemporaryName {
    // A fixed array, since a signal handler may not allocate memory or touch a std::string that is
    // being changed.
    char name[4096];
    volatile std::sig_atomic_t used;
};
// Static storage starts out zeroed, so every slot is free at first.
TemporaryName temporaries[16];

// Call it once the file exists and before its contents are written. When all 16 slots are in use,
// or the name with its final zero needs more than 4096 bytes, nothing is recorded and the signal
// handler does not know about that file.
void noteTemporary(const std::string &name) {
    for (TemporaryName &slot : temporaries) {
        if (slot.used == 0 && name.size() < sizeof slot.name) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            // Keeps the compiler from marking the slot used before the name is complete; a signal
            // arriving in between would make the handler unlink half a name.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.used = 1;
            return;
        }
    }
}

// Comes after the file was deleted or renamed. A signal between the two steps then just makes the
// handler unlink a name that is gone, whereas the other order could leave the file behind.
void forgetTemporary(const std::string &name) {
    for (TemporaryName &slot : temporaries) {
        if (slot.used != 0 && name == slot.name) {
            slot.used = 0;
        }
    }
}

// Limited to calls that are allowed inside a signal handler.
extern "C" void removeTemporariesAndEnd(int signalNumber) {
    for (TemporaryName &slot : temporaries) {
        if (slot.used != 0) {
            unlink(slot.name);
        }
    }
    // With the default action restored, raising the signal again ends the program by that signal,
    // so the parent process sees the true cause and not an ordinary exit.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

} // namespace

std::int16_t openByName(const std::string &name) {
    return openFile(name, accessRead);
}

std::int16_t openFile(const std::string &name, int accessMode) {
    static constexpr int accessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // The higher bits are ignored: mode 0x42 opens for reading and writing, while 0x43 leaves 3
    // and is refused before it can index past the table.
    const int access = accessMode & 0x07;
    if (access > accessReadWrite) {
        return fail(errorInvalidAccessCode);
    }
    if (!usableName(name)) {
        return fail(errorPathNotFound);
    }
    return handleFor(open(name.c_str(), accessFlags[access] | commonFlags));
}

std::int16_t createFile(const std::string &name, std::uint16_t attribute) {
    return create(name, attribute, O_TRUNC);
}

std::int16_t createNewFile(const std::string &name, std::uint16_t attribute) {
    return create(name, attribute, O_EXCL);
}

// Repeats the read until `count` bytes have arrived or the file ends, so a short result means the
// end of the file or an error after some bytes.
std::int16_t readBlock(std::int16_t handle, int count, void *buffer) {
    if (!countAllowed(count)) {
        return fail(errorInvalidData);
    }
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    int done = 0;
    while (done < count) {
        const ssize_t got = read(handle, bytes + done, static_cast<std::size_t>(count - done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // Bytes already read are not thrown away: their count is returned, and lastError is
            // left as it was.
            return done > 0 ? static_cast<std::int16_t>(done) : failTransfer(handle);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<int>(got);
    }
    return static_cast<std::int16_t>(done);
}

std::int16_t writeBlock(std::int16_t handle, int count, const void *buffer) {
    if (!countAllowed(count)) {
        return fail(errorInvalidData);
    }
    int allowed = count;
    // A simulated disk limit cuts the block before the real write. With room for 100 bytes, a
    // block of 150 writes 100 and returns 100; the next block writes nothing and returns -39.
    if (faults.roomLeft >= 0) {
        allowed = static_cast<int>(std::min<std::int64_t>(count, faults.roomLeft));
    }
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    int done = 0;
    while (done < allowed) {
        const ssize_t put = write(handle, bytes + done, static_cast<std::size_t>(allowed - done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            if (done > 0) {
                lastError = dosError(errno);
                break;
            }
            return failTransfer(handle);
        }
        done += static_cast<int>(put);
    }
    // `done` is at most the room that was left, so the value stops at 0 and cannot slip below it,
    // where it would mean "no limit".
    if (faults.roomLeft >= 0) {
        faults.roomLeft -= done;
    }
    // A partly written block returns its count and leaves errorDiskFull in lastError; a block of
    // which nothing was written returns the error itself.
    if (done < count) {
        if (done == 0) {
            return fail(errorDiskFull);
        }
        lastError = errorDiskFull;
    }
    return static_cast<std::int16_t>(done);
}

std::int16_t commitFile(std::int16_t handle) {
    // fsync answers EINVAL for a descriptor that cannot be synchronised, which counts as success.
    // The result is 1 or 0, so a caller fetches the code from lastFileError.
    if (fsync(handle) != 0 && errno != EINVAL) {
        failFromErrno();
        return 0;
    }
    return 1;
}

std::int16_t closeFile(std::int16_t handle) {
    // EINTR counts as closed: Linux has released the descriptor by then, and closing again could
    // hit a file that has since been given the same number.
    if (close(handle) != 0 && errno != EINTR) {
        failFromErrno();
        return 0;
    }
    return 1;
}

std::int16_t seekFile(std::int16_t handle, int method, std::int32_t offset,
                      std::uint32_t &position) {
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    std::int16_t error = 0;
    if (method < seekFromStart || method > seekFromEnd) {
        error = errorInvalidFunction;
    } else {
        // The old position is kept so that a seek which goes too far can be undone. If it cannot
        // be read, the second lseek is skipped and its errno is the one reported.
        const off_t before = lseek(handle, 0, SEEK_CUR);
        const off_t after = before < 0 ? before : lseek(handle, offset, whence[method]);
        if (after < 0) {
            // lseek answers EINVAL for a position before the start of the file, such as offset -1
            // from the start; that becomes errorSeek, with `position` set to 25.
            error = errno == EINVAL ? errorSeek : dosError(errno);
        } else if (after > static_cast<off_t>(UINT32_MAX)) {
            // The result has 32 bits. Moving on by 10 from 4294967290 would give 4294967300, above
            // the largest value 4294967295, so the file goes back to where it was.
            lseek(handle, before, SEEK_SET);
            error = errorSeek;
        } else {
            position = static_cast<std::uint32_t>(after);
            return 1;
        }
    }
    fail(error);
    position = static_cast<std::uint32_t>(error);
    return 0;
}

// The variant that refuses a taken name; renameReplacing is its counterpart. Both obey the
// simulated refusal, since a rename creates a name in a folder.
std::int16_t renameFile(const std::string &from, const std::string &to) {
    if (!usableName(from) || !usableName(to)) {
        return fail(errorPathNotFound);
    }
    if (faults.refuseCreate) {
        return fail(errorAccessDenied);
    }
    if (renameNoReplace(from.c_str(), to.c_str()) != 0) {
        return failFromErrno();
    }
    return 0;
}

std::int16_t deleteFile(const std::string &name) {
    if (!usableName(name)) {
        return fail(errorPathNotFound);
    }
    if (unlink(name.c_str()) != 0) {
        return failFromErrno();
    }
    return 0;
}

bool nameTaken(const std::string &name) {
    struct stat status {};
    return usableName(name) && lstat(name.c_str(), &status) == 0;
}

std::int16_t lastFileError() {
    return lastError;
}

// Takes the positive code, so a negative result of a service has to be negated first.
std::string describeFileError(std::int16_t code) {
    switch (code) {
    case 0:
        return "no error";
    case errorInvalidFunction:
        return "operation not supported";
    case errorFileNotFound:
        return "file not found";
    case errorPathNotFound:
        return "folder not found";
    case errorTooManyOpenFiles:
        return "too many open files";
    case errorAccessDenied:
        return "permission denied";
    case errorInvalidHandle:
        return "file not open";
    case errorInvalidAccessCode:
        return "invalid access mode";
    case errorInvalidData:
        return "block too large";
    case errorSeek:
        return "seek failed";
    case errorDiskFull:
        return "no room left on the disk";
    case errorFileExists:
        return "a file of that name exists already";
    case errorGeneralFailure:
        return "input/output error";
    case errorIsFolder:
        return "is a directory";
    default:
        return "file error " + std::to_string(code);
    }
}

FileResult stageFile(const std::string &target, std::span<const std::uint8_t> bytes,
                     StagedFile &staged) {
    // `temporary` stays empty until the file is complete, so discarding a stage that failed does
    // nothing.
    staged = StagedFile{target, ""};
    std::string temporary;
    // Starts as "name taken" to enter the loop. Each pass takes a fresh counter value; an error
    // other than a taken name ends the loop at once, and so do 100 taken names.
    std::int16_t handle = -errorFileExists;
    for (int attempt = 0; attempt < 100 && handle == -errorFileExists; ++attempt) {
        temporary = temporaryNameFor(target);
        handle = createNewFile(temporary, 0);
    }
    if (handle < 0) {
        return FileResult{static_cast<std::int16_t>(-handle)};
    }
    noteTemporary(temporary);
    std::int16_t error = writeAll(handle, bytes);
    // The flush is tried just when all bytes were written, but the handle is closed in any case.
    // The first error is the one reported.
    if (error == 0 && commitFile(handle) == 0) {
        error = lastFileError();
    }
    if (closeFile(handle) == 0 && error == 0) {
        error = lastFileError();
    }
    if (error != 0) {
        deleteFile(temporary);
        forgetTemporary(temporary);
        return FileResult{error};
    }
    staged.temporary = temporary;
    return FileResult{};
}

// Either way the stage is finished afterwards: `temporary` is empty, so a later discardStagedFile
// has no effect. On failure the error is already held in `result` before the clean-up can change
// lastError.
FileResult placeStagedFile(StagedFile &staged, WhenTaken whenTaken) {
    const std::int16_t result = whenTaken == WhenTaken::replace
                                    ? renameReplacing(staged.temporary, staged.target)
                                    : renameFile(staged.temporary, staged.target);
    if (result < 0) {
        discardStagedFile(staged);
        return FileResult{static_cast<std::int16_t>(-result)};
    }
    forgetTemporary(staged.temporary);
    staged.temporary.clear();
    return FileResult{};
}

void discardStagedFile(StagedFile &staged) {
    if (!staged.temporary.empty()) {
        deleteFile(staged.temporary);
        forgetTemporary(staged.temporary);
        staged.temporary.clear();
    }
}

FileResult writeFileSafely(const std::string &name, std::span<const std::uint8_t> bytes,
                           WhenTaken whenTaken) {
    StagedFile staged;
    const FileResult written = stageFile(name, bytes, staged);
    if (!written.ok()) {
        return written;
    }
    // No clean-up is needed here, as placeStagedFile removes the temporary file itself when it
    // fails.
    return placeStagedFile(staged, whenTaken);
}

namespace {

// One file of a set being written: where it goes, its bytes, and its place in the caller's list.
struct PendingFile {
    std::string path;
    // A view of the caller's bytes, not a copy; they must outlive the call that writes them.
    std::span<const std::uint8_t> bytes;
    std::size_t index = 0;
};

// A default value means success, and `failed` is then without meaning.
struct SetResult {
    FileResult result;
    std::size_t failed = 0; // the caller's index of the file that failed
};

// Stages every file, runs `beforePlacing` (the writes that cannot wait or be undone), then
// places the staged files; when one cannot be placed those placed before it are removed again.
template <typename BeforePlacing>
SetResult writeTogether(const std::vector<PendingFile> &files, WhenTaken whenTaken,
                        BeforePlacing beforePlacing) {
    // One entry per file, created empty, so the clean-up at the end can run over all of them,
    // including those that were not reached.
    std::vector<StagedFile> staged(files.size());
    SetResult outcome;
    std::size_t index = 0;
    while (index < files.size() && outcome.result.ok()) {
        outcome.result = stageFile(files[index].path, files[index].bytes, staged[index]);
        if (!outcome.result.ok()) {
            outcome.failed = files[index].index;
        }
        ++index;
    }
    if (outcome.result.ok()) {
        outcome = beforePlacing();
    }
    // Counts successes, so on failure it is also the position of the file that failed. If the
    // third of three files cannot be placed, `placed` is 2 and the targets 0 and 1 are deleted.
    std::size_t placed = 0;
    while (outcome.result.ok() && placed < files.size()) {
        outcome.result = placeStagedFile(staged[placed], whenTaken);
        outcome.failed = files[placed].index;
        placed += outcome.result.ok() ? 1 : 0;
    }
    if (!outcome.result.ok()) {
        for (std::size_t i = 0; i < placed; ++i) {
            deleteFile(staged[i].target);
        }
    }
    for (StagedFile &file : staged) {
        discardStagedFile(file);
    }
    return outcome;
}

// Leaves the caller's index untouched when everything worked, and accepts a null pointer.
FileResult reported(const SetResult &outcome, std::size_t *failed) {
    if (!outcome.result.ok() && failed != nullptr) {
        *failed = outcome.failed;
    }
    return outcome.result;
}

// Writes the bytes into a device or a FIFO as it is, without replacing or emptying it.
// A device or a FIFO opened to be written straight into: a handle, or the error negated.
std::int16_t openToWriteInto(const std::string &path) {
    if (!usableName(path)) {
        return -errorPathNotFound;
    }
    // Opened without O_CREAT and O_TRUNC, and without O_NONBLOCK, so opening a FIFO waits until it
    // has a reader. handleFor is not used, because it refuses everything but regular files.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return static_cast<std::int16_t>(-dosError(errno));
    }
    if (descriptor > INT16_MAX) {
        close(descriptor);
        return -errorTooManyOpenFiles;
    }
    return static_cast<std::int16_t>(descriptor);
}

// There is no temporary file here, so bytes that went out before an error stay out. The blocks go
// through writeBlock, and a simulated disk limit applies to them too.
FileResult writeInto(const std::string &path, std::span<const std::uint8_t> bytes) {
    const std::int16_t handle = openToWriteInto(path);
    if (handle < 0) {
        return FileResult{static_cast<std::int16_t>(-handle)};
    }
    std::int16_t error = writeAll(handle, bytes);
    if (close(handle) != 0 && errno != EINTR && error == 0) {
        error = dosError(errno);
    }
    return FileResult{error};
}

// Where a link leads, as a path usable from the current folder.
std::optional<std::string> linkTarget(const std::string &link) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so; a length that fills the whole buffer may be
    // such a cut, and is refused.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    // A relative target counts from the folder of the link, not from the current one: a link "d/a"
    // that holds "b" leads to "d/b".
    return target.starts_with('/') ? target : folderOf(link) + target;
}

OutputPlan refused(const std::string &path, std::int16_t error) {
    return OutputPlan{OutputWay::refuse, path, error};
}

// A link whose end exists: the kernel follows it (so that the links of /proc, which lead to
// no name, work too), and a regular file at its end is replaced under its own name.
OutputPlan planThroughLink(const std::string &link, const struct stat &end) {
    if (S_ISDIR(end.st_mode)) {
        return refused(link, errorIsFolder);
    }
    if (!S_ISREG(end.st_mode)) {
        return OutputPlan{OutputWay::writeInto, link, 0};
    }
    char resolved[PATH_MAX];
    // The real name is needed because renaming onto the link would replace the link and leave the
    // file at its end as it was.
    if (realpath(link.c_str(), resolved) == nullptr) {
        return refused(link, dosError(errno));
    }
    return OutputPlan{OutputWay::replaceAtomically, resolved, 0};
}

} // namespace

// An unusable name, or one that lstat cannot examine for whatever reason, also counts as missing;
// the attempt to write it then reports the error.
OutputKind classifyOutput(const std::string &name) {
    struct stat status {};
    if (!usableName(name) || lstat(name.c_str(), &status) != 0) {
        return OutputKind::missing;
    }
    if (S_ISREG(status.st_mode)) {
        return OutputKind::regularFile;
    }
    if (S_ISLNK(status.st_mode)) {
        return OutputKind::link;
    }
    if (S_ISDIR(status.st_mode)) {
        return OutputKind::directory;
    }
    return OutputKind::deviceOrFifo; // character and block devices, FIFOs, sockets
}

OutputPlan planOutput(const std::string &name) {
    constexpr int mostLinks = 40; // as many as the kernel follows
    std::string path = name;
    // Each pass handles one name and follows at most one link. With "a" leading to "d/b" and that
    // to a "c" that does not exist, the paths are "a", "d/b" and "d/c", and the last is where the
    // new file goes. Links that use up all passes are refused.
    for (int hop = 0; hop <= mostLinks; ++hop) {
        switch (classifyOutput(path)) {
        case OutputKind::missing:
        case OutputKind::regularFile:
            return OutputPlan{OutputWay::replaceAtomically, path, 0};
        case OutputKind::deviceOrFifo:
            return OutputPlan{OutputWay::writeInto, path, 0};
        case OutputKind::directory:
            return refused(path, errorIsFolder);
        case OutputKind::link:
            break;
        }
        struct stat end {};
        // stat follows the whole chain at once, so following links by hand is left to chains whose
        // end does not exist.
        if (stat(path.c_str(), &end) == 0) {
            return planThroughLink(path, end);
        }
        // Links that form a circle end here with ELOOP, reported as errorPathNotFound.
        if (errno != ENOENT) {
            return refused(path, dosError(errno));
        }
        // A link to a name not taken yet: the new file is made where the link leads.
        const auto target = linkTarget(path);
        if (!target) {
            return refused(path, errorPathNotFound);
        }
        path = *target;
    }
    return refused(name, errorPathNotFound);
}

namespace {

// A name not taken yet as the file system will compare it once it is: Windows takes X.PLT,
// x.plt. and "x.plt " for x.plt.
std::string nameAsCompared(const std::string &name) {
#ifdef _WIN32
    return windowsNameKey(name);
#else
    return name;
#endif
}

} // namespace

// Both names are first resolved by planOutput, so a link and its target compare equal, as do two
// hard links to one file. For files not made yet, "new.plt" and "./new.plt" match: same folder
// inode, same last name.
bool sameFile(const std::string &a, const std::string &b) {
    // A file that exists is known by its device and inode; a name not taken yet by its
    // folder's and its own name.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::string name;
        bool operator==(const Identity &) const = default;
    };
    const auto identity = [](const std::string &given) {
        const std::string path = planOutput(given).path;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0) {
            return Identity{status.st_dev, status.st_ino, ""};
        }
        const std::string folder = folderOf(path);
        // A bare name has an empty folder part, which stat would refuse; "." stands for the
        // current folder.
        if (stat(folder.empty() ? "." : folder.c_str(), &status) == 0) {
            return Identity{status.st_dev, status.st_ino, nameAsCompared(lastName(path))};
        }
        // Without a folder to identify, just the text of the two paths can be compared.
        return Identity{0, 0, nameAsCompared(path)};
    };
    return identity(a) == identity(b);
}

FileResult writeFilesTogether(std::span<const FileToWrite> files, WhenTaken whenTaken,
                              std::size_t *failed) {
    std::vector<PendingFile> pending;
    for (std::size_t i = 0; i < files.size(); ++i) {
        pending.push_back({files[i].name, files[i].bytes, i});
    }
    return reported(writeTogether(pending, whenTaken, [] { return SetResult{}; }), failed);
}

FileResult writeOutputsTogether(std::span<const FileToWrite> files, std::size_t *failed) {
    // The outputs are split into two lists, and each entry keeps its index in `files`. For a file,
    // /dev/null and a file, `replaced` holds 0 and 2, so a failure of its second entry is reported
    // as 2.
    std::vector<PendingFile> replaced;
    std::vector<PendingFile> streams;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const OutputPlan plan = planOutput(files[i].name);
        // All names are planned before anything is written, so a refused one leaves every output
        // untouched.
        if (plan.way == OutputWay::refuse) {
            return reported(SetResult{FileResult{plan.error}, i}, failed);
        }
        auto &kind = plan.way == OutputWay::writeInto ? streams : replaced;
        kind.push_back({plan.path, files[i].bytes, i});
    }
    // Runs once all regular files are staged, because bytes sent to a device or a pipe cannot be
    // taken back.
    const auto writeStreams = [&streams] {
        for (const PendingFile &stream : streams) {
            const FileResult result = writeInto(stream.path, stream.bytes);
            if (!result.ok()) {
                return SetResult{result, stream.index};
            }
        }
        return SetResult{};
    };
    return reported(writeTogether(replaced, WhenTaken::replace, writeStreams), failed);
}

// Hands out the variable itself, so a change takes effect from the next service call.
FileFaults &simulatedFileFaults() {
    return faults;
}

StreamedFile::StreamedFile(const std::string &target) {
    const OutputPlan plan = planOutput(target);
    if (plan.way == OutputWay::refuse) {
        result_ = FileResult{plan.error};
        return;
    }
    if (plan.way == OutputWay::writeInto) {
        writesInto_ = true;
        // On failure handle_ holds the negated error code, and close treats any negative value as
        // not open.
        handle_ = openToWriteInto(plan.path);
        if (handle_ < 0) {
            result_ = FileResult{static_cast<std::int16_t>(-handle_)};
        }
        return;
    }
    // An empty file staged first: its temporary name is then this file's.
    result_ = stageFile(plan.path, {}, staged_);
    if (!result_.ok()) {
        return;
    }
    // stageFile has closed its handle, so the empty file is opened again. It is already noted for
    // the signal handler and stays so until it is placed or discarded.
    handle_ = openFile(staged_.temporary, accessWrite);
    if (handle_ < 0) {
        result_ = FileResult{static_cast<std::int16_t>(-handle_)};
        discardStagedFile(staged_);
    }
}

// After place both steps find nothing to do: the handle is -1 and the temporary name is empty.
StreamedFile::~StreamedFile() {
    close();
    discardStagedFile(staged_);
}

// The first failure sticks: later calls write nothing and return false, and place then does not
// put the file in its target.
bool StreamedFile::append(std::span<const std::uint8_t> bytes) {
    if (result_.ok()) {
        result_ = FileResult{writeAll(handle_, bytes)};
    }
    return result_.ok();
}

void StreamedFile::close() {
    if (handle_ >= 0) {
        // Closing can report a write error that came late. It is kept unless an earlier one is
        // already recorded.
        if (closeFile(handle_) == 0 && result_.ok()) {
            result_ = FileResult{lastFileError()};
        }
        handle_ = -1;
    }
}

// The order matters: the data is flushed while the handle is open, then the file is closed, and
// just a file without errors gets its final name. For a device or a FIFO the bytes went out during
// append, so this merely closes it. Call it once, as the handle is gone afterwards.
FileResult StreamedFile::place(WhenTaken whenTaken) {
    if (result_.ok() && !writesInto_ && commitFile(handle_) == 0) {
        result_ = FileResult{lastFileError()};
    }
    close();
    if (result_.ok() && !writesInto_) {
        result_ = placeStagedFile(staged_, whenTaken);
    }
    discardStagedFile(staged_);
    return result_;
}

void removeTemporaryFilesOnSignals() {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signalNumber, removeTemporariesAndEnd);
    }
}
