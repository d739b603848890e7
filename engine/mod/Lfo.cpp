// LFO rate, shapes, note start and the per-chunk step.
#include "engine/mod/Lfo.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
// When synced, beats per second divided by the division's length in beats: 120 bpm with a 0.5-beat
// division gives 2 / 0.5 = 4 Hz. The index is clamped to 0..15. Otherwise rateMod scales by
// octaves: 1 gives ×8, -1 gives ÷8.
double Lfo::rateHz (const VoiceSnapshot::LfoSettings& settings, double bpm, float rateMod) noexcept
{
    if (settings.sync)
        return (bpm / 60.0) / divBeats[(size_t) std::clamp (settings.rateSync, 0, 15)];
    return (double) settings.rateHz * std::exp2 (3.0 * (double) rateMod);
}

float Lfo::shapeValue (int shape, float x, float heldValue) noexcept
{
    switch (shape)
    {
    case Shape::triangle:
        return 1.0f - 4.0f * std::abs (x - 0.5f);
    case Shape::saw:
        return 1.0f - 2.0f * x;
    case Shape::square:
        return x < 0.5f ? 1.0f : -1.0f;
    case Shape::sampleAndHold:
        return heldValue;
    default:
        return std::sin (2.0f * 3.14159265f * x);
    }
}

// Copies the state into a SplitMix64, draws once and stores the advanced state back, so each draw
// continues one sequence. u maps to 2u - 1.
float Lfo::drawHeld() noexcept
{
    SplitMix64 generator { rng };
    const auto u = generator.nextUniform();
    rng = generator.state;
    return 2.0f * u - 1.0f;
}

void Lfo::start (const VoiceSnapshot::LfoSettings& settings, double bpm, double seconds, std::uint64_t seed) noexcept
{
    if (settings.perVoice)
        phase = (double) settings.phase;
    else
    {
        // Wraps the free-running phase: 2 Hz at 1.3 s with phase 0.25 gives 2.85, so 0.85.
        const auto running = rateHz (settings, bpm) * seconds + (double) settings.phase;
        phase = running - std::floor (running);
    }
    done = false;
    rng = seed;
    held = drawHeld();
    value = 0.0f;
}

void Lfo::step (const VoiceSnapshot::LfoSettings& settings, double bpm, float rateMod, int length,
                double sampleRate) noexcept
{
    // Cycles per chunk: 4 Hz over 32 samples at 48 kHz is about 0.00267.
    const auto increment = rateHz (settings, bpm, rateMod) * (double) length / sampleRate;
    if (settings.oneShot)
    {
        if (!done)
        {
            phase += increment;
            // A one-shot stops at exactly 1 and never redraws its held value.
            if (phase >= 1.0)
            {
                phase = 1.0;
                done = true;
            }
        }
    }
    else
    {
        phase += increment;
        if (phase >= 1.0)
        {
            // Floor keeps the phase in 0..1 even if a chunk spans several cycles, but only one
            // held value is drawn per chunk.
            phase -= std::floor (phase);
            held = drawHeld();
        }
    }

    const auto target = shapeValue (settings.shape, (float) phase, held);
    float s;
    // A non-negative smoothCoef is used as is. A negative smooth means no smoothing. Otherwise s
    // is at least 0.05, so the value keeps moving: smooth 0.5 closes half the gap per chunk.
    if (settings.smoothCoef >= 0.0f)
        s = settings.smoothCoef;
    else if (settings.smooth < 0.0f)
        s = 1.0f;
    else
        s = 1.0f - std::min (settings.smooth, 0.95f);
    value += (target - value) * s;
}
} // namespace vesk
