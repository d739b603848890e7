// The analog oscillator model of one voice oscillator: sine, triangle, saw and pulse from three tables.
#pragma once

#include "engine/osc/AnalogTables.h"
#include "engine/osc/Unison.h"
#include "engine/osc/WavetableOsc.h"

#include <array>
#include <cstdint>

namespace vesk
{
class AnalogOsc
{
public:
    static constexpr int maxUnison = Unison::maxVoices;

    // The modulated settings of one chunk.
    struct Settings : Unison::Params
    {
        float phase = 0.0f;
        float level = 1.0f;
        float anaShape = 0.0f;   // 0 sine, 1/3 triangle, 2/3 saw, 1 pulse
        float pulseWidth = 0.5f; // 0.01..0.99, drift included
        float anaSync = 0.0f;    // semitones of the slave above its own master
        bool ultra = false;      // top quality: the low levels read through a longer kernel, see render
    };

    const AnalogTables* tables = nullptr;
    std::array<double, maxUnison> phase {};
    std::array<double, maxUnison> syncPhase {};

    /** Note start by retrigger mode: 0 Free keeps the phases (the sync phases restart), 1 Retrig zeroes
        them, 2 Random draws each unison phase from seed. */
    void noteOn (int mode, std::uint64_t seed) noexcept;

    /** Adds n samples of every unison voice at increment cycles per sample. Audio thread; unison voices run
        their samples four at a time in SIMD lanes (OscLanes).

        With ultra set, the tables are read with a 12-tap windowed-sinc kernel wherever the four-point read
        would leave images above -80 dB (levels 1 and 2: their harmonics reach a quarter and an eighth of the
        frame's rate), and never at level 0, whose harmonics reach the frame's Nyquist rate so that no short
        kernel separates their images; notes below 23.4 Hz then keep 512 harmonics. */
    void render (float* left, float* right, int n, double increment, const Settings& settings,
                 const OscLinks& links) noexcept;

    /** The same output one unison voice and one sample at a time in double precision, for tests. */
    void renderReference (float* left, float* right, int n, double increment, const Settings& settings,
                          const OscLinks& links) noexcept;

    /** One sample of the shape morph every unison voice reads before its gains, at phase 0..1 from the tables'
        level: the cycle render plays for these settings, for a drawing of it. Any thread once tables are built. */
    static float shapeRead (const AnalogTables& tables, float shape, float pulseWidth, double phase,
                            int level) noexcept;

    /** The windowed-sinc read of a frame at a fixed-point phase (see render). */
    static float sincRead (const float* frame, std::uint32_t phaseBits) noexcept;

    /** Builds the sinc kernel's table if it is not built yet. Message thread, before the audio thread reads. */
    static void prepareKernel() noexcept;

private:
    Unison::Cache unison;

    void renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                      const OscLinks& links) noexcept;
};
} // namespace vesk
