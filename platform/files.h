// The file services: DOS-style handle operations on the host's files, each with a 16-bit
// result (a handle or a byte count, or the DOS error code negated), and a safe writer that
// never leaves a half-written file under the name it writes.
//
// Every transfer is byte for byte: no character or line-end translation takes place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// DOS error codes, as the services report them.
constexpr std::int16_t errorInvalidFunction = 1;
constexpr std::int16_t errorFileNotFound = 2;
constexpr std::int16_t errorPathNotFound = 3;
constexpr std::int16_t errorTooManyOpenFiles = 4;
constexpr std::int16_t errorAccessDenied = 5;
constexpr std::int16_t errorInvalidHandle = 6;
constexpr std::int16_t errorInvalidAccessCode = 12;
constexpr std::int16_t errorInvalidData = 13; // a block count outside 0..32767
constexpr std::int16_t errorSeek = 25;
constexpr std::int16_t errorGeneralFailure = 31;
constexpr std::int16_t errorDiskFull = 39;
constexpr std::int16_t errorFileExists = 80;
// Not a DOS code: an output that names a folder, which no write may replace.
constexpr std::int16_t errorIsFolder = 0x100;

// The largest count that readBlock and writeBlock move at one time.
constexpr int largestBlock = 32767;

// Access modes of openFile (the low 8 bits count; only the low 3 bits choose the access).
constexpr int accessRead = 0;
constexpr int accessWrite = 1;
constexpr int accessReadWrite = 2;

// Attribute bits of createFile; only read-only has an effect here.
constexpr std::uint16_t attributeReadOnly = 0x01;

// Seek methods.
constexpr int seekFromStart = 0;
constexpr int seekFromCurrent = 1;
constexpr int seekFromEnd = 2;

// Opens an existing file for reading: a handle (0 or more) or the DOS error code negated.
std::int16_t openByName(const std::string &name);
std::int16_t openFile(const std::string &name, int accessMode);
// Creates a file, or empties an existing one, open for reading and writing.
std::int16_t createFile(const std::string &name, std::uint16_t attribute);
// Creates a file that must not exist yet (errorFileExists when it does).
std::int16_t createNewFile(const std::string &name, std::uint16_t attribute);
// Bytes read (fewer at the end of the file, 0 there) or the DOS error code negated.
// A count above largestBlock (or below 0) is refused with errorInvalidData, nothing moved.
std::int16_t readBlock(std::int16_t handle, int count, void *buffer);
// Bytes written (fewer when the disk is full) or the DOS error code negated; a count above
// largestBlock (or below 0) is refused with errorInvalidData, nothing moved.
std::int16_t writeBlock(std::int16_t handle, int count, const void *buffer);
// Makes sure everything written to the file is on the disk: 1 on success, 0 on failure.
std::int16_t commitFile(std::int16_t handle);
// 1 on success, 0 on failure.
std::int16_t closeFile(std::int16_t handle);
// 1 on success with the new position; 0 on failure with the position set to the error code.
std::int16_t seekFile(std::int16_t handle, int method, std::int32_t offset,
                      std::uint32_t &position);

// Gives a file a new name, never replacing a file that has that name already
// (errorFileExists): 0 on success or the DOS error code negated.
std::int16_t renameFile(const std::string &from, const std::string &to);
// 0 on success or the DOS error code negated.
std::int16_t deleteFile(const std::string &name);
// Whether anything has this name: a file, a folder, a device or a dangling link.
bool nameTaken(const std::string &name);

// The error code of the last service that failed (0 before any failure).
std::int16_t lastFileError();
// The error in a few words, for messages to the user.
std::string describeFileError(std::int16_t code);

// ---- writing a whole file safely ----

struct FileResult {
    std::int16_t error = 0; // 0 when it worked, else a DOS error code
    bool ok() const { return error == 0; }
    std::string reason() const { return describeFileError(error); }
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
// What placing a file does when its name is taken: refuse (errorFileExists), or replace the
// file of that name in one step, so that the name always holds either file whole.
enum class WhenTaken { refuse, replace };

// Renames a staged file to its target. The temporary file is removed when this fails.
FileResult placeStagedFile(StagedFile &staged, WhenTaken whenTaken = WhenTaken::refuse);
void discardStagedFile(StagedFile &staged);
// The file `name` appears complete, or not at all; by default an existing file of that name
// is never replaced (errorFileExists).
FileResult writeFileSafely(const std::string &name, std::span<const std::uint8_t> bytes,
                           WhenTaken whenTaken = WhenTaken::refuse);

struct FileToWrite {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Every file appears complete, or none of them: all are staged first, then placed, and when
// one cannot be placed those placed before it are removed again. On failure `failed` (when
// given) receives the index of the file that could not be written.
FileResult writeFilesTogether(std::span<const FileToWrite> files,
                              WhenTaken whenTaken = WhenTaken::refuse,
                              std::size_t *failed = nullptr);

// ---- outputs that take the place of what they name ----

// What a name stands for now; a link is not followed.
enum class OutputKind { missing, regularFile, link, deviceOrFifo, directory };
OutputKind classifyOutput(const std::string &name);

// How an output is written: a regular file, or a name not taken, is replaced in one step; a
// device or a FIFO (a terminal, a pipe, /dev/null) is written straight into, since it must
// stay what it is; a folder is refused (errorIsFolder). A link is followed to what it leads
// to, and that is written as its kind says.
enum class OutputWay { replaceAtomically, writeInto, refuse };
struct OutputPlan {
    OutputWay way = OutputWay::replaceAtomically;
    std::string path;       // where the bytes go: the name itself, or the file its links lead to
    std::int16_t error = 0; // why it is refused
};
OutputPlan planOutput(const std::string &name);

// Whether two names lead to one file: the same file where it exists (links followed), else
// the same name in the same folder.
bool sameFile(const std::string &a, const std::string &b);

// Writes every output as planOutput says: the files to replace are staged first, then the
// devices and FIFOs are written, and only when all of that worked are the staged files put
// in place. On failure `failed` (when given) receives the index of the output that failed.
FileResult writeOutputsTogether(std::span<const FileToWrite> files, std::size_t *failed = nullptr);

// ---- failures for tests ----

// Failures the services report as a real disk would give them, so that tests can show what
// a read-only folder or a full disk does even where the test runs as the superuser.
struct FileFaults {
    bool refuseCreate = false;  // creating or renaming a file: access denied
    std::int64_t roomLeft = -1; // bytes that writes may still add before the disk is full;
                                // below 0: no limit
};

// The faults in force; tests set them and put back FileFaults{} when done.
FileFaults &simulatedFileFaults();

// ---- a file written piece by piece ----

// A file too large to be made in memory first: written piece by piece under a temporary name
// beside its target, and put in place only when complete. A file never placed is removed.
// The name is planned as planOutput says: a device or a FIFO is written straight into, a link
// is followed, a folder refused.
class StreamedFile {
  public:
    explicit StreamedFile(const std::string &target);
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    // The first failure so far (creating the file, or writing to it).
    FileResult result() const { return result_; }
    // Adds the bytes; false once anything has failed.
    bool append(std::span<const std::uint8_t> bytes);
    // Flushes the file to the disk, closes it and renames it to the target; on failure the
    // temporary file is removed.
    FileResult place(WhenTaken whenTaken = WhenTaken::refuse);

  private:
    void close();
    StagedFile staged_;
    bool writesInto_ = false;
    std::int16_t handle_ = -1;
    FileResult result_;
};

// From now on, when SIGINT, SIGTERM or SIGHUP ends the program, the temporary files of files
// being written are removed first, so that an interrupted program leaves nothing half-written
// behind. The program then ends as the signal would have ended it.
void removeTemporaryFilesOnSignals();
