// toolkit/updates/AnswerFetch.h — the HTTP part of one update check: the GET request through the
// framework's web streams, redirects followed under the address rules, and the capped answer body.
#pragma once

#include "toolkit/updates/UpdateAnswer.h"

#include <juce_core/juce_core.h>

namespace tolmar::updates
{
enum class FetchError
{
    none,
    addressRefused,   ///< the address is neither https nor loopback http
    cancelled,        ///< the deadline or the checker's shutdown ended the request
    connectFailed,    ///< no answer: refused, timed out, or no network
    badStatus,        ///< a status other than 200 or a redirect
    redirectRefused,  ///< a redirect without a usable target, or one that leaves https
    tooManyRedirects, ///< more redirects than the limit
    tooLong,          ///< more body than the cap
    broken,           ///< the body ended early: a reset or a body shorter than announced
    empty             ///< status 200 without a body
};

struct FetchLimits
{
    int connectTimeoutMs = 5000; ///< 0: none; the stream also gives up when less than 100 bytes/s arrive
    int maxRedirects = 2;
    std::size_t maxBodyBytes = maxAnswerBytes;
};

struct FetchResult
{
    FetchError error = FetchError::none;
    int statusCode = 0;
    juce::MemoryBlock body;
};

/** What a fetch needs from its owner: the stream it runs is published there, so that another thread can
    cancel it under the owner's lock. */
class FetchHost
{
public:
    virtual ~FetchHost() = default;

    /** Publishes the running stream, or none; called on the fetching thread. */
    virtual void publishStream (juce::WebInputStream* stream) = 0;

    /** True once the request has been cancelled; read before and after every blocking step. */
    virtual bool isCancelled() const = 0;

    virtual juce::WebInputStream::Listener* streamListener() = 0;
};

/** Runs one GET request with "Accept: application/json", following at most limits.maxRedirects redirects
    itself (the stream follows none), so every address on the way passes the address rules. Blocks until
    the answer is read, refused or cancelled. */
FetchResult fetchAnswer (const juce::URL& url, const FetchLimits& limits, FetchHost& host);
} // namespace tolmar::updates
