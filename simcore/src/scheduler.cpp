/*
 * Runs delayed tasks on a fixed set of threads, each with its own lock and time-ordered queue. On
 * destruction every lane is told to stop before the first join; a running task finishes, while
 * tasks still queued are dropped.
 */
#include "scheduler.h"

Scheduler::Scheduler(int lanes)
{
    for (int i = 0; i < lanes; ++i) {
        m_lanes.push_back(std::make_unique<Lane>());
        Lane& lane = *m_lanes.back();
        lane.thread = std::thread([&lane] { run(lane); });
    }
}

Scheduler::~Scheduler()
{
    for (auto& lane : m_lanes) {
        {
            std::lock_guard lock(lane->mutex);
            lane->stop = true;
        }
        lane->wake.notify_all();
    }
    for (auto& lane : m_lanes)
        lane->thread.join();
}

void Scheduler::schedule(int lane, std::chrono::milliseconds delay, std::function<void()> task)
{
    // Lane numbers wrap around: with 4 lanes, 5 means lane 1.
    Lane& l = *m_lanes[size_t(lane) % m_lanes.size()];
    {
        std::lock_guard lock(l.mutex);
        l.tasks.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    }
    l.wake.notify_one();
}

void Scheduler::run(Lane& lane)
{
    std::unique_lock lock(lane.mutex);
    while (!lane.stop) {
        if (lane.tasks.empty()) {
            lane.wake.wait(lock);
            continue;
        }
        const auto due = lane.tasks.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // A newly scheduled task also ends this wait, so the loop looks again for the earliest
            // one.
            lane.wake.wait_until(lock, due);
            continue;
        }
        auto task = std::move(lane.tasks.begin()->second);
        lane.tasks.erase(lane.tasks.begin());
        // Unlocked so that the task can itself schedule on this lane without deadlock.
        lock.unlock();
        task();
        lock.lock();
    }
}
