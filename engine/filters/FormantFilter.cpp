// Formant coefficients from the vowel table.
#include "engine/filters/FormantFilter.h"

#include "engine/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    // Formant frequencies in Hz of the vowels A, E, I, O, U, in morph order.
    constexpr float vowels[5][3] = {
        { 800.0f, 1150.0f, 2900.0f }, { 400.0f, 1600.0f, 2700.0f }, { 350.0f, 1700.0f, 2700.0f },
        { 450.0f, 800.0f, 2830.0f },  { 325.0f, 700.0f, 2700.0f },
    };
} // namespace

void FormantFilter::setCoefficients (float cutoff, float resonance, float morph, double sampleRate) noexcept
{
    const float k = 1.0f / (0.5f * std::exp2 (5.3f * (0.55f + 0.4f * clampUnit (resonance))));
    const float position = clampUnit (morph) * 4.0f;
    const int row = std::clamp (static_cast<int> (position), 0, 3);
    const float t = position - static_cast<float> (row);
    // fmax/fmin rather than clamp: a NaN cutoff takes the lower limit.
    const float scale = std::fmin (std::fmax (cutoff / 1000.0f, 0.25f), 4.0f);
    for (int band = 0; band < 3; ++band)
    {
        const float from = vowels[row][band];
        const float frequency = scale * (from + (vowels[row + 1][band] - from) * t);
        bands[band].setCoefficients (prewarpedGain (frequency, 0.49, sampleRate), k, 0.5f, false);
    }
}

void FormantFilter::clear() noexcept
{
    for (auto& band : bands)
        band.clear();
}
} // namespace vesk
