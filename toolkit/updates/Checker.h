// toolkit/updates/Checker.h — the process-wide update checker: asks the maker's update service in the
// background whether a newer version exists, remembers the answer and backs off after failures.
#pragma once

#include "toolkit/Clock.h"
#include "toolkit/SharedSettingsFile.h"
#include "toolkit/updates/AnswerFetch.h"
#include "toolkit/updates/PriorityMutex.h"
#include "toolkit/updates/RequestWorker.h"
#include "toolkit/updates/RetrySchedule.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace tolmar::updates
{
/** The last stored answer. */
struct Info
{
    juce::String product;  ///< product id
    juce::String current;  ///< the running version
    juce::String latest;   ///< newest version named by the service
    juce::String page;     ///< web page of that version (https or empty)
    juce::String download; ///< download address for this platform (https or empty)
};

/** What the header's update notice needs. */
struct UpdateState
{
    bool available = false;
    bool dismissed = false;
    juce::String latest;
};

/** One per process: holders reach it through juce::SharedResourcePointer<Checker>. Configure it once, then
    call requestCheck from a timer while an editor shows; change messages arrive on the message thread after
    each successful check. A failed check changes nothing stored and is retried after a back-off of 60 s
    doubling up to 6 hours; after a success the next check waits 24 hours of wall-clock time. */
class Checker : public juce::ChangeBroadcaster, private FetchHost
{
public:
    Checker();
    ~Checker() override;

    /** Product id, running version and the service's address (https; loopback http for tests; empty: the
        checker never asks). Loads the stored answer and the time of the last successful check. */
    void configure (const juce::String& productId, const juce::String& currentVersion, const juce::String& endpoint);

    /** Starts one background check when one is due; returns at once. Message thread. `ignoreSchedule`
        skips the 24-hour wait and the back-off; every other rule holds. */
    void requestCheck (bool ignoreSchedule);

    /** One complete check; returns true on success. Runs on the worker thread. */
    bool run();

    /** Back-off bookkeeping after an attempt. */
    void noteResult (bool succeeded);

    /** "updates." + product id + "." + name: the settings key of an update value. */
    juce::String key (const char* name) const;

    /** The stored latest version is newer than the running one. */
    bool updateAvailable() const;

    /** The stored latest version is the one the user put off with "Later". */
    bool dismissed() const;

    /** "Later": stores the latest version as dismissed. */
    void dismissLatest();

    UpdateState updateState() const;

    /** A copy taken under the state lock. */
    Info info() const;

    /** Checks are allowed above 0 and never at 0; below 0 (the default) they follow the environment variable
        TOLMAR_NO_UPDATE_CHECK (set to anything: none) and then the setting "checkForUpdates". */
    void setEnableOverride (int value) { enableOverride = value; }

    // Seams for tests.
    struct Timing
    {
        int connectTimeoutMs = 5000; ///< 0: no connect timeout
        int deadlineMs = 12000;      ///< the whole request, redirects included
    };
    void setTiming (Timing newTiming);
    void setClock (const tessel2::Clock& clockToUse);
    void setJitterSeed (std::uint64_t seed);

    /** A worker is running a check. */
    bool isChecking() const { return busy; }

    /** Waits for the running check's worker to end. Message thread. */
    void waitUntilIdle();

    /** Answers the stream's progress questions: go on until the check is cancelled. */
    class ExitListener : public juce::WebInputStream::Listener
    {
    public:
        explicit ExitListener (Checker& checkerToUse)
            : checker (checkerToUse)
        {
        }
        bool postDataSendProgress (juce::WebInputStream&, int, int) override { return ! checker.isCancelled(); }

    private:
        Checker& checker;
    };

private:
    static constexpr std::int64_t dayMs = 86'400'000;
    static constexpr const char* keyPrefix = "updates.";

    bool checksAllowed();
    void workerBody (RequestWorker& runner);
    void cancelRequest();
    std::int64_t steadyMs() const;
    static juce::String keyFor (const juce::String& productId, const char* name);
    juce::PropertiesFile* userSettings() const;

    // FetchHost: the stream of the running request, cancellable from the deadline and the destructor.
    void publishStream (juce::WebInputStream* stream) override;
    bool isCancelled() const override;
    juce::WebInputStream::Listener* streamListener() override { return &exitListener; }

    // Guards the identity texts, info, the last check time, failures and the retry time (and the seams).
    mutable PriorityMutex stateLock;
    // Guards the current stream and cancelling it; never held together with the state lock.
    PriorityMutex streamLock;
    juce::WebInputStream* currentStream = nullptr;

    juce::String productId, currentVersion, endpoint;
    std::int64_t nextRetryMs = 0; // steady clock; 0: no back-off pending
    int failures = 0;             // consecutive failed attempts, 0..16
    Info stored;
    std::int64_t lastCheckMs = 0; // wall clock of the last successful check; 0: never
    Timing timing;
    const tessel2::Clock* clock = &tessel2::systemClock();
    JitterSource jitter = JitterSource::randomlySeeded();
    std::atomic<int> enableOverride { -1 };

    juce::SharedResourcePointer<tessel2::ui::detail::SharedSettingsFile> settings;
    ExitListener exitListener { *this };
    std::atomic<bool> busy { false };
    std::unique_ptr<RequestWorker> worker;

    JUCE_DECLARE_NON_COPYABLE (Checker)
};
} // namespace tolmar::updates
