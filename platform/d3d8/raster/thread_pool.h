// thread_pool.h: a fixed set of worker threads that run numbered jobs, for the deferred frame.
// Needs: C++20 standard library threads. Implemented in thread_pool.cpp.
//   [X] n threads in all: n - 1 workers and the calling thread, which takes jobs too; n = 1
//       runs every job on the caller, with no worker started
//   [X] sized to the machine by default: the processors the process may run on, so a process
//       pinned to 2 CPUs gets 2 threads, not one per processor of the machine
//   [X] run(count, job) calls job(i) exactly once for each 0 <= i < count, in no fixed order
//       and on any of the threads, and returns when every call has returned
//   [X] the jobs of one run may run at the same time: each must write only its own data
//   [X] workers wait briefly spinning, then asleep, between runs; the destructor stops them
//   [X] run returns only when no worker is still inside it (so the job it points at may go out
//       of scope), and no worker starts on a run that has returned
//   [X] the caller and the workers spin before they sleep: frames come every few hundred
//       microseconds, and a sleeping thread takes tens of microseconds to wake
//   [X] run is called from one thread at a time (the device's, or the thread DeferredFrame
//       draws a full command list on, which it joins before it runs the pool again), and never
//       from one of its jobs: a debug build asserts it (running_)
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace raster {

class ThreadPool {
public:
    // threads <= 0: machineThreads().
    explicit ThreadPool(int threads);

    // The processors this process may run on (its affinity mask, which taskset narrows), or
    // std::thread::hardware_concurrency where that cannot be read; at least 1.
    static int machineThreads();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Only one thread at a time may be inside run, and a job may not call it: the current run
    // is one set of members (fn_ .. done_), which a second caller would overwrite.
    template <class Job>
    void run(int count, Job& job) {
        runJobs(
            count, [](void* p, int i) { (*static_cast<Job*>(p))(i); }, &job);
    }

private:
    using JobFn = void (*)(void* arg, int index);

    void runJobs(int count, JobFn fn, void* arg);
    void workerLoop();
    void takeJobs();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;

    // The current run: jobs are handed out by next_, counted back by done_.
    JobFn fn_ = nullptr;
    void* arg_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> done_{0};
    std::atomic<uint64_t> generation_{0};  // bumped by every run
    std::atomic<int> busy_{0};             // workers inside takeJobs for the current run
    bool stopping_ = false;
    // A caller is inside run: checked (and set) in debug builds only, where a second caller or
    // a job's own call trips an assert. Always declared, so the class is the same either way.
    std::atomic<bool> running_{false};
};

}  // namespace raster
