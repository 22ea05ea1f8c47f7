// The POSIX file calls that the host file layer makes, on Windows' wide-character API: names
// are UTF-8, converted for each call, so every name works and not only those of the
// current code page. Files open in binary mode; placing a file without replacing uses
// MoveFileExW without MOVEFILE_REPLACE_EXISTING, and flushing uses FlushFileBuffers.
//
// Included by the host file layer (host_files.cpp) in place of <fcntl.h>, <sys/stat.h> and
// <unistd.h>, after the standard headers. The flag and mode values are those of Windows' C runtime.
#pragma once

#include <cerrno>
#include <cstdint>
#include <sys/types.h>

namespace posix_files {

using dev_t = std::uint64_t;
using ino_t = std::uint64_t; // Windows' 64-bit file index
using mode_t = unsigned;
using off_t = std::int64_t;

struct stat {
    mode_t st_mode = 0;
    dev_t st_dev = 0; // the volume's serial number
    ino_t st_ino = 0;
    off_t st_size = 0;
};

// Each name is both a structure and a function, as in POSIX.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
int open(const char *name, int flags, mode_t permissions = 0);
ssize_t read(int descriptor, void *buffer, std::size_t count);
ssize_t write(int descriptor, const void *buffer, std::size_t count);
int close(int descriptor);
off_t lseek(int descriptor, off_t offset, int whence);
int fcntl(int descriptor, int command, int value = 0);
int fsync(int descriptor);
int fstat(int descriptor, struct stat *status);
int stat(const char *name, struct stat *status);
// No links are followed on Windows: the same as stat.
int lstat(const char *name, struct stat *status);
// Fails with EEXIST when `to` is taken.
int renameat2(int, const char *from, int, const char *to, unsigned flags);
// Replaces a file named `to` in one step.
int rename(const char *from, const char *to);
int link(const char *from, const char *to);
// 0 when the existing file `name` may be renamed over now; fails with ETXTBSY while another
// program holds it open without letting it be removed, as Windows refuses the rename then.
int probeReplacing(const char *name);
// Windows' links are not told apart from what they lead to (lstat is stat), so nothing
// asks where one leads: it fails with EINVAL, as for a name that is no link.
ssize_t readlink(const char *name, char *buffer, std::size_t size);
// The full path of `name`, in a buffer of PATH_MAX bytes.
char *realpath(const char *name, char *resolved);
int unlink(const char *name);
int getpid();
// Whether a process of that number runs now, as POSIX's kill(pid, 0) tells.
bool processRunning(int processNumber);
#pragma GCC diagnostic pop

} // namespace posix_files

#ifndef POSIX_FILES_DEFINING
// The C runtime declares these names already, for other types or other files.
#define dev_t posix_files::dev_t
#define ino_t posix_files::ino_t
#define mode_t posix_files::mode_t
#define off_t posix_files::off_t
#define stat posix_files::stat
#define fstat posix_files::fstat
#define rename posix_files::rename
#define unlink posix_files::unlink
#define getpid posix_files::getpid
using posix_files::close;
using posix_files::fcntl;
using posix_files::fsync;

using posix_files::link;
using posix_files::lseek;
using posix_files::lstat;
using posix_files::open;
using posix_files::read;
using posix_files::readlink;
using posix_files::realpath;
using posix_files::renameat2;
using posix_files::write;
#endif

constexpr int O_RDONLY = 0x0000;
constexpr int O_WRONLY = 0x0001;
constexpr int O_RDWR = 0x0002;
constexpr int O_CREAT = 0x0100;
constexpr int O_TRUNC = 0x0200;
constexpr int O_EXCL = 0x0400;
// Without meaning on Windows: handles are not inherited, and no file is a terminal.
constexpr int O_CLOEXEC = 0;
constexpr int O_NOCTTY = 0;
constexpr int O_NONBLOCK = 0;

constexpr int F_GETFD = 1;
constexpr int F_GETFL = 3;
constexpr int F_SETFL = 4;
constexpr int AT_FDCWD = -100;
constexpr unsigned RENAME_NOREPLACE = 1;

constexpr unsigned S_IFMT = 0xF000;
constexpr unsigned S_IFIFO = 0x1000;
constexpr unsigned S_IFCHR = 0x2000;
constexpr unsigned S_IFDIR = 0x4000;
constexpr unsigned S_IFREG = 0x8000;
constexpr unsigned S_IFLNK = 0xA000;
constexpr bool S_ISREG(unsigned mode) {
    return (mode & S_IFMT) == S_IFREG;
}
constexpr bool S_ISDIR(unsigned mode) {
    return (mode & S_IFMT) == S_IFDIR;
}
constexpr bool S_ISLNK(unsigned mode) {
    return (mode & S_IFMT) == S_IFLNK;
}
