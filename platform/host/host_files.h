// The host's file calls, the few that the file layers above make (the emulated PC's file
// handles, the product's writers): POSIX's, or on Windows their forms in windows/posix_files.
// Each gives its result, or the host's error number (errno) negated. Names are UTF-8.
//
// Failures for tests are made here, below every layer that reports them, so that a test
// sees what a read-only folder or a full disk does even where it runs as the superuser.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Errors that Windows never reports, with numbers of their own, so that every layer names
// the same errors on every host.
#ifndef EDQUOT
#define EDQUOT 10001
#endif
#ifndef ETXTBSY
#define ETXTBSY 10002
#endif
#ifndef ELOOP
#define ELOOP 10003
#endif

namespace host_files {

// Not the host's: a name opened with openRegularOnly that is a folder, a device or a FIFO.
constexpr int errorNotRegularFile = 20001;
// Not the host's: a file cannot be made since the folder named for it is missing.
constexpr int errorFolderMissing = 20002;

// How openName opens; the low two bits are the access.
enum OpenFlags : int {
    openRead = 0,
    openWrite = 1,
    openReadWrite = 2,
    openCreate = 4,
    openTruncate = 8,
    openExclusive = 16, // with openCreate: the name must not be taken yet
    // Only a regular file opens, and the open never waits (as a FIFO's would for a writer):
    // anything else is refused with errorNotRegularFile.
    openRegularOnly = 32,
};

// A descriptor (0 or more) or the error negated. A file created `readOnly` has no write
// permission. A name with a zero byte in it is refused (EINVAL): it would reach the host
// cut short.
int openName(const std::string &name, int flags, bool readOnly = false);
// Bytes read: as many as asked unless the end comes first (0 there); the error negated when
// none could be read.
std::int64_t readBytes(int descriptor, void *buffer, std::size_t count);
// Bytes written: all of them, or fewer when the disk filled after some were written; the
// error negated when none could be.
std::int64_t writeBytes(int descriptor, const void *buffer, std::size_t count);
// Makes sure everything written is on the disk. A device or a pipe has nothing to flush.
int flushToDisk(int descriptor);
int closeDescriptor(int descriptor);
// Whether the descriptor is open, whatever it allows.
bool descriptorOpen(int descriptor);

enum class Whence { start, current, end };
// The new position, or the error negated.
std::int64_t seekTo(int descriptor, std::int64_t offset, Whence whence);

// Gives a file a new name, never replacing a file that has that name already (EEXIST).
int renameKeeping(const std::string &from, const std::string &to);
// Gives a file a new name, replacing a file of that name in one step.
int renameReplacing(const std::string &from, const std::string &to);
// The same, safe in a signal handler.
int renameReplacing(const char *from, const char *to);
// Gives the file `from` a second name `to` (a hard link), never replacing a file of that
// name (EEXIST). Some file systems have no hard links (EPERM, ENOTSUP, EMLINK).
int linkName(const std::string &from, const std::string &to);
int removeName(const std::string &name);
// The same, safe in a signal handler.
int removeName(const char *name);

// 0 when this process may now replace the existing file `name` by renaming another onto it,
// else why not: another user's file in a folder where only a file's owner may remove it
// (the sticky bit of /tmp) or a folder it may not write; on Windows, a file that another
// program holds open (ETXTBSY).
int replaceable(const std::string &name);
// Gives the open file the owner, group and permissions of the existing file `model`, as far
// as this process may: a file that replaces another keeps what the other had. Nothing
// happens when `model` is no regular file.
void takeOwnerAndMode(int descriptor, const std::string &model);

// What a name stands for.
enum class Kind { missing, regularFile, link, folder, deviceOrFifo };
struct Status {
    Kind kind = Kind::missing;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
};
// The status of a name, or of what its links lead to when `followLinks`: 0 or the error
// negated (kind missing then).
int statusOf(const std::string &name, bool followLinks, Status &status);
// Where a link leads, as the link says it.
std::optional<std::string> linkText(const std::string &link);
// The full path with every link followed; the error negated when it cannot be found.
int realPath(const std::string &name, std::string &resolved);

int processId();
// Whether a process of that number runs now (one of another user's counts as running).
bool processAlive(int processNumber);

// The names in a folder ("" for the current one), without "." and ".."; none when it cannot
// be read.
std::vector<std::string> namesIn(const std::string &folder);

// The folder part of a path, up to and with its last separator ("" for a bare name), and the
// name after it, as the host spells paths.
std::string folderOf(const std::string &path);
std::string lastName(const std::string &path);
// A name cut to at most `bytes` bytes between two UTF-8 characters: a character that would
// be split is left out whole, so that the cut name is still one the host can spell.
std::string cutBetweenCharacters(std::string_view name, std::size_t bytes);

// The error in a few words, for messages to the user.
std::string describeError(int error);

// ---- failures for tests ----

struct FileFaults {
    int refuseCreate = 0;       // creating or renaming a file fails with this error (EACCES for
                                // a read-only folder, EROFS for a read-only file system); 0: none
    std::int64_t roomLeft = -1; // bytes that writes may still add before the disk is full;
                                // below 0: no limit
    std::string unreplaceable;  // renaming a file onto this name fails (EPERM), as onto another
                                // user's file in /tmp, though replaceable() allows it
};

// The faults in force; tests set them and put back FileFaults{} when done.
FileFaults &simulatedFileFaults();

} // namespace host_files
