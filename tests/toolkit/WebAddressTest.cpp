// Which addresses the update checker asks, follows and keeps, and the request address it builds.
#include "toolkit/updates/WebAddress.h"

#include <gtest/gtest.h>

using namespace tolmar::updates;

TEST (WebAddress, EndpointMustBeHttpsOrLoopbackHttp)
{
    struct Case
    {
        const char* address;
        bool isHttps, isAllowed;
    };
    // isHttps holds only for a well-formed https address with no user part. The scheme's letter
    // case does not matter, and a bracketed IPv6 host and a numeric port are accepted. A missing
    // host, a named port, a space or a backslash refuses the address. Plain http is allowed only
    // to loopback: any 127.x.y.z with octets up to 255, localhost or [::1], and never with a user
    // part.
    const Case cases[] = {
        { "https://updates.tolmar.audio/api/updates", true, true },
        { "HTTPS://updates.tolmar.audio:8443/api/updates", true, true },
        { "https://[2001:db8::1]/api/updates", true, true },
        { "http://127.0.0.1:8080/api/updates", false, true },
        { "http://127.1.2.3/api/updates", false, true },
        { "http://localhost:9/api/updates", false, true },
        { "http://[::1]:9/api/updates", false, true },
        { "http://updates.tolmar.audio/api/updates", false, false },
        { "http://10.0.0.1/api/updates", false, false },
        { "http://127.0.0.1.example.com/", false, false },
        { "http://128.0.0.1/", false, false },
        { "http://127.0.0.256/", false, false },
        { "http://user@127.0.0.1/", false, false },
        { "https://tolmar.audio@evil.example/", false, false }, // a user part hides the real host
        { "https://", false, false },
        { "https:///path", false, false },
        { "https://host:port/", false, false },
        { "https://host/with space", false, false },
        { "https://host/\\back", false, false },
        { "file:///etc/passwd", false, false },
        { "javascript:alert(1)", false, false },
        { "ftp://127.0.0.1/", false, false },
        { "updates.tolmar.audio/api/updates", false, false },
        { "", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        EXPECT_EQ (isHttpsAddress (c.address), c.isHttps);
        EXPECT_EQ (isAllowedEndpoint (c.address), c.isAllowed);
    }
}

TEST (WebAddress, RedirectsResolveAndNeverLeaveHttps)
{
    const juce::String https = "https://updates.tolmar.audio/api/updates?product=Vesk";
    const juce::String loopback = "http://127.0.0.1:4000/api/updates";
    struct Case
    {
        juce::String from;
        const char* location;
        const char* expected; // nullptr: not followed
    };
    // A location starting with one slash keeps the scheme, host and port of the address it came
    // from. A location starting with two slashes keeps only the scheme. A path without a leading
    // slash and an empty location are never followed. From https, only https targets are followed.
    // From loopback http, the target must itself pass as https or as loopback http, so
    // //example.com, which would be http to an outside host, is refused.
    const Case cases[] = {
        { https, "https://cdn.tolmar.audio/u.json", "https://cdn.tolmar.audio/u.json" },
        { https, "/api/v2/updates", "https://updates.tolmar.audio/api/v2/updates" },
        { https, "//mirror.tolmar.audio/u", "https://mirror.tolmar.audio/u" },
        { https, "http://updates.tolmar.audio/api/updates", nullptr },
        { https, "http://127.0.0.1:4000/api/updates", nullptr }, // no way from the internet into this machine
        { https, "file:///etc/passwd", nullptr },
        { https, "relative/path", nullptr },
        { https, "", nullptr },
        { loopback, "/next", "http://127.0.0.1:4000/next" },
        { loopback, "http://127.0.0.1:5000/x", "http://127.0.0.1:5000/x" },
        { loopback, "https://updates.tolmar.audio/", "https://updates.tolmar.audio/" },
        { loopback, "//example.com/x", nullptr },
        { loopback, "ftp://127.0.0.1:21/x", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.from + " -> " + c.location);
        const auto target = redirectTarget (c.from, c.location);
        // A nullptr expectation means the redirect must be refused. Otherwise value_or shows a
        // wrong refusal as (none) instead of throwing bad_optional_access.
        if (c.expected == nullptr)
            EXPECT_FALSE (target.has_value());
        else
            EXPECT_EQ (target.value_or ("(none)"), juce::String (c.expected));
    }
}

TEST (WebAddress, RequestCarriesProductPlatformAndVersionInOrder)
{
    const auto url = requestUrl ("https://updates.tolmar.audio/api/updates", "Vesk", "1.1.1");
    // toString (true) includes the query, and only its end is checked, so the parameters must come
    // in the order product, platform, version.
    EXPECT_TRUE (url.toString (true).endsWith ("/api/updates?product=Vesk&platform=" + juce::String (platformName()) +
                                               "&version=1.1.1"));
#if ! JUCE_MAC
    // On any build without JUCE_MAC, the platform name sent is linux.
    EXPECT_EQ (juce::String (platformName()), "linux");
#endif

    // Values are encoded, so an odd version cannot add parameters of its own.
    const auto odd = requestUrl ("https://updates.tolmar.audio/api/updates", "Vesk", "1.0&platform=mac");
    // The & and = arrive as %26 and %3D, so the odd version stays one parameter and cannot add a
    // platform of its own.
    EXPECT_TRUE (odd.toString (true).endsWith ("&version=1.0%26platform%3Dmac"));
}
