// The glass model: a bank of 4 to 64 tuned two-pole resonators, excited by the input, on both sides.
#pragma once

#include <cstdint>

namespace vesk
{
class GlassResonator
{
public:
    static constexpr int maxModes = 64;

    struct Parameters
    {
        int modes = 24;          // limited to 4..64
        float material = 0.2f;   // 0 stiff, slow series .. 0.5 bell-like .. 1 nearly harmonic, short
        float size = 0.5f;       // 0 small (440 Hz) .. 1 large (55 Hz) without key tracking
        float position = 0.3f;   // excitation position 0..1
        float damping = 0.4f;    // 0..1
        float shimmer = 0.15f;   // slow detune wobble 0..1
        bool followsNote = true; // base frequency = the note's sounding frequency
        float mix = 1.0f;        // dry/wet
    };

    GlassResonator();

    // The 64 shimmer phases: the first 64 outputs of SplitMix64 started at state, top 24 bits each.
    void seedPhases (std::uint64_t state) noexcept;

    void clear() noexcept;

    // Advances the shimmer by one 32-sample step and computes every mode's coefficients.
    void setCoefficients (const Parameters& parameters, double noteHz, double sampleRate) noexcept;

    // Filters both channels in place; a null `right` filters the left alone, as it would be beside a right one.
    void process (float* left, float* right, int numSamples) noexcept;

private:
    void updateDecays (double decayBase, double dampingFactor, double sampleRate) noexcept;
    void updateExcitation (double position) noexcept;

    // Four modes side by side in one vector (the compiler's generic vectors: SSE or NEON); the mode
    // count is padded to a multiple of four with silent modes (zero coefficients).
    using Lanes = float __attribute__ ((vector_size (16)));
    static constexpr int maxGroups = maxModes / 4;
    Lanes a1[maxGroups]{}, a2[maxGroups]{}, gain[maxGroups]{};
    Lanes leftY1[maxGroups]{}, leftY2[maxGroups]{}, rightY1[maxGroups]{}, rightY2[maxGroups]{};
    float phases[maxModes]{};
    int modeCount = 4;
    int groupCount = 1;
    float normaliser = 1.1f;
    float wetMix = 1.0f;

    // Terms that change only with material, damping, position or rate, kept between updates.
    double ratios[maxModes]{};
    double radii[maxModes]{};
    double excitation[maxModes]{};
    double decayBase = 0.0;
    float cachedMaterial = -1.0f;
    double cachedDecayKey = -1.0, cachedRate = 0.0;
    float cachedPosition = -1.0f;
};
} // namespace vesk
