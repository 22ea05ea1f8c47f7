// Drawing the requested pattern and writing the files.
#include "render/render.h"

#include "generator/palettes/palettes.h"
#include "platform/services.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

void drawRequestedPattern(const RenderRequest &request, Machine &m) {
    setMachine(&m);
    setVideoMode(graphicsMode);
    settings.delayCount = 0;
    settings.wrapFilter = request.wrapFilter.value_or(1);
    settings.iterations = request.iterations.value_or(0);
    const PatternLook look{request.layout.value_or(centreLayout), request.colorStep.value_or(0),
                           request.colorBase.value_or(0)};
    const PatternWindow window = request.window.value_or(PatternWindow{});
    if (request.kind == mandelBased) {
        drawMandelPattern(window, settings.iterations, look);
    } else {
        drawJuliaPattern(request.cRe.value_or(0), request.cIm.value_or(0), window,
                         settings.iterations, look);
    }
    if (request.paletteNumber) {
        settings.paletteNumber = *request.paletteNumber;
        buildPalette();
    }
}

namespace {

// The 7-byte memory-image header, the data, and what follows it.
template <std::size_t dataSize, std::size_t trailerSize>
std::vector<std::uint8_t> imageFile(const std::array<std::uint8_t, 7> &header,
                                    const std::array<std::uint8_t, dataSize> &data,
                                    const std::array<std::uint8_t, trailerSize> &trailer) {
    std::vector<std::uint8_t> bytes(header.size() + dataSize + trailerSize);
    auto next = std::copy(header.begin(), header.end(), bytes.begin());
    next = std::copy(data.begin(), data.end(), next);
    std::copy(trailer.begin(), trailer.end(), next);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> pixelFileBytes(const FrameBuffer &pixels) {
    return imageFile(std::array<std::uint8_t, 7>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0xFA}, pixels,
                     std::array<std::uint8_t, 0>{});
}

std::vector<std::uint8_t> paletteFileBytes(const Palette &palette) {
    return imageFile(std::array<std::uint8_t, 7>{0xFD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}, palette,
                     std::array<std::uint8_t, 2>{0x1A, 0x32});
}

namespace {

// A file written under a temporary name in the target's folder, and renamed over the target
// only when all of it is on disk; an abandoned one is removed.
class StagedFile {
  public:
    explicit StagedFile(std::string target) : target_(std::move(target)) {}
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;
    ~StagedFile() {
        if (!temporary_.empty()) {
            unlink(temporary_.c_str());
        }
    }

    // Writes the bytes to a new temporary file; on failure the reason.
    std::optional<std::string> write(const std::vector<std::uint8_t> &bytes) {
        int fd = -1;
        // O_EXCL: never follow or reuse a file that is already there.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            temporary_ = target_;
            temporary_.append(".tmp").append(std::to_string(getpid()));
            temporary_.append("-").append(std::to_string(attempt));
            fd = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            temporary_.clear();
            return failure();
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                const std::string reason = failure();
                close(fd);
                return reason;
            }
            done += static_cast<std::size_t>(n);
        }
        if (fsync(fd) != 0 || close(fd) != 0) {
            return failure();
        }
        return std::nullopt;
    }

    std::optional<std::string> commit() {
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
            return failure();
        }
        temporary_.clear();
        return std::nullopt;
    }

  private:
    std::string target_;
    std::string temporary_;
    std::string failure() const {
        std::string text = "cannot write ";
        text.append(target_).append(": ").append(std::strerror(errno));
        return text;
    }
};

} // namespace

int runRender(const std::vector<std::string> &arguments, std::ostream &out, std::ostream &err) {
    const ParseResult parsed = parseRenderArguments(arguments);
    if (const auto *problem = std::get_if<std::string>(&parsed)) {
        err << "render: " << *problem << '\n';
        return renderUsageError;
    }
    const RenderRequest &request = std::get<RenderRequest>(parsed);
    if (request.help) {
        out << renderHelp();
        return renderOk;
    }

    static HeadlessMachine m; // stays the current machine after the run
    drawRequestedPattern(request, m);

    StagedFile pixels(*request.out + ".bld");
    std::optional<StagedFile> palette;
    std::optional<std::string> problem = pixels.write(pixelFileBytes(m.frameBuffer));
    if (!problem && request.paletteNumber) {
        palette.emplace(*request.out + ".plt");
        problem = palette->write(paletteFileBytes(currentPalette));
    }
    if (!problem) {
        problem = pixels.commit();
    }
    if (!problem && palette) {
        problem = palette->commit();
    }
    if (problem) {
        err << "render: " << *problem << '\n';
        return renderWriteFailed;
    }
    return renderOk;
}
