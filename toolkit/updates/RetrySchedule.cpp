// toolkit/updates/RetrySchedule.cpp — the update checker's back-off after failures, with jitter.
#include "toolkit/updates/RetrySchedule.h"

#include <algorithm>

namespace tolmar::updates
{
JitterSource JitterSource::randomlySeeded()
{
    std::random_device device;
    const auto high = static_cast<std::uint64_t> (device());
    return JitterSource ((high << 32) ^ static_cast<std::uint64_t> (device()));
}

std::int64_t JitterSource::draw (std::int64_t maxInclusive)
{
    if (maxInclusive <= 0)
        return 0;
    return std::uniform_int_distribution<std::int64_t> (0, maxInclusive) (generator);
}

std::int64_t retryBackoffMs (int failuresBefore) noexcept
{
    constexpr std::int64_t firstMs = 60'000;
    constexpr std::int64_t longestMs = 6 * 60 * 60 * 1000;
    // Nine doublings already pass six hours, so the shift never grows past 60 s × 512.
    const auto doublings = std::clamp (failuresBefore, 0, 9);
    return std::min (firstMs << doublings, longestMs);
}

std::int64_t retryDelayMs (int failuresBefore, JitterSource& jitter)
{
    const auto backoff = retryBackoffMs (failuresBefore);
    return backoff + jitter.draw (backoff / 4);
}
} // namespace tolmar::updates
