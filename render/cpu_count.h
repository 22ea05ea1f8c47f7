// How many threads render shares its work among: --threads N, or by default the processors
// the process may run on (its affinity, as taskset sets it) within the CPU quota of its
// control group (a container's --cpus), so that it never starts more threads than it is
// given processors for.
#pragma once

#include "render/render_request.h"

#include <optional>
#include <string_view>

// The processors a quota of the control group allows, rounded up: cgroup v2's cpu.max
// ("150000 100000" is 2, "max 100000" no limit), or cgroup v1's cpu.cfs_quota_us and
// cpu.cfs_period_us (a quota of -1 is no limit); nothing when the text sets no limit.
std::optional<unsigned> cpusOfCpuMax(std::string_view cpuMax);
std::optional<unsigned> cpusOfCfsQuota(std::string_view quota, std::string_view period);

// The processors this process may use: those of its affinity, at most its control groups'
// quota; at least 1.
unsigned usableCpus();

// The threads of a run: --threads, else usableCpus.
unsigned threadsOf(const RenderRequest &request);
