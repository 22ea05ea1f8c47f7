// First, before the C runtime's own declarations of these names.
#define POSIX_FILES_DEFINING
#include "platform/host/windows/posix_files.h"

#include <windows.h>

#include <algorithm>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

namespace {

// Bytes that are not valid UTF-8 make the whole name empty instead of being replaced, so that a
// damaged name cannot turn into the name of another file.
std::wstring wide(const char *utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (length <= 0) {
        return L"";
    }
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, text.data(), length);
    // The length -1 passed above makes the count include the closing zero, which must not stay
    // inside the string.
    text.resize(static_cast<std::size_t>(length - 1));
    return text;
}

// Several Windows errors share one errno value, so a caller that must tell them apart has to look
// at the Windows error first, as probeReplacing does. Whatever is not listed becomes EIO.
int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
        return ENOENT;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    default:
        return EIO;
    }
}

// Gives -1 so that a caller can set errno and return its failure in one statement.
int failWith(DWORD error) {
    errno = errnoFor(error);
    return -1;
}

// Windows says "path not found" both where a folder on the way is missing and where it is
// a file; POSIX tells them apart (ENOENT, ENOTDIR), and so do the file services.
int failOnPath(const std::wstring &name, DWORD error) {
    // Walks up from the name to the nearest part that exists. For a\b\c where a is a file, a\b is
    // not found and a is no folder, so the result is ENOTDIR; were a a folder, it would be ENOENT.
    // When no part above exists, or the name has no slash, the plain translation below decides.
    if (error == ERROR_PATH_NOT_FOUND || error == ERROR_DIRECTORY) {
        std::wstring part = name;
        for (auto slash = part.find_last_of(L"/\\"); slash != std::wstring::npos && slash > 0;
             slash = part.find_last_of(L"/\\")) {
            part.resize(slash);
            const DWORD attributes = GetFileAttributesW(part.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                errno = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ENOENT : ENOTDIR;
                return -1;
            }
        }
    }
    return failWith(error);
}

// The handle still belongs to the descriptor and must not be closed here. A descriptor that is not
// open gives INVALID_HANDLE_VALUE, which the callers test for.
HANDLE handleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// The attributes matter only for handles that are neither character devices nor pipes. The result
// holds the kind alone, without permission bits.
posix_files::mode_t kindOf(HANDLE handle, DWORD attributes) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return S_IFCHR;
    case FILE_TYPE_PIPE:
        return S_IFIFO;
    default:
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? S_IFDIR : S_IFREG;
    }
}

int describe(HANDLE handle, struct posix_files::stat *status) {
    BY_HANDLE_FILE_INFORMATION information{};
    // GetFileInformationByHandle is for files on a disk, so consoles and pipes get a zeroed status
    // with only their kind.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        *status = {};
        status->st_mode = kindOf(handle, 0);
        return 0;
    }
    if (!GetFileInformationByHandle(handle, &information)) {
        return failWith(GetLastError());
    }
    status->st_mode = kindOf(handle, information.dwFileAttributes);
    status->st_dev = information.dwVolumeSerialNumber;
    // The volume's serial number and this index together identify a file, so two hard links to it
    // compare as equal. Windows gives index and size as 32-bit halves, and the high one must be
    // widened before the shift.
    status->st_ino = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    status->st_size = static_cast<posix_files::off_t>(
        (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow);
    return 0;
}

} // namespace

namespace posix_files {

int open(const char *name, int flags, mode_t permissions) {
    // Binary mode keeps the runtime from translating line ends and from taking Ctrl+Z as the end
    // of the file; the other flag keeps child processes from inheriting the descriptor.
    const int windowsFlags = flags | _O_BINARY | _O_NOINHERIT;
    // Only the owner's write bit counts: without it the new file is read-only.
    const int mode = (permissions & 0200) != 0 ? _S_IREAD | _S_IWRITE : _S_IREAD;
    const std::wstring wideName = wide(name);
    const int descriptor = _wopen(wideName.c_str(), windowsFlags, mode);
    // The runtime's ENOENT does not say whether a part of the path is a file, so the path is
    // examined again. A file merely missing from an existing folder still ends as ENOENT.
    if (descriptor < 0 && errno == ENOENT) {
        return failOnPath(wideName, ERROR_PATH_NOT_FOUND);
    }
    return descriptor;
}

ssize_t read(int descriptor, void *buffer, std::size_t count) {
    return _read(descriptor, buffer, static_cast<unsigned>(count));
}

// Straight to WriteFile, so that a full disk is told as such (ENOSPC), not as the C runtime's
// guess at it.
ssize_t write(int descriptor, const void *buffer, std::size_t count) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    DWORD written = 0;
    // WriteFile takes a 32-bit count, so one call writes at most 1 GiB. Callers must go on from
    // the returned count, as with a short write on POSIX.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    if (!WriteFile(handle, buffer, piece, &written, nullptr)) {
        return failWith(GetLastError());
    }
    // Success with nothing written is taken as a full disk, because a caller looping until all is
    // written would never end. A request for zero bytes still returns 0.
    if (written == 0 && piece > 0) {
        errno = ENOSPC;
        return -1;
    }
    return static_cast<ssize_t>(written);
}

int close(int descriptor) {
    return _close(descriptor);
}

off_t lseek(int descriptor, off_t offset, int whence) {
    // The 64-bit call is needed for offsets past 2 GiB.
    return _lseeki64(descriptor, offset, whence);
}

int fcntl(int descriptor, int command, int) {
    if (handleOf(descriptor) == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    // Only whether the descriptor is open is really looked up. The two queries report no flags,
    // F_SETFL is accepted without changing anything, and the third argument is ignored.
    return command == F_GETFD || command == F_GETFL || command == F_SETFL ? 0 : -1;
}

int fsync(int descriptor) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        errno = EINVAL; // consoles and pipes keep nothing to flush
        return -1;
    }
    // FlushFileBuffers needs a handle with write access, so a descriptor opened only for reading
    // fails here.
    return FlushFileBuffers(handle) ? 0 : failWith(GetLastError());
}

int fstat(int descriptor, struct stat *status) {
    const HANDLE handle = handleOf(descriptor);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    return describe(handle, status);
}

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it stat would fail on
// every folder.
int stat(const char *name, struct stat *status) {
    // Opened for neither reading nor writing, so that folders and files in use can be
    // looked at too.
    const HANDLE handle =
        CreateFileW(wide(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failOnPath(wide(name), GetLastError());
    }
    // The result is kept until the handle is closed, so that a failed describe does not leak it.
    const int result = describe(handle, status);
    CloseHandle(handle);
    return result;
}

// Links are followed here as in stat, so the status is that of the target and a link is not
// reported as one.
int lstat(const char *name, struct stat *status) {
    return stat(name, status);
}

// Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail with EEXIST, which is
// how this differs from rename. The folder descriptors and flags are ignored, so relative names
// start at the current folder.
int renameat2(int, const char *from, int, const char *to, unsigned) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)
               ? 0
               : failWith(GetLastError());
}

// An existing target file is replaced. Copying is not allowed for, so a move to another volume
// fails with EXDEV instead of becoming a copy. Write-through makes the call wait until the move
// has reached the disk.
int rename(const char *from, const char *to) {
    return MoveFileExW(wide(from).c_str(), wide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : failWith(GetLastError());
}

int link(const char *from, const char *to) {
    // CreateHardLinkW takes the new name first, hence the swapped order. An existing `to` is not
    // replaced.
    return CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr)
               ? 0
               : failWith(GetLastError());
}

// Asks for the right to delete and then closes the handle, so the file itself is not changed. The
// answer holds only for this moment, as another program may open the file right after.
int probeReplacing(const char *name) {
    const HANDLE handle = CreateFileW(wide(name).c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Another program has the file open without sharing deletion. ETXTBSY sets this apart from
        // a lack of permission, since errnoFor would give EACCES for both.
        if (error == ERROR_SHARING_VIOLATION) {
            errno = ETXTBSY;
            return -1;
        }
        return failOnPath(wide(name), error);
    }
    CloseHandle(handle);
    return 0;
}

// A read-only file is removed too, as POSIX removes it: the folder decides, not the file.
ssize_t readlink(const char *, char *, std::size_t) {
    // EINVAL is the POSIX answer for a name that is no link, and every name gets it here.
    errno = EINVAL;
    return -1;
}

// `resolved` must have room for PATH_MAX bytes. The full name is worked out from the text and the
// current folder alone: links stay unresolved, and a name that does not exist succeeds too.
char *realpath(const char *name, char *resolved) {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(wide(name).c_str(), MAX_PATH, full, nullptr);
    // When the buffer is too small, the call returns the size it needs, so a length of MAX_PATH or
    // more means that `full` holds no usable name.
    if (length == 0 || length >= MAX_PATH) {
        errno = length == 0 ? ENOENT : ENAMETOOLONG;
        return nullptr;
    }
    if (WideCharToMultiByte(CP_UTF8, 0, full, -1, resolved, PATH_MAX, nullptr, nullptr) == 0) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    return resolved;
}

int unlink(const char *name) {
    const std::wstring wideName = wide(name);
    if (DeleteFileW(wideName.c_str())) {
        return 0;
    }
    // Saved before the next call can overwrite it; this first error is the one reported even when
    // the second attempt fails too.
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wideName.c_str());
    // DeleteFileW refuses read-only files, so the attribute is taken off and the deletion tried
    // once more.
    if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
        SetFileAttributesW(wideName.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY})) {
        if (DeleteFileW(wideName.c_str())) {
            return 0;
        }
        // The file stays after all, so it gets its read-only attribute back.
        SetFileAttributesW(wideName.c_str(), attributes);
    }
    return failOnPath(wideName, error);
}

int getpid() {
    return static_cast<int>(GetCurrentProcessId());
}

bool processRunning(int processNumber) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processNumber));
    if (process == nullptr) {
        // Being refused access shows that the process exists; a number that no process has fails
        // with another error.
        return GetLastError() == ERROR_ACCESS_DENIED; // another user's
    }
    // A process handle becomes signalled when the process ends, so a wait of zero that times out
    // means it is still running. An ended process can still be opened while others hold handles to
    // it, so opening it proves nothing.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

} // namespace posix_files
