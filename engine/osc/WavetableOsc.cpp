// Wavetable oscillator: note start, level choice, and the unison voices in SIMD lanes with warps and sync sweep.
#include "engine/osc/WavetableOsc.h"
#include "engine/osc/Unison.h"
#include "engine/osc/WavetableKernels.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vesk
{
namespace
{
// Every field is derived from the amount whatever the mode, so one shape value carries all warps.
// For example, a = 1 gives width 0.95, below ≈ 0.526, above 10, multiplier 8 and steps 64, and a =
// 0 gives width 0.5, below = above = 1, multiplier 1 and steps 4.
WarpShape warpShape (int mode, float a, const float* sibling) noexcept
{
    WarpShape w;
    w.mode = mode;
    w.amount = a;
    w.bend = a / 6.28318530717958648f;
    w.width = 0.5f + 0.45f * a;
    // The two slopes are chosen so that width × below and (1 − width) × above both come to 0.5.
    w.below = 0.5f / w.width;
    w.above = 0.5f / (1.0f - w.width);
    w.formant = 0.18f * a;
    // Adding 0.5 before the cast rounds a non-negative product to the nearest whole number, and
    // the + 1u makes 1 the smallest multiplier.
    w.multiplier = (std::uint32_t) (7.0f * a + 0.5f) + 1u;
    w.steps = (std::uint32_t) (60.0f * a + 0.5f) + 4u;
    w.sibling = 0.25f * a;
    w.siblingOutput = sibling;
    return w;
}

// The voices' chunk state from the unison layout and the oscillator's phases; hard sync runs with a master
// increment above 0.
void setUpVoices (OscLanes& lanes, const WavetableOsc& osc, const Unison::Voices& voices, int count,
                  double baseIncrement, float phaseSetting, double syncIncrement) noexcept
{
    lanes.count = count;
    // A sync increment of 0 (or below) means no hard-sync master for this chunk.
    lanes.synced = syncIncrement > 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        const auto& v = voices[k];
        // Each voice steps at the base increment times its unison ratio. osc.phase[k] carries the
        // running phase over from the previous chunk, and the phase setting plus the voice's
        // offset is added in double.
        lanes.setVoice (i, osc.phase[k], baseIncrement * v.ratio, (double) phaseSetting + (double) v.phaseOffset,
                        osc.syncPhase[k], syncIncrement, v.gainLeft, v.gainRight, v.formant);
    }
}

// The voices of a chunk on the widest lanes this processor runs, then their double phases.
void runVoices (const OscLanes& lanes, const WavetableJob& job, float* left, float* right, int n,
                std::array<double, WavetableOsc::maxUnison>& phases,
                std::array<double, WavetableOsc::maxUnison>& syncPhases) noexcept
{
    // The lane kernel writes one entry per voice here, and finish reads it back with that voice's
    // phases.
    std::array<int, OscLanes::maxVoices> lastReset;
    // A width of 8 takes the wide kernel; any other width runs the four-lane template.
    if (OscLanes::width() == 8)
        wavetableLanesWide (lanes, job, left, right, n, lastReset.data());
    else
        wavetableLanes<FourLanes> (lanes, job, left, right, n, lastReset.data());
    // finish writes each voice's phase and sync phase back into the oscillator's arrays, so the
    // next chunk continues where this one stopped.
    for (int i = 0; i < lanes.count; ++i)
        lanes.finish (i, n, lastReset[(size_t) i], phases[(size_t) i], syncPhases[(size_t) i]);
}
} // namespace

void WavetableOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    // Mode 0 leaves both phase arrays untouched; only modes 1 and 2 also zero the sync phases.
    Unison::startPhases (phase, mode, seed);
    if (mode == 1 || mode == 2)
        syncPhase.fill (0.0);
}

int WavetableOsc::levelFor (double increment) noexcept
{
    // The harmonics that fit below Nyquist; the first level whose top harmonic fits.
    const auto harmonics = 0.5 / std::max (increment, 1.0e-9);
    // An increment of at most 0.5 / 1024 cycles per sample keeps every harmonic at level 0.
    if (harmonics >= 1024.0)
        return 0;
    if (harmonics < 2.0)
        return Wavetable::levelCount - 1;
    // ⌊log2⌋ of a normal double is its exponent.
    const auto exponent = (int) ((std::bit_cast<std::uint64_t> (harmonics) >> 52) & 0x7ff) - 1023;
    return 10 - exponent;
}

WavetableOsc::FramePair WavetableOsc::framePair (float position, int frameCount) noexcept
{
    // A NaN or negative position fails the > 0 test and reads as 0. For example, 4 frames at
    // position 0.5 give q = 1.5, then a = 1, b = 2 and mix 0.5.
    const auto q = (position > 0.0f ? std::min (position, 1.0f) : 0.0f) * (float) (frameCount - 1);
    FramePair pair;
    pair.a = std::clamp ((int) q, 0, frameCount - 1); // q >= 0: truncation is the floor
    // At the last frame, or with a single frame, b equals a and the mix is forced to 0.
    pair.b = std::min (pair.a + 1, frameCount - 1);
    pair.mix = pair.a == pair.b ? 0.0f : q - (float) pair.a;
    return pair;
}

void WavetableOsc::render (float* left, float* right, int n, double increment, const Settings& settings,
                           const OscLinks& links, bool legacySyncWarp) noexcept
{
    // Without a usable table or with a non-finite increment, the buffers are left untouched rather
    // than filled with garbage.
    if (table == nullptr || table->frameCount < 1 || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    // The sweep takes over only for the current Sync warp with a positive amount; the legacy Sync
    // warp falls through to the per-piece warps.
    if (settings.wtWarpMode == warpSync && ! legacySyncWarp && settings.wtWarpAmt > 0.0f)
    {
        renderSyncSweep (left, right, n, increment, settings, links.fm, links.fmIndex, links.syncIncrement);
        return;
    }
    // Pieces hold at most maxSamples samples because the per-chunk FM and sibling buffers in
    // renderPiece are that size.
    for (int start = 0; start < n; start += OscLanes::maxSamples)
    {
        auto piece = links;
        // The modulation pointers are offset by start so that each piece reads its own samples.
        piece.fm = links.fm != nullptr ? links.fm + start : nullptr;
        piece.sibling = links.sibling != nullptr ? links.sibling + start : nullptr;
        renderPiece (left + start, right + start, std::min (OscLanes::maxSamples, n - start), increment, settings,
                     piece);
    }
}

void WavetableOsc::renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                                const OscLinks& links) noexcept
{
    int count = 0;
    const auto& voices = unison.layout (settings.at (settings.level), false, count);
    OscLanes lanes;
    setUpVoices (lanes, *this, voices, count, increment, settings.phase, links.syncIncrement);

    WavetableJob job {};
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        // The level is picked from each voice's own step, so unison voices detuned by their ratio
        // can read different band-limited levels.
        const auto* level = table->levels[(size_t) levelFor (lanes.step[k])].data();
        const auto pair = framePair (settings.wtPos + voices[k].tableOffset, table->frameCount);
        auto& voice = lanes.voices[k];
        voice.frames[0] = level + (size_t) pair.a * Wavetable::frameLength;
        voice.frames[1] = level + (size_t) pair.b * Wavetable::frameLength;
        voice.mix = pair.mix;
        // The kernel is told to crossfade as soon as any voice sits between two frames.
        job.crossfade = job.crossfade || pair.mix != 0.0f;
    }

    alignas (32) std::array<std::uint32_t, OscLanes::maxSamples> fm;
    if (links.fm != nullptr)
    {
        // The FM shifts are computed once per chunk and shared by every voice.
        OscLanes::fmShifts (links.fm, links.fmIndex, n, fm.data());
        job.fm = fm.data();
    }
    // Only the legacy Sync warp reaches this point as a warp; the current one sweeps (render).
    const auto amount = settings.wtWarpAmt;
    // Modes outside Bend..FM Sibling, or an amount of 0 or less, run unwarped.
    const auto mode = settings.wtWarpMode >= warpBend && settings.wtWarpMode <= warpFmSibling && amount > 0.0f
                          ? settings.wtWarpMode
                          : (int) warpOff;
    // The sibling signal is copied into an aligned, zero-filled local buffer of the chunk's
    // length.
    alignas (32) std::array<float, OscLanes::maxSamples> sibling {};
    if (mode == warpFmSibling && links.sibling != nullptr)
        std::copy (links.sibling, links.sibling + n, sibling.begin());
    job.warp = warpShape (mode, amount, mode == warpFmSibling && links.sibling != nullptr ? sibling.data() : nullptr);
    job.eco = settings.eco;

    runVoices (lanes, job, left, right, n, phase, syncPhase);
}

void WavetableOsc::renderSyncSweep (float* left, float* right, int n, double increment, const Settings& settings,
                                    const float* fm, float fmIndex, double syncIncrement) noexcept
{
    if (table == nullptr || table->frameCount < 1 || ! std::isfinite (increment) || ! std::isfinite (syncIncrement))
        return;
    for (int start = 0; start < n; start += OscLanes::maxSamples)
        sweepPiece (left + start, right + start, std::min (OscLanes::maxSamples, n - start), increment, settings,
                    fm != nullptr ? fm + start : nullptr, fmIndex, syncIncrement);
}

void WavetableOsc::sweepPiece (float* left, float* right, int n, double increment, const Settings& settings,
                               const float* fm, float fmIndex, double syncIncrement) noexcept
{
    // R runs from 1 (no sync) to 8 times the voice frequency; K and S are the whole multiples around it.
    const auto ratio = 1.0 + 7.0 * (double) std::min (settings.wtWarpAmt, 1.0f);
    const auto k = (int) ratio;
    const auto s = std::min (k + 1, 8);

    int count = 0;
    const auto& voices = unison.layout (settings.at (settings.level), false, count);
    OscLanes lanes;
    setUpVoices (lanes, *this, voices, count, increment, settings.phase, syncIncrement);

    WavetableJob job {};
    job.sweep = true;
    job.k = (std::uint32_t) k;
    job.s = (std::uint32_t) s;
    job.sweepMix = (float) (ratio - k);
    job.eco = settings.eco;
    // The sweep replaces the warps, so the shape is the Off one with amount 0.
    job.warp = warpShape (warpOff, 0.0f, nullptr);
    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) i;
        const auto pair = framePair (settings.wtPos + voices[index].tableOffset, table->frameCount);
        // Frames 0 and 1 come from the level for K times the voice's step, and frames 2 and 3 from
        // the level for S times, because those multiples play faster and need fewer harmonics.
        const auto* levelA = table->levels[(size_t) levelFor ((double) k * lanes.step[index])].data();
        const auto* levelB = table->levels[(size_t) levelFor ((double) s * lanes.step[index])].data();
        auto& voice = lanes.voices[index];
        voice.frames[0] = levelA + (size_t) pair.a * Wavetable::frameLength;
        voice.frames[1] = levelA + (size_t) pair.b * Wavetable::frameLength;
        voice.frames[2] = levelB + (size_t) pair.a * Wavetable::frameLength;
        voice.frames[3] = levelB + (size_t) pair.b * Wavetable::frameLength;
        voice.mix = pair.mix;
        job.crossfade = job.crossfade || pair.mix != 0.0f;
    }

    alignas (32) std::array<std::uint32_t, OscLanes::maxSamples> shifts;
    if (fm != nullptr)
    {
        OscLanes::fmShifts (fm, fmIndex, n, shifts.data());
        job.fm = shifts.data();
    }
    runVoices (lanes, job, left, right, n, phase, syncPhase);
}
} // namespace vesk
