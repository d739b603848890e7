// toolkit/updates/WebAddress.h — which web addresses the update checker may ask or hand to a browser, and
// the request address it builds.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tolmar::updates
{
/** An absolute https address with a host and no user part, spaces or control characters. Addresses that
    came from the update service are kept and opened only when this holds. */
bool isHttpsAddress (const juce::String& address);

/** A plain http address whose host is a loopback literal (127.0.0.0/8, [::1] or localhost): the only
    unencrypted address the checker asks, so tests can run a local server. */
bool isLoopbackHttpAddress (const juce::String& address);

/** Where the checker may send its request: https, or loopback http. */
bool isAllowedEndpoint (const juce::String& address);

/** The address a redirect answer points to, resolved against the address that gave it (absolute,
    scheme-relative or host-relative), when the checker may follow it: to https, or from loopback http to
    loopback http. Empty when the redirect must not be followed. */
std::optional<juce::String> redirectTarget (const juce::String& from, const juce::String& location);

/** The value of the "platform" query parameter and the suffix of the platform's version and download
    members in the answer. */
const char* platformName() noexcept;

/** The endpoint with the query product, platform and version, in this order, encoded by the framework. */
juce::URL requestUrl (const juce::String& endpoint, const juce::String& productId, const juce::String& version);
} // namespace tolmar::updates
