/*
 * Counts a grid of points by sharing its rows among threads, one row function doing each row
 * either point by point or in vectors. In countGrid the calling thread works beside its helpers:
 * each takes the next row number from an atomic counter and writes only that row's stretch of the
 * counts, so no lock is needed. The rest reports the machine's memory and threads.
 */
#include "generator/engine/many_points/point_counts.h"

#include "generator/engine/point_kernels.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

std::uint16_t pointCount(const CountRule &rule, Fixed28 x, Fixed28 y) {
    if (rule.kind == juliaBased) {
        const std::int16_t count = rule.filterOn
                                       ? juliaCount<true>(x, y, rule.cR, rule.cI, rule.iterations)
                                       : juliaCount<false>(x, y, rule.cR, rule.cI, rule.iterations);
        return static_cast<std::uint16_t>(count);
    }
    // Only the low 8 bits of the iterations count here: 300 acts as 44.
    const auto limit = static_cast<std::uint8_t>(rule.iterations & 0xFF);
    return rule.filterOn ? mandelCounter<true>(x, y, limit) : mandelCounter<false>(x, y, limit);
}

void countRowScalar(const CountRule &rule, std::span<const Fixed28> xs, Fixed28 y,
                    std::uint16_t *counts) {
    for (std::size_t k = 0; k < xs.size(); ++k) {
        counts[k] = pointCount(rule, xs[k], y);
    }
}

void countGrid(const CountRule &rule, std::span<const Fixed28> xs, std::span<const Fixed28> ys,
               std::span<std::uint16_t> counts, const GridCounting &how) {
    const auto countRow = how.kernel == CountKernel::fast ? countRowFast : countRowScalar;
    std::atomic<std::size_t> nextRow{0};
    std::atomic<std::size_t> rowsDone{0};
    const auto work = [&](bool reporting) {
        using Clock = std::chrono::steady_clock;
        auto lastReport = Clock::now();
        for (;;) {
            // Each row number is handed out once; numbers past the last row just end the thread
            // that draws them.
            const std::size_t j = nextRow.fetch_add(1);
            if (j >= ys.size()) {
                return;
            }
            // Row j starts at j * xs.size(): with 320 columns, row 2 fills counts 640 to 959.
            countRow(rule, xs, ys[j], counts.data() + j * xs.size());
            if (how.rowCounted) {
                how.rowCounted(j);
            }
            const std::size_t done = rowsDone.fetch_add(1) + 1;
            // Only the calling thread reports, and only when progress is set, so an empty function
            // is never called.
            if (reporting && Clock::now() - lastReport >= std::chrono::milliseconds(100)) {
                lastReport = Clock::now();
                how.progress(static_cast<double>(done) / static_cast<double>(ys.size()));
            }
        }
    };
    // The helpers count rows and colour them, which needs no memory; a thread the system
    // cannot make now leaves the work to fewer.
    std::vector<std::thread> helpers;
    try {
        // Starts at 1 because the calling thread is one of the threads; 0 or 1 makes no helpers.
        for (unsigned t = 1; t < how.threads; ++t) {
            helpers.emplace_back(work, false);
        }
    } catch (const std::system_error &) {
    }
    // Telling of progress may fail (out of memory): the helpers stop, and the failure is
    // thrown again once they have.
    std::exception_ptr failure;
    try {
        work(static_cast<bool>(how.progress));
    } catch (...) {
        failure = std::current_exception();
        // Helpers finish the row they are on, then find no more.
        nextRow = ys.size();
    }
    // The helpers use this call's locals by reference, so they must end before it returns or
    // throws.
    for (std::thread &helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Reports are at least 100 ms apart, so the last rows may have gone unreported.
    if (how.progress) {
        how.progress(1.0);
    }
}

std::uint64_t machineMemory() {
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure; widening before the product keeps it from overflowing a 32-bit
    // long.
    return pages > 0 && pageSize > 0
               ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
               : 0;
#endif
}

unsigned availableThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n;
}
