// Sample playback state of one voice oscillator: the user sample with its unison, loop, crossfade and reverse.
#pragma once

#include "engine/osc/Unison.h"
#include "sources/SampleIo.h"

#include <array>

namespace vesk
{
struct SamplePlayback
{
    static constexpr int maxUnison = 16;
    static constexpr double notStarted = -1.0, finished = -2.0;

    std::array<double, maxUnison> position {}; // frames; notStarted or finished
    double startFraction = 0.0;                // 0..1 of the sample, taken at note start
    bool active = false;

    /** Note start: every unison voice starts again at the start fraction on its first rendered sample. */
    void start (double fraction) noexcept
    {
        position.fill (notStarted);
        startFraction = fraction;
        active = true;
    }

    // What the player needs of one chunk's oscillator settings.
    struct Settings
    {
        int uniCount = 1;
        float uniDetune = 0.0f; // cents
        int uniCurve = 0;
        float uniSpread = 0.0f; // stereo spread only
        float uniBlend = 1.0f;
        int uniStack = 0;
        float level = 1.0f;
        bool reverse = false;
        int loopMode = 0; // 0 Off, 1 Loop, 2 Crossfade Loop
        float crossfade = 0.1f;
    };

    // Where a sample plays and loops, in frames.
    struct Bounds
    {
        int frames = 0;
        int last = 0;      // frames - 3: the last position a cubic read has all four samples for
        int loopStart = 1; // B
        int loopEnd = 0;   // E
        int crossfade = 0; // X, Crossfade Loop only
        int loopLength() const noexcept { return loopEnd - loopStart; }
    };

    /** The loop of a sample of 16 frames or more for a loop mode and crossfade amount 0..1. */
    static Bounds bounds (const SampleData& sample, int loopMode, float crossfade) noexcept;

    Unison::Cache unison;

    /** Adds n samples of every unison voice for a note of noteHz at the engine's sample rate. Silent without
        data, for samples shorter than 16 frames, without a positive root or with a non-finite increment. */
    void render (float* left, float* right, int n, const SampleData* sample, double noteHz, double sampleRate,
                 const Settings& settings) noexcept;
};
} // namespace vesk
