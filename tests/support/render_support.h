// What the render tests share: running the program, reading files and PNGs, and taking a
// printed command line apart into its words.
#pragma once

#include "platform/machine.h"
#include "platform/version.h"
#include "render/render.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace render_test {

using Bytes = std::vector<std::uint8_t>;

struct RenderRun {
    int code = 0;
    std::string out;
    std::string err;
};

inline RenderRun render(const std::vector<std::string> &arguments) {
    std::ostringstream out, err;
    RenderRun run;
    run.code = runRender(arguments, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

inline Bytes bytesOf(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::string textOf(const std::string &path) {
    const Bytes bytes = bytesOf(path);
    return std::string(bytes.begin(), bytes.end());
}

// The words of a line as a POSIX shell splits them, for the plain words and single quotes
// that render writes.
inline std::vector<std::string> shellWords(const std::string &line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\'') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '\'') {
            quoted = true;
            inWord = true;
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            inWord = true;
        } else if (c == ' ' || c == '\n') {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

// The arguments of a printed render command: its words after the installed render's name.
inline std::vector<std::string> argumentsOf(const std::string &line) {
    std::vector<std::string> words = shellWords(line);
    EXPECT_FALSE(words.empty());
    if (!words.empty()) {
        EXPECT_EQ(words.front(), renderCommand);
        words.erase(words.begin());
    }
    return words;
}

// The value following `name` in the words, if any.
inline std::optional<std::string> valueOf(const std::vector<std::string> &words,
                                          const std::string &name) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == name) {
            return words[i + 1];
        }
    }
    return std::nullopt;
}

// A PNG as libpng reads it: size, palette, pHYs and the palette index of every pixel.
struct PngImage {
    bool ok = false;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    std::vector<png_color> plte;
    bool hasPhys = false;
    png_uint_32 physX = 0, physY = 0;
    int physUnit = -1;
    std::vector<Bytes> rows;
};

namespace detail {
// Everything between setjmp and the end keeps no object with a destructor of its own.
inline bool readInto(png_structp png, png_infop info, std::FILE *file, PngImage &image) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &image.width, &image.height, &image.bitDepth, &image.colourType,
                 nullptr, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        image.plte.assign(colours, colours + count);
    }
    int unit = 0;
    image.hasPhys = png_get_pHYs(png, info, &image.physX, &image.physY, &unit) != 0;
    image.physUnit = unit;
    image.rows.assign(image.height, Bytes(png_get_rowbytes(png, info)));
    for (Bytes &row : image.rows) {
        png_read_row(png, row.data(), nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}
} // namespace detail

inline PngImage readPng(const std::string &path) {
    PngImage image;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    image.ok = detail::readInto(png, info, file, image);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

} // namespace render_test
