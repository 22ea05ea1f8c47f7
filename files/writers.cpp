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
// within what a file system takes.
std::string temporaryPrefixOf(const std::string &target) {
    std::string base = lastName(target);
    base.resize(std::min<std::size_t>(base.size(), 160));
    return "." + base + ".";
}

std::string temporaryNameFor(const std::string &target) {
    return folderOf(target) + temporaryPrefixOf(target) + std::to_string(processId()) + "." +
           std::to_string(++temporaryCount) + ".tmp";
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that wrote a temporary file of that prefix, or 0 for a name of another kind.
int writerOf(std::string_view name, const std::string &prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) {
        return 0;
    }
    name.remove_prefix(prefix.size());
    name.remove_suffix(4);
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

// The temporary files being written, for removeTemporaryFiles: plain bytes that a signal
// handler can read at any moment.
struct TemporaryName {
    char name[4096];
    volatile std::sig_atomic_t used;
};
TemporaryName temporaries[16];

void noteTemporary(const std::string &name) {
    for (TemporaryName &slot : temporaries) {
        if (slot.used == 0 && name.size() < sizeof slot.name) {
            std::memcpy(slot.name, name.c_str(), name.size() + 1);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            slot.used = 1;
            return;
        }
    }
}

void forgetTemporary(const std::string &name) {
    for (TemporaryName &slot : temporaries) {
        if (slot.used != 0 && name == slot.name) {
            slot.used = 0;
        }
    }
}

// A new temporary file beside `target`, open for writing: its descriptor, or the error
// negated.
int createTemporary(const std::string &target, std::string &temporary) {
    int descriptor = -EEXIST;
    for (int attempt = 0; attempt < 100 && descriptor == -EEXIST; ++attempt) {
        temporary = temporaryNameFor(target);
        // Noted before it is made, so that no signal finds the file there unnoted; the name
        // holds this process's number, so it is no running program's file but this one's.
        noteTemporary(temporary);
        descriptor = openName(temporary, openReadWrite | openCreate | openExclusive);
        if (descriptor < 0) {
            forgetTemporary(temporary);
        }
    }
    return descriptor;
}

void removeTemporary(const std::string &temporary) {
    removeName(temporary);
    forgetTemporary(temporary);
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
    // A writer creates its files only in folders: a name not found is a folder missing.
    return error == ENOENT ? "folder not found" : describeError(error);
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

FileResult placeStagedFile(StagedFile &staged, WhenTaken whenTaken) {
    const int result = whenTaken == WhenTaken::replace
                           ? renameReplacing(staged.temporary, staged.target)
                           : renameKeeping(staged.temporary, staged.target);
    if (result < 0) {
        discardStagedFile(staged);
        return FileResult{-result};
    }
    forgetTemporary(staged.temporary);
    staged.temporary.clear();
    return FileResult{};
}

void discardStagedFile(StagedFile &staged) {
    if (!staged.temporary.empty()) {
        removeTemporary(staged.temporary);
        staged.temporary.clear();
    }
}

SetResult writeFilesTogether(std::span<const PendingFile> files, WhenTaken whenTaken,
                             const std::function<SetResult()> &beforePlacing) {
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
    if (outcome.result.ok() && beforePlacing) {
        outcome = beforePlacing();
    }
    std::size_t placed = 0;
    while (outcome.result.ok() && placed < files.size()) {
        outcome.result = placeStagedFile(staged[placed], whenTaken);
        outcome.failed = files[placed].index;
        placed += outcome.result.ok() ? 1 : 0;
    }
    if (!outcome.result.ok()) {
        for (std::size_t i = 0; i < placed; ++i) {
            removeName(staged[i].target);
        }
    }
    for (StagedFile &file : staged) {
        discardStagedFile(file);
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
    for (const std::string &name : namesIn(folderOf(target))) {
        const int writer = writerOf(name, prefix);
        if (writer > 0 && writer != processId() && !processAlive(writer)) {
            removeName(folderOf(target) + name);
        }
    }
}

void removeTemporaryFiles() {
    for (TemporaryName &slot : temporaries) {
        if (slot.used != 0) {
            removeName(slot.name);
        }
    }
}
