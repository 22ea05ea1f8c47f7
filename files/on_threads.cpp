// The threads are made for each call and joined before it returns: the work given is large
// pieces (a frame, a band of rows), so making them costs nothing that shows.
#include "files/on_threads.h"

#include <algorithm>
#include <atomic>
#ifndef __EMSCRIPTEN__
#include <thread>
#include <vector>
#endif

void onThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work) {
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            work(i);
        }
    };
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < std::min<std::size_t>(threads, count); ++t) {
        helpers.emplace_back(run);
    }
    run();
    for (std::thread &helper : helpers) {
        helper.join();
    }
#else
    (void)threads;
    run();
#endif
}
