// The oscillators one unison voice and one sample at a time in double precision, as the algorithms read: the
// scalar path that tests hold the SIMD lanes of the wavetable and analog engines to.
#include "engine/osc/AnalogOsc.h"
#include "engine/osc/OscLanes.h"
#include "engine/osc/Unison.h"
#include "engine/osc/WavetableOsc.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// One full turn in radians, for the sine terms of the warps and of the Formant spread.
constexpr double twoPi = 6.283185307179586;

// The fraction of a number of cycles, in [0, 1) also for negative input: -0.25 gives 0.75.
double wrap (double cycles) noexcept { return cycles - std::floor (cycles); }

// The warped phase before wrapping; the caller wraps it. Sync counts whole cycles from the amount:
// 0.5 gives floor (3.5 + 0.5) + 1 = 5 cycles per period. Quantize holds the phase on one of floor
// (60 × amount + 0.5) + 4 steps, which is 64 at full amount.
double warped (int mode, double phi, float amount, const float* sibling, int j) noexcept
{
    const auto a = (double) amount;
    switch (mode)
    {
    case WavetableOsc::warpBend:
        return phi + a * std::sin (twoPi * phi) / twoPi;
    case WavetableOsc::warpSync:
        return phi * (std::floor (7.0f * amount + 0.5f) + 1.0f);
    case WavetableOsc::warpPwm:
    {
        // The first half of the wave plays over the fraction w of the period and the second half
        // over the rest; at full amount w is 0.95.
        const auto w = 0.5 + 0.45 * a;
        return phi < w ? 0.5 * phi / w : 0.5 + 0.5 * (phi - w) / (1.0 - w);
    }
    case WavetableOsc::warpFormant:
        return phi + 0.18 * a * std::sin (2.0 * twoPi * phi);
    case WavetableOsc::warpMirror:
    {
        // A triangle that folds the cycle back at its middle, so 0.75 gives 0.5; the amount blends
        // from the plain phase toward it.
        const auto r = phi < 0.5 ? 2.0 * phi : 2.0 - 2.0 * phi;
        return phi + (r - phi) * a;
    }
    case WavetableOsc::warpQuantize:
    {
        const auto q = std::floor (60.0f * amount + 0.5f) + 4.0f;
        return std::floor (phi * q) / q;
    }
    case WavetableOsc::warpFmSibling:
    {
        // A sibling sample of exactly zero falls back to the voice's own sine, as a missing
        // sibling does, so a silent sibling still bends the phase.
        auto x = sibling != nullptr ? (double) sibling[j] : 0.0;
        if (x == 0.0)
            x = std::sin (twoPi * phi);
        return phi + 0.25 * a * x;
    }
    default:
        return phi;
    }
}

// φ = frac (unison phase + phase setting + phase spread), then FM and the Formant spread.
double readPhase (double unisonPhase, double offset, const OscLinks& links, int j, float formant) noexcept
{
    auto phi = wrap (unisonPhase + offset);
    if (links.fm != nullptr)
    {
        // FM adds index × source sample j as cycles. A non-finite product leaves the phase as it
        // was.
        const auto shift = (double) links.fm[j] * (double) links.fmIndex;
        if (std::isfinite (shift))
            phi = wrap (phi + shift);
    }
    // The Formant spread bends the phase by depth × sine. It comes after FM, so it shapes the
    // already modulated phase.
    if (formant != 0.0f)
        phi = wrap (phi + (double) formant * std::sin (twoPi * phi));
    return phi;
}

// Frames a and b of one level, crossfaded unless a is the last frame.
float frameRead (const float* level, const WavetableOsc::FramePair& pair, double phi, bool eco) noexcept
{
    const auto readFrame = [&] (int frame)
    {
        // A level holds its frames one after another, each Wavetable::frameLength floats long.
        const auto* data = level + (size_t) frame * Wavetable::frameLength;
        return eco ? WavetableOsc::linearRead (data, phi) : WavetableOsc::cubicRead (data, phi);
    };
    const auto va = readFrame (pair.a);
    // Equal frames, as with the last frame, skip the second read and the crossfade.
    return pair.a == pair.b ? va : va + (readFrame (pair.b) - va) * pair.mix;
}
} // namespace

void WavetableOsc::renderReference (float* left, float* right, int n, double increment, const Settings& settings,
                                    const OscLinks& links, bool legacySyncWarp) noexcept
{
    // When a check fails, nothing is added and no phase advances.
    if (table == nullptr || table->frameCount < 1 || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    const auto amount = settings.wtWarpAmt;
    // In the non-legacy Sync warp the phase is not warped. Instead the voice crossfades between
    // reads at k and k + 1 times the phase.
    const auto sweep = settings.wtWarpMode == warpSync && ! legacySyncWarp && amount > 0.0f;
    // A warp mode out of range and a zero amount both run unwarped.
    const auto mode = settings.wtWarpMode >= warpBend && settings.wtWarpMode <= warpFmSibling && amount > 0.0f
                          ? settings.wtWarpMode
                          : (int) warpOff;
    // Example: amount 0.5 gives ratio 4.5, k = 4 and s = 5, and the two reads blend half and half.
    // Amount 1 gives ratio 8 with s capped at 8, so only the k read plays.
    const auto ratio = 1.0 + 7.0 * (double) std::min (amount, 1.0f);
    const auto k = std::floor (ratio);
    const auto s = std::min (k + 1.0, 8.0);
    const auto sync = links.syncIncrement > 0.0;

    Unison::Voices voices;
    const auto count = Unison::layout (settings.at (settings.level), voices, false);
    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) i;
        const auto& v = voices[index];
        const auto inc = increment * v.ratio;
        const auto pair = framePair (settings.wtPos + v.tableOffset, table->frameCount);
        // Each read takes the level that levelFor gives for the rate it plays at, so the sweep's
        // k- and s-times-faster reads get their own levels.
        const auto* level = table->levels[(size_t) levelFor (inc)].data();
        const auto* levelA = table->levels[(size_t) levelFor (k * inc)].data();
        const auto* levelB = table->levels[(size_t) levelFor (s * inc)].data();
        const auto offset = (double) settings.phase + (double) v.phaseOffset;
        // The phase persists in the oscillator, so the next chunk continues from where this one
        // stops.
        auto& p = phase[index];
        for (int j = 0; j < n; ++j)
        {
            auto phi = readPhase (p, offset, links, j, v.formant);
            float value;
            if (sweep)
            {
                value = frameRead (levelA, pair, wrap (k * phi), settings.eco);
                // The blend runs only when the ratio has a fraction; otherwise levelB is never
                // read.
                if (ratio - k > 0.0)
                    value += (frameRead (levelB, pair, wrap (s * phi), settings.eco) - value) * (float) (ratio - k);
            }
            else
            {
                if (mode != warpOff)
                    phi = wrap (warped (mode, phi, amount, links.sibling, j));
                value = frameRead (level, pair, phi, settings.eco);
            }
            // Voices add into whatever the buffers already hold.
            left[j] += value * v.gainLeft;
            right[j] += value * v.gainRight;

            p = wrap (p + inc);
            // The restart comes after the sample whose step crossed, so the next sample reads from
            // phase 0 plus the offsets. The master keeps its fraction, and an increment of 1 or
            // more restarts the slave on every sample.
            if (sync)
            {
                syncPhase[index] += links.syncIncrement;
                if (syncPhase[index] >= 1.0)
                {
                    syncPhase[index] = wrap (syncPhase[index]);
                    p = 0.0;
                }
            }
        }
    }
}

void AnalogOsc::renderReference (float* left, float* right, int n, double increment, const Settings& settings,
                                 const OscLinks& links) noexcept
{
    // As in the wavetable path, a failed check adds nothing and leaves every phase unchanged.
    if (tables == nullptr || ! tables->isBuilt() || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    // An anaSync above 0.01 is an interval in semitones that raises the slave's rate; 12 doubles
    // it.
    const auto slaveSync = settings.anaSync > 0.01f;
    const auto syncRuns = slaveSync || links.syncIncrement > 0.0;
    const auto shape = settings.anaShape;

    Unison::Voices voices;
    const auto count = Unison::layout (settings.at (settings.level), voices, false);
    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) i;
        const auto& v = voices[index];
        const auto own = increment * v.ratio;
        const auto slave = slaveSync ? own * std::exp2 ((double) settings.anaSync / 12.0) : own;
        // Without a linked master, the voice's own rate is the master. With anaSync, the faster
        // slave then restarts once per own cycle.
        const auto master = links.syncIncrement > 0.0 ? links.syncIncrement : own;
        auto level = WavetableOsc::levelFor (slave);
        // Ultra never reads level 0. It uses the windowed-sinc read on levels 1 and 2 and the
        // cubic read above them.
        if (settings.ultra)
            level = std::max (level, 1);
        const auto sinc = settings.ultra && level <= 2;
        const auto readTable = [&] (const Wavetable& table, double phi)
        {
            const auto* data = table.levels[(size_t) level].data();
            // sincRead takes the phase as 32-bit fixed point, so the double phase is converted on
            // each read.
            return sinc ? sincRead (data, OscLanes::phaseBits (phi)) : WavetableOsc::cubicRead (data, phi);
        };

        auto& p = phase[index];
        for (int j = 0; j < n; ++j)
        {
            const auto phi = readPhase (p, (double) settings.phase + (double) v.phaseOffset, links, j, v.formant);
            float value;
            // From 0 to 1/3, shape morphs sine to triangle, and from 1/3 to 2/3 triangle to saw;
            // at shape 0.5 this gives triangle + (saw − triangle) × 0.5. Above 2/3, a saw shifted
            // by the pulse width is subtracted, fully at shape 1, which makes a pulse of that
            // width.
            if (shape < 1.0f / 3.0f)
            {
                const auto sine = readTable (tables->sine, phi);
                value = sine + (readTable (tables->triangle, phi) - sine) * (3.0f * shape);
            }
            else if (shape < 2.0f / 3.0f)
            {
                const auto triangle = readTable (tables->triangle, phi);
                value = triangle + (readTable (tables->saw, phi) - triangle) * (3.0f * shape - 1.0f);
            }
            else
                value = readTable (tables->saw, phi) -
                        readTable (tables->saw, wrap (phi + (double) settings.pulseWidth)) * (3.0f * shape - 2.0f);
            left[j] += value * v.gainLeft;
            right[j] += value * v.gainRight;

            // The phase may pass 1 here. It is wrapped only after the sync check, and a restart
            // sets it to 0 either way.
            p += slave;
            if (syncRuns)
            {
                syncPhase[index] += master;
                if (syncPhase[index] >= 1.0)
                {
                    syncPhase[index] = wrap (syncPhase[index]);
                    p = 0.0;
                }
            }
            p = wrap (p);
        }
    }
}
} // namespace vesk
