// One side of the vowel filter: three parallel band-passes tuned to a row of the vowel table.
#pragma once

#include "engine/filters/SvfSection.h"

namespace vesk
{
class FormantFilter
{
public:
    // cutoff shifts every formant by cutoff / 1000 (limited to 0.25..4); morph 0..1 walks the vowels
    // A, E, I, O, U; resonance 0..1 sets their shared Q from about 3.8 to about 16.4.
    void setCoefficients (float cutoff, float resonance, float morph, double sampleRate) noexcept;

    void clear() noexcept;

    float processSample (float x) noexcept
    {
        const float first = bands[0].processBandPass (x);
        const float second = bands[1].processBandPass (x);
        const float third = bands[2].processBandPass (x);
        return (first + 0.7f * second + 0.4f * third) * 1.2f;
    }

private:
    SvfSection bands[3];
};
} // namespace vesk
