// toolkit/updates/AnswerFetch.cpp — one update request over the framework's web streams.
#include "toolkit/updates/AnswerFetch.h"

#include "toolkit/updates/WebAddress.h"

#include <memory>

namespace tolmar::updates
{
namespace
{
// The five redirect statuses the loop follows itself; any other status than 200 ends the fetch as
// badStatus, or as connectFailed when no status was read.
bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Publishes a stream for exactly as long as it lives.
class Published
{
public:
    // Declared after the stream in the loop body, so it is destroyed first: whichever return
    // leaves the iteration, the host is cleared before the stream it points at goes away.
    Published (FetchHost& ownerToUse, juce::WebInputStream& stream)
        : owner (ownerToUse)
    {
        owner.publishStream (&stream);
    }
    ~Published() { owner.publishStream (nullptr); }

    Published (const Published&) = delete;
    Published& operator= (const Published&) = delete;

private:
    FetchHost& owner;
};

FetchResult failed (FetchError error, int statusCode = 0)
{
    FetchResult result;
    result.error = error;
    result.statusCode = statusCode;
    return result;
}

// Reads 1024-byte chunks until a read yields nothing. The cap is checked after each append, so the
// body may pass maxBodyBytes by part of a chunk before tooLong is returned. Every result here
// carries status 200.
FetchResult readBody (juce::WebInputStream& stream, const FetchLimits& limits, FetchHost& host)
{
    FetchResult result;
    result.statusCode = 200;
    char chunk[1024];
    while (! host.isCancelled())
    {
        const auto got = stream.read (chunk, (int) sizeof (chunk));
        if (got <= 0)
            break;
        result.body.append (chunk, (std::size_t) got);
        if (result.body.getSize() > limits.maxBodyBytes)
            return failed (FetchError::tooLong, 200);
    }
    // The loop also stops when cancelled mid-body, so a partial body is dropped here rather than
    // passed on as an answer.
    if (host.isCancelled())
        return failed (FetchError::cancelled, 200);

    // A reset or an early close ends the reads just like the end of the body: only the stream's error state
    // and the announced length tell them apart, and a cut answer can still be valid JSON.
    const auto announced = stream.getTotalLength();
    // A negative length means none was announced, and only the error state counts. Example: 500
    // bytes announced but 300 read gives broken.
    if (stream.isError() || (announced >= 0 && announced != (juce::int64) result.body.getSize()))
        return failed (FetchError::broken, 200);
    if (result.body.isEmpty())
        return failed (FetchError::empty, 200);
    return result;
}
} // namespace

FetchResult fetchAnswer (const juce::URL& url, const FetchLimits& limits, FetchHost& host)
{
    // The text address is kept beside the URL so each Location header is resolved against, and
    // judged by, the address that sent it.
    auto address = url.toString (true);
    if (! isAllowedEndpoint (address))
        return failed (FetchError::addressRefused);

    auto next = url;
    // With maxRedirects 2, the redirect seen when redirects is 2 fails, so at most three requests
    // are made.
    for (int redirects = 0;; ++redirects)
    {
        if (host.isCancelled())
            return failed (FetchError::cancelled);

        // A new stream for each hop; it follows no redirects itself so every hop goes through
        // redirectTarget.
        juce::WebInputStream stream (next, false);
        stream.withExtraHeaders ("Accept: application/json")
            .withConnectionTimeout (limits.connectTimeoutMs)
            .withNumRedirectsToFollow (0);
        const Published published (host, stream);

        if (host.isCancelled())
            return failed (FetchError::cancelled);
        const auto connected = stream.connect (host.streamListener());
        // A cancel during connect usually makes connect fail too; checking here first reports it
        // as cancelled, not connectFailed.
        if (host.isCancelled())
            return failed (FetchError::cancelled);
        if (! connected)
            return failed (FetchError::connectFailed);

        const auto status = stream.getStatusCode();
        if (status == 200)
            return readBody (stream, limits, host);
        if (! isRedirect (status))
            return failed (status <= 0 ? FetchError::connectFailed : FetchError::badStatus, status);
        if (redirects >= limits.maxRedirects)
            return failed (FetchError::tooManyRedirects, status);

        const auto target = redirectTarget (address, stream.getResponseHeaders()["Location"]);
        if (! target.has_value())
            return failed (FetchError::redirectRefused, status);
        address = *target;
        next = juce::URL (address);
    }
}
} // namespace tolmar::updates
