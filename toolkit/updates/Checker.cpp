// toolkit/updates/Checker.cpp — the update checker: when to ask, the worker, storing the answer, back-off.
#include "toolkit/updates/Checker.h"

#include "toolkit/updates/RequestDeadline.h"
#include "toolkit/updates/UpdateAnswer.h"
#include "toolkit/updates/VersionOrder.h"
#include "toolkit/updates/WebAddress.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace tolmar::updates
{
namespace
{
using Lock = std::lock_guard<PriorityMutex>;
using tessel2::ui::detail::readFlag;
using tessel2::ui::detail::writeNow;
} // namespace

Checker::Checker() = default;

// Cancelling first unblocks a stream stuck in connect or read, so the join waits only for the
// worker to unwind, not for the deadline.
Checker::~Checker()
{
    cancelRequest();
    if (worker != nullptr && worker->thread.joinable())
        worker->thread.join();
    worker.reset();
}

void Checker::configure (const juce::String& product, const juce::String& version, const juce::String& address)
{
    // The settings are read before the state lock is taken; the stored answer is loaded under the
    // new product's keys.
    auto* file = userSettings();
    const auto storedText = [&] (const char* name)
    { return file != nullptr ? file->getValue (keyFor (product, name)) : juce::String(); };

    const Lock lock (stateLock);
    productId = product;
    currentVersion = version;
    endpoint = address;
    stored = { product, version, storedText ("latest"), storedText ("page"), storedText ("download") };
    // A missing time reads as "0", which the schedule treats as never checked.
    lastCheckMs = file != nullptr ? file->getValue (keyFor (product, "checkedAt"), "0").getLargeIntValue() : 0;
}

bool Checker::checksAllowed()
{
    const auto forced = enableOverride.load();
    if (forced >= 0)
        return forced > 0;
    // Any value, even an empty one, switches checks off: tests and CI set it wherever an editor opens.
    if (std::getenv ("TOLMAR_NO_UPDATE_CHECK") != nullptr)
        return false;
    return readFlag (userSettings(), tessel2::ui::detail::settingKeys::checkForUpdates, true);
}

void Checker::requestCheck (bool ignoreSchedule)
{
    // busy is read without the state lock; it is cleared by the worker only after noteResult has
    // stored the new retry time.
    if (! checksAllowed() || busy)
        return;
    {
        const Lock lock (stateLock);
        if (productId.isEmpty() || currentVersion.isEmpty())
            return;
        // Without an address this build may ask, nothing is opened at all.
        if (! isAllowedEndpoint (endpoint))
            return;
        if (! ignoreSchedule)
        {
            // A stored time in the future (the clock was set back) does not hold checks off for longer.
            const auto sinceLastMs = clock->wallMs() - lastCheckMs;
            // Example: last check at T, now T plus one hour gives 3,600,000 ms, under a day, so no
            // check. A negative difference (stored time ahead of now) does not hold the check off.
            if (lastCheckMs > 0 && sinceLastMs >= 0 && sinceLastMs < dayMs)
                return;
            // The back-off runs on the steady clock, so setting the wall clock does not shorten or
            // lengthen it.
            if (nextRetryMs > 0 && steadyMs() < nextRetryMs)
                return;
        }
    }

    // The previous worker has finished its body but its thread may still be joinable; replacing a
    // joinable std::thread would terminate the process.
    if (worker != nullptr && worker->thread.joinable())
        worker->thread.join();
    worker = std::make_unique<RequestWorker> ("Tolmar update check");
    // Set before the thread starts, so a second call returns early even if the worker has not run
    // yet.
    busy = true;
    worker->started = true;
    try
    {
        worker->thread = std::thread ([this, runner = worker.get()] { workerBody (*runner); });
    }
    catch (const std::system_error&)
    {
        worker->started = false;
        busy = false;
        noteResult (false);
    }
}

void Checker::workerBody (RequestWorker& runner)
{
    RequestWorker::nameCallingThread (runner.name);
    bool succeeded = false;
    try
    {
        succeeded = run();
    }
    catch (...)
    {
        // The framework may throw (out of memory); a check that threw is a failed check, never a crash.
        succeeded = false;
    }
    // noteResult comes before busy is cleared, so a caller that sees busy false also sees the
    // updated back-off.
    noteResult (succeeded);
    busy = false;
}

bool Checker::run()
{
    // The identity, timing and clock are copied under the lock so no lock is held during the
    // network request.
    juce::String product, version, address;
    Timing limits;
    const tessel2::Clock* wall = nullptr;
    {
        const Lock lock (stateLock);
        product = productId;
        version = currentVersion;
        address = endpoint;
        limits = timing;
        wall = clock;
    }

    FetchResult fetched;
    {
        // Unless dismissed in time, the deadline calls cancelRequest after deadlineMs, which
        // cancels the published stream.
        RequestDeadline deadline (limits.deadlineMs, [this] { cancelRequest(); });
        // Only the connect timeout is given; the redirect limit and body cap keep their
        // FetchLimits defaults.
        fetched = fetchAnswer (requestUrl (address, product, version), { limits.connectTimeoutMs }, *this);
        deadline.dismiss();
    }
    // A cancel that lands after the body was read still counts as a failure, and nothing is
    // stored.
    if (isCancelled() || fetched.error != FetchError::none)
        return false;

    const auto read = readAnswer (fetched.body.getData(), fetched.body.getSize());
    if (read.error != AnswerError::none)
        return false;

    const auto checkedAt = wall->wallMs();
    {
        const Lock lock (stateLock);
        stored = { product, version, read.answer.latest, read.answer.page, read.answer.download };
        lastCheckMs = checkedAt;
    }
    // Memory is updated first under the lock, the file after it without the lock; the change
    // message follows both.
    if (auto* file = userSettings())
    {
        writeNow (file, keyFor (product, "latest"), read.answer.latest);
        writeNow (file, keyFor (product, "page"), read.answer.page);
        writeNow (file, keyFor (product, "download"), read.answer.download);
        writeNow (file, keyFor (product, "checkedAt"), juce::String (checkedAt));
    }
    sendChangeMessage();
    return true;
}

void Checker::noteResult (bool succeeded)
{
    const Lock lock (stateLock);
    if (succeeded)
    {
        failures = 0;
        nextRetryMs = 0;
        return;
    }
    const auto before = failures;
    // The count is held at 1..16, and the delay is computed from the count before this failure, so
    // the first failure uses 0.
    failures = juce::jmin (before, 15) + 1;
    nextRetryMs = steadyMs() + retryDelayMs (before, jitter);
}

juce::String Checker::keyFor (const juce::String& product, const char* name)
{
    return juce::String (keyPrefix) + product + "." + name;
}

juce::String Checker::key (const char* name) const
{
    const Lock lock (stateLock);
    return keyFor (productId, name);
}

Info Checker::info() const
{
    const Lock lock (stateLock);
    return stored;
}

// One snapshot supplies both versions, so they come from the same stored answer.
bool Checker::updateAvailable() const
{
    const auto copy = info();
    return isNewerVersion (copy.latest, copy.current);
}

bool Checker::dismissed() const
{
    const auto copy = info();
    // An empty latest is never dismissed; a newer latest no longer matches the stored "dismissed"
    // value, so the notice comes back.
    if (copy.latest.isEmpty())
        return false;
    auto* file = userSettings();
    return file != nullptr && file->getValue (keyFor (copy.product, "dismissed")) == copy.latest;
}

void Checker::dismissLatest()
{
    const auto copy = info();
    if (copy.latest.isNotEmpty())
        writeNow (userSettings(), keyFor (copy.product, "dismissed"), copy.latest);
}

UpdateState Checker::updateState() const
{
    UpdateState state;
    state.available = updateAvailable();
    // dismissed is only read when an update is available.
    state.dismissed = state.available && dismissed();
    state.latest = info().latest;
    return state;
}

void Checker::setTiming (Timing newTiming)
{
    const Lock lock (stateLock);
    timing = newTiming;
}

void Checker::setClock (const tessel2::Clock& clockToUse)
{
    const Lock lock (stateLock);
    clock = &clockToUse;
}

void Checker::setJitterSeed (std::uint64_t seed)
{
    const Lock lock (stateLock);
    jitter = JitterSource (seed);
}

void Checker::waitUntilIdle()
{
    if (worker != nullptr && worker->thread.joinable())
        worker->thread.join();
}

// Once cancelled, further calls do nothing. If no stream is published yet, only the flag is set,
// and fetchAnswer reads it before connecting.
void Checker::cancelRequest()
{
    const Lock lock (streamLock);
    if (worker == nullptr || worker->cancelled)
        return;
    if (currentStream != nullptr)
        currentStream->cancel();
    worker->cancelled = true;
}

// The same lock as cancelRequest, so a stream cleared by Published's destructor is never cancelled
// after it is destroyed.
void Checker::publishStream (juce::WebInputStream* stream)
{
    const Lock lock (streamLock);
    currentStream = stream;
}

bool Checker::isCancelled() const { return worker != nullptr && worker->cancelled; }

// Seconds from the clock, rounded to whole milliseconds.
std::int64_t Checker::steadyMs() const { return (std::int64_t) std::llround (clock->steadySeconds() * 1000.0); }

juce::PropertiesFile* Checker::userSettings() const { return settings->getUserSettings(); }
} // namespace tolmar::updates
