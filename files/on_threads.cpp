// The threads are made for each call and joined before it returns: the work given is large
// pieces (a frame, a band of rows), so making them costs nothing that shows.
#include "files/on_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#ifndef __EMSCRIPTEN__
#include <system_error>
#include <thread>
#include <vector>
#endif

void onThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work) {
    std::atomic<std::size_t> next{0};
    // The first failure of any thread (out of memory) stops the others' work and is thrown
    // again on the caller's thread, once all have ended.
    std::exception_ptr failure;
    std::atomic_flag failed = ATOMIC_FLAG_INIT;
    const auto run = [&] {
        try {
            for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
                work(i);
            }
        } catch (...) {
            if (!failed.test_and_set()) {
                failure = std::current_exception();
            }
            next = count;
        }
    };
#ifndef __EMSCRIPTEN__
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < std::min<std::size_t>(threads, count); ++t) {
            helpers.emplace_back(run);
        }
    } catch (const std::system_error &) {
        // A thread the system cannot make now: the work goes on with fewer.
    }
    run();
    for (std::thread &helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
#else
    (void)threads;
    run();
#endif
}
