// thread_pool.cpp: workers woken by a generation count; jobs handed out by an atomic counter.
// Needs: C++20 threads; Linux sched_getaffinity for the processors the process may run on
// (elsewhere hardware_concurrency); the x86 pause instruction while spinning (elsewhere yield).
// How: a run publishes its job under the mutex and bumps the generation; workers that see a new
// generation take job numbers from next_ until none is left, joining a run under the mutex
// only while it is unfinished. The caller takes jobs as well, then waits until done_ reaches
// the count and no worker is inside; it spins before it sleeps, and the last worker to leave
// wakes it (a sleeping caller costs a frame tens of microseconds). A worker spins a few
// thousand pauses (kSpins) before it sleeps. A debug build marks the run taken (running_) and
// asserts that no other caller is inside.
#include "platform/d3d8/raster/thread_pool.h"

#include <cassert>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

namespace raster {
namespace {

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

constexpr int kSpins = 4000;  // about 100 microseconds of pauses

}  // namespace

int ThreadPool::machineThreads() {
#if defined(__linux__)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
#endif
    const int n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}

ThreadPool::ThreadPool(int threads) {
    const int n = threads > 0 ? threads : machineThreads();
    workers_.reserve(static_cast<size_t>(n - 1));
    for (int i = 1; i < n; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void ThreadPool::takeJobs() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        fn_(arg_, i);
        done_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void ThreadPool::workerLoop() {
    uint64_t seen = 0;
    for (;;) {
        uint64_t now = generation_.load(std::memory_order_acquire);
        for (int spin = 0; now == seen && spin < kSpins; ++spin) {
            pause();
            now = generation_.load(std::memory_order_acquire);
        }
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return generation_.load() != seen || stopping_; });
        if (stopping_) return;
        seen = generation_.load();
        // A run already finished (its caller may have returned): nothing to take.
        if (done_.load() >= count_) continue;
        busy_.fetch_add(1);
        lock.unlock();
        takeJobs();
        // The last worker out tells a caller that may have gone to sleep.
        if (busy_.fetch_sub(1) == 1) {
            std::lock_guard<std::mutex> guard(mutex_);
            finished_.notify_all();
        }
    }
}

void ThreadPool::runJobs(int count, JobFn fn, void* arg) {
#ifndef NDEBUG
    const bool another = running_.exchange(true, std::memory_order_acquire);
    assert(!another &&
           "ThreadPool::run is called from one thread at a time, and never from one of its jobs");
    struct Leave {
        std::atomic<bool>& running;
        ~Leave() { running.store(false, std::memory_order_release); }
    } leave{running_};
#endif
    if (count <= 0) return;
    if (workers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) fn(arg, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fn_ = fn;
        arg_ = arg;
        count_ = count;
        next_.store(0);
        done_.store(0);
        generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    takeJobs();
    auto finished = [&] { return done_.load() >= count && busy_.load() == 0; };
    for (int spin = 0; !finished() && spin < kSpins; ++spin) pause();
    // Checked again under the mutex: a worker joins a run only while holding it.
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, finished);
}

}  // namespace raster
