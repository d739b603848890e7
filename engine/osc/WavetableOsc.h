// The wavetable oscillator of one voice oscillator: its unison phases and the table it plays.
#pragma once

#include "engine/osc/Unison.h"
#include "sources/Wavetable.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace vesk
{
// What the other oscillators of the voice feed into one oscillator's chunk.
struct OscLinks
{
    const float* fm = nullptr;      // the FM source's mono output, null for none
    float fmIndex = 0.0f;           // cycles of phase shift per unit of the source
    double syncIncrement = 0.0;     // the hard-sync master's increment in cycles per sample, 0 for none
    const float* sibling = nullptr; // the next oscillator's mono output, null for none (FM Sibling warp)
};

class WavetableOsc
{
public:
    static constexpr int maxUnison = Unison::maxVoices;

    enum Warp
    {
        warpOff,
        warpBend,
        warpSync,
        warpPwm,
        warpFormant,
        warpMirror,
        warpQuantize,
        warpFmSibling
    };

    // The modulated settings of one chunk.
    struct Settings : Unison::Params
    {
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

    /** Adds n samples of every unison voice at increment cycles per sample into left and right. The Sync
        warp multiplies the phase with legacySyncWarp set and sweeps (renderSyncSweep) otherwise. Audio thread;
        each voice's samples run four or eight at a time in SIMD lanes (OscLanes). */
    void render (float* left, float* right, int n, double increment, const Settings& settings, const OscLinks& links,
                 bool legacySyncWarp) noexcept;

    /** The Sync warp's sweep between K and K + 1 times the voice frequency. fm may be null; a sync master
        increment of 0 means no hard sync. */
    void renderSyncSweep (float* left, float* right, int n, double increment, const Settings& settings, const float* fm,
                          float fmIndex, double syncIncrement) noexcept;

    /** The same output one unison voice and one sample at a time in double precision, as the algorithm reads:
        what tests hold the SIMD path to. */
    void renderReference (float* left, float* right, int n, double increment, const Settings& settings,
                          const OscLinks& links, bool legacySyncWarp) noexcept;

    /** Band-limited level of the table for an increment in cycles per sample: 0 keeps every harmonic. */
    static int levelFor (double increment) noexcept;

    // Frames a and b around a position 0..1 of a table of frameCount frames, and the mix between them.
    struct FramePair
    {
        int a = 0, b = 0;
        float mix = 0.0f;
    };
    static FramePair framePair (float position, int frameCount) noexcept;

    /** Catmull-Rom read of a 2048-sample frame at phase 0..1. */
    static float cubicRead (const float* frame, double readPhase) noexcept
    {
        const auto x = readPhase * Wavetable::frameLength;
        const auto i = (int) std::floor (x);
        const auto t = (float) (x - i);
        const auto ym1 = frame[(i - 1) & frameMask];
        const auto y0 = frame[i & frameMask];
        const auto y1 = frame[(i + 1) & frameMask];
        const auto y2 = frame[(i + 2) & frameMask];
        const auto c1 = 0.5f * (y1 - ym1);
        const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
        const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
        return y0 + t * (c1 + t * (c2 + t * c3));
    }

    /** Linear read of a 2048-sample frame at phase 0..1. */
    static float linearRead (const float* frame, double readPhase) noexcept
    {
        const auto x = readPhase * Wavetable::frameLength;
        const auto i = (int) std::floor (x);
        const auto t = (float) (x - i);
        const auto y0 = frame[i & frameMask];
        return y0 + t * (frame[(i + 1) & frameMask] - y0);
    }

private:
    static constexpr int frameMask = Wavetable::frameLength - 1;

    Unison::Cache unison;

    void renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                      const OscLinks& links) noexcept;
    void sweepPiece (float* left, float* right, int n, double increment, const Settings& settings, const float* fm,
                     float fmIndex, double syncIncrement) noexcept;
};
} // namespace vesk
