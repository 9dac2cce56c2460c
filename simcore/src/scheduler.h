#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// The core's own threads: each lane is one thread that runs its tasks at their due time, in
// the order they were scheduled for equal times. Events of one lane are therefore posted in
// order; different lanes post concurrently.
class Scheduler {
public:
    explicit Scheduler(int lanes);
    ~Scheduler();

    void schedule(int lane, std::chrono::milliseconds delay, std::function<void()> task);
    int lanes() const { return int(m_lanes.size()); }

private:
    struct Lane {
        std::mutex mutex;
        std::condition_variable wake;
        std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tasks;
        bool stop = false;
        std::thread thread;
    };
    static void run(Lane& lane);

    std::vector<std::unique_ptr<Lane>> m_lanes;
};
