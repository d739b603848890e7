// The drive heat estimate: the six drive shapers over 256 samples of a sine.
#include "ui/pages/DriveProbe.h"

#include <cmath>

namespace vesk::ui
{
namespace
{
// a / (a⁸ + 1)^(1/8): a hard knee that stays smooth, with the eighth power as squares and the root as square roots.
float hardKnee (float a)
{
    const auto a2 = a * a;
    const auto a4 = a2 * a2;
    return a / std::sqrt (std::sqrt (std::sqrt (a4 * a4 + 1.0f)));
}
} // namespace

juce::String DriveProbe::typeName (int index)
{
    static const char* const names[] = { "Soft", "Tube", "Hard", "Fold", "Fuzz", "Even" };
    return names[juce::jlimit (0, 5, index)];
}

float DriveProbe::estimate (int type, float driveDb, float bias, float mix, float outputDb)
{
    constexpr float probeLevel = 0.5011872f; // −6 dBFS
    // The drive in dB is clamped to 0..36 and turned into a linear gain: 0 dB gives 1, 36 dB gives
    // about 63.1.
    const float k = std::pow (10.0f, juce::jlimit (0.0f, 36.0f, driveDb) / 20.0f);
    const float b = juce::jlimit (0.0f, 1.0f, bias);
    const float e = b * k * probeLevel;
    const float o = 0.45f * e;
    // In case 1, p is subtracted from each sample so that a zero input still gives zero output
    // whatever the bias offset o is.
    const float p = std::tanh (o);
    const float u = juce::jlimit (0.0f, 1.0f, mix);
    // An output at or below −100 dB gives a factor of exactly 0, which mutes the result. 0 dB
    // gives 1.
    const float f = outputDb <= -100.0f ? 0.0f : std::pow (10.0f, outputDb / 20.0f);
    const float fuzzOffset = 0.8f * e;
    const float evenAmount = 0.9f * b;

    double inPower = 0.0, outPower = 0.0;
    for (int j = 0; j < 256; ++j)
    {
        // There are 256 evenly spaced phases of one cycle, since 0.00390625 is 1/256. Their
        // squares sum to 128 · probeLevel², about 32.15, so inPower never depends on the settings.
        const float x = std::sin ((float) j * 6.2831855f * 0.00390625f) * probeLevel;
        const float v = x * k;
        float y = 0.0f;
        switch (type)
        {
        case 1:
            y = std::tanh (v + o) - p;
            break;
        case 2:
            y = hardKnee (v);
            break;
        case 3:
            y = std::sin (v / (std::abs (v) * 0.083333336f + 1.0f));
            break;
        case 4:
            y = hardKnee (v + fuzzOffset) - hardKnee (fuzzOffset);
            break;
        case 5:
        {
            const float t = std::tanh (0.5f * v);
            y = 2.5f * std::tanh (0.1f * v) + evenAmount * t * t;
            break;
        }
        // This covers type 0 and any type outside 1..5.
        default:
            y = std::tanh (v);
            break;
        }
        // This is the dry/wet blend, then the output gain. u = 0 passes x·f, and u = 1 passes y·f.
        const float z = ((y - x) * u + x) * f;
        inPower += (double) x * x;
        outPower += (double) z * z;
    }
    // The negated comparison also returns 0 for a NaN power.
    if (! (inPower > 1.0e-20))
        return 0.0f;
    // The 1e-30 keeps log10 finite on a silent output. At mix 1 with outputDb ≤ −100 the result is
    // about −315 dB.
    return (float) (10.0 * std::log10 ((outPower + 1.0e-30) / inPower));
}
} // namespace vesk::ui
