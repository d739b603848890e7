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

    void process (float* left, float* right, int numSamples) noexcept;

private:
    void updateDecays (double decayBase, double dampingFactor, double sampleRate) noexcept;
    void updateExcitation (double position) noexcept;

    // Coefficients and states are padded to a multiple of four modes so the per-sample loop runs
    // four modes side by side; padded modes have zero coefficients.
    alignas (16) float a1[maxModes]{}, a2[maxModes]{}, gain[maxModes]{};
    alignas (16) float leftY1[maxModes]{}, leftY2[maxModes]{}, rightY1[maxModes]{}, rightY2[maxModes]{};
    float phases[maxModes]{};
    int modeCount = 4;
    int paddedCount = 4;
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
