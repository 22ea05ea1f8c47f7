// File services on the host's file calls, with DOS results.
#include "platform/pc/file_handles.h"

#include "platform/host/host_files.h"

#include <cerrno>
#include <climits>

namespace {

// Set together by fail, and by writeBlock after a short write. A service that succeeds leaves both
// as they were, so they describe the last failure and not the last call.
std::int16_t lastError = 0;
int lastHost = 0;

// Records both codes and returns the DOS one negated, so a service can return this call directly:
// errorInvalidData comes back as -13. With no host error given, the host code goes back to 0 and
// an older one never stays beside a newer DOS code.
std::int16_t fail(std::int16_t code, int hostError = 0) {
    lastError = code;
    lastHost = hostError;
    return static_cast<std::int16_t>(-code);
}

// Takes the host error as a positive number. Several host errors share one DOS code, which is why
// fail keeps the host's own error as well.
std::int16_t dosError(int hostError) {
    switch (hostError) {
    case ENOENT:
        return errorFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: // a name the host cannot take
        return errorPathNotFound;
    case EMFILE:
    case ENFILE:
        return errorTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case host_files::errorNotRegularFile:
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

// The host calls report an error as its negated number: -ENOENT becomes ENOENT, is recorded as
// errorFileNotFound and returned as -2.
std::int16_t failWith(std::int64_t negatedHostError) {
    const int hostError = static_cast<int>(-negatedHostError);
    return fail(dosError(hostError), hostError);
}

// A transfer on an open handle that does not allow it is refused as access denied, as DOS
// does, rather than as an unknown handle.
std::int16_t failTransfer(std::int16_t handle, std::int64_t negatedHostError) {
    // The host gives EBADF both for a closed descriptor and for one opened without the needed
    // access, so whether the descriptor is open decides between the two.
    if (negatedHostError == -EBADF && host_files::descriptorOpen(handle)) {
        return fail(errorAccessDenied, EACCES);
    }
    return failWith(negatedHostError);
}

// Turns a freshly opened descriptor into a handle.
std::int16_t handleFor(int descriptor) {
    if (descriptor < 0) {
        return failWith(descriptor);
    }
    // A handle has 16 bits with the sign reserved for errors: descriptor 32768 would turn into
    // -32768 and read as a failure. It is closed first, since the caller gets no handle to close
    // it with.
    if (descriptor > INT16_MAX) {
        host_files::closeDescriptor(descriptor);
        return fail(errorTooManyOpenFiles, EMFILE);
    }
    return static_cast<std::int16_t>(descriptor);
}

// The shared part of createFile and createNewFile, which differ only in `flags`: one empties an
// existing file, the other refuses it.
std::int16_t create(const std::string &name, std::uint16_t attribute, int flags) {
    const int descriptor = host_files::openName(name,
                                                host_files::openReadWrite | host_files::openCreate |
                                                    host_files::openRegularOnly | flags,
                                                (attribute & attributeReadOnly) != 0);
    if (descriptor == -ENOENT) {
        return fail(errorPathNotFound, ENOENT); // creating: only the folder can be missing
    }
    return handleFor(descriptor);
}

// The upper bound lets a full count fit the 16-bit result without turning negative and looking
// like an error. The lower bound stops a negative count from becoming a huge std::size_t.
bool countAllowed(int count) {
    return count >= 0 && count <= largestBlock;
}

} // namespace

std::int16_t openByName(const std::string &name) {
    return openFile(name, accessRead);
}

std::int16_t openFile(const std::string &name, int accessMode) {
    static constexpr int accessFlags[] = {host_files::openRead, host_files::openWrite,
                                          host_files::openReadWrite};
    // Masking leaves 0 to 7 even for a negative mode, and the check below refuses 3 to 7 before
    // the value indexes accessFlags. A mode of 0x42 gives 2, read and write.
    const int access = accessMode & 0x07;
    if (access > accessReadWrite) {
        return fail(errorInvalidAccessCode);
    }
    return handleFor(host_files::openName(name, accessFlags[access] | host_files::openRegularOnly));
}

std::int16_t createFile(const std::string &name, std::uint16_t attribute) {
    return create(name, attribute, host_files::openTruncate);
}

std::int16_t createNewFile(const std::string &name, std::uint16_t attribute) {
    return create(name, attribute, host_files::openExclusive);
}

std::int16_t readBlock(std::int16_t handle, int count, void *buffer) {
    if (!countAllowed(count)) {
        return fail(errorInvalidData);
    }
    const std::int64_t got = host_files::readBytes(handle, buffer, static_cast<std::size_t>(count));
    return got < 0 ? failTransfer(handle, got) : static_cast<std::int16_t>(got);
}

std::int16_t writeBlock(std::int16_t handle, int count, const void *buffer) {
    if (!countAllowed(count)) {
        return fail(errorInvalidData);
    }
    const std::int64_t put =
        host_files::writeBytes(handle, buffer, static_cast<std::size_t>(count));
    if (put < 0) {
        return failTransfer(handle, put);
    }
    // A short write still returns its byte count, not a negative code, so a caller notices a full
    // disk by comparing the result with `count` or by asking lastFileError.
    if (put < count) {
        lastError = errorDiskFull;
        lastHost = ENOSPC;
    }
    return static_cast<std::int16_t>(put);
}

std::int16_t commitFile(std::int16_t handle) {
    const int result = host_files::flushToDisk(handle);
    if (result < 0) {
        // Called only to record the codes. Its negative result is dropped because this service
        // answers 1 or 0.
        failWith(result);
        return 0;
    }
    return 1;
}

std::int16_t closeFile(std::int16_t handle) {
    const int result = host_files::closeDescriptor(handle);
    if (result < 0) {
        failWith(result);
        return 0;
    }
    return 1;
}

std::int16_t seekFile(std::int16_t handle, int method, std::int32_t offset,
                      std::uint32_t &position) {
    static constexpr host_files::Whence whence[] = {
        host_files::Whence::start, host_files::Whence::current, host_files::Whence::end};
    std::int16_t error = 0;
    if (method < seekFromStart || method > seekFromEnd) {
        error = errorInvalidFunction;
    } else {
        // Moving by 0 from the current position only asks where the handle stands. That place is
        // needed to undo a seek that lands too far, and if the question fails, the real seek is
        // not tried.
        const std::int64_t before = host_files::seekTo(handle, 0, host_files::Whence::current);
        const std::int64_t after =
            before < 0 ? before : host_files::seekTo(handle, offset, whence[method]);
        if (after < 0) {
            // From a seek, EINVAL is reported as errorSeek; dosError would take it for a bad name
            // and answer errorPathNotFound.
            error = after == -EINVAL ? errorSeek : dosError(static_cast<int>(-after));
        } else if (after > static_cast<std::int64_t>(UINT32_MAX)) {
            // Positions are reported in 32 bits, so one past 4294967295 cannot be returned. The
            // host has already moved by now, and the handle is put back where it was.
            host_files::seekTo(handle, before, host_files::Whence::start);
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

std::int16_t renameFile(const std::string &from, const std::string &to) {
    const int result = host_files::renameKeeping(from, to);
    return result < 0 ? failWith(result) : 0;
}

std::int16_t deleteFile(const std::string &name) {
    const int result = host_files::removeName(name);
    return result < 0 ? failWith(result) : 0;
}

// Every status error, not only a missing name, gives false, and the recorded error codes stay
// untouched.
bool nameTaken(const std::string &name) {
    host_files::Status status;
    return host_files::statusOf(name, false, status) == 0;
}

std::int16_t lastFileError() {
    return lastError;
}

int lastHostError() {
    return lastHost;
}
