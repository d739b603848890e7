// toolkit/updates/RequestDeadline.h — a watchdog that cancels one update request when it takes too long.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tolmar::updates
{
/** Runs `onExpired` once on a thread of its own when `timeoutMs` pass before the deadline is dismissed.
    Destroying it dismisses it and joins the thread, so the callback never runs after destruction. */
class RequestDeadline
{
public:
    RequestDeadline (int timeoutMs, std::function<void()> onExpired);
    ~RequestDeadline();

    /** Stops the watch and waits for its thread; harmless when called again. */
    void dismiss();

    RequestDeadline (const RequestDeadline&) = delete;
    RequestDeadline& operator= (const RequestDeadline&) = delete;

private:
    void watch (int timeoutMs);

    std::mutex mutex;
    std::condition_variable wake;
    bool dismissed = false;
    std::function<void()> onExpired;
    std::thread thread;
};
} // namespace tolmar::updates
