// toolkit/updates/RetrySchedule.h — how long the update checker waits after failed attempts.
#pragma once

#include <cstdint>
#include <random>

namespace tolmar::updates
{
/** The random part of a retry wait. Checkers of many installations that failed together (the service was
    down) should not all come back in the same second, so every wait gets a random share on top. */
class JitterSource
{
public:
    /** A fixed sequence: tests use it to get one schedule every run. */
    explicit JitterSource (std::uint64_t seed)
        : generator (seed)
    {
    }

    /** Seeded from the system's random device. */
    static JitterSource randomlySeeded();

    /** A uniformly drawn integer from 0 to maxInclusive, both ends included; 0 when maxInclusive <= 0. */
    std::int64_t draw (std::int64_t maxInclusive);

private:
    std::mt19937_64 generator;
};

/** Wait before the next attempt, in milliseconds, when `failuresBefore` attempts had already failed in a
    row before this failure: 60 s doubling per failure, at most 6 hours. */
std::int64_t retryBackoffMs (int failuresBefore) noexcept;

/** The back-off plus a jitter from 0 to a quarter of it. */
std::int64_t retryDelayMs (int failuresBefore, JitterSource& jitter);
} // namespace tolmar::updates
