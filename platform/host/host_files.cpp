// The host's file calls on POSIX file descriptors; on Windows the same calls come from
// windows/posix_files, which takes the place of the POSIX headers.
#include "platform/host/host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include "platform/host/windows/posix_files.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace host_files {

namespace {

#ifdef _WIN32
constexpr const char *folderSeparators = "/\\";
#else
constexpr const char *folderSeparators = "/";
#endif

// One set for the whole process, without a lock. The calls below read it, and writeBytes also
// counts roomLeft down.
FileFaults faults;

// Must follow the failed call directly, since another call in between could overwrite errno.
int failed() {
    return -errno;
}

// The host reads a name up to its first zero byte, so "a\0b" would act on the file "a".
bool usableName(const std::string &name) {
    return name.find('\0') == std::string::npos;
}

// Links are seen only in a mode from lstat; stat has followed them already.
Kind kindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return Kind::regularFile;
    }
    if (S_ISLNK(mode)) {
        return Kind::link;
    }
    if (S_ISDIR(mode)) {
        return Kind::folder;
    }
    return Kind::deviceOrFifo; // character and block devices, FIFOs, sockets
}

// A descriptor opened without waiting is kept only when it is a regular file, and then
// waits on its reads and writes as any file does.
int keepRegularOnly(int descriptor) {
    struct stat status {};
    // Asks about the descriptor, not the name, so the file checked is the file kept even if the
    // name is given to another meanwhile.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return -errorNotRegularFile;
    }
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) {
        // F_SETFL replaces the whole set of status flags, hence the read before it.
        fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    }
    return descriptor;
}

// Renames without replacing: the kernel's no-replace rename where the file system has it,
// else a hard link and an unlink, else a check before a plain rename.
int renameNoReplace(const char *from, const char *to) {
#if defined(RENAME_NOREPLACE)
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These errors mean that the kernel or file system lacks the flag, so the next way is tried.
    // Any other, such as EEXIST, is the real answer and stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
#endif
    // link itself fails with EEXIST when `to` is taken, so no separate check is needed here.
    if (link(from, to) == 0) {
        unlink(from);
        return 0;
    }
    // EMLINK: a file system that has no hard links at all (the browser's) says so; the file
    // just made has one link, so it cannot mean that the file has too many.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) {
        return -1;
    }
    struct stat status {};
    // lstat, so that a link leading nowhere also counts as a taken name.
    if (lstat(to, &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

// What stops a new name being given before the host is asked: a name the host would read
// cut short, or a simulated refusal. 0 when nothing does.
int refusedNaming(const std::string &from, const std::string &to) {
    if (!usableName(from) || !usableName(to)) {
        return -EINVAL;
    }
    // With no fault set this is 0, and the caller goes on.
    return -faults.refuseCreate;
}

} // namespace

int openName(const std::string &name, int flags, bool readOnly) {
    // Indexed by the low two bits of `flags`; 3, openWrite and openReadWrite together, also opens
    // for both.
    static constexpr int accessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR};
    if (!usableName(name)) {
        return -EINVAL;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec; O_NOCTTY keeps a terminal
    // opened by name from becoming the controlling one.
    int hostFlags = accessFlags[flags & 3] | O_CLOEXEC | O_NOCTTY;
    if ((flags & openCreate) != 0) {
        // The simulated refusal meets every open with openCreate, even of a file that exists
        // already.
        if (faults.refuseCreate != 0) {
            return -faults.refuseCreate;
        }
        hostFlags |= O_CREAT;
    }
    hostFlags |= (flags & openTruncate) != 0 ? O_TRUNC : 0;
    hostFlags |= (flags & openExclusive) != 0 ? O_EXCL : 0;
    hostFlags |= (flags & openRegularOnly) != 0 ? O_NONBLOCK : 0;
    // The permissions count only when the file is created, and the umask reduces them: 0666 under
    // umask 022 gives 0644.
    const int descriptor = open(name.c_str(), hostFlags, readOnly ? 0444 : 0666);
    if (descriptor < 0) {
        return failed();
    }
    return (flags & openRegularOnly) != 0 ? keepRegularOnly(descriptor) : descriptor;
}

std::int64_t readBytes(int descriptor, void *buffer, std::size_t count) {
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // One read may bring less than asked, as from a pipe, so the loop goes on until the count
        // is full or the end comes.
        const ssize_t got = read(descriptor, bytes + done, count - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // An error after some bytes is held back: with 60 of 100 read, the result is 60, and a
            // lasting error shows at the next call.
            return done > 0 ? static_cast<std::int64_t>(done) : failed();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t writeBytes(int descriptor, const void *buffer, std::size_t count) {
    std::size_t allowed = count;
    if (faults.roomLeft >= 0) {
        // With roomLeft 10 and a count of 25, 10 bytes are written, roomLeft falls to 0 and the
        // result is 10. The next call may write nothing and gives -ENOSPC, as a disk that has just
        // filled does.
        allowed = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(count), faults.roomLeft));
    }
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    std::size_t done = 0;
    int error = 0;
    while (done < allowed) {
        const ssize_t put = write(descriptor, bytes + done, allowed - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (faults.roomLeft >= 0) {
        faults.roomLeft -= static_cast<std::int64_t>(done);
        // A real error stops the loop with `done` below `allowed`, so the simulated one never
        // covers it.
        if (done == allowed && allowed < count) {
            error = ENOSPC;
        }
    }
    if (done == 0 && error != 0) {
        return -error;
    }
    return static_cast<std::int64_t>(done);
}

int flushToDisk(int descriptor) {
    // fsync answers EINVAL for what cannot be synchronized, such as a pipe; that counts as
    // success.
    return fsync(descriptor) != 0 && errno != EINVAL ? failed() : 0;
}

int closeDescriptor(int descriptor) {
    // On Linux the descriptor is released even when close gives EINTR, and closing again could hit
    // a file that has since received the same number.
    return close(descriptor) != 0 && errno != EINTR ? failed() : 0;
}

bool descriptorOpen(int descriptor) {
    // F_GETFD only reads the descriptor's own flags, so it needs no read or write access and moves
    // no position.
    return fcntl(descriptor, F_GETFD) >= 0;
}

std::int64_t seekTo(int descriptor, std::int64_t offset, Whence whence) {
    // In the order of Whence, whose value is the index.
    static constexpr int hostWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position =
        lseek(descriptor, static_cast<off_t>(offset), hostWhence[static_cast<int>(whence)]);
    return position < 0 ? failed() : static_cast<std::int64_t>(position);
}

int renameKeeping(const std::string &from, const std::string &to) {
    if (const int refused = refusedNaming(from, to); refused != 0) {
        return refused;
    }
    return renameNoReplace(from.c_str(), to.c_str()) != 0 ? failed() : 0;
}

int renameReplacing(const std::string &from, const std::string &to) {
    if (const int refused = refusedNaming(from, to); refused != 0) {
        return refused;
    }
    // Compared as spelled: another path to the same file does not match.
    if (!faults.unreplaceable.empty() && to == faults.unreplaceable) {
        return -EPERM;
    }
    // The C strings choose the overload below; passing the std::strings would call this function
    // again without end.
    return renameReplacing(from.c_str(), to.c_str());
}

// Builds no string, since memory must not be allocated in a signal handler. The simulated faults
// and the check for zero bytes are therefore left to the overload above.
int renameReplacing(const char *from, const char *to) {
    return rename(from, to) != 0 ? failed() : 0;
}

int linkName(const std::string &from, const std::string &to) {
    if (const int refused = refusedNaming(from, to); refused != 0) {
        return refused;
    }
    return link(from.c_str(), to.c_str()) != 0 ? failed() : 0;
}

int replaceable(const std::string &name) {
    if (!usableName(name)) {
        return -EINVAL;
    }
#ifdef _WIN32
    return posix_files::probeReplacing(name.c_str()) != 0 ? failed() : 0;
#else
    // A bare name has the folder part "", which names nothing to the host, so "." stands in for
    // it.
    const std::string folder = folderOf(name).empty() ? "." : folderOf(name);
    struct stat file {};
    struct stat parent {};
    // A rename replaces a link itself and not its target, so the link's own owner counts; links to
    // the folder are followed.
    if (lstat(name.c_str(), &file) != 0 || stat(folder.c_str(), &parent) != 0) {
        return failed();
    }
    // Replacing changes the folder's entries, so the permissions of the file itself do not matter.
    if (access(folder.c_str(), W_OK) != 0) {
        return failed();
    }
    const uid_t user = geteuid();
    const bool ownersOnly = (parent.st_mode & S_ISVTX) != 0;
    // In a sticky folder of root's, user 1001 may not replace a file of user 1000; the file's
    // owner, the folder's owner and root may.
    if (ownersOnly && user != 0 && file.st_uid != user && parent.st_uid != user) {
        return -EPERM;
    }
    return 0;
#endif
}

void takeOwnerAndMode([[maybe_unused]] int descriptor, [[maybe_unused]] const std::string &model) {
#ifndef _WIN32
    struct stat status {};
    if (!usableName(model) || stat(model.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    // The owner only the superuser may give; a group this user belongs to any owner may.
    if (fchown(descriptor, status.st_uid, status.st_gid) != 0) {
        // An owner of -1 leaves the owner as it is and changes the group alone.
        [[maybe_unused]] const int groupOnly =
            fchown(descriptor, static_cast<uid_t>(-1), status.st_gid);
    }
    // After the owner, since a change of owner clears the set-user and set-group bits.
    [[maybe_unused]] const int mode = fchmod(descriptor, status.st_mode & 07777);
#endif
}

int removeName(const std::string &name) {
    if (!usableName(name)) {
        return -EINVAL;
    }
    return removeName(name.c_str());
}

int removeName(const char *name) {
    return unlink(name) != 0 ? failed() : 0;
}

int statusOf(const std::string &name, bool followLinks, Status &status) {
    // Cleared first, so that every failure below leaves the kind missing.
    status = Status{};
    if (!usableName(name)) {
        return -EINVAL;
    }
    struct stat hostStatus {};
    // For a link that leads nowhere, stat fails with ENOENT while lstat still describes the link.
    if ((followLinks ? stat(name.c_str(), &hostStatus) : lstat(name.c_str(), &hostStatus)) != 0) {
        return failed();
    }
    status.kind = kindOf(hostStatus.st_mode);
    status.device = static_cast<std::uint64_t>(hostStatus.st_dev);
    status.inode = static_cast<std::uint64_t>(hostStatus.st_ino);
    status.size = static_cast<std::int64_t>(hostStatus.st_size);
    return 0;
}

std::optional<std::string> linkText(const std::string &link) {
    if (!usableName(link)) {
        return std::nullopt;
    }
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), target.data(), target.size());
    // readlink cuts a long target without saying so and adds no zero byte. A result that fills the
    // buffer may be cut, so it is refused.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

int realPath(const std::string &name, std::string &resolved) {
    char path[PATH_MAX];
    if (!usableName(name)) {
        return -EINVAL;
    }
    // On failure `resolved` keeps what it held.
    if (realpath(name.c_str(), path) == nullptr) {
        return failed();
    }
    resolved = path;
    return 0;
}

int processId() {
    return getpid();
}

bool processAlive(int processNumber) {
#ifdef _WIN32
    return posix_files::processRunning(processNumber);
#else
    // Signal 0 is not delivered; only the checks are made, and EPERM means that the process exists
    // but is another user's. The number must be above 0, since 0 and negative numbers address
    // groups of processes.
    return kill(processNumber, 0) == 0 || errno == EPERM;
#endif
}

std::vector<std::string> namesIn(const std::string &folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code error;
    // The char8_t string marks the bytes as UTF-8; from plain char, Windows would read them in its
    // own code page.
    const fs::path path =
        folder.empty() ? fs::path(".") : fs::path(std::u8string(folder.begin(), folder.end()));
    // With the error code nothing is thrown for a folder that cannot be read. An error midway ends
    // the loop, and the names found so far are returned. Their order is the host's, not sorted.
    for (fs::directory_iterator entry(path, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    return names;
}

// The separator stays with the folder, so folderOf and lastName joined give the path again:
// "/tmp/a" splits into "/tmp/" and "a", and "/tmp/" into "/tmp/" and "".
std::string folderOf(const std::string &path) {
    const std::size_t slash = path.find_last_of(folderSeparators);
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string lastName(const std::string &path) {
    const std::size_t slash = path.find_last_of(folderSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string cutBetweenCharacters(std::string_view name, std::size_t bytes) {
    if (name.size() <= bytes) {
        return std::string(name);
    }
    // A UTF-8 character's continuation bytes (10xxxxxx) stay with the byte that begins it.
    std::size_t end = bytes;
    // name[end] is the first byte left out, and it exists because the name is longer than `bytes`.
    // Cutting "aé" (61 C3 A9) to 2 finds A9 there, steps back to C3, which begins a character, and
    // leaves "a".
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(name.substr(0, end));
}

// Takes the positive number, so a negated result of the calls above must be negated again first;
// otherwise it falls to the default.
std::string describeError(int error) {
    switch (error) {
    case 0:
        return "no error";
    case ENOENT:
        return "file not found";
    case ENOTDIR:
        return "not a folder";
    case ENAMETOOLONG:
        return "name too long";
    case ELOOP:
        return "too many levels of links";
    case EMFILE:
    case ENFILE:
        return "too many open files";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EROFS:
        return "read-only file system";
    case ETXTBSY:
        return "file in use";
    case errorNotRegularFile:
        return "not a regular file";
    case errorFolderMissing:
        return "folder not found";
    case EISDIR:
        return "is a directory";
    case EBADF:
        return "file not open";
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "no room left on the disk";
    case EEXIST:
        return "a file of that name exists already";
    case EPIPE:
        return "nothing reads the pipe any more";
    default:
        return "input/output error";
    }
}

// Gives the live object: a change acts from the next call on.
FileFaults &simulatedFileFaults() {
    return faults;
}

} // namespace host_files
