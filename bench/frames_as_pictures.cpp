// Writes the frames of an animated WebP or GIF, as a browser shows them, as PPM pictures
// FOLDER/frame0000.ppm ... and their durations in milliseconds, one a line, to
// FOLDER/durations: the same frames for other tools to encode (animation_sizes.sh).
#include "tests/support/animation_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frames_as_pictures FILE.webp|FILE.gif FOLDER\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const std::string name = argv[1];
    const bool gif = name.size() > 4 && name.substr(name.size() - 4) == ".gif";
    const animation_test::DecodedAnimation animation =
        gif ? animation_test::readGif(bytes) : animation_test::readWebp(bytes);
    if (!animation.ok) {
        std::fprintf(stderr, "frames_as_pictures: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    std::ofstream durations(folder + "/durations");
    for (std::size_t f = 0; f < animation.frames.size(); ++f) {
        char frameName[32];
        std::snprintf(frameName, sizeof frameName, "/frame%04zu.ppm", f);
        std::ofstream out(folder + frameName, std::ios::binary);
        out << "P6\n" << animation.width << ' ' << animation.height << "\n255\n";
        for (const std::uint32_t colour : animation.frames[f].colours) {
            const char rgb[] = {static_cast<char>(colour >> 16 & 0xFF),
                                static_cast<char>(colour >> 8 & 0xFF),
                                static_cast<char>(colour & 0xFF)};
            out.write(rgb, 3);
        }
        durations << animation.frames[f].delay * (gif ? 10 : 1) << '\n';
    }
    return durations ? 0 : 1;
}
