// The saved picture pair: a pixel file NAME.bld and a palette file NAME.plt, each behind the
// 7-byte memory-image header. Writing them, and reading them back as the viewer does.
#pragma once

#include "platform/machine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t pictureHeaderSize = 7;
constexpr std::size_t pixelFileSize = pictureHeaderSize + frameBufferSize;       // 64007
constexpr std::size_t paletteFileSize = pictureHeaderSize + sizeof(Palette) + 2; // 777

// The whole files: header, data, and for the palette the two trailing bytes 1Ah 32h.
std::vector<std::uint8_t> pixelFileBytes(const FrameBuffer &pixels);
std::vector<std::uint8_t> paletteFileBytes(const Palette &palette);

// The longest name, folder included, that a pair's file is looked for by: longer names are
// cut to it when read, and a pair is never written under a name that would be cut.
constexpr std::size_t longestName = 255;
// The size of a pair's extensions, ".bld", ".plt" and the generator's ".txt".
constexpr std::size_t pairExtensionSize = 4;

// `name` cut to 255 bytes, between two UTF-8 characters: a character that would be split is
// left out whole.
std::string withinLongestName(std::string_view name);

// The name of one file of a pair: base + extension, cut as withinLongestName cuts.
std::string pairFileName(const std::string &base, std::string_view extension);

// The base name of the pair that `name` means: a file manager names one file of the pair
// (tivoln3.bld or tivoln3.plt), whose pair is meant, unless a pair of the whole name is there.
std::string pairBaseOf(const std::string &name);

// Whether a pair of this base name is read back under the names it is written with: base +
// ".bld" within 255 bytes. Writers refuse any other base before they write a byte.
bool pairNameFits(std::string_view base);

// Reads the palette (bytes 7..774) or the pixels (bytes 7..64006) of a file; neither header is
// examined, and whatever the file lacks reads as zeros. False when the file cannot be opened.
bool readPaletteFile(const std::string &fileName, Palette &palette);
bool readPixelFile(const std::string &fileName, FrameBuffer &pixels);

enum class PairLoad { loaded, paletteNotFound, pixelsNotFound };
// The palette file first, then the pixel file; a missing palette file stops before the pixel
// file is looked at.
PairLoad loadPicturePair(const std::string &base, Palette &palette, FrameBuffer &pixels);
// What is wrong with the files of a pair that can be opened, one line for each damaged file
// naming it and what it lacks or holds in excess ("tivoln3.bld: 30000 of 64007 bytes"), or a
// header other than the one the generator writes; none for a pair as the generator saves it.
// The pair is still shown as it is read, missing bytes as zeros. At most one byte more than
// a good file holds is read, so that a huge file costs no more than a good one.
std::vector<std::string> pairDamage(const std::string &base);

// The damage of a palette file as pairDamage tells it, or an empty text.
std::string paletteFileDamage(const std::string &fileName);

// Why the last file that could not be read was not, in words ("not a regular file",
// "permission denied", "name too long"); empty when it does not exist.
std::string readFailure();

// What a failed load tells: ".plt file not found" or ".bld file not found".
std::string_view pairLoadMessage(PairLoad load);
