// One whole pattern at no delay, drawn by the engine exactly as the generator draws it: cell
// by cell into the frame buffer, with the wait and the escape check after every column.
#include "generator/engine/pace.h"
#include "generator/engine/patterns.h"
#include "platform/headless/headless.h"

#include <benchmark/benchmark.h>

namespace {

struct Case {
    bool julia;
    PatternWindow window;
    std::int16_t iterations;
    bool filter;
    PatternLook look;
};

void drawPattern(benchmark::State &state, const Case &c) {
    HeadlessMachine m;
    m.timeLimit = forever;
    setMachine(&m);
    resetPace();
    const PatternParameters pattern{
        c.julia ? juliaBased : mandelBased,         -0.8, 0.15, c.window, c.look, c.iterations,
        static_cast<std::uint8_t>(c.filter ? 1 : 0)};
    for (auto _ : state) {
        ::drawPattern(pattern);
        benchmark::DoNotOptimize(m.frameBuffer.data());
        benchmark::ClobberMemory();
    }
}

const PatternWindow juliaWindow{-1.0, -0.9, 1.1, 1.0};
const PatternWindow mandelWindow{-1.5, -1.2, 0.6, 1.2};

void juliaFiltered30(benchmark::State &state) {
    drawPattern(state, {true, juliaWindow, 30, true, {centreLayout, 3, 7}});
}
void juliaUnfiltered1000(benchmark::State &state) {
    drawPattern(state, {true, juliaWindow, 1000, false, {centreLayout, 3, 7}});
}
void mandelFiltered30(benchmark::State &state) {
    drawPattern(state, {false, mandelWindow, 30, true, {quadrantLayout, 2, 5}});
}
void mandelUnfiltered0(benchmark::State &state) {
    drawPattern(state, {false, mandelWindow, 0, false, {quadrantLayout, 2, 5}});
}

} // namespace

BENCHMARK(juliaFiltered30)->Unit(benchmark::kMicrosecond);
BENCHMARK(juliaUnfiltered1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(mandelFiltered30)->Unit(benchmark::kMicrosecond);
BENCHMARK(mandelUnfiltered0)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
