// The saved picture pair's readers on any pair of files. The first two bytes (low byte
// first) lay out the rest: their low 14 bits are the palette file's length, bit 14 leaves the
// palette file out and bit 15 the pixel file; the palette file's bytes come next and the
// pixel file is what remains. The files are written into a folder of this process's own,
// made once and removed at exit.
//
// A pair loads when both files are there, the palette file being looked at first; what is
// read is each file's bytes after the 7-byte header, zeros where the file ends early, and
// nothing at all from a file too short to hold the header. The damage named is exactly the
// one each file has (its size against a good file's, its header against the generator's),
// for the palette file alone as for the pair. The same files read the same a second time.
#include "files/picture_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr unsigned withoutPalette = 0x4000;
constexpr unsigned withoutPixels = 0x8000;
constexpr unsigned paletteLengthBits = 0x3FFF;

std::string folder;
std::string base;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void makeFolder() {
    const char *tmpdir = std::getenv("TMPDIR");
    std::string pattern = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : ".") +
                          "/fuzz_picture_pair-XXXXXX";
    require(mkdtemp(pattern.data()) != nullptr);
    folder = pattern;
    base = folder + "/pair";
    std::atexit(removeFolder);
}

// Writes the file, or removes it when it is to be left out.
void putFile(const std::string &name, const std::uint8_t *bytes, std::size_t size, bool present) {
    std::error_code ignored;
    std::filesystem::remove(name, ignored);
    if (present) {
        std::ofstream file(name, std::ios::binary);
        file.write(reinterpret_cast<const char *>(bytes), static_cast<std::streamsize>(size));
        require(file.good());
    }
}

// The data a reader must give for a file: its bytes after the header, zeros beyond its end,
// and all zeros when it cannot hold the header.
template <std::size_t dataSize>
bool readAsFileHolds(const std::array<std::uint8_t, dataSize> &data, std::string_view file) {
    for (std::size_t i = 0; i < dataSize; ++i) {
        const std::size_t at = pictureHeaderSize + i;
        const bool held = file.size() >= pictureHeaderSize && at < file.size();
        if (data[i] != (held ? static_cast<std::uint8_t>(file[at]) : 0)) {
            return false;
        }
    }
    return true;
}

// The damage line of a file that is there, as a good file sets it off: its size against the
// good one's, then its header.
std::string expectedDamage(const std::string &name, std::string_view file,
                           const std::vector<std::uint8_t> &goodFile, std::string_view kind) {
    const std::size_t goodSize = goodFile.size();
    std::string damage;
    if (file.size() < goodSize) {
        damage = std::to_string(file.size()) + " of " + std::to_string(goodSize) + " bytes";
    } else if (file.size() > goodSize) {
        damage = std::to_string(file.size()) + " bytes, not " + std::to_string(goodSize);
    }
    if (file.size() >= pictureHeaderSize &&
        !std::equal(
            file.begin(), file.begin() + pictureHeaderSize, goodFile.begin(),
            [](char held, std::uint8_t good) { return static_cast<std::uint8_t>(held) == good; })) {
        damage += damage.empty() ? "" : "; ";
        damage += "not the header of a " + std::string(kind);
    }
    return damage.empty() ? damage : name + ": " + damage;
}

struct Loaded {
    PairLoad load = PairLoad::loaded;
    Palette palette{};
    FrameBuffer pixels{};
};

// Kept outside the stack for the size of their pixels.
Loaded first;
Loaded second;
const FrameBuffer blankPixels{};

void loadInto(Loaded &loaded) {
    loaded.load = loadPicturePair(base, loaded.palette, loaded.pixels);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    makeFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const unsigned layout = data[0] | (unsigned{data[1]} << 8);
    const std::string_view rest(reinterpret_cast<const char *>(data + 2), size - 2);
    const std::string_view paletteFile = rest.substr(0, layout & paletteLengthBits);
    const std::string_view pixelFile = rest.substr(paletteFile.size());
    const bool palettePresent = (layout & withoutPalette) == 0;
    const bool pixelsPresent = (layout & withoutPixels) == 0;
    const std::string paletteName = pairFileName(base, ".plt");
    const std::string pixelName = pairFileName(base, ".bld");
    putFile(paletteName, data + 2, paletteFile.size(), palettePresent);
    putFile(pixelName, data + 2 + paletteFile.size(), pixelFile.size(), pixelsPresent);

    loadInto(first);
    require(first.load == (!palettePresent  ? PairLoad::paletteNotFound
                           : !pixelsPresent ? PairLoad::pixelsNotFound
                                            : PairLoad::loaded));
    if (palettePresent) {
        require(readAsFileHolds(first.palette, paletteFile));
        Palette alone{};
        require(readPaletteFile(paletteName, alone) && alone == first.palette);
    }
    if (first.load == PairLoad::loaded) {
        require(readAsFileHolds(first.pixels, pixelFile));
    }
    loadInto(second);
    require(second.load == first.load);
    require(!palettePresent || second.palette == first.palette);
    require(first.load != PairLoad::loaded || second.pixels == first.pixels);

    static const std::vector<std::uint8_t> goodPalette = paletteFileBytes(Palette{});
    static const std::vector<std::uint8_t> goodPixels = pixelFileBytes(blankPixels);
    const std::string paletteDamage =
        palettePresent ? expectedDamage(paletteName, paletteFile, goodPalette, "palette file") : "";
    const std::string pixelDamage =
        pixelsPresent ? expectedDamage(pixelName, pixelFile, goodPixels, "pixel file") : "";
    require(paletteFileDamage(paletteName) == paletteDamage);
    std::vector<std::string> lines;
    for (const std::string &line : {paletteDamage, pixelDamage}) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    require(pairDamage(base) == lines);
    return 0;
}
