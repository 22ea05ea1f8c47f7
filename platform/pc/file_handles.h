// The emulated PC's file services: DOS-style handle operations on the host's files, each with
// a 16-bit result (a handle or a byte count, or the DOS error code negated).
//
// Every transfer is byte for byte: no character or line-end translation takes place.
#pragma once

#include "platform/services.h" // nameTaken, the one file service the programs call

#include <cstdint>
#include <string>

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
// Only regular files open: a folder, a device or a FIFO is refused (errorAccessDenied), so
// that no open or read can hang the program.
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

// The error code of the last service that failed (0 before any failure).
std::int16_t lastFileError();
// The host's own error behind it (errno, or host_files::errorNotRegularFile), for messages
// truer than the DOS code's words: a FIFO is "not a regular file" where DOS says "access
// denied". 0 for a failure of the services' own.
int lastHostError();
