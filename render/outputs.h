// Render's outputs take the place of what they name: a regular file, or a name not taken, is
// replaced in one step; a device or a FIFO (a terminal, a pipe, /dev/null) is written straight
// into, since it must stay what it is; a folder is refused. A link is followed to what it
// leads to, and that is written as its kind says.
#pragma once

#include "files/writers.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What a name stands for now; a link is not followed.
enum class OutputKind { missing, regularFile, link, deviceOrFifo, directory };
OutputKind classifyOutput(const std::string &name);

enum class OutputWay { replaceAtomically, writeInto, refuse };
struct OutputPlan {
    OutputWay way = OutputWay::replaceAtomically;
    std::string path; // where the bytes go: the name itself, or the file its links lead to
    int error = 0;    // why it is refused: the host's error number (EISDIR for a folder)
};
OutputPlan planOutput(const std::string &name);

// Whether two names lead to one file: the same file where it exists (links followed), else
// the same name in the same folder.
bool sameFile(const std::string &a, const std::string &b);

// Writes every output as planOutput says: the files to replace are staged first, then the
// devices and FIFOs are written, and only when all of that worked are the staged files put
// in place together with those `along` (written already). On failure `failed` (when given)
// receives the index of the output that failed: in `files`, or the index given in `along`.
FileResult writeOutputsTogether(std::span<const FileToWrite> files, std::size_t *failed = nullptr,
                                std::span<const PendingFile> along = {});

// One output written piece by piece, as planOutput says; a refused name gives a file whose
// result is the refusal.
class StreamedOutput {
  public:
    explicit StreamedOutput(const std::string &name);
    FileResult result() const { return file_ ? file_->result() : refusal_; }
    bool append(std::span<const std::uint8_t> bytes) { return file_ && file_->append(bytes); }
    bool rewritable() const { return file_ && file_->rewritable(); }
    bool rewrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
        return file_ && file_->rewrite(offset, bytes);
    }
    FileResult complete() { return file_ ? file_->complete() : refusal_; }
    FileResult place() { return file_ ? file_->place(WhenTaken::replace) : refusal_; }
    // The completed file to be placed with others; none for a device or a FIFO.
    StagedFile *staged() {
        return file_ && !file_->staged().temporary.empty() ? &file_->staged() : nullptr;
    }

  private:
    std::unique_ptr<StreamedFile> file_;
    FileResult refusal_;
};

// The outputs of one run: files made whole in memory, and files streamed into their
// temporary files as they are made, which appear with the others.
struct StreamedToWrite {
    std::string name;
    std::unique_ptr<StreamedOutput> file;
};
struct RunOutputs {
    std::vector<FileToWrite> whole;
    std::vector<StreamedToWrite> streamed;
};

// Writes every output of the run: the streamed files are completed first (a full disk shows
// there), then the whole files are staged, and all are put in place together: a failure
// leaves every file that existed before as it was. On failure `failedName` receives the name
// of the output that failed.
FileResult writeRunOutputs(RunOutputs &outputs, std::string &failedName);

// From now on, when a signal ends the program, the temporary files of files being written
// are removed first, so that an interrupted program leaves nothing half-written behind. The
// program then ends as the signal would have ended it.
void removeTemporaryFilesOnSignals();
