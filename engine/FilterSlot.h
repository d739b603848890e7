// One filter of a voice: SVF, ladder, comb, formant or glass resonator.
#pragma once

#include <cstdint>

namespace vesk
{
class FilterSlot
{
public:
    // Plain per-block copy of one filter's parameters.
    struct Settings
    {
        bool on = true;
        int model = 0; // 0 SVF, 1 Ladder, 2 Comb, 3 Formant, 4 Glass
        float cutoff = 20000.0f;
        float reso = 0.15f;
        float drive = 0.0f;
        float morph = 0.0f;
        bool slope = true; // true: 24 dB
        float keytrack = 0.0f;
        float mix = 1.0f;
        int oscFmSource = 0; // 0 None, 1..3 oscillator, 4 Sub
        float oscFmAmt = 0.0f;
        int glassModes = 24;
        float glassMaterial = 0.2f;
        float glassSize = 0.5f;
        float glassPos = 0.3f;
        float glassDamp = 0.4f;
        float glassShimmer = 0.15f;
        bool glassKeytrack = true;
        float glassMix = 1.0f;
        bool modern = false;
    };

    /** Message thread: sizes both comb delay lines, then resets with seed 0. */
    void prepare();

    /** Clears every model's state and seeds the glass shimmer phases. No allocation. */
    void reset (std::uint64_t seed) noexcept;

    /** Once per block of at most 32 samples: adopts the model and computes its coefficients. noteHz is the
        voice's sounding frequency, noteNumber the glided note that key tracking follows. */
    void update (const Settings& settings, double noteHz, double noteNumber, double sampleRate) noexcept;

    /** Filters both buffers in place with the coefficients of the last update. */
    void processBlock (float* left, float* right, int numSamples, const Settings& settings) noexcept;
};
} // namespace vesk
