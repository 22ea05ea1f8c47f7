/*
 * Works out how many threads a run gets: the number the request gives, or else a count of usable
 * processors. That count starts from the hardware, is replaced by the process's affinity and is
 * then lowered to the tightest control group quota, the last two on Linux. The quota is found by
 * reading small kernel text files, and text that is missing or doesn't parse counts as no limit,
 * so a failed read never stops the run.
 */
#include "render/cpu_count.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

namespace {

// The whole text must be one integer, apart from the newline or blanks at its end. "max", an empty
// text and a number too large for 64 bits all give nothing, which the callers take as no limit.
std::optional<std::int64_t> number(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Whole processors for a quota of `quota` microseconds in each `period`, rounded up.
std::optional<unsigned> cpusFor(std::optional<std::int64_t> quota,
                                std::optional<std::int64_t> period) {
    // A quota of -1 ends here as no limit; the test on the period also keeps the division below
    // from dividing by zero.
    if (!quota || !period || *quota <= 0 || *period <= 0) {
        return std::nullopt;
    }
    // Adding period - 1 rounds up: 250000 in 100000 gives 349999 / 100000 = 3.
    return static_cast<unsigned>(std::max<std::int64_t>((*quota + *period - 1) / *period, 1));
}

#ifdef __linux__
// A file that can't be opened gives an empty text.
std::string fileText(const std::string &name) {
    std::ifstream file(name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The smaller of two limits, either of which may be missing.
std::optional<unsigned> tighter(std::optional<unsigned> a, std::optional<unsigned> b) {
    if (a && b) {
        return std::min(*a, *b);
    }
    return a ? a : b;
}

// The tightest quota of the control group at `path` under `mount` and of each group above it:
// a limit set on a parent holds for its children too.
std::optional<unsigned> quotaAbove(const std::string &mount, std::string path, bool v2) {
    // The group's own folder is read before the test for the root, so the mount's top folder is
    // looked at too. The path "/a/b" reads /a/b, /a and then the mount itself.
    std::optional<unsigned> limit;
    for (;;) {
        const std::string folder = mount + (path == "/" ? "" : path);
        limit = tighter(limit, v2 ? cpusOfCpuMax(fileText(folder + "/cpu.max"))
                                  : cpusOfCfsQuota(fileText(folder + "/cpu.cfs_quota_us"),
                                                   fileText(folder + "/cpu.cfs_period_us")));
        if (path.empty() || path == "/") {
            return limit;
        }
        const std::size_t slash = path.find_last_of('/');
        // "/a" has its only slash at 0 and becomes "/", which ends the loop on the next round.
        path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
    }
}

// The quota of the process's control groups, as /proc/self/cgroup names them: the unified
// hierarchy's line "0::PATH", or cgroup v1's line of the cpu controller.
std::optional<unsigned> controlGroupQuota() {
    std::istringstream lines(fileText("/proc/self/cgroup"));
    std::optional<unsigned> limit;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        // The path runs to the end of the line, so colons within it are kept.
        const std::string path = line.substr(second + 1);
        if (line.starts_with("0::")) {
            // The commas put around the list make the name match whole: "cpu,cpuacct" matches,
            // "cpuset" doesn't.
            limit = tighter(limit, quotaAbove("/sys/fs/cgroup", path, true));
        } else if (("," + controllers + ",").find(",cpu,") != std::string::npos) {
            // The controller may be mounted under either name; a folder that doesn't exist adds no
            // limit.
            for (const char *mount : {"/sys/fs/cgroup/cpu,cpuacct", "/sys/fs/cgroup/cpu"}) {
                limit = tighter(limit, quotaAbove(mount, path, false));
            }
        }
    }
    return limit;
}

// 0 means the call failed, and usableCpus then keeps the hardware's count.
unsigned affinityCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    return static_cast<unsigned>(CPU_COUNT(&set));
}
#endif

} // namespace

std::optional<unsigned> cpusOfCpuMax(std::string_view cpuMax) {
    const std::size_t blank = cpuMax.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    return cpusFor(number(cpuMax.substr(0, blank)), number(cpuMax.substr(blank + 1)));
}

std::optional<unsigned> cpusOfCfsQuota(std::string_view quota, std::string_view period) {
    return cpusFor(number(quota), number(period));
}

unsigned usableCpus() {
    unsigned cpus = std::thread::hardware_concurrency();
#ifdef __linux__
    if (const unsigned allowed = affinityCpus(); allowed > 0) {
        cpus = allowed;
    }
    if (const std::optional<unsigned> quota = controlGroupQuota()) {
        cpus = std::min(cpus, *quota);
    }
#endif
    // hardware_concurrency may return 0 when the count isn't known.
    return std::max(cpus, 1u);
}

// A number given in the request is taken as it is, even above the quota.
unsigned threadsOf(const RenderRequest &request) {
    return request.threads ? static_cast<unsigned>(*request.threads) : usableCpus();
}
