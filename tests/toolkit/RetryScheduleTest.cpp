// The update checker's back-off after failures and its jitter.
#include "toolkit/updates/RetrySchedule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace tolmar::updates;

// The wait starts at 60 s and doubles per earlier failure: 60 × 2^8 = 15360 s. The next doubling,
// 30720 s, exceeds 21600 s, so it is capped at six hours. A large count stays at the cap, and a
// negative one counts as zero.
TEST (RetrySchedule, DoublesFromAMinuteToSixHours)
{
    constexpr std::int64_t second = 1000;
    const std::int64_t expected[] = { 60 * second,    120 * second,   240 * second,   480 * second,
                                      960 * second,   1920 * second,  3840 * second,  7680 * second,
                                      15360 * second, 21600 * second, 21600 * second, 21600 * second };
    for (int failuresBefore = 0; failuresBefore < (int) std::size (expected); ++failuresBefore)
    {
        SCOPED_TRACE (failuresBefore);
        EXPECT_EQ (retryBackoffMs (failuresBefore), expected[failuresBefore]);
    }
    EXPECT_EQ (retryBackoffMs (1000), 21600 * second);
    EXPECT_EQ (retryBackoffMs (-5), 60 * second);
}

// The jitter adds 0 to a quarter of the base wait: 240 s / 4 = 60 s. A given seed yields the same
// sequence of delays again.
TEST (RetrySchedule, JitterAddsUpToAQuarterAndRepeatsForOneSeed)
{
    // The third failure in a row (two before it) waits 240 s plus 0 to 60 s.
    JitterSource jitter (12345);
    std::int64_t smallest = INT64_MAX, largest = 0;
    std::vector<std::int64_t> delays;
    for (int i = 0; i < 4000; ++i)
    {
        const auto delay = retryDelayMs (2, jitter);
        smallest = std::min (smallest, delay);
        largest = std::max (largest, delay);
        delays.push_back (delay);
    }
    EXPECT_GE (smallest, 240'000);
    EXPECT_LE (largest, 240'000 + 60'000);
    // Spread over the whole range, not stuck at one end.
    EXPECT_LT (smallest, 240'000 + 3'000);
    EXPECT_GT (largest, 240'000 + 57'000);

    JitterSource again (12345);
    for (const auto delay : delays)
        ASSERT_EQ (retryDelayMs (2, again), delay);
}

// `draw (n)` returns values from 0 to n inclusive, and a bound of 0 or below gives 0.
TEST (RetrySchedule, JitterDrawIncludesBothEnds)
{
    JitterSource jitter (7);
    bool sawZero = false, sawTop = false;
    for (int i = 0; i < 2000 && ! (sawZero && sawTop); ++i)
    {
        const auto value = jitter.draw (3);
        ASSERT_GE (value, 0);
        ASSERT_LE (value, 3);
        sawZero |= value == 0;
        sawTop |= value == 3;
    }
    EXPECT_TRUE (sawZero && sawTop);
    EXPECT_EQ (jitter.draw (0), 0);
    EXPECT_EQ (jitter.draw (-1), 0);
}
