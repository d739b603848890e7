// Equaliser: identity at 0 dB, band responses against the cookbook's analog prototypes, smoothing per call.
#include "fx/Equalizer.h"
#include "FxTestSupport.h"
#include "support/TestConstants.h"

#include <gtest/gtest.h>

#include <complex>

namespace vesk::test
{
namespace
{
using vesk::test::rate;

using Complex = std::complex<double>;

// The cookbook designs are their analog prototypes under the bilinear transform that keeps the
// corner w0 in place: s = j·tan(w/2) / tan(w0/2).
Complex prototypeS (double hz, double cornerHz, double sampleRate)
{
    // Prewarped mapping: at hz equal to the corner, s is exactly j, so the corner lands in place.
    // Toward Nyquist the tangent grows without bound.
    return { 0.0, std::tan (pi * hz / sampleRate) / std::tan (pi * cornerHz / sampleRate) };
}

double lowShelfDb (double hz, double cornerHz, double gainDb, double q, double sampleRate)
{
    // A is the square root of the linear shelf gain. Each shelf reaches A², the full gain in dB,
    // at its extreme.
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto s = prototypeS (hz, cornerHz, sampleRate);
    const auto k = std::sqrt (a) / q;
    // At s = 0 this is a·a/1 = A², the full gain. As s grows it falls to a·a/a² = 1, which is 0
    // dB.
    return toDb (std::abs (a * (s * s + k * s + a) / (a * s * s + k * s + 1.0)));
}

double highShelfDb (double hz, double cornerHz, double gainDb, double q, double sampleRate)
{
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto s = prototypeS (hz, cornerHz, sampleRate);
    const auto k = std::sqrt (a) / q;
    // The mirror of the low shelf: 0 dB at DC (a·1/a) and A² as s grows.
    return toDb (std::abs (a * (a * s * s + k * s + 1.0) / (s * s + k * s + a)));
}

double peakDb (double hz, double cornerHz, double gainDb, double q, double sampleRate)
{
    const auto a = std::pow (10.0, gainDb / 40.0);
    const auto s = prototypeS (hz, cornerHz, sampleRate);
    // At the centre s = j, so s² + 1 vanishes and the ratio is (A/q)/(1/(A·q)) = A², the full peak
    // gain. Far from the centre it tends to 1.
    return toDb (std::abs ((s * s + s * (a / q) + 1.0) / (s * s + s / (a * q) + 1.0)));
}

} // namespace

TEST (Equalizer, IsExactIdentityAtZeroGainAndTilt)
{
    Equalizer eq;
    auto settings = neutralSettings();
    settings.eqMidFreq = 2345.0f;
    auto left = noise (4096, 1.0f, 1), right = noise (4096, 1.0f, 2);
    const auto inLeft = left, inRight = right;
    // Blocks of 100 samples span many calls, and the mid frequency is set away from its default.
    // Zero gains must still leave every sample bit-exact.
    render (prepared (eq, settings, rate), left, right, 100);
    EXPECT_EQ (left, inLeft);
    EXPECT_EQ (right, inRight);
}

TEST (Equalizer, EachBandMeasuresAsItsCookbookDesign)
{
    struct Case
    {
        float lowDb, midDb, midHz, highDb, tilt;
    };
    // Each band alone, tilt alone, then all of them together.
    const Case cases[] = {
        { 12.0f, 0.0f, 900.0f, 0.0f, 0.0f },   { -15.0f, 0.0f, 900.0f, 0.0f, 0.0f }, { 0.0f, 9.0f, 900.0f, 0.0f, 0.0f },
        { 0.0f, -12.0f, 3000.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 900.0f, 15.0f, 0.0f },  { 0.0f, 0.0f, 900.0f, 0.0f, 1.0f },
        { 4.0f, -6.0f, 250.0f, 8.0f, -0.5f },
    };
    for (const auto& c : cases)
    {
        for (const auto hz : { 30.0, 120.0, 400.0, 900.0, 2500.0, 6000.0, 15000.0 })
        {
            SCOPED_TRACE (testing::Message() << "low " << c.lowDb << " mid " << c.midDb << " @ " << c.midHz << " high "
                                             << c.highDb << " tilt " << c.tilt << " at " << hz << " Hz");
            auto settings = neutralSettings();
            settings.eqLowGain = c.lowDb;
            settings.eqMidGain = c.midDb;
            settings.eqMidFreq = c.midHz;
            settings.eqHighGain = c.highDb;
            settings.eqTilt = c.tilt;
            Equalizer eq;
            // The sections are in series, so their dB responses add. Tilt moves the low shelf by
            // -3·tilt dB and the high shelf by +3·tilt dB. In the last case tilt -0.5 makes the
            // low shelf 5.5 dB and the high shelf 6.5 dB.
            const auto expected = lowShelfDb (hz, 120.0, c.lowDb - 3.0 * c.tilt, 0.71, rate) +
                                  peakDb (hz, c.midHz, c.midDb, 0.9, rate) +
                                  highShelfDb (hz, 6000.0, c.highDb + 3.0 * c.tilt, 0.71, rate);
            EXPECT_NEAR (toDb (measureGain (prepared (eq, settings, rate), hz, rate)), expected, 0.02);
        }
    }
}

TEST (Equalizer, CornersStayBelowNinetyFivePercentOfNyquist)
{
    // At 8 kHz the high shelf's 6 kHz corner would pass Nyquist; it sits at 0.475 · sr instead, and
    // so does a mid frequency above it.
    constexpr double lowRate = 8000.0;
    auto settings = neutralSettings();
    settings.eqHighGain = 10.0f;
    settings.eqMidGain = -8.0f;
    settings.eqMidFreq = 8000.0f;
    for (const auto hz : { 500.0, 2000.0, 3500.0 })
    {
        SCOPED_TRACE (hz);
        Equalizer eq;
        // 0.475·8000 = 3800 Hz, below the 4000 Hz Nyquist. Both the 6 kHz shelf corner and the 8
        // kHz mid frequency are expected there.
        const auto corner = 0.475 * lowRate;
        const auto expected = highShelfDb (hz, corner, 10.0, 0.71, lowRate) + peakDb (hz, corner, -8.0, 0.9, lowRate);
        EXPECT_NEAR (toDb (measureGain (prepared (eq, settings, lowRate), hz, lowRate)), expected, 0.02);
    }
}

TEST (Equalizer, FirstCallTakesTargetsAndLaterCallsGlideBy60msTimeConstant)
{
    // A reference peak section designed in the test: its state starts at zero, like the equaliser's
    // sections after identity runs (an identity section keeps zero state).
    const auto referencePeak = [] (const std::vector<float>& input, double gainDb)
    {
        // Cookbook peak coefficients: alpha = sin(w)/(2Q) with Q 0.9, hence the division by 1.8.
        const auto w = 2.0 * pi * 900.0 / rate, a = std::pow (10.0, gainDb / 40.0), alpha = std::sin (w) / 1.8;
        const auto a0 = 1.0 + alpha / a;
        const double b0 = (1.0 + alpha * a) / a0, b1 = -2.0 * std::cos (w) / a0, b2 = (1.0 - alpha * a) / a0;
        const double a1 = b1, a2 = (1.0 - alpha / a) / a0;
        std::vector<float> out (input.size());
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto y = b0 * input[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = input[i];
            y2 = y1;
            y1 = y;
            out[i] = (float) y;
        }
        return out;
    };
    constexpr int chunk = 480;
    const auto input = noise (chunk, 0.5f, 7);

    {
        SCOPED_TRACE ("first call after preparation");
        Equalizer eq;
        eq.prepare (rate);
        auto settings = neutralSettings();
        settings.eqMidGain = 12.0f;
        auto left = input, right = input;
        // The first call after prepare takes the +12 dB target at once, so the whole chunk must
        // match a fixed 12 dB section.
        eq.process (settings, left.data(), right.data(), chunk);
        const auto expected = referencePeak (input, 12.0);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (left[i], expected[i], 2.0e-5) << i;
    }
    {
        SCOPED_TRACE ("second call glides");
        Equalizer eq;
        eq.prepare (rate);
        auto settings = neutralSettings();
        auto silenceL = std::vector<float> (chunk), silenceR = silenceL;
        // This call fixes the current mid gain at 0 dB. The silent input leaves the section state
        // at zero.
        eq.process (settings, silenceL.data(), silenceR.data(), chunk);
        settings.eqMidGain = 12.0f;
        auto left = input, right = input;
        eq.process (settings, left.data(), right.data(), chunk);
        // The second call moves the gain 1 - exp(-chunk/(0.06·rate)) of the way from 0 toward 12
        // dB. One fixed section at that gain must match every sample of the chunk, so the glide
        // advances once per call, not per sample.
        const auto expected = referencePeak (input, 12.0 * (1.0 - std::exp (-chunk / (0.06 * rate))));
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (left[i], expected[i], 2.0e-5) << i;
    }
}
} // namespace vesk::test
