// The scalar and the fast kernel side by side on the points of `render --size 3840x2880`:
// every distinct point of the picture, counted once, on one thread or two.
#include "generator/engine/grid.h"
#include "generator/engine/many_points/fine_grid.h"
#include "generator/engine/many_points/point_counts.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Points {
    std::vector<Fixed28> xs, ys;
};

Points pointsOf(PatternWindow window) {
    const FineGrid fine = sizedGrid(3840, 2880);
    const GridSetup grid = gridSetup(window, fine.columns - 1, fine.rows - 1);
    Points p;
    for (int i = 0; i < fine.columns; ++i) {
        p.xs.push_back(gridPoint(i, grid.xStep, grid.xOrigin));
    }
    for (int j = 0; j < fine.rows; ++j) {
        p.ys.push_back(gridPoint(j, grid.yStep, grid.yOrigin));
    }
    return p;
}

// Arguments: the kernel (0 scalar, 1 fast) and the number of threads.
void countPoints(benchmark::State &state, const CountRule &rule, const PatternWindow &window) {
    const Points p = pointsOf(window);
    std::vector<std::uint16_t> counts(p.xs.size() * p.ys.size());
    const GridCounting how{state.range(0) == 0 ? CountKernel::scalar : CountKernel::fast,
                           static_cast<unsigned>(state.range(1)),
                           {},
                           {}};
    for (auto _ : state) {
        countGrid(rule, p.xs, p.ys, counts, how);
        benchmark::DoNotOptimize(counts.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(counts.size()));
}

void julia1000FilterOff(benchmark::State &state) {
    countPoints(state, {juliaBased, toFixed28(-0.8), toFixed28(0.15), 1000, false},
                {-1.0, -0.9, 1.1, 1.0});
}

void mandel30FilterOn(benchmark::State &state) {
    countPoints(state, {mandelBased, 0, 0, 30, true}, {-1.5, -1.2, 0.6, 1.2});
}

} // namespace

BENCHMARK(julia1000FilterOff)
    ->ArgNames({"fast", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(mandel30FilterOn)
    ->ArgNames({"fast", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
