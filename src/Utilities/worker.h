#pragma once
// One job on a thread of its own, so that the window keeps answering while
// it runs. The job gets a stop flag that Stop() raises; it is asked, never
// forced, to end early. Wait() (and the destructor, which stops first)
// waits until it has ended.
#include <atomic>
#include <functional>
#include <thread>
#include "Utilities/process.h"

class Worker {
public:
    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts `job` on a new thread; false when a job is still running.
    bool Start(std::function<void(const StopFlag&)> job);
    // From the start until the job has returned.
    bool Running() const { return running_.load(); }
    // Asks the job to end early.
    void Stop() { stop_.store(true); }
    // Waits until the job has returned.
    void Wait();

private:
    std::thread thread_;
    StopFlag stop_{false};
    std::atomic<bool> running_{false};
};
