// Reads a FIFO on a thread of its own until its writer closes it, so that a test can hand
// the FIFO to a writer that blocks until somebody reads.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class FifoReader {
  public:
    explicit FifoReader(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            const int descriptor = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (descriptor < 0) {
                return;
            }
            std::uint8_t block[4096];
            for (ssize_t got; (got = read(descriptor, block, sizeof block)) > 0;) {
                bytes_.insert(bytes_.end(), block, block + got);
            }
            close(descriptor);
        });
    }
    FifoReader(const FifoReader &) = delete;
    FifoReader &operator=(const FifoReader &) = delete;
    ~FifoReader() { finish(); }

    // What arrived; a reader still waiting for a writer (the writer never came) is released.
    const std::vector<std::uint8_t> &finish() {
        if (thread_.joinable()) {
            const int release = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (release >= 0) {
                close(release);
            }
            thread_.join();
        }
        return bytes_;
    }

  private:
    std::string path_;
    std::vector<std::uint8_t> bytes_;
    std::thread thread_;
};
