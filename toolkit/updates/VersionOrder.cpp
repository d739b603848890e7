// toolkit/updates/VersionOrder.cpp — dotted version comparison for the update notice.
#include "toolkit/updates/VersionOrder.h"

namespace tolmar::updates
{
namespace
{
bool isDigits (const juce::String& part) { return part.isNotEmpty() && part.containsOnly ("0123456789"); }

// Numbers of any length: a version part is outside text, so "99999999999999999999" must neither overflow
// nor wrap; without leading zeros the longer digit string is the larger number.
int compareDigits (const juce::String& a, const juce::String& b)
{
    const auto strip = [] (const juce::String& digits)
    {
        const auto firstNonZero = digits.indexOfAnyOf ("123456789");
        return firstNonZero < 0 ? juce::String() : digits.substring (firstNonZero);
    };
    const auto x = strip (a);
    const auto y = strip (b);
    if (x.length() != y.length())
        return x.length() < y.length() ? -1 : 1;
    return x.compare (y);
}
} // namespace

bool isNewerVersion (const juce::String& latest, const juce::String& current)
{
    const auto newer = latest.trim();
    const auto now = current.trim();
    if (newer.isEmpty() || now.isEmpty())
        return false;

    const auto newerParts = juce::StringArray::fromTokens (newer, ".", "");
    const auto nowParts = juce::StringArray::fromTokens (now, ".", "");
    const auto count = juce::jmax (newerParts.size(), nowParts.size());
    for (int i = 0; i < count; ++i)
    {
        const auto a = i < newerParts.size() ? newerParts[i].trim() : juce::String ("0");
        const auto b = i < nowParts.size() ? nowParts[i].trim() : juce::String ("0");
        const auto order = isDigits (a) && isDigits (b) ? compareDigits (a, b) : a.compare (b);
        if (order != 0)
            return order > 0;
    }
    return false;
}
} // namespace tolmar::updates
