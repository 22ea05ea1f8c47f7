// Work shared out among threads: each piece done once, by whichever thread is free.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) .. work(count - 1), each once, on up to `threads` threads, the calling thread
// one of them; returns when all are done. The web build has no threads and runs them in turn.
void onThreads(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work);
