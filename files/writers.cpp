// The writers, on the host's file calls: a file goes to the disk in as large pieces as the
// host takes, never in the emulated PC's blocks.
#include "files/writers.h"

#include "platform/host/host_files.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <string_view>

namespace {

using namespace host_files;

unsigned temporaryCount = 0;

// Temporary names: FOLDER/.NAME.PID.N.tmp, the name cut short enough that the whole stays
// within what a file system takes. The side name that keeps a replaced file until its
// replacement is certain ends in .old instead.
constexpr std::string_view temporarySuffix = ".tmp";
constexpr std::string_view sideSuffix = ".old";

std::string temporaryPrefixOf(const std::string &target) {
    std::string prefix = ".";
    prefix += cutBetweenCharacters(lastName(target), 160);
    prefix += '.';
    return prefix;
}

std::string temporaryNameFor(const std::string &target, std::string_view suffix = temporarySuffix) {
    return folderOf(target) + temporaryPrefixOf(target) + std::to_string(processId()) + "." +
           std::to_string(++temporaryCount) + std::string(suffix);
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that wrote a temporary file of that prefix and suffix, or 0 for a name of
// another kind.
int writerOf(std::string_view name, const std::string &prefix, std::string_view suffix) {
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) {
        return 0;
    }
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || !allDigits(name.substr(0, dot)) ||
        !allDigits(name.substr(dot + 1))) {
        return 0;
    }
    return std::stoi(std::string(name.substr(0, dot)));
}

// 0, or the error: a write that stops short found the disk full.
int writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t put = writeBytes(descriptor, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            return static_cast<int>(-put);
        }
        if (put == 0) {
            return ENOSPC;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// The names to clear when a signal ends the program, for removeTemporaryFiles: plain bytes
// that a signal handler can read at any moment. A temporary file, or a new file placed by a
// set not yet complete, is removed; a side name is put back over the name it was kept for.
struct NameToClear {
    char name[4096];
    char putBackAs[4096]; // empty: remove the name
    volatile std::sig_atomic_t used;
};
NameToClear namesToClear[24];

void noteName(const std::string &name, const std::string &putBackAs = {}) {
    for (NameToClear &slot : namesToClear) {
        if (slot.used == 0 && name.size() < sizeof slot.name &&
            putBackAs.size() < sizeof slot.putBackAs) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            std::memcpy(slot.putBackAs, putBackAs.c_str(), putBackAs.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.used = 1;
            return;
        }
    }
}

void forgetName(const std::string &name) {
    for (NameToClear &slot : namesToClear) {
        if (slot.used != 0 && name == slot.name) {
            slot.used = 0;
        }
    }
}

// A name not found where a file is created means its folder is missing, unless the folder is
// there (as /proc is, where no file can be made): then the system's own reason stands.
int missingFolderOr(int error, const std::string &target) {
    Status folder;
    const std::string folderName = folderOf(target).empty() ? "." : folderOf(target);
    return statusOf(folderName, true, folder) == 0 && folder.kind == Kind::folder
               ? error
               : errorFolderMissing;
}

// A new temporary file beside `target`, open for writing: its descriptor, or the error
// negated.
int createTemporary(const std::string &target, std::string &temporary) {
    int descriptor = -EEXIST;
    for (int attempt = 0; attempt < 100 && descriptor == -EEXIST; ++attempt) {
        temporary = temporaryNameFor(target);
        // Noted before it is made, so that no signal finds the file there unnoted; the name
        // holds this process's number, so it is no running program's file but this one's.
        noteName(temporary);
        descriptor = openName(temporary, openReadWrite | openCreate | openExclusive);
        if (descriptor < 0) {
            forgetName(temporary);
        }
    }
    if (descriptor >= 0) {
        // Before a byte is written: a private file's replacement is never readable by others.
        takeOwnerAndMode(descriptor, target);
    }
    return descriptor == -ENOENT ? -missingFolderOr(ENOENT, target) : descriptor;
}

void removeTemporary(const std::string &temporary) {
    removeName(temporary);
    forgetName(temporary);
}

// Flushes and closes a file written in full: 0, or the first error.
int finish(int descriptor, int error) {
    if (error == 0) {
        error = -flushToDisk(descriptor);
    }
    const int closed = -closeDescriptor(descriptor);
    return error != 0 ? error : closed;
}

} // namespace

std::string FileResult::reason() const {
    return describeError(error);
}

FileResult stageFile(const std::string &target, std::span<const std::uint8_t> bytes,
                     StagedFile &staged) {
    staged = StagedFile{target, ""};
    std::string temporary;
    const int descriptor = createTemporary(target, temporary);
    if (descriptor < 0) {
        return FileResult{-descriptor};
    }
    const int error = finish(descriptor, writeAll(descriptor, bytes));
    if (error != 0) {
        removeTemporary(temporary);
        return FileResult{error};
    }
    staged.temporary = temporary;
    return FileResult{};
}

namespace {

// A staged file on its way into place, with the side name that keeps the file it replaces.
struct Placing {
    StagedFile *file = nullptr;
    std::string side; // empty when its name was not taken
    bool placed = false;
};

bool nameTaken(const std::string &name) {
    Status status;
    return statusOf(name, false, status) == 0;
}

// Every taken name must be free to replace before the first file is placed.
SetResult checkReplaceable(std::span<const Placing> placing) {
    for (std::size_t i = 0; i < placing.size(); ++i) {
        const std::string &target = placing[i].file->target;
        if (nameTaken(target)) {
            if (const int error = replaceable(target); error != 0) {
                return SetResult{FileResult{-error}, i};
            }
        }
    }
    return SetResult{};
}

// Keeps the file that a taken name holds under a side name until the set is placed: a second
// name of it (a hard link), so that its own name never stops naming a whole file; where the
// file system has no hard links, the file itself moved aside.
int keepAside(Placing &placing) {
    const std::string &target = placing.file->target;
    const std::string side = temporaryNameFor(target, sideSuffix);
    noteName(side, target); // a signal puts it back
    int result = linkName(target, side);
    if (result != 0) {
        result = renameKeeping(target, side);
    }
    if (result != 0) {
        forgetName(side);
        return result;
    }
    placing.side = side;
    return 0;
}

SetResult keepReplacedAside(std::span<Placing> placing) {
    for (std::size_t i = 0; i < placing.size(); ++i) {
        if (nameTaken(placing[i].file->target)) {
            if (const int error = keepAside(placing[i]); error != 0) {
                return SetResult{FileResult{-error}, i};
            }
        }
    }
    return SetResult{};
}

int rename(const StagedFile &file, WhenTaken whenTaken) {
    return whenTaken == WhenTaken::replace ? renameReplacing(file.temporary, file.target)
                                           : renameKeeping(file.temporary, file.target);
}

SetResult renameIntoPlace(std::span<Placing> placing, WhenTaken whenTaken) {
    for (std::size_t i = 0; i < placing.size(); ++i) {
        StagedFile &file = *placing[i].file;
        if (const int error = rename(file, whenTaken); error != 0) {
            return SetResult{FileResult{-error}, i};
        }
        if (placing[i].side.empty()) {
            noteName(file.target); // a signal removes it again
        }
        forgetName(file.temporary);
        file.temporary.clear();
        placing[i].placed = true;
    }
    return SetResult{};
}

// After a failure: the replaced file back under its name (over its replacement, or onto
// itself when it was never replaced, which leaves only the side name to remove), or the new
// file removed from a name that was not taken.
void undo(const Placing &placing) {
    const std::string &target = placing.file->target;
    if (!placing.side.empty()) {
        renameReplacing(placing.side.c_str(), target.c_str());
        removeName(placing.side);
        forgetName(placing.side);
    } else if (placing.placed) {
        removeName(target);
        forgetName(target);
    }
}

// After success: the side names are no longer needed.
void commit(const Placing &placing) {
    forgetName(placing.file->target);
    if (!placing.side.empty()) {
        forgetName(placing.side);
        removeName(placing.side);
    }
}

} // namespace

SetResult placeTogether(std::span<StagedFile *const> files, WhenTaken whenTaken) {
    std::vector<Placing> placing;
    for (StagedFile *file : files) {
        placing.push_back({file, "", false});
    }
    SetResult outcome;
    if (whenTaken == WhenTaken::replace) {
        outcome = checkReplaceable(placing);
        if (outcome.ok()) {
            outcome = keepReplacedAside(placing);
        }
    }
    if (outcome.ok()) {
        outcome = renameIntoPlace(placing, whenTaken);
    }
    for (const Placing &file : placing) {
        outcome.ok() ? commit(file) : undo(file);
        discardStagedFile(*file.file);
    }
    return outcome;
}

FileResult placeStagedFile(StagedFile &staged, WhenTaken whenTaken) {
    StagedFile *const files[] = {&staged};
    return placeTogether(files, whenTaken).result;
}

void discardStagedFile(StagedFile &staged) {
    if (!staged.temporary.empty()) {
        removeTemporary(staged.temporary);
        staged.temporary.clear();
    }
}

SetResult writeFilesTogether(std::span<const PendingFile> files, WhenTaken whenTaken,
                             const std::function<SetResult()> &beforePlacing) {
    std::vector<StagedFile> own(files.size());
    std::vector<StagedFile *> staged;
    SetResult outcome;
    for (std::size_t i = 0; i < files.size() && outcome.ok(); ++i) {
        staged.push_back(files[i].staged != nullptr ? files[i].staged : &own[i]);
        if (files[i].staged == nullptr) {
            outcome = SetResult{stageFile(files[i].path, files[i].bytes, own[i]), files[i].index};
        }
    }
    if (outcome.ok() && beforePlacing) {
        outcome = beforePlacing();
    }
    if (outcome.ok()) {
        outcome = placeTogether(staged, whenTaken);
        outcome.failed = outcome.ok() ? 0 : files[outcome.failed].index;
    }
    for (StagedFile *file : staged) {
        discardStagedFile(*file);
    }
    return outcome;
}

std::vector<PendingFile> pendingFiles(std::span<const FileToWrite> files) {
    std::vector<PendingFile> pending;
    for (std::size_t i = 0; i < files.size(); ++i) {
        pending.push_back({files[i].name, files[i].bytes, i});
    }
    return pending;
}

FileResult writeInto(const std::string &path, std::span<const std::uint8_t> bytes) {
    const int descriptor = openName(path, openWrite);
    if (descriptor < 0) {
        return FileResult{-descriptor};
    }
    const int error = writeAll(descriptor, bytes);
    const int closed = -closeDescriptor(descriptor);
    return FileResult{error != 0 ? error : closed};
}

StreamedFile::StreamedFile(const std::string &target, Way way) {
    if (way == Way::writeInto) {
        writesInto_ = true;
        descriptor_ = openName(target, openWrite);
    } else {
        staged_.target = target;
        descriptor_ = createTemporary(target, staged_.temporary);
    }
    if (descriptor_ < 0) {
        result_ = FileResult{-descriptor_};
        staged_.temporary.clear();
    }
}

StreamedFile::~StreamedFile() {
    close();
    discardStagedFile(staged_);
}

bool StreamedFile::append(std::span<const std::uint8_t> bytes) {
    if (result_.ok()) {
        result_ = FileResult{writeAll(descriptor_, bytes)};
    }
    return result_.ok();
}

bool StreamedFile::rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (result_.ok() && writesInto_) {
        result_ = FileResult{ESPIPE};
    }
    if (result_.ok()) {
        const std::int64_t at =
            seekTo(descriptor_, static_cast<std::int64_t>(offset), Whence::start);
        result_ = FileResult{at < 0 ? static_cast<int>(-at) : writeAll(descriptor_, bytes)};
    }
    if (result_.ok()) {
        const std::int64_t end = seekTo(descriptor_, 0, Whence::end);
        result_ = FileResult{end < 0 ? static_cast<int>(-end) : 0};
    }
    return result_.ok();
}

void StreamedFile::close() {
    if (descriptor_ >= 0) {
        const int closed = -closeDescriptor(descriptor_);
        if (result_.ok()) {
            result_ = FileResult{closed};
        }
        descriptor_ = -1;
    }
}

FileResult StreamedFile::complete() {
    if (result_.ok() && !writesInto_ && descriptor_ >= 0) {
        result_ = FileResult{-flushToDisk(descriptor_)};
    }
    close();
    return result_;
}

FileResult StreamedFile::place(WhenTaken whenTaken) {
    complete();
    if (result_.ok() && !writesInto_) {
        result_ = placeStagedFile(staged_, whenTaken);
    }
    discardStagedFile(staged_);
    return result_;
}

void removeAbandonedTemporaries(const std::string &target) {
    const std::string prefix = temporaryPrefixOf(target);
    const auto abandoned = [&](const std::string &name, std::string_view suffix) {
        const int writer = writerOf(name, prefix, suffix);
        return writer > 0 && writer != processId() && !processAlive(writer);
    };
    for (const std::string &name : namesIn(folderOf(target))) {
        const std::string path = folderOf(target) + name;
        if (abandoned(name, temporarySuffix)) {
            removeName(path);
        }
        // A killed writer's side name holds the file it was replacing: that file goes back
        // where its name is gone, and is not needed where the name still holds a file.
        if (abandoned(name, sideSuffix) && renameKeeping(path, target) != 0) {
            removeName(path);
        }
    }
}

void removeTemporaryFiles() {
    for (NameToClear &slot : namesToClear) {
        if (slot.used != 0 && slot.putBackAs[0] != '\0') {
            renameReplacing(slot.name, slot.putBackAs);
        }
        if (slot.used != 0) {
            removeName(slot.name);
        }
    }
}
