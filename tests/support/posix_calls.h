// The POSIX calls the tests make that Windows lacks, given to every test source of the
// Windows build ahead of its own includes.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>

// Makes a new folder from a pattern ending in XXXXXX, as POSIX mkdtemp does.
inline char *mkdtemp(char *pattern) {
    const std::size_t length = std::strlen(pattern) + 1;
    char *name = static_cast<char *>(std::malloc(length));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::memcpy(name, pattern, length);
        if (_mktemp_s(name, length) != 0) {
            break;
        }
        if (_mkdir(name) == 0) {
            std::memcpy(pattern, name, length);
            std::free(name);
            return pattern;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    std::free(name);
    return nullptr;
}
