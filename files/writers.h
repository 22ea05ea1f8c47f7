// Writing files so that no half-written file is ever left under the name written: a whole
// file, or a set of files that appear together or not at all, made in memory first; or a
// file too large for that, streamed piece by piece. All on the host's file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct FileResult {
    int error = 0; // 0 when it worked, else the host's error number (errno)
    bool ok() const { return error == 0; }
    std::string reason() const;
};

// A complete file written under a temporary name in the folder of `target`, waiting to be
// put in place.
struct StagedFile {
    std::string target;
    std::string temporary; // empty once placed or discarded
};

// Writes `bytes` to a new temporary file beside `target` and flushes it to the disk. On
// failure nothing is left behind.
FileResult stageFile(const std::string &target, std::span<const std::uint8_t> bytes,
                     StagedFile &staged);
// What placing a file does when its name is taken: refuse (EEXIST), or replace the file of
// that name in one step, so that the name always holds either file whole.
enum class WhenTaken { refuse, replace };

struct SetResult {
    FileResult result;
    std::size_t failed = 0; // the index of the file that failed
    bool ok() const { return result.ok(); }
};

// Puts every staged file in place, or none: a failed set leaves every name as it was before
// (a replaced file back under its name, whole, with its permissions and owner; a new name
// free again). Before the first is placed, every taken name must be free to replace, and
// each file it holds is kept under a side name until all are placed. The temporary files
// are gone afterwards either way.
SetResult placeTogether(std::span<StagedFile *const> files, WhenTaken whenTaken);
// Places one staged file.
FileResult placeStagedFile(StagedFile &staged, WhenTaken whenTaken = WhenTaken::refuse);
void discardStagedFile(StagedFile &staged);

// A file to write: where it goes, its bytes (or the file already staged), and its index in
// the caller's list.
struct PendingFile {
    std::string path;
    std::span<const std::uint8_t> bytes;
    std::size_t index = 0;
    StagedFile *staged = nullptr; // a file written already (streamed): placed with the others
};

// Every file appears complete, or none of them: all are staged first, then `beforePlacing`
// (when given) makes the writes that cannot wait or be undone (into a device or a FIFO), then
// all are placed together (placeTogether). When the writes of `beforePlacing` fail, no file
// is placed. By default an existing file of a name is never replaced (EEXIST). On failure
// `failed` is the caller's index of the file that failed.
SetResult writeFilesTogether(std::span<const PendingFile> files,
                             WhenTaken whenTaken = WhenTaken::refuse,
                             const std::function<SetResult()> &beforePlacing = {});

// A file made in memory, under its name.
struct FileToWrite {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
// The files as writeFilesTogether takes them: each under its name, at its index.
std::vector<PendingFile> pendingFiles(std::span<const FileToWrite> files);

// Writes the bytes straight into what `path` names (a device or a FIFO), which must stay what
// it is: never replaced or emptied.
FileResult writeInto(const std::string &path, std::span<const std::uint8_t> bytes);

// ---- a file written piece by piece ----

// A file too large to be made in memory first: written piece by piece under a temporary name
// beside its target, and put in place only when complete; or, for a device or a FIFO,
// straight into it. A file never placed is removed.
class StreamedFile {
  public:
    enum class Way { replace, writeInto };
    explicit StreamedFile(const std::string &target, Way way = Way::replace);
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    // The first failure so far (creating the file, or writing to it).
    FileResult result() const { return result_; }
    // Adds the bytes; false once anything has failed.
    bool append(std::span<const std::uint8_t> bytes);
    // Whether bytes written can be written again (rewrite): a file of its own, not a device
    // or a FIFO.
    bool rewritable() const { return !writesInto_; }
    // Writes bytes again at `offset` of those appended, over what is there; false once
    // anything has failed, or for a device or a FIFO.
    bool rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Flushes the file to the disk and closes it, so that placing it can no longer fail for
    // want of room: the first failure so far.
    FileResult complete();
    // Completes the file and renames it to the target; on failure the temporary file is
    // removed.
    FileResult place(WhenTaken whenTaken = WhenTaken::refuse);
    // The completed file, to be placed together with others (its temporary name is empty
    // for a device or a FIFO, or once placed).
    StagedFile &staged() { return staged_; }

  private:
    void close();
    StagedFile staged_;
    bool writesInto_ = false;
    int descriptor_ = -1;
    FileResult result_;
};

// Removes the temporary files beside `target` that a writer of it left when it was killed
// (SIGKILL, which no program can catch), those of a process that no longer runs; never those
// of a process still running.
void removeAbandonedTemporaries(const std::string &target);

// Removes the temporary files of every file being written, and puts back the files of a set
// being placed. Safe in a signal handler: the program ended by a signal leaves nothing
// half-written behind, and every file it was replacing as it was.
void removeTemporaryFiles();
