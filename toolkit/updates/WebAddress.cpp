// toolkit/updates/WebAddress.cpp — address rules of the update checker.
#include "toolkit/updates/WebAddress.h"

namespace tolmar::updates
{
namespace
{
// The scheme and host are lowered for comparison; the origin keeps its case so a path can be
// joined to it.
struct Parts
{
    juce::String scheme; // lower case
    juce::String host;   // lower case, IPv6 literals with their brackets
    juce::String origin; // scheme://authority as written
};

// Refuses spaces and other C0 controls, DEL, backslashes and C1 controls anywhere in the address.
bool hasUnsafeCharacters (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f || c == '\\' || (c >= 0x80 && c <= 0x9f))
            return true;
    }
    return false;
}

// Splits "scheme://authority/rest" without the framework's lenient URL parser, which accepts far more than
// an address the checker should act on.
std::optional<Parts> split (const juce::String& address)
{
    if (address.isEmpty() || hasUnsafeCharacters (address))
        return std::nullopt;
    const auto schemeEnd = address.indexOf ("://");
    // Needs a non-empty scheme before "://"; an address without "://" is refused.
    if (schemeEnd <= 0)
        return std::nullopt;
    const auto afterScheme = schemeEnd + 3;
    auto authorityEnd = address.indexOfAnyOf ("/?#", afterScheme);
    if (authorityEnd < 0)
        authorityEnd = address.length();
    const auto authority = address.substring (afterScheme, authorityEnd);
    // Addresses carrying user information are refused outright.
    if (authority.isEmpty() || authority.containsChar ('@'))
        return std::nullopt;

    juce::String host;
    if (authority.startsWithChar ('['))
    {
        const auto close = authority.indexOfChar (']');
        if (close < 0)
            return std::nullopt;
        host = authority.substring (0, close + 1);
        const auto rest = authority.substring (close + 1);
        // After the closing bracket only a colon and a port of digits may follow.
        if (rest.isNotEmpty() && ! (rest.startsWithChar (':') && rest.substring (1).containsOnly ("0123456789")))
            return std::nullopt;
    }
    else
    {
        const auto colon = authority.indexOfChar (':');
        host = colon < 0 ? authority : authority.substring (0, colon);
        if (colon >= 0 && ! authority.substring (colon + 1).containsOnly ("0123456789"))
            return std::nullopt;
    }
    if (host.isEmpty() || host == "[]")
        return std::nullopt;

    return Parts { address.substring (0, schemeEnd).toLowerCase(), host.toLowerCase(),
                   address.substring (0, authorityEnd) };
}

bool isLoopbackHost (const juce::String& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    const auto parts = juce::StringArray::fromTokens (host, ".", "");
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return false;
    return true;
}
} // namespace

bool isHttpsAddress (const juce::String& address)
{
    const auto parts = split (address);
    return parts.has_value() && parts->scheme == "https";
}

bool isLoopbackHttpAddress (const juce::String& address)
{
    const auto parts = split (address);
    return parts.has_value() && parts->scheme == "http" && isLoopbackHost (parts->host);
}

bool isAllowedEndpoint (const juce::String& address)
{
    return isHttpsAddress (address) || isLoopbackHttpAddress (address);
}

// A location starting with // takes the source's scheme and one starting with / its origin; any
// other must itself be absolute, so "next" fails split and gives nullopt.
std::optional<juce::String> redirectTarget (const juce::String& from, const juce::String& location)
{
    const auto source = split (from);
    const auto trimmed = location.trim();
    if (! source.has_value() || trimmed.isEmpty())
        return std::nullopt;

    juce::String target;
    if (trimmed.startsWith ("//"))
        target = source->scheme + ":" + trimmed;
    else if (trimmed.startsWithChar ('/'))
        target = source->origin + trimmed;
    else
        target = trimmed;

    // Never from an https service down to plain http, not even to this machine.
    if (isHttpsAddress (target) || (isLoopbackHttpAddress (from) && isLoopbackHttpAddress (target)))
        return target;
    return std::nullopt;
}

const char* platformName() noexcept
{
#if JUCE_MAC
    return "mac";
#else
    return "linux";
#endif
}

// The platform parameter uses the same name the answer reader looks for in its member names.
juce::URL requestUrl (const juce::String& endpoint, const juce::String& productId, const juce::String& version)
{
    return juce::URL (endpoint)
        .withParameter ("product", productId)
        .withParameter ("platform", platformName())
        .withParameter ("version", version);
}
} // namespace tolmar::updates
