// The update checker end to end against a local HTTP/1.1 server: what it stores, when it asks, how it
// backs off, what a hostile answer changes (nothing), and its shutdown while a request is in flight.
#include "toolkit/updates/Checker.h"
#include "ToolkitTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/ManualClock.h"
#include "toolkit/updates/RetrySchedule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace juce
{
// The framework's own message pump step (declared in its message manager).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace tolmar::updates;
using tessel2::test::HttpReply;
using tessel2::test::HttpRequest;
using tessel2::test::LocalHttpServer;

namespace
{
// Milliseconds in one hour. The schedule test moves the wall clock in steps of it: 23 hours after
// a success is still inside the day, and one more hour reaches it.
constexpr std::int64_t hourMs = 3'600'000;
// Fixed seed for the checker's jitter. The back-off test builds its own JitterSource from the same
// seed, so it can predict every delay the checker draws.
constexpr std::uint64_t jitterSeed = 20240611;

// The well-formed answer most tests serve. Its latest version is newer than the configured current
// one, and it gives an https page and one download per platform; the first test expects the linux
// entry to be the one stored.
const std::string goodAnswer =
    R"({"latest": "1.2.0", "page": "https://tolmar.audio/vesk/1.2.0",
        "download": {"linux": "https://dl.tolmar.audio/vesk-1.2.0.tar.gz", "mac": "https://dl.tolmar.audio/vesk.dmg"}})";

// Serves the good answer, or a partial body, but ends the connection in the given way. The stall,
// endless and reset cases use it.
HttpReply replyWith (HttpReply::Ending ending, std::string body = goodAnswer)
{
    auto reply = HttpReply::json (std::move (body));
    reply.ending = ending;
    return reply;
}

/** Counts change messages and where they arrived. */
struct ChangeCounter : juce::ChangeListener
{
    // Called for each change message the checker broadcasts. Once any call arrives off the message
    // thread, onMessageThread stays false, so a single stray call fails the test.
    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++calls;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    int calls = 0;
    bool onMessageThread = true;
};

// Dispatches every message already queued and returns when none is pending, without blocking. It
// lets announcements posted from the checker's worker reach ChangeCounter before a test reads it.
void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** Sets or clears a process variable for the life of the object. */
class ScopedVariable
{
public:
    // Remembers any existing value before changing it. A null value unsets the variable, while an
    // empty string sets it empty; the switched-off test counts an empty value as set.
    ScopedVariable (const char* variableName, const char* value)
        : name (variableName)
    {
        if (const auto* old = std::getenv (name))
            saved = old;
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    // Puts back the remembered value, or unsets the variable when none existed, so a test leaves
    // the process environment as it found it.
    ~ScopedVariable()
    {
        if (saved.has_value())
            ::setenv (name, saved->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    // Points at the caller's string, which must outlive this object; the string literals passed in
    // the tests do.
    const char* name;
    std::optional<std::string> saved;
};

class CheckerTest : public ::testing::Test
{
protected:
    /** A checker as the editor sets it up, on the test's clock and a fixed jitter, switched on. */
    Checker& makeChecker (const std::string& endpoint, int enableOverride = 1)
    {
        checker = std::make_unique<Checker>();
        checker->setClock (clock);
        checker->setJitterSeed (jitterSeed);
        // 1 switches checks on whatever the environment and the user setting say, 0 switches them
        // off, and -1 leaves the decision to those two, as the switched-off test shows.
        checker->setEnableOverride (enableOverride);
        // Product, current version and endpoint. The request target the first test expects is
        // built from the product and version given here.
        checker->configure ("Vesk", "1.1.1", endpoint);
        checker->addChangeListener (&changes);
        return *checker;
    }

    /** Asks for a check; true when one started, which then runs to its end. */
    bool check (bool ignoreSchedule = false)
    {
        // isChecking is read straight after the request, so it tells whether this call started a
        // check. waitUntilIdle then blocks until that check is over, and the pump delivers
        // whatever it announced.
        checker->requestCheck (ignoreSchedule);
        const auto started = checker->isChecking();
        checker->waitUntilIdle();
        deliverPendingMessages();
        return started;
    }

    /** A value as it stands in the settings file on disk; nullopt when the key is missing. */
    std::optional<juce::String> onDisk (const char* name) const
    {
        // Parses the file on disk rather than going through the in-memory settings, so a value
        // counts only once the checker has saved it. Each key is a VALUE element whose name
        // carries the product prefix.
        const auto xml = juce::XmlDocument::parse (home.settingsFile());
        if (xml == nullptr)
            return std::nullopt;
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == juce::String ("updates.Vesk.") + name)
                return value->getStringAttribute ("val");
        return std::nullopt;
    }

    /** Stores an earlier answer as a previous run would have left it. */
    void storePreviousAnswer (juce::int64 checkedAtMs)
    {
        // Writes through the same shared settings object the checker reads, then saves it, so the
        // file matches before the checker is made. The tests pass 1, a time old enough that the
        // schedule still lets the next check run.
        auto* file = settings->getUserSettings();
        ASSERT_NE (file, nullptr);
        file->setValue ("updates.Vesk.latest", "1.1.5");
        file->setValue ("updates.Vesk.page", "https://tolmar.audio/vesk/1.1.5");
        file->setValue ("updates.Vesk.download", "https://dl.tolmar.audio/vesk-1.1.5.tar.gz");
        file->setValue ("updates.Vesk.checkedAt", juce::String (checkedAtMs));
        file->saveIfNeeded();
    }

    // Expects a failed check to leave the in-memory info and every stored key exactly as
    // storePreviousAnswer wrote them, and to announce nothing. A missing key reads as "(missing)",
    // so it can never match.
    void expectPreviousAnswerKept()
    {
        const auto info = checker->info();
        EXPECT_EQ (info.latest, "1.1.5");
        EXPECT_EQ (info.page, "https://tolmar.audio/vesk/1.1.5");
        EXPECT_EQ (info.download, "https://dl.tolmar.audio/vesk-1.1.5.tar.gz");
        EXPECT_EQ (onDisk ("latest").value_or ("(missing)"), "1.1.5");
        EXPECT_EQ (onDisk ("page").value_or ("(missing)"), "https://tolmar.audio/vesk/1.1.5");
        EXPECT_EQ (onDisk ("download").value_or ("(missing)"), "https://dl.tolmar.audio/vesk-1.1.5.tar.gz");
        EXPECT_EQ (onDisk ("checkedAt").value_or ("(missing)"), "1");
        EXPECT_EQ (changes.calls, 0);
    }

    // Detaches the counter, then destroys the checker while the fixture's clock, settings and home
    // still exist; the members themselves are destroyed afterwards, in reverse order.
    void TearDown() override
    {
        if (checker != nullptr)
            checker->removeChangeListener (&changes);
        checker.reset();
    }

    vesk::test::ToolkitHome home; // first: the settings file is made in this home
    // Keeps one shared settings file open for the fixture's whole life. The fixture's writes and
    // reads go through the same object the checker saves to.
    juce::SharedResourcePointer<tessel2::ui::detail::SharedSettingsFile> settings;
    vesk::test::ManualClock clock;
    ChangeCounter changes;
    std::unique_ptr<Checker> checker;
};
} // namespace

TEST_F (CheckerTest, SuccessfulCheckStoresTheAnswerAndAnnouncesItOnTheMessageThread)
{
    LocalHttpServer server ([] (const HttpRequest&, int) { return HttpReply::json (goodAnswer); });
    makeChecker (server.address());

    // True means the check started and has run to its end; exactly one request reached the server.
    ASSERT_TRUE (check());
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    // The query carries the product, the platform and the current version exactly as configured.
    EXPECT_EQ (requests[0].target, "/api/updates?product=Vesk&platform=linux&version=1.1.1");
    EXPECT_EQ (requests[0].header ("Accept"), "application/json");

    const auto info = checker->info();
    EXPECT_EQ (info.product, "Vesk");
    EXPECT_EQ (info.current, "1.1.1");
    EXPECT_EQ (info.latest, "1.2.0");
    EXPECT_EQ (info.page, "https://tolmar.audio/vesk/1.2.0");
    EXPECT_EQ (info.download, "https://dl.tolmar.audio/vesk-1.2.0.tar.gz");
    EXPECT_EQ (onDisk ("latest").value_or (""), "1.2.0");
    EXPECT_EQ (onDisk ("page").value_or (""), "https://tolmar.audio/vesk/1.2.0");
    EXPECT_EQ (onDisk ("download").value_or (""), "https://dl.tolmar.audio/vesk-1.2.0.tar.gz");
    // checkedAt is the test clock's wall time at the successful check.
    EXPECT_EQ (onDisk ("checkedAt").value_or (""), juce::String (clock.wallMs()));

    // One announcement for one stored answer, delivered on the message thread.
    EXPECT_EQ (changes.calls, 1);
    EXPECT_TRUE (changes.onMessageThread);
    const auto state = checker->updateState();
    EXPECT_TRUE (state.available);
    EXPECT_FALSE (state.dismissed);
    EXPECT_EQ (state.latest, "1.2.0");

    // A later checker (the next editor, or the next run) starts from what was stored.
    makeChecker (server.address());
    EXPECT_EQ (checker->info().latest, "1.2.0");
    EXPECT_TRUE (checker->updateAvailable());
}

TEST_F (CheckerTest, HostileOrFailedAnswersChangeNothingStored)
{
    struct Case
    {
        const char* name;
        HttpReply reply;
    };
    auto status404 = HttpReply::json (goodAnswer, 404);
    auto redirectToFile = HttpReply::redirect ("file:///etc/passwd");
    const Case cases[] = {
        { "invalid JSON", HttpReply::json (R"({"latest": "9.9.9",)") },
        { "deep nesting",
          HttpReply::json (R"({"latest": "9.9.9", "x": )" + std::string (5000, '[') + std::string (5000, ']') + "}") },
        { "a huge number", HttpReply::json (R"({"latest": 1e999999})") },
        { "a huge number elsewhere", HttpReply::json (R"({"latest": "9.9.9", "n": -1e400})") },
        { "a file page", HttpReply::json (R"({"latest": "9.9.9", "page": "file:///etc/passwd"})") },
        { "a script page", HttpReply::json (R"j({"latest": "9.9.9", "page": "javascript:alert(1)"})j") },
        { "a plain http page", HttpReply::json (R"({"latest": "9.9.9", "page": "http://tolmar.audio/vesk"})") },
        { "a plain http download",
          HttpReply::json (R"({"latest": "9.9.9", "download": {"linux": "http://tolmar.audio/v.tgz"}})") },
        { "no version", HttpReply::json (R"({"page": "https://tolmar.audio/vesk"})") },
        { "not an object", HttpReply::json (R"(["9.9.9"])") },
        { "an empty body", HttpReply::json ("") },
        { "status 404 with an answer", status404 },
        { "a 40 KB answer", HttpReply::json (R"({"latest": "9.9.9", "pad": ")" + std::string (40000, 'x') + "\"}") },
        { "a body that never ends", replyWith (HttpReply::Ending::endless, R"({"latest": "9.9.9", "pad": ")") },
        { "a reset mid-body",
          replyWith (HttpReply::Ending::resetMidBody, R"({"latest": "9.9.9"})" + std::string (64, ' ')) },
        { "a redirect to a file", redirectToFile },
    };
    // Each case starts again from the same stored answer, with a fresh server and checker, so one
    // case's outcome cannot carry into the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        storePreviousAnswer (1);
        LocalHttpServer server ([&] (const HttpRequest&, int) { return c.reply; });
        makeChecker (server.address());
        // The counter is a fixture member that persists across cases, so it is zeroed after the
        // new checker exists.
        changes.calls = 0;

        // The check still starts and runs to its end. One connection shows it made no second
        // attempt within the same check.
        ASSERT_TRUE (check());
        EXPECT_EQ (server.connectionCount(), 1);
        expectPreviousAnswerKept();
        // A failure waits for its back-off before the next attempt.
        EXPECT_FALSE (check());
    }
}

TEST_F (CheckerTest, DeadlineCancelsAServerThatStalls)
{
    for (const auto ending : { HttpReply::Ending::stallBeforeHeaders, HttpReply::Ending::stallMidBody })
    {
        // The enum is cast to int so the trace can print it.
        SCOPED_TRACE ((int) ending);
        storePreviousAnswer (1);
        LocalHttpServer server ([&] (const HttpRequest&, int) { return replyWith (ending); });
        makeChecker (server.address());
        // No connect timeout: only the deadline can end this request, so a deadline that failed would hang.
        checker->setTiming ({ 0, 200 });
        changes.calls = 0;

        ASSERT_TRUE (check());
        expectPreviousAnswerKept();
        // On a busy machine the deadline may end the request before it reached the server; when it did
        // reach it, the connection is gone.
        if (! server.requests().empty())
        {
            EXPECT_TRUE (server.waitForClientsGone (1));
        }
    }
}

TEST_F (CheckerTest, ChecksAtMostOnceIn24Hours)
{
    LocalHttpServer server ([] (const HttpRequest&, int) { return HttpReply::json (goodAnswer); });
    makeChecker (server.address());
    ASSERT_TRUE (check());

    // Twenty-three hours after the success the day has not passed, so no request is made.
    clock.setWallMs (clock.wallMs() + 23 * hourMs);
    EXPECT_FALSE (check());
    // The time of the last success survives a restart.
    makeChecker (server.address());
    EXPECT_FALSE (check());
    EXPECT_EQ (server.connectionCount(), 1);

    // Now exactly 24 hours after the success, and the check runs.
    clock.setWallMs (clock.wallMs() + hourMs);
    EXPECT_TRUE (check());
    EXPECT_EQ (server.connectionCount(), 2);

    // Skipping the schedule asks at once; a stored time ahead of the clock (set back) holds nothing off.
    EXPECT_TRUE (check (true));
    // Sets the wall clock 100 hours back, behind the stored time of the last success; the check
    // must still run.
    clock.setWallMs (clock.wallMs() - 100 * hourMs);
    EXPECT_TRUE (check());
    // Four connections: two on schedule, one forced and one after the clock went back.
    EXPECT_EQ (server.connectionCount(), 4);
}

TEST_F (CheckerTest, BacksOffAfterFailuresWithTheSeededJitter)
{
    // Read by the server's handler on each request, so the test can switch between the 500 error
    // and the good answer.
    bool failing = true;
    LocalHttpServer server ([&] (const HttpRequest&, int)
                            { return failing ? HttpReply::json ("", 500) : HttpReply::json (goodAnswer); });
    makeChecker (server.address());

    // An independent jitter stream from the same seed. It is advanced once per failure, in step
    // with the checker's own, so retryDelayMs returns the exact delay the checker chose.
    JitterSource expectedJitter (jitterSeed);
    for (int failuresBefore = 0; failuresBefore < 11; ++failuresBefore)
    {
        SCOPED_TRACE (failuresBefore);
        ASSERT_TRUE (check());
        const auto delayMs = retryDelayMs (failuresBefore, expectedJitter);
        // Each delay is the back-off for that failure count plus at most a quarter more of jitter.
        EXPECT_GE (delayMs, retryBackoffMs (failuresBefore));
        EXPECT_LE (delayMs, retryBackoffMs (failuresBefore) * 5 / 4);
        const auto failedAt = clock.steadySeconds();
        // Back-off runs on the steady clock. One millisecond before the delay expires the check is
        // refused; at the exact delay, the next turn's check must start.
        clock.setSteadySeconds (failedAt + (double) (delayMs - 1) / 1000.0);
        EXPECT_FALSE (check());
        clock.setSteadySeconds (failedAt + (double) delayMs / 1000.0);
    }
    // Eleven failures opened one connection each; the refused checks opened none.
    EXPECT_EQ (server.connectionCount(), 11);

    // Success clears the back-off: the next wait is the day after a success.
    failing = false;
    ASSERT_TRUE (check());
    EXPECT_EQ (checker->info().latest, "1.2.0");
    // A success holds checks off for a day on the wall clock, so the clock moves a day on before
    // the next failure.
    clock.setWallMs (clock.wallMs() + 24 * hourMs);
    failing = true;
    ASSERT_TRUE (check());
    const auto failedAt = clock.steadySeconds();
    // Success reset the failure count, so the first back-off applies again. The two times bracket
    // that back-off and its largest jitter, so the test holds whichever jitter was drawn.
    clock.setSteadySeconds (failedAt + 59.999);
    EXPECT_FALSE (check());
    clock.setSteadySeconds (failedAt + 75.0);
    EXPECT_TRUE (check());
}

TEST_F (CheckerTest, LaterDismissesOnlyThatVersion)
{
    // The first request gets 1.2.0 and every later one gets 1.2.1.
    int answered = 0;
    LocalHttpServer server (
        [&] (const HttpRequest&, int)
        { return HttpReply::json (answered++ == 0 ? R"({"latest": "1.2.0"})" : R"({"latest": "1.2.1"})"); });
    makeChecker (server.address());

    checker->dismissLatest(); // nothing known yet: nothing stored
    EXPECT_FALSE (onDisk ("dismissed").has_value());

    ASSERT_TRUE (check());
    // Stores the latest known version as dismissed; the update stays available but is marked
    // dismissed.
    checker->dismissLatest();
    EXPECT_EQ (onDisk ("dismissed").value_or (""), "1.2.0");
    auto state = checker->updateState();
    EXPECT_TRUE (state.available);
    EXPECT_TRUE (state.dismissed);

    // A forced check brings 1.2.1, which is newer than the dismissed version, so it is not
    // dismissed.
    ASSERT_TRUE (check (true));
    state = checker->updateState();
    EXPECT_TRUE (state.available);
    EXPECT_FALSE (state.dismissed);
    EXPECT_EQ (state.latest, "1.2.1");
}

TEST_F (CheckerTest, VersionsThatAreNotNewerShowNothing)
{
    // The same version, the same with a trailing zero, a shorter one and an older one. Each
    // compares as not newer than 1.1.1.
    const char* answers[] = { "1.1.1", "1.1.1.0", "1.1", "1.0.9" };
    for (const auto* latest : answers)
    {
        SCOPED_TRACE (latest);
        LocalHttpServer server ([&] (const HttpRequest&, int)
                                { return HttpReply::json (std::string (R"({"latest": ")") + latest + "\"}"); });
        makeChecker (server.address());
        ASSERT_TRUE (check (true));
        // The answer is still recorded, though nothing is shown as available.
        EXPECT_EQ (checker->info().latest, latest);
        const auto state = checker->updateState();
        EXPECT_FALSE (state.available);
        EXPECT_FALSE (state.dismissed);
    }
}

TEST_F (CheckerTest, ShutdownCancelsAndJoinsTheRunningCheck)
{
    storePreviousAnswer (1);
    LocalHttpServer server ([] (const HttpRequest&, int) { return replyWith (HttpReply::Ending::stallMidBody); });
    makeChecker (server.address());

    checker->requestCheck (false);
    // Blocks until the server has stalled mid-body for one client, so the worker is certainly
    // inside its request.
    ASSERT_TRUE (server.waitForStalls (1));
    EXPECT_TRUE (checker->isChecking());

#if JUCE_LINUX
    // The worker names its thread, cut to the 15 bytes Linux allows.
    juce::StringArray names;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        names.add (task.getChildFile ("comm").loadFileAsString().trim());
    EXPECT_TRUE (names.contains ("Tolmar update c")) << names.joinIntoString (", ");
#endif

    // One check at a time.
    checker->requestCheck (true);
    // The second request, even though it skips the schedule, opened no second connection.
    EXPECT_EQ (server.connectionCount(), 1);

    // The default deadline is 12 s: only the shutdown's cancel ends this request promptly, and the
    // destructor returns only after the worker has ended.
    checker->removeChangeListener (&changes);
    checker.reset();
    EXPECT_TRUE (server.waitForClientsGone (1));
    deliverPendingMessages();
    EXPECT_EQ (changes.calls, 0);
    // The answer stored before is untouched, so the cancelled check saved nothing.
    EXPECT_EQ (onDisk ("latest").value_or (""), "1.1.5");
}

TEST_F (CheckerTest, OpensNoConnectionWithoutEndpointOrWhenSwitchedOff)
{
    LocalHttpServer server ([] (const HttpRequest&, int) { return HttpReply::json (goodAnswer); });
    // Unset for the whole test, so a value in the runner's environment cannot switch checks off.
    const ScopedVariable noVariable ("TOLMAR_NO_UPDATE_CHECK", nullptr);
    {
        SCOPED_TRACE ("no endpoint");
        makeChecker ("");
        EXPECT_FALSE (check());
    }
    {
        SCOPED_TRACE ("an endpoint this build may not ask");
        // A plain http endpoint, refused before any connection is made.
        makeChecker ("http://updates.tolmar.audio/api/updates");
        EXPECT_FALSE (check());
    }
    {
        SCOPED_TRACE ("the process variable set, even empty");
        const ScopedVariable off ("TOLMAR_NO_UPDATE_CHECK", "");
        makeChecker (server.address(), -1);
        EXPECT_FALSE (check());
    }
    {
        SCOPED_TRACE ("the user switched checks off");
        // Writes the user's setting to disk at once, so the next checker reads it as switched off.
        tessel2::ui::detail::writeNow (settings->getUserSettings(), "checkForUpdates", false);
        makeChecker (server.address(), -1);
        EXPECT_FALSE (check());
        // Switched back on, so the later cases start from checks allowed.
        tessel2::ui::detail::writeNow (settings->getUserSettings(), "checkForUpdates", true);
    }
    {
        SCOPED_TRACE ("the override off");
        makeChecker (server.address(), 0);
        EXPECT_FALSE (check());
    }
    // None of the five cases opened a connection.
    EXPECT_EQ (server.connectionCount(), 0);

    {
        SCOPED_TRACE ("the override on wins over the process variable");
        const ScopedVariable off ("TOLMAR_NO_UPDATE_CHECK", "1");
        makeChecker (server.address(), 1);
        EXPECT_TRUE (check());
        EXPECT_EQ (server.connectionCount(), 1);
    }
    // Everything allowed again: the same setup asks.
    makeChecker (server.address(), -1);
    EXPECT_TRUE (check (true));
    EXPECT_EQ (server.connectionCount(), 2);
}
