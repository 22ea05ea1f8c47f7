// Rates measured on a 2-core x86-64 machine of 2024; a faster one finishes sooner than told,
// which nobody minds.
#include "render/job_estimate.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

constexpr double secondsPerPoint = 5e-8;          // drawn, on one core
constexpr double secondsPerPngPoint = 2e-8;       // deflated, on one core
constexpr double secondsPerGifPoint = 4e-7;       // one frame's LZW block
constexpr double secondsPerWebpPoint = 3e-7;      // the picture coded once
constexpr double secondsPerWebpFramePoint = 2e-9; // each frame's copy of that coding
constexpr double bytesPerPoint = 6;               // the counts and the picture
constexpr double bytesPerAnimationPoint = 3;      // the frame at its size, and the GIF's
constexpr double webpBytesPerPointAndThread = 40; // libwebp's pictures, one per thread
constexpr double baseMemory = 10e6;

std::string duration(double seconds) {
    if (seconds < 90) {
        return std::to_string(static_cast<long>(std::lround(seconds))) + " s";
    }
    if (seconds < 5400) {
        return std::to_string(static_cast<long>(std::lround(seconds / 60))) + " minutes";
    }
    std::ostringstream hours;
    hours.precision(2);
    hours << seconds / 3600 << " hours";
    return hours.str();
}

std::string bytesText(std::uint64_t bytes) {
    std::ostringstream text;
    text.precision(2);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    if (megabytes < 1000) {
        text << std::lround(megabytes) << " MB";
    } else {
        text << megabytes / 1000 << " GB";
    }
    return text.str();
}

} // namespace

JobCost estimateCost(const FineJob &job) {
    const double points = static_cast<double>(job.width) * static_cast<double>(job.height);
    const double framePoints = static_cast<double>(job.animationPixels);
    const double threads = job.threads == 0 ? 1.0 : static_cast<double>(job.threads);
    double cpuSeconds = points * secondsPerPoint;
    cpuSeconds += job.png ? points * secondsPerPngPoint : 0;
    // The threads share the memory's bandwidth: two do the work of one and a half.
    double seconds = cpuSeconds / std::max(1.0, 0.75 * threads);
    seconds += job.gif ? framePoints * secondsPerGifPoint : 0;
    seconds +=
        job.webp ? framePoints * (secondsPerWebpPoint + job.frames * secondsPerWebpFramePoint) : 0;
    double memory = baseMemory + points * bytesPerPoint;
    memory += job.gif || job.webp ? framePoints * bytesPerAnimationPoint : 0;
    memory += job.webp ? framePoints * webpBytesPerPointAndThread * threads : 0;
    return {seconds, static_cast<std::uint64_t>(memory)};
}

std::string jobDescription(const FineJob &job) {
    std::string text =
        "a " + std::to_string(job.width) + "x" + std::to_string(job.height) + " picture";
    const char *animations = job.gif && job.webp ? "a GIF and a WebP"
                             : job.gif           ? "a GIF"
                             : job.webp          ? "a WebP"
                                                 : nullptr;
    if (animations != nullptr) {
        text += std::string(" with ") + animations;
    }
    if (animations != nullptr && job.frames > 0) {
        text += " of " + std::to_string(job.frames) + (job.frames == 1 ? " frame" : " frames");
    }
    return text;
}

std::optional<std::string> largeJobLine(const FineJob &job, std::uint64_t memory) {
    const JobCost cost = estimateCost(job);
    const bool long_ = cost.seconds > 60;
    const bool large = memory > 0 && cost.memory > memory / 2;
    if (!long_ && !large) {
        return std::nullopt;
    }
    return "render: a large job: " + jobDescription(job) + ", about " + duration(cost.seconds) +
           " and " + bytesText(cost.memory) + " of memory";
}
