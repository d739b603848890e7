// Integers read the way C's atoi reads them: the number attributes of preset banks are written that way.
#pragma once

#include <juce_core/juce_core.h>

#include <limits>

namespace vesk::ui
{
/** Leading blanks skipped, an optional sign, then the decimal digits up to the first other character; no
    digits read 0. Values beyond the int range saturate instead of overflowing. */
inline int leadingInt (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool isNegative = false;
    if (*p == '-' || *p == '+')
    {
        isNegative = *p == '-';
        ++p;
    }
    constexpr long long limit = (long long) std::numeric_limits<int>::max() + 1;
    long long value = 0;
    while (*p >= '0' && *p <= '9')
    {
        value = std::min (limit, value * 10 + (long long) (*p - '0'));
        ++p;
    }
    if (isNegative)
        return (int) -value;
    return (int) std::min (value, limit - 1);
}
} // namespace vesk::ui
