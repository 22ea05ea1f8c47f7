// render's threads: --threads N gives the same files for any N, and by default render takes
// the processors its affinity and its control group's quota leave it.
#include "render/cpu_count.h"
#include "tests/support/render_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <thread>
#ifdef __linux__
#include <sched.h>
#endif

namespace {

using namespace render_test;

class RenderThreads : public ScratchFolder {};

// A large picture split into bands, with both animations: every piece that is shared out.
TEST_F(RenderThreads, TheFilesAreTheSameForAnyNumberOfThreads) {
    // Neither 161 nor 121 divides evenly by 2 or 5: 121 rows are 2 * 60 + 1 or 5 * 24 + 1. An
    // equal split therefore leaves a remainder to be handled.
    const std::vector<std::string> request = {"--seed", "3",     "--size", "161x121", "--png",
                                              "p.png",  "--gif", "a.gif",  "--webp",  "a.webp"};
    std::vector<Bytes> first;
    for (const char *threads : {"1", "2", "5"}) {
        std::vector<std::string> arguments = request;
        arguments.insert(arguments.end(), {"--threads", threads});
        const RenderRun run = render(arguments);
        ASSERT_EQ(run.code, renderOk) << run.err;
        const std::vector<Bytes> files = {bytesOf("p.png"), bytesOf("a.gif"), bytesOf("a.webp")};
        // True only for the run on one thread, whose files become the reference for the others.
        if (first.empty()) {
            first = files;
            // Guards against a comparison of files that were never written, which would be equal
            // because both are empty.
            EXPECT_FALSE(first[0].empty());
            continue;
        }
        for (std::size_t f = 0; f < files.size(); ++f) {
            // Compared inside EXPECT_TRUE so that a failure prints the short message and not the
            // bytes of both files.
            EXPECT_TRUE(files[f] == first[f]) << "file " << f << " on " << threads << " threads";
        }
        EXPECT_EQ(run.out.find("--threads"), std::string::npos)
            << "the line that draws it again needs no threads: " << run.out;
    }
}

TEST_F(RenderThreads, AThreadCountOutsideOneTo1024IsRefused) {
    // 0 and 1025 lie just outside the range; the last line of the test shows that 1024 itself is
    // accepted.
    for (const char *threads : {"0", "1025", "-2", "two"}) {
        const RenderRun run = render({"--seed", "3", "--png", "p.png", "--threads", threads});
        EXPECT_EQ(run.code, renderUsageError) << threads;
        EXPECT_EQ(run.err, std::string("render: --threads: \"") + threads +
                               "\" is not N (an integer from 1 to 1024)\n");
        EXPECT_TRUE(listing().empty());
    }
    EXPECT_EQ(render({"--seed", "3", "--png", "p.png", "--threads", "1024"}).code, renderOk);
}

// The quota is divided by the period and rounded up: 150000 / 100000 = 1.5 gives 2, and 1000 /
// 1000000 gives 1, never 0. No limit, a zero or unreadable text gives no value.
TEST(ControlGroupQuota, WholeProcessorsRoundedUp) {
    const struct {
        std::string_view cpuMax;
        std::optional<unsigned> cpus;
    } v2[] = {
        {"max 100000\n", std::nullopt},
        {"100000 100000\n", 1u},
        {"150000 100000\n", 2u},
        {"50000 100000", 1u},
        {"400000 100000\n", 4u},
        {"1000 1000000\n", 1u},
        {"", std::nullopt},
        {"garbage", std::nullopt},
        {"0 100000", std::nullopt},
    };
    for (const auto &c : v2) {
        EXPECT_EQ(cpusOfCpuMax(c.cpuMax), c.cpus) << c.cpuMax;
    }
    const struct {
        std::string_view quota, period;
        std::optional<unsigned> cpus;
    } v1[] = {
        {"-1\n", "100000\n", std::nullopt}, {"200000\n", "100000\n", 2u},
        {"250000\n", "100000\n", 3u},       {"", "", std::nullopt},
        {"100000", "0", std::nullopt},
    };
    for (const auto &c : v1) {
        EXPECT_EQ(cpusOfCfsQuota(c.quota, c.period), c.cpus) << c.quota << "/" << c.period;
    }
}

#ifdef __linux__
// taskset -c 0: one processor, one thread.
TEST(UsableCpus, TheProcessorsOfTheAffinityCount) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const unsigned all = usableCpus();
    EXPECT_GE(all, 1u);
    // An upper bound and not an equality, because a control group's quota may allow fewer
    // processors than the affinity does.
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&before)));
    int first = 0;
    // Processor 0 may be outside the allowed set, so the lowest allowed one is looked up.
    while (!CPU_ISSET(first, &before)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableCpus(), 1u);
    EXPECT_EQ(threadsOf(RenderRequest{}), 1u);
    // Restores the affinity, which would otherwise hold the later tests of this process to one
    // processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    RenderRequest asked;
    asked.threads = 7;
    // A count given in the request is taken as it is, whatever the number of processors.
    EXPECT_EQ(threadsOf(asked), 7u);
}
#endif

} // namespace
