// toolkit/updates/RequestWorker.h — the one worker thread of an update check.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace tolmar::updates
{
struct RequestWorker
{
    explicit RequestWorker (juce::String threadName)
        : name (std::move (threadName))
    {
    }

    /** Joins the thread when it is joinable. */
    ~RequestWorker()
    {
        if (thread.joinable())
            thread.join();
    }

    /** Names the calling thread for debuggers and system tools, cut to what the platform allows (15 bytes on
        Linux), and on macOS gives it the utility quality-of-service class. */
    static void nameCallingThread (const juce::String& threadName);

    const juce::String name;
    std::atomic<bool> cancelled { false };
    bool started = false;
    std::thread thread;

    RequestWorker (const RequestWorker&) = delete;
    RequestWorker& operator= (const RequestWorker&) = delete;
};
} // namespace tolmar::updates
