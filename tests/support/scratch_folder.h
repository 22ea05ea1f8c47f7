// A fresh folder of a test's own, made the current folder for the test's duration, with
// the file faults cleared before and after.
#pragma once

#include "platform/host/host_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

class ScratchFolder : public testing::Test {
  protected:
    std::filesystem::path previous;
    std::filesystem::path folder;

    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string pattern = testing::TempDir() + "scratch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::filesystem::current_path(folder);
        host_files::simulatedFileFaults() = {};
    }

    void TearDown() override {
        host_files::simulatedFileFaults() = {};
        std::filesystem::current_path(previous);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
#ifdef _WIN32
        // Windows removes no read-only file.
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
        }
#endif
        std::filesystem::remove_all(folder);
    }

    // A name in UTF-8, as the file services take it (on Windows a plain string would be read
    // in the local code page).
    static std::filesystem::path utf8Path(const std::string &name) {
        return std::u8string(name.begin(), name.end());
    }

    // The names in the folder, sorted.
    static std::set<std::string> listing() {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(".")) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static std::vector<std::uint8_t> contents(const std::string &name) {
        std::ifstream in(utf8Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Bytes that differ from their neighbours, so that a piece out of place shows.
    static std::vector<std::uint8_t> countingBytes(std::size_t size) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        return bytes;
    }

    static void putFile(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        std::ofstream out(utf8Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
};
