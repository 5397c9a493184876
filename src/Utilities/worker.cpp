#include "Utilities/worker.h"

Worker::~Worker() {
    Stop();
    Wait();
}

bool Worker::Start(std::function<void(const StopFlag&)> job) {
    if (Running()) return false;
    Wait();  // a job that has returned but was not waited for yet
    stop_.store(false);
    running_.store(true);
    thread_ = std::thread([this, job = std::move(job)] {
        job(stop_);
        running_.store(false);
    });
    return true;
}

void Worker::Wait() {
    if (thread_.joinable()) thread_.join();
}
