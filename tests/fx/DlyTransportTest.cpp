// Delay reader: immediate first target, ignored small changes, equal-power crossfades, waiting requests.
#include "fx/DlyTransport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vesk::test
{
namespace
{
using vesk::test::rate;
constexpr double fadeSamples = 0.08 * rate;

/** A ring whose content reads back as the delay itself: reading at delay d gives d (a cubic
    Lagrange read reproduces straight lines exactly). */
dvq::DelayBuffer rampBuffer()
{
    dvq::DelayBuffer buffer;
    buffer.prepare (8192);
    for (int k = 8191; k >= 1; --k)
        buffer.write ((float) k);
    return buffer;
}

dvq::DelayBuffer onesBuffer()
{
    dvq::DelayBuffer buffer;
    buffer.prepare (8192);
    for (int k = 0; k < 8192; ++k)
        buffer.write (1.0f);
    return buffer;
}

/** What the next read would return, without advancing `transport`. */
float peek (DlyTransport transport, const dvq::DelayBuffer& buffer) { return transport.read (buffer, 0.0); }

double fadeIn (double position) { return std::sin (position * std::numbers::pi / 2.0); }
} // namespace

TEST (DlyTransport, FirstTargetIsTakenAtOnce)
{
    const auto ramp = rampBuffer();
    DlyTransport transport;
    transport.prepare (rate);
    transport.setTarget (1000.25);
    EXPECT_NEAR (transport.read (ramp, 0.0), 1000.25, 1.0e-3);
    EXPECT_NEAR (transport.read (ramp, 3.5), 1003.75, 1.0e-3);
}

TEST (DlyTransport, ChangesOfHalfASampleOrLessAreIgnored)
{
    const auto ramp = rampBuffer(), ones = onesBuffer();
    DlyTransport transport;
    transport.prepare (rate);
    transport.setTarget (1000.0);
    transport.setTarget (1000.5);
    EXPECT_NEAR (transport.read (ramp, 0.0), 1000.0, 1.0e-3);
    transport.setTarget (1000.6);
    EXPECT_GT (peek (transport, ones), 1.0f); // two taps now sound together
}

TEST (DlyTransport, TimeChangeCrossfadesWithEqualPowerOverEightyMilliseconds)
{
    const auto ramp = rampBuffer(), ones = onesBuffer();
    DlyTransport transport;
    transport.prepare (rate);
    transport.setTarget (1000.0);
    for (int i = 0; i < 10; ++i)
        transport.read (ramp, 0.0);
    transport.setTarget (2000.0);
    for (int k = 1; k <= (int) fadeSamples; ++k)
    {
        SCOPED_TRACE (k);
        const auto incoming = fadeIn (k / fadeSamples), outgoing = fadeIn (1.0 - k / fadeSamples);
        ASSERT_NEAR (incoming * incoming + outgoing * outgoing, 1.0, 1.0e-12);
        ASSERT_NEAR (peek (transport, ones), incoming + outgoing, 1.0e-5);
        ASSERT_NEAR (transport.read (ramp, 0.0), 1000.0 * outgoing + 2000.0 * incoming, 0.02);
    }
    EXPECT_NEAR (transport.read (ramp, 0.0), 2000.0, 1.0e-3);
    EXPECT_NEAR (peek (transport, ones), 1.0, 1.0e-6);
}

TEST (DlyTransport, RequestDuringAFadeWaitsUntilHalfwayAndOnlyTheLatestSurvives)
{
    // At 51.2 kHz the fade is 4096 samples, so the fade positions add up without rounding and
    // "halfway" falls on an exact sample.
    constexpr double exactRate = 51200.0, fadeSamples = 4096.0;
    const auto ramp = rampBuffer(), ones = onesBuffer();
    DlyTransport transport;
    transport.prepare (exactRate);
    transport.setTarget (1000.0);
    transport.setTarget (2000.0);
    for (int i = 0; i < 100; ++i)
        transport.read (ramp, 0.0);
    transport.setTarget (3000.0);
    transport.setTarget (4000.0);

    const auto halfway = (int) (fadeSamples / 2.0);
    for (int k = 101; k <= halfway; ++k)
    {
        SCOPED_TRACE (k);
        // The gain-weighted mean delay of the sounding taps stays between the two old targets.
        const auto gains = peek (transport, ones);
        const auto meanDelay = transport.read (ramp, 0.0) / gains;
        ASSERT_GE (meanDelay, 1000.0f - 1.0e-3f);
        ASSERT_LE (meanDelay, 2000.0f + 1.0e-3f);
    }
    // The next read starts the fade to 4000: both older taps leave from halfway, the new one enters.
    const auto outgoing = fadeIn (0.5 - 1.0 / fadeSamples), incoming = fadeIn (1.0 / fadeSamples);
    EXPECT_NEAR (peek (transport, ones), 2.0 * outgoing + incoming, 1.0e-5);
    EXPECT_NEAR (peek (transport, ramp), 1000.0 * outgoing + 2000.0 * outgoing + 4000.0 * incoming, 0.02);
    for (int k = 0; k < (int) fadeSamples + 1; ++k)
        transport.read (ramp, 0.0);
    EXPECT_NEAR (transport.read (ramp, 0.0), 4000.0, 1.0e-3);
    EXPECT_NEAR (peek (transport, ones), 1.0, 1.0e-6);
}

TEST (DlyTransport, ReadsStayInsideTheRing)
{
    const auto ramp = rampBuffer();
    DlyTransport transport;
    transport.prepare (rate);
    transport.setTarget (8000.0);
    EXPECT_NEAR (transport.read (ramp, 500.0), 8192.0 - 6.0, 1.0e-3);
    EXPECT_NEAR (transport.read (ramp, -9000.0), 3.0, 1.0e-3);
}
} // namespace vesk::test
