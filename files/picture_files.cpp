/*
 * Builds the bytes of a saved pair's two files, reads them back, and reports how files on disk
 * differ from what the builders make. The pixel and palette variants share one template for
 * building, one for reading and one routine for checking, and differ only in header, data size and
 * trailer. Loading and checking are separate passes that each open the files anew: loading ignores
 * the header and fills gaps with zeros, so a damaged pair still loads, and the caller must ask for
 * the damage itself. The pair's loader and checker both form names through pairFileName, so they
 * look at the same files.
 */
#include "files/picture_files.h"

#include "platform/host/host_files.h"
#include "platform/pc/file_handles.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cerrno>

namespace {

constexpr std::array<std::uint8_t, pictureHeaderSize> pixelHeader = {0xFD, 0x00, 0xB8, 0x00,
                                                                     0x00, 0x00, 0xFA};
constexpr std::array<std::uint8_t, pictureHeaderSize> paletteHeader = {0xFD, 0x00, 0x00, 0x00,
                                                                       0x00, 0x00, 0x03};
// imageFile takes its trailer from here, so a trailerSize above 2 would read past the end; 0
// leaves the trailer out.
constexpr std::array<std::uint8_t, 2> paletteTrailer = {0x1A, 0x32};

template <std::size_t dataSize>
std::vector<std::uint8_t> imageFile(const std::array<std::uint8_t, pictureHeaderSize> &header,
                                    const std::array<std::uint8_t, dataSize> &data,
                                    std::size_t trailerSize) {
    // Sized exactly for the three copies below: 7 + 64000 + 0 = 64007 for pixels, 7 + 768 + 2 =
    // 777 for a palette.
    std::vector<std::uint8_t> bytes(header.size() + dataSize + trailerSize);
    auto next = std::copy(header.begin(), header.end(), bytes.begin());
    next = std::copy(data.begin(), data.end(), next);
    std::copy_n(paletteTrailer.begin(), trailerSize, next);
    return bytes;
}

// The data behind the header, read in blocks the file services take; the rest stays zero.
template <std::size_t dataSize>
bool readData(const std::string &fileName, std::array<std::uint8_t, dataSize> &data) {
    // Cleared before the open, so a file that cannot be opened also wipes what the caller's array
    // held.
    data.fill(0);
    const std::int16_t handle = openByName(fileName);
    if (handle < 0) {
        return false;
    }
    std::array<std::uint8_t, pictureHeaderSize> header{};
    // The header is read only to move past it. With fewer than 7 bytes there the data stays zero,
    // and the result is still true.
    if (readBlock(handle, static_cast<int>(header.size()), header.data()) ==
        static_cast<std::int16_t>(header.size())) {
        for (std::size_t done = 0; done < dataSize;) {
            // The count read comes back in 16 signed bits, so a block must stay below 32768; the
            // 64000 pixel bytes take two blocks.
            const int count = static_cast<int>(std::min<std::size_t>(dataSize - done, 32000));
            const std::int16_t got = readBlock(handle, count, data.data() + done);
            // The end of the file or an error ends the loop, which could not finish on a short
            // file otherwise.
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
    }
    closeFile(handle);
    return true;
}

// Bytes read from the handle, up to `most`: what a file holds, counted without trusting its
// size (a file of /proc says 0), and never more than one byte past what a good one holds.
std::size_t bytesUpTo(std::int16_t handle, std::size_t most) {
    std::array<std::uint8_t, 32000> scratch{};
    std::size_t done = 0;
    while (done < most) {
        // For a pixel file `most` is 64008 - 7 = 64001, asked for as 32000, 32000 and 1; that last
        // byte shows whether the file is too long.
        const int count = static_cast<int>(std::min(most - done, scratch.size()));
        const std::int16_t got = readBlock(handle, count, scratch.data());
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The damage of one file, or an empty text; a file that cannot be opened has none to tell.
std::string fileDamage(const std::string &fileName,
                       const std::array<std::uint8_t, pictureHeaderSize> &expectedHeader,
                       std::size_t expectedSize, std::string_view kind) {
    const std::int16_t handle = openByName(fileName);
    if (handle < 0) {
        return "";
    }
    std::array<std::uint8_t, pictureHeaderSize> header{};
    const std::int16_t headerBytes =
        readBlock(handle, static_cast<int>(header.size()), header.data());
    const bool headerRead = headerBytes == static_cast<std::int16_t>(header.size());
    // A failed read counts as 0 bytes, and nothing more is counted after an incomplete header.
    const std::size_t held = std::max<std::int16_t>(headerBytes, 0) +
                             (headerRead ? bytesUpTo(handle, expectedSize + 1 - header.size()) : 0);
    std::uint32_t size = 0;
    // Done after the counting, since it moves the file position. The size is used only to word the
    // message for a file already found too long.
    const bool sized = seekFile(handle, seekFromEnd, 0, size) == 1 && size > expectedSize;
    closeFile(handle);
    std::string damage;
    if (held < expectedSize) {
        damage = std::to_string(held) + " of " + std::to_string(expectedSize) + " bytes";
    } else if (held > expectedSize) {
        damage = sized ? std::to_string(size) + " bytes, not " + std::to_string(expectedSize)
                       : "more than " + std::to_string(expectedSize) + " bytes";
    }
    // An incomplete header is not compared, as the byte count already tells of it.
    if (headerRead && header != expectedHeader) {
        damage += damage.empty() ? "" : "; ";
        damage += "not the header of a " + std::string(kind);
    }
    return damage.empty() ? damage : fileName + ": " + damage;
}

} // namespace

std::string paletteFileDamage(const std::string &fileName) {
    return fileDamage(fileName, paletteHeader, paletteFileSize, "palette file");
}

std::vector<std::string> pairDamage(const std::string &base) {
    std::vector<std::string> lines;
    // Palette first, as in loading. Each line is a copy because the elements of an initializer
    // list are const and could not be moved from.
    for (std::string line :
         {paletteFileDamage(pairFileName(base, ".plt")),
          fileDamage(pairFileName(base, ".bld"), pixelHeader, pixelFileSize, "pixel file")}) {
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::uint8_t> pixelFileBytes(const FrameBuffer &pixels) {
    return imageFile(pixelHeader, pixels, 0);
}

std::vector<std::uint8_t> paletteFileBytes(const Palette &palette) {
    return imageFile(paletteHeader, palette, paletteTrailer.size());
}

std::string withinLongestName(std::string_view name) {
    return host_files::cutBetweenCharacters(name, longestName);
}

std::string pairFileName(const std::string &base, std::string_view extension) {
    // The cut falls on the joined name, so a long base loses its extension: from 255 bytes on,
    // both files of the pair would get the same name. pairNameFits tells such bases apart.
    return withinLongestName(base + std::string(extension));
}

std::string pairBaseOf(const std::string &name) {
    for (const std::string_view extension : {".bld", ".plt"}) {
        // The extension goes only if the named file exists and no palette is found under the whole
        // name: tivoln3.bld stays whole when tivoln3.bld.plt is there. A bare ".bld" or an
        // extension in capitals stays as well.
        if (name.size() > extension.size() && name.ends_with(extension) &&
            !nameTaken(pairFileName(name, ".plt")) && nameTaken(name)) {
            return name.substr(0, name.size() - extension.size());
        }
    }
    return name;
}

bool pairNameFits(std::string_view base) {
    // A base of 251 bytes just fits, 251 + 4 = 255.
    return base.size() + pairExtensionSize <= longestName;
}

bool readPaletteFile(const std::string &fileName, Palette &palette) {
    return readData(fileName, palette);
}

bool readPixelFile(const std::string &fileName, FrameBuffer &pixels) {
    return readData(fileName, pixels);
}

PairLoad loadPicturePair(const std::string &base, Palette &palette, FrameBuffer &pixels) {
    // When this fails the palette is zeroed and `pixels` keeps its old content; when the pixel
    // file fails, the new palette is already in place and `pixels` is zeroed.
    if (!readPaletteFile(pairFileName(base, ".plt"), palette)) {
        return PairLoad::paletteNotFound;
    }
    if (!readPixelFile(pairFileName(base, ".bld"), pixels)) {
        return PairLoad::pixelsNotFound;
    }
    return PairLoad::loaded;
}

std::string readFailure() {
    // Depends on the last host error, so ask before other file work can replace it.
    return lastHostError() == ENOENT ? "" : host_files::describeError(lastHostError());
}

std::string_view pairLoadMessage(PairLoad load) {
    switch (load) {
    case PairLoad::paletteNotFound:
        return ".plt file not found";
    case PairLoad::pixelsNotFound:
        return ".bld file not found";
    case PairLoad::loaded:
        break;
    }
    return "";
}
