// Analog oscillator tables.
#include "engine/osc/AnalogTables.h"

#include <cmath>
#include <vector>

namespace vesk
{
void AnalogTables::build()
{
    // A second call leaves the built tables untouched.
    if (isBuilt())
        return;
    constexpr int n = Wavetable::frameLength;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    saw = Wavetable::createInitSaw();

    // Odd harmonics with alternating sign, 1/k² amplitude: the band-limited triangle.
    std::vector<float> frame ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        double sum = 0.0;
        // Odd harmonics 1 to 1023: 512 partials.
        for (int k = 1; k <= 1023; k += 2)
        {
            // The sign runs +, -, + for k = 1, 3, 5.
            const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
            sum += sign * std::sin (twoPi * k * i / n) / ((double) k * k);
        }
        frame[(size_t) i] = (float) (0.8105694691387022 * sum);
    }
    triangle = Wavetable::fromFrames (frame.data(), 1, "Tri", false);

    for (int i = 0; i < n; ++i)
        frame[(size_t) i] = (float) std::sin (twoPi * i / n);
    sine = Wavetable::fromFrames (frame.data(), 1, "Sine", false);
}

const AnalogTables& AnalogTables::shared()
{
    // A function-local static is initialised once even when several threads call at the same time;
    // later calls return the same set.
    static const auto tables = []
    {
        AnalogTables built;
        built.build();
        return built;
    }();
    return tables;
}
} // namespace vesk
