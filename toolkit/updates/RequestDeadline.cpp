// toolkit/updates/RequestDeadline.cpp — the update request's watchdog thread.
#include "toolkit/updates/RequestDeadline.h"

#include <chrono>

namespace tolmar::updates
{
RequestDeadline::RequestDeadline (int timeoutMs, std::function<void()> callback)
    : onExpired (std::move (callback))
{
    thread = std::thread ([this, timeoutMs] { watch (timeoutMs); });
}

RequestDeadline::~RequestDeadline() { dismiss(); }

void RequestDeadline::dismiss()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        dismissed = true;
    }
    wake.notify_all();
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void RequestDeadline::watch (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);
    // The steady clock: a wall-clock jump must neither fire the deadline early nor hold it off.
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    if (wake.wait_until (lock, due, [this] { return dismissed; }))
        return;
    // Cancelling takes the checker's stream lock; never run it while holding this one, which dismiss takes.
    lock.unlock();
    if (onExpired)
        onExpired();
}
} // namespace tolmar::updates
