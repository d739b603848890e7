// The update request against a local HTTP/1.1 server: query and headers, redirects, statuses, the body
// cap, broken and stalled answers, cancellation.
#include "toolkit/updates/AnswerFetch.h"
#include "support/LocalHttpServer.h"
#include "toolkit/updates/WebAddress.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace tolmar::updates;
using tessel2::test::HttpReply;
using tessel2::test::HttpRequest;
using tessel2::test::LocalHttpServer;

namespace
{
// TestHost is how the test reaches into a running fetch. fetchAnswer hands each stream it opens to
// publishStream, and cancel() may be called from another thread. Both sides take the same mutex,
// so a cancel either finds the stream already published or sets the flag before the publish.
class TestHost : public FetchHost
{
public:
    void publishStream (juce::WebInputStream* stream) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        current = stream;
    }
    bool isCancelled() const override { return cancelled; }
    // No progress listener is attached to the streams these tests open.
    juce::WebInputStream::Listener* streamListener() override { return nullptr; }

    void cancel()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
        if (current != nullptr)
            current->cancel();
    }

private:
    std::mutex mutex;
    juce::WebInputStream* current = nullptr;
    // Atomic because isCancelled reads it without the mutex, from the fetching thread, while the
    // test thread may be setting it in cancel().
    std::atomic<bool> cancelled { false };
};

const std::string answer = R"({"latest": "1.2.0"})";

// Each call asks the server for product "Vesk" at version "1.1.1" with a fresh host that is never
// cancelled. The limits default to FetchLimits{}, unlike the tests below that pass a connect
// timeout.
FetchResult fetchFrom (const LocalHttpServer& server, FetchLimits limits = {})
{
    TestHost host;
    return fetchAnswer (requestUrl (server.address(), "Vesk", "1.1.1"), limits, host);
}

std::string text (const juce::MemoryBlock& block) { return block.toString().toStdString(); }
} // namespace

TEST (AnswerFetch, AsksWithTheQueryAndAcceptHeader)
{
    LocalHttpServer server ([] (const HttpRequest&, int) { return HttpReply::json (answer); });
    ASSERT_GT (server.port(), 0);

    const auto result = fetchFrom (server);
    EXPECT_EQ ((int) result.error, (int) FetchError::none);
    EXPECT_EQ (text (result.body), answer);

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].version, "HTTP/1.1");
    // The expected target fixes the query order (product, platform, version) and the API path that
    // requestUrl appends to the server's base address.
    EXPECT_EQ (requests[0].target, "/api/updates?product=Vesk&platform=linux&version=1.1.1");
    EXPECT_EQ (requests[0].header ("Accept"), "application/json");
}

TEST (AnswerFetch, FollowsAtMostTwoRedirectsThatStayAllowed)
{
    struct Case
    {
        const char* name;
        std::function<HttpReply (const HttpRequest&, int, const LocalHttpServer&)> script;
        FetchError error;
        int requests;
    };
    // hops(count) makes a script whose first count requests are redirects to /hop0, /hop1, and so
    // on, taking their statuses in turn from 301, 302, 303, 307, 308. Every later request gets the
    // answer. With hops(3) the third request is still a redirect, so the fetch stops with
    // tooManyRedirects after 3 connections.
    const auto hops = [] (int count)
    {
        return [count] (const HttpRequest&, int index, const LocalHttpServer&)
        {
            static const int statuses[] = { 301, 302, 303, 307, 308 };
            return index < count ? HttpReply::redirect ("/hop" + std::to_string (index), statuses[index % 5])
                                 : HttpReply::json (answer);
        };
    };
    const Case cases[] = {
        { "one relative redirect", hops (1), FetchError::none, 2 },
        { "two redirects", hops (2), FetchError::none, 3 },
        { "three redirects", hops (3), FetchError::tooManyRedirects, 3 },
        { "a redirect loop",
          [] (const HttpRequest& request, int, const LocalHttpServer&) { return HttpReply::redirect (request.target); },
          FetchError::tooManyRedirects, 3 },
        { "an absolute loopback redirect",
          [] (const HttpRequest&, int index, const LocalHttpServer& self)
          { return index == 0 ? HttpReply::redirect (self.address ("/moved")) : HttpReply::json (answer); },
          FetchError::none, 2 },
        { "a redirect to another protocol",
          [] (const HttpRequest&, int, const LocalHttpServer& self)
          { return HttpReply::redirect ("ftp://127.0.0.1:" + std::to_string (self.port()) + "/x"); },
          FetchError::redirectRefused, 1 },
        { "a redirect to a file",
          [] (const HttpRequest&, int, const LocalHttpServer&) { return HttpReply::redirect ("file:///etc/passwd"); },
          FetchError::redirectRefused, 1 },
        { "a redirect without a target",
          [] (const HttpRequest&, int, const LocalHttpServer&)
          {
              HttpReply reply;
              reply.status = 302;
              return reply;
          },
          FetchError::redirectRefused, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The scripts need the server's own address and port, which exist only once it is
        // constructed, so the handler reads them through a pointer set right after. No request can
        // arrive before fetchFrom runs, and by then self is set.
        const LocalHttpServer* self = nullptr;
        LocalHttpServer server ([&] (const HttpRequest& request, int index)
                                { return c.script (request, index, *self); });
        self = &server;
        const auto result = fetchFrom (server);
        EXPECT_EQ ((int) result.error, (int) c.error);
        // A refused redirect target is never connected to, so those cases count only the first
        // connection.
        EXPECT_EQ (server.connectionCount(), c.requests);
        if (c.error == FetchError::none)
        {
            EXPECT_EQ (text (result.body), answer);
        }
    }
}

TEST (AnswerFetch, OnlyStatus200WithABodyCounts)
{
    struct Case
    {
        int status;
        std::string body;
        FetchError error;
    };
    // Any status other than 200 is badStatus, even with a body. A 200 is empty only when no bytes
    // arrive.
    const Case cases[] = {
        { 404, answer, FetchError::badStatus }, { 500, answer, FetchError::badStatus },
        { 204, "", FetchError::badStatus },     { 201, answer, FetchError::badStatus },
        { 200, "", FetchError::empty },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        LocalHttpServer server ([&] (const HttpRequest&, int) { return HttpReply::json (c.body, c.status); });
        const auto result = fetchFrom (server);
        EXPECT_EQ ((int) result.error, (int) c.error);
        EXPECT_EQ (result.statusCode, c.status);
        // On every failure here the result carries the status but no body bytes.
        EXPECT_EQ (result.body.getSize(), 0u);
    }
}

TEST (AnswerFetch, CapsTheBodyAt16KiB)
{
    std::string full = answer;
    // Spaces after the JSON pad the body to exactly maxAnswerBytes: that size is accepted, and one
    // byte more (below) is tooLong.
    full.resize (maxAnswerBytes, ' ');
    {
        LocalHttpServer server ([&] (const HttpRequest&, int) { return HttpReply::json (full); });
        const auto result = fetchFrom (server);
        EXPECT_EQ ((int) result.error, (int) FetchError::none);
        EXPECT_EQ (result.body.getSize(), maxAnswerBytes);
    }
    {
        LocalHttpServer server ([&] (const HttpRequest&, int) { return HttpReply::json (full + " "); });
        EXPECT_EQ ((int) fetchFrom (server).error, (int) FetchError::tooLong);
    }
    {
        // A body that never ends: the reader stops and goes away.
        LocalHttpServer server (
            [] (const HttpRequest&, int)
            {
                // The JSON string is left open and the body never ends. The fetch has to stop at
                // the cap rather than wait for the end, and waitForClientsGone(1) checks that it
                // closed its connection.
                auto reply = HttpReply::json (R"({"latest": "1.2.0", "pad": ")");
                reply.ending = HttpReply::Ending::endless;
                return reply;
            });
        EXPECT_EQ ((int) fetchFrom (server).error, (int) FetchError::tooLong);
        EXPECT_TRUE (server.waitForClientsGone (1));
    }
}

TEST (AnswerFetch, ABodyCutByAResetFails)
{
    // The half that arrives is valid JSON on its own; only the reset tells that it is not the answer.
    std::string body = answer + std::string (answer.size() + 8, ' ');
    LocalHttpServer server (
        [&] (const HttpRequest&, int)
        {
            // The body is twice the answer's length plus 8, so the reset lands after the complete
            // JSON text has arrived.
            auto reply = HttpReply::json (body);
            reply.ending = HttpReply::Ending::resetMidBody;
            return reply;
        });
    EXPECT_EQ ((int) fetchFrom (server).error, (int) FetchError::broken);
}

TEST (AnswerFetch, CancelEndsAStalledRequest)
{
    // Both stalls are covered: the reader blocked before any headers, and blocked partway through
    // the body.
    for (const auto ending : { HttpReply::Ending::stallBeforeHeaders, HttpReply::Ending::stallMidBody })
    {
        SCOPED_TRACE ((int) ending);
        LocalHttpServer server (
            [&] (const HttpRequest&, int)
            {
                auto reply = HttpReply::json (answer + "      ");
                reply.ending = ending;
                return reply;
            });
        TestHost host;
        // Written only by the fetching thread and read only after join(), so it needs no lock.
        FetchResult result;
        // No connect timeout: only the cancel can end this request.
        std::thread fetching ([&]
                              { result = fetchAnswer (requestUrl (server.address(), "Vesk", "1.1.1"), { 0 }, host); });
        // Cancelled while the reader waits for more.
        ASSERT_TRUE (server.waitForStalls (1));
        host.cancel();
        fetching.join();
        EXPECT_EQ ((int) result.error, (int) FetchError::cancelled);
        // Cancelling must also close the connection, not only return early.
        EXPECT_TRUE (server.waitForClientsGone (1));
    }
}

TEST (AnswerFetch, TheConnectTimeoutAlsoEndsASilentServer)
{
    LocalHttpServer server (
        [] (const HttpRequest&, int)
        {
            HttpReply reply;
            reply.ending = HttpReply::Ending::stallBeforeHeaders;
            return reply;
        });
    // With a 1000 connect timeout, a server that accepts but never sends headers is reported as
    // connectFailed after a single connection.
    EXPECT_EQ ((int) fetchFrom (server, { 1000 }).error, (int) FetchError::connectFailed);
    EXPECT_EQ (server.connectionCount(), 1);
}

TEST (AnswerFetch, RefusesAddressesBeforeConnecting)
{
    int port = 0;
    {
        LocalHttpServer gone ([] (const HttpRequest&, int) { return HttpReply::json (answer); });
        // The server is destroyed at the end of this scope, so the port it held has no listener
        // when the fetch below runs.
        port = gone.port();
    }
    TestHost host;
    // Nothing listens there any more.
    EXPECT_EQ (
        (int) fetchAnswer (juce::URL ("http://127.0.0.1:" + juce::String (port) + "/api/updates"), {}, host).error,
        (int) FetchError::connectFailed);
    // Each of these is expected to give addressRefused, a different error from the connectFailed
    // above: a remote http host, a file URL and an empty string.
    for (const char* address : { "http://updates.tolmar.audio/api/updates", "file:///etc/passwd", "" })
    {
        SCOPED_TRACE (address);
        EXPECT_EQ ((int) fetchAnswer (juce::URL (address), {}, host).error, (int) FetchError::addressRefused);
    }
}
