// The wavetable oscillator of one voice oscillator: its unison phases and the table it plays.
#pragma once

#include "sources/Wavetable.h"

#include <array>
#include <cstdint>

namespace vesk
{
class WavetableOsc
{
public:
    static constexpr int maxUnison = 16;

    // The modulated settings of one chunk.
    struct Settings
    {
        int uniCount = 1;
        float uniDetune = 0.0f; // cents
        int uniCurve = 0;
        float uniSpread = 0.0f;
        float uniBlend = 1.0f;
        int uniSpreadMode = 0;
        int uniStack = 0;
        float wtPos = 0.0f;
        float phase = 0.0f;
        int wtWarpMode = 0;
        float wtWarpAmt = 0.0f;
        float level = 1.0f;
        float pan = 0.0f;
        bool eco = false;
    };

    const Wavetable* table = nullptr;
    std::array<double, maxUnison> phase {};
    std::array<double, maxUnison> syncPhase {};

    /** Note start by retrigger mode: 0 Free keeps the phases, 1 Retrig zeroes them, 2 Random draws each
        unison phase from seed. */
    void noteOn (int mode, std::uint64_t seed) noexcept;

    /** Adds n samples at increment cycles per sample into left and right (the centre voice only). */
    void render (float* left, float* right, int n, double increment, const Settings& settings) noexcept;

    /** Band-limited level of the table for an increment in cycles per sample: 0 keeps every harmonic. */
    static int levelFor (double increment) noexcept;

    /** Catmull-Rom read of a 2048-sample frame at phase 0..1. */
    static float cubicRead (const float* frame, double phase) noexcept;

    /** Linear read of a 2048-sample frame at phase 0..1. */
    static float linearRead (const float* frame, double phase) noexcept;
};
} // namespace vesk
