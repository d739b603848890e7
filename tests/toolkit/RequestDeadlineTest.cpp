// The update request's watchdog: fires once when the time is up, never after being dismissed.
#include "toolkit/updates/RequestDeadline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using tolmar::updates::RequestDeadline;

TEST (RequestDeadline, RunsTheCallbackOnceWhenTheTimeIsUp)
{
    std::mutex mutex;
    std::condition_variable fired;
    int calls = 0;
    {
        RequestDeadline deadline (1,
                                  [&]
                                  {
                                      {
                                          const std::lock_guard<std::mutex> lock (mutex);
                                          ++calls;
                                      }
                                      fired.notify_all();
                                  });
        std::unique_lock<std::mutex> lock (mutex);
        ASSERT_TRUE (fired.wait_for (lock, std::chrono::seconds (60), [&] { return calls > 0; }));
    }
    EXPECT_EQ (calls, 1);
}

TEST (RequestDeadline, DismissedDeadlineNeverFires)
{
    std::atomic<int> calls { 0 };
    {
        // An hour: a dismissal that did not wake the thread would hang this test rather than pass it.
        RequestDeadline deadline (3'600'000, [&] { ++calls; });
        deadline.dismiss();
        deadline.dismiss();
    }
    {
        RequestDeadline deadline (3'600'000, [&] { ++calls; });
    }
    EXPECT_EQ (calls.load(), 0);
}
