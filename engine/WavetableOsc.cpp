// Wavetable oscillator: note start, level choice, and the unison voices in SIMD lanes with warps and sync sweep.
#include "engine/WavetableOsc.h"
#include "engine/OscLanes.h"
#include "engine/Unison.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
using Float4 = simd::Float4;
using Int4 = simd::Int4;

// Salt bytes CE 11 05 of the random start phases.
constexpr std::uint64_t randomPhaseSalt = 0x0511CE;

// Carries the oscillator level into the unison layout along with the unison parameters.
Unison::Settings unisonOf (const WavetableOsc::Settings& s) noexcept
{
    return { s.uniCount, s.uniDetune, s.uniCurve, s.uniSpread, s.uniBlend, s.uniSpreadMode, s.uniStack, s.level };
}

// Per-chunk constants of the warp modes.
struct WarpShape
{
    float amount = 0.0f;
    float bend = 0.0f;                              // a / 2π
    float width = 0.5f, below = 1.0f, above = 1.0f; // PWM: w, 0.5 / w, 0.5 / (1 - w)
    float formant = 0.0f;                           // 0.18 a
    std::uint32_t multiplier = 1;                   // legacy Sync: ⌊7a⌉ + 1
    std::uint32_t steps = 4;                        // Quantize: ⌊60a⌉ + 4
    float sibling = 0.0f;                           // 0.25 a
    const float* siblingOutput = nullptr;

    // For example, a = 0.5 gives width 0.725, below ≈ 0.690, above ≈ 1.818, formant 0.09,
    // multiplier 5, steps 34 and sibling 0.125.
    explicit WarpShape (float a, const float* siblingMono) noexcept
        : amount (a)
        , bend (a / 6.28318530717958648f)
        , width (0.5f + 0.45f * a)
        , below (0.5f / width)
        , above (0.5f / (1.0f - width))
        , formant (0.18f * a)
        , multiplier ((std::uint32_t) std::floor (7.0f * a + 0.5f) + 1u)
        , steps ((std::uint32_t) std::floor (60.0f * a + 0.5f) + 4u)
        , sibling (0.25f * a)
        , siblingOutput (siblingMono)
    {
    }
};

template <int mode> Int4 warp (Int4 bits, const WarpShape& w, int j) noexcept
{
    // Integer multiplication wraps, so the phase runs through the cycle multiplier times per
    // period.
    if constexpr (mode == WavetableOsc::warpSync)
        return simd::multiplyLow (bits, Int4::broadcastBits (w.multiplier));
    else if constexpr (mode == WavetableOsc::warpQuantize)
    {
        // floor (φ Q) in integers, so a step falls exactly where it does in double precision.
        const auto step = simd::multiplyHighUnsigned (bits, Int4::broadcastBits (w.steps));
        // The step count goes back to a phase. With 34 steps, φ = 0.5 lands on step 17 and reads
        // at exactly 0.5.
        return OscLanes::toBits (simd::toFloat (step) / Float4::broadcast ((float) w.steps));
    }
    else
    {
        const auto phi = OscLanes::toCycles (bits);
        Float4 out = phi;
        if constexpr (mode == WavetableOsc::warpBend)
            out = phi + Float4::broadcast (w.bend) * simd::sinTurns (phi);
        else if constexpr (mode == WavetableOsc::warpPwm)
        {
            // The first half of the wave is squeezed into the width and the second half into the
            // rest. With w 0.725, φ 0.3625 reads at 0.25 and φ 0.725 reads at 0.5.
            const auto width = Float4::broadcast (w.width);
            out = simd::select (simd::lessThan (phi, width), phi * Float4::broadcast (w.below),
                                Float4::broadcast (0.5f) + (phi - width) * Float4::broadcast (w.above));
        }
        else if constexpr (mode == WavetableOsc::warpFormant)
            out = phi + Float4::broadcast (w.formant) * simd::sinTurns (phi + phi);
        else if constexpr (mode == WavetableOsc::warpMirror)
        {
            const auto two = Float4::broadcast (2.0f);
            // A triangle fold: φ 0.25 and 0.75 both map to 0.5. The amount blends from the plain
            // phase to the fold.
            const auto mirrored =
                simd::select (simd::lessThan (phi, Float4::broadcast (0.5f)), two * phi, two - two * phi);
            out = phi + (mirrored - phi) * Float4::broadcast (w.amount);
        }
        else if constexpr (mode == WavetableOsc::warpFmSibling)
        {
            // Reads the sibling's mono sample at this position. No sibling output, or a sample of
            // exactly 0, falls back to the lane's own sine.
            const auto x = w.siblingOutput != nullptr ? w.siblingOutput[j] : 0.0f;
            const auto drive = x == 0.0f ? simd::sinTurns (phi) : Float4::broadcast (x);
            out = phi + Float4::broadcast (w.sibling) * drive;
        }
        // Wrapping to the fractional part keeps every warped phase within one cycle before the
        // conversion back to bits.
        return OscLanes::toBits (simd::fraction (out));
    }
}

// The per-lane formant bend runs before the warp, so the warp sees the bent phase.
template <bool formant, int mode>
void shapePhases (OscLanes::Reads& reads, int len, Float4 depth, const WarpShape& w) noexcept
{
    for (int j = 0; j < len; ++j)
    {
        auto bits = reads[(size_t) j];
        if constexpr (formant)
        {
            const auto phi = OscLanes::toCycles (bits);
            bits = OscLanes::toBits (simd::fraction (phi + depth * simd::sinTurns (phi)));
        }
        if constexpr (mode != WavetableOsc::warpOff)
            bits = warp<mode> (bits, w, j);
        reads[(size_t) j] = bits;
    }
}

template <bool formant>
void shapeByMode (int mode, OscLanes::Reads& reads, int len, Float4 depth, const WarpShape& w) noexcept
{
    // Turns the runtime mode into a template argument, so the sample loop has no per-sample
    // branch.
    switch (mode)
    {
    case WavetableOsc::warpBend:
        return shapePhases<formant, WavetableOsc::warpBend> (reads, len, depth, w);
    case WavetableOsc::warpSync:
        return shapePhases<formant, WavetableOsc::warpSync> (reads, len, depth, w);
    case WavetableOsc::warpPwm:
        return shapePhases<formant, WavetableOsc::warpPwm> (reads, len, depth, w);
    case WavetableOsc::warpFormant:
        return shapePhases<formant, WavetableOsc::warpFormant> (reads, len, depth, w);
    case WavetableOsc::warpMirror:
        return shapePhases<formant, WavetableOsc::warpMirror> (reads, len, depth, w);
    case WavetableOsc::warpQuantize:
        return shapePhases<formant, WavetableOsc::warpQuantize> (reads, len, depth, w);
    case WavetableOsc::warpFmSibling:
        return shapePhases<formant, WavetableOsc::warpFmSibling> (reads, len, depth, w);
    // warpOff or an unknown mode touches the reads only when formant spread needs them shaped.
    default:
        if constexpr (formant)
            shapePhases<true, WavetableOsc::warpOff> (reads, len, depth, w);
        return;
    }
}

template <bool linear, bool crossfade>
void readFrames (const OscLanes& lanes, int group, const OscLanes::Reads& reads, int len, OscLanes::Sums& left,
                 OscLanes::Sums& right) noexcept
{
    // Frame A and frame B are the two wavetable frames around the position, and mix crossfades
    // between them per lane.
    const auto* frameA = lanes.frames (0, group);
    const auto* frameB = lanes.frames (1, group);
    const auto mix = lanes.load (lanes.mix, group);
    const auto gainLeft = lanes.load (lanes.gainLeft, group);
    const auto gainRight = lanes.load (lanes.gainRight, group);
    // Each lane's sample is added with its own left and right unison gains into the shared sums.
    for (int j = 0; j < len; ++j)
    {
        const auto bits = reads[(size_t) j];
        auto v = OscLanes::read<linear> (frameA, bits);
        if constexpr (crossfade)
            v += (OscLanes::read<linear> (frameB, bits) - v) * mix;
        left[(size_t) j] += v * gainLeft;
        right[(size_t) j] += v * gainRight;
    }
}

// The sync sweep: reads at K and S times the phase from the levels fitting each multiple, crossfaded by R - K.
template <bool linear, bool crossfade, bool blend>
void readSweep (const OscLanes& lanes, int group, const OscLanes::Reads& reads, int len, std::uint32_t k,
                std::uint32_t s, float sweepMix, OscLanes::Sums& left, OscLanes::Sums& right) noexcept
{
    const auto mix = lanes.load (lanes.mix, group);
    const auto gainLeft = lanes.load (lanes.gainLeft, group);
    const auto gainRight = lanes.load (lanes.gainRight, group);
    // first 0 reads sources 0 and 1, the frames from K's level. first 2 reads sources 2 and 3, the
    // frames from S's level.
    const auto readAt = [&] (int first, Int4 bits)
    {
        auto v = OscLanes::read<linear> (lanes.frames (first, group), bits);
        if constexpr (crossfade)
            v += (OscLanes::read<linear> (lanes.frames (first + 1, group), bits) - v) * mix;
        return v;
    };
    for (int j = 0; j < len; ++j)
    {
        const auto bits = reads[(size_t) j];
        // The phase times K wraps K times per cycle, which gives the synced overtone.
        auto v = readAt (0, simd::multiplyLow (bits, Int4::broadcastBits (k)));
        if constexpr (blend)
            v += (readAt (2, simd::multiplyLow (bits, Int4::broadcastBits (s))) - v) * Float4::broadcast (sweepMix);
        left[(size_t) j] += v * gainLeft;
        right[(size_t) j] += v * gainRight;
    }
}

template <bool linear, bool crossfade>
void readSweepBlend (bool blend, const OscLanes& lanes, int group, const OscLanes::Reads& reads, int len,
                     std::uint32_t k, std::uint32_t s, float sweepMix, OscLanes::Sums& left,
                     OscLanes::Sums& right) noexcept
{
    // Runtime choice to template, so the unblended case reads only K's frames.
    if (blend)
        readSweep<linear, crossfade, true> (lanes, group, reads, len, k, s, sweepMix, left, right);
    else
        readSweep<linear, crossfade, false> (lanes, group, reads, len, k, s, sweepMix, left, right);
}

// Lanes from the unison layout and the oscillator's phases; hard sync runs with a master increment above 0.
void setUpLanes (OscLanes& lanes, const WavetableOsc& osc, const Unison::Voices& voices, int count,
                 double baseIncrement, float phaseSetting, double syncIncrement) noexcept
{
    lanes.count = count;
    // Hard sync runs only with a master increment above 0. Every lane shares the master increment.
    lanes.synced = syncIncrement > 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        const auto& v = voices[k];
        // Each lane's increment is the base increment times its unison ratio, and its start offset
        // is the phase setting plus the lane's own offset.
        lanes.setLane (i, osc.phase[k], baseIncrement * v.ratio, (double) phaseSetting + (double) v.phaseOffset,
                       osc.syncPhase[k], syncIncrement, v.gainLeft, v.gainRight, v.formant);
    }
}
} // namespace

void WavetableOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    // Mode 1 restarts the phases at 0 and mode 2 randomises them. Any other mode keeps the
    // free-running phases, sync phases included.
    if (mode == 1)
        phase.fill (0.0);
    else if (mode == 2)
    {
        // Seeded from the note's seed and a fixed salt, so the same seed always gives the same
        // start phases.
        SplitMix64 generator { hashSeed (seed, randomPhaseSalt, 0) };
        for (auto& p : phase)
            p = (double) generator.nextUniform();
    }
    if (mode == 1 || mode == 2)
        syncPhase.fill (0.0);
}

int WavetableOsc::levelFor (double increment) noexcept
{
    // The harmonics that fit below Nyquist; the first level whose top harmonic fits.
    const auto harmonics = 0.5 / std::max (increment, 1.0e-9);
    if (harmonics >= 1024.0)
        return 0;
    if (harmonics < 2.0)
        return Wavetable::levelCount - 1;
    // Level L is picked for 2^(10−L) ≤ harmonics < 2^(11−L). For example, 440 Hz at 48 kHz gives
    // about 54.5 harmonics, ilogb 5 and level 5.
    return 10 - std::ilogb (harmonics);
}

WavetableOsc::FramePair WavetableOsc::framePair (float position, int frameCount) noexcept
{
    // For example, position 0.4 with 5 frames gives q 1.6, so a is 1, b is 2 and mix is 0.6.
    // Position 1 gives a = b = 4 with mix 0, and a single frame always gives 0, 0, 0.
    const auto q = std::clamp (position, 0.0f, 1.0f) * (float) (frameCount - 1);
    FramePair pair;
    pair.a = std::clamp ((int) std::floor (q), 0, frameCount - 1);
    pair.b = std::min (pair.a + 1, frameCount - 1);
    pair.mix = pair.a == pair.b ? 0.0f : q - (float) pair.a;
    return pair;
}

void WavetableOsc::render (float* left, float* right, int n, double increment, const Settings& settings,
                           const OscLinks& links, bool legacySyncWarp) noexcept
{
    // Returns without adding anything when there is no usable table or when an increment is not
    // finite.
    if (table == nullptr || table->frameCount < 1 || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    // The current Sync warp with an amount takes the sweep path. The legacy flag keeps Sync as a
    // phase multiply in warp.
    if (settings.wtWarpMode == warpSync && ! legacySyncWarp && settings.wtWarpAmt > 0.0f)
    {
        renderSyncSweep (left, right, n, increment, settings, links.fm, links.fmIndex, links.syncIncrement);
        return;
    }
    // Pieces of at most maxSamples fit the lanes' fixed buffers. The FM and sibling pointers move
    // with each piece so they stay aligned to its samples.
    for (int start = 0; start < n; start += OscLanes::maxSamples)
    {
        auto piece = links;
        piece.fm = links.fm != nullptr ? links.fm + start : nullptr;
        piece.sibling = links.sibling != nullptr ? links.sibling + start : nullptr;
        renderPiece (left + start, right + start, std::min (OscLanes::maxSamples, n - start), increment, settings,
                     piece, legacySyncWarp);
    }
}

void WavetableOsc::renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                                const OscLinks& links, bool legacySyncWarp) noexcept
{
    Unison::Voices voices;
    const auto count = Unison::layout (unisonOf (settings), voices, false);
    OscLanes lanes;
    setUpLanes (lanes, *this, voices, count, increment, settings.phase, links.syncIncrement);

    bool crossfade = false;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        // Each lane picks its level from its own detuned increment, so wide unison lanes can read
        // different levels.
        const auto& level = table->levels[(size_t) levelFor (lanes.step[k])];
        const auto pair = framePair (settings.wtPos + voices[k].tableOffset, table->frameCount);
        lanes.source[0][k] = level.data() + (size_t) pair.a * Wavetable::frameLength;
        lanes.source[1][k] = level.data() + (size_t) pair.b * Wavetable::frameLength;
        lanes.mix[k] = pair.mix;
        // One lane between frames switches the whole piece to the crossfading read.
        crossfade = crossfade || pair.mix != 0.0f;
    }
    lanes.idleRest (2);

    std::array<std::uint32_t, OscLanes::maxSamples> fm;
    if (links.fm != nullptr)
        OscLanes::fmShifts (links.fm, links.fmIndex, n, fm.data());
    const auto* fmBits = links.fm != nullptr ? fm.data() : nullptr;

    const auto amount = settings.wtWarpAmt;
    // An out-of-range mode or an amount of 0 or less renders with no warp.
    const auto mode = settings.wtWarpMode >= warpBend && settings.wtWarpMode <= warpFmSibling && amount > 0.0f
                          ? settings.wtWarpMode
                          : (int) warpOff;
    (void) legacySyncWarp; // only the legacy Sync warp reaches this point as a warp
    const WarpShape shape (amount, links.sibling);

    OscLanes::Sums sumLeft, sumRight;
    OscLanes::clear (sumLeft, sumRight, n);
    for (int group = 0; group < lanes.groups(); ++group)
    {
        OscLanes::Reads reads;
        alignas (16) std::int32_t lastReset[OscLanes::width];
        lanes.advance (group, fmBits, n, reads, lastReset);

        const auto depth = lanes.load (lanes.formant, group);
        if (lanes.formantSpread)
            shapeByMode<true> (mode, reads, n, depth, shape);
        else
            shapeByMode<false> (mode, reads, n, depth, shape);

        // Eco reads with linear interpolation (the linear template argument).
        if (settings.eco)
            crossfade ? readFrames<true, true> (lanes, group, reads, n, sumLeft, sumRight)
                      : readFrames<true, false> (lanes, group, reads, n, sumLeft, sumRight);
        else
            crossfade ? readFrames<false, true> (lanes, group, reads, n, sumLeft, sumRight)
                      : readFrames<false, false> (lanes, group, reads, n, sumLeft, sumRight);

        // Writes each lane's phase and sync phase back, so the next piece or chunk continues where
        // this one ended.
        lanes.finish (group, n, lastReset, phase, syncPhase);
    }
    // The lane sums are added onto the outputs, which already hold other sources.
    OscLanes::addLanes (sumLeft, left, n);
    OscLanes::addLanes (sumRight, right, n);
}

void WavetableOsc::renderSyncSweep (float* left, float* right, int n, double increment, const Settings& settings,
                                    const float* fm, float fmIndex, double syncIncrement) noexcept
{
    // Checked again because this path is entered directly from render, before the piece split.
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
    const auto k = (int) std::floor (ratio);
    const auto s = std::min (k + 1, 8);
    const auto sweepMix = (float) (ratio - k);

    Unison::Voices voices;
    const auto count = Unison::layout (unisonOf (settings), voices, false);
    OscLanes lanes;
    setUpLanes (lanes, *this, voices, count, increment, settings.phase, syncIncrement);

    bool crossfade = false;
    for (int i = 0; i < count; ++i)
    {
        const auto index = (size_t) i;
        const auto pair = framePair (settings.wtPos + voices[index].tableOffset, table->frameCount);
        // Reading at K or S times the phase raises the frequency by that multiple, so each read
        // takes the level for the multiplied increment.
        const auto& levelA = table->levels[(size_t) levelFor ((double) k * lanes.step[index])];
        const auto& levelB = table->levels[(size_t) levelFor ((double) s * lanes.step[index])];
        lanes.source[0][index] = levelA.data() + (size_t) pair.a * Wavetable::frameLength;
        lanes.source[1][index] = levelA.data() + (size_t) pair.b * Wavetable::frameLength;
        lanes.source[2][index] = levelB.data() + (size_t) pair.a * Wavetable::frameLength;
        lanes.source[3][index] = levelB.data() + (size_t) pair.b * Wavetable::frameLength;
        lanes.mix[index] = pair.mix;
        crossfade = crossfade || pair.mix != 0.0f;
    }
    lanes.idleRest (4);

    std::array<std::uint32_t, OscLanes::maxSamples> shifts;
    if (fm != nullptr)
        OscLanes::fmShifts (fm, fmIndex, n, shifts.data());
    const auto* fmBits = fm != nullptr ? shifts.data() : nullptr;

    // A whole-number ratio needs no blend, so only K's frames are read.
    const auto blend = sweepMix > 0.0f;
    // Only the formant shaping below uses this, and with amount 0 the sweep applies no phase warp
    // of its own.
    const WarpShape noWarp (0.0f, nullptr);
    OscLanes::Sums sumLeft, sumRight;
    OscLanes::clear (sumLeft, sumRight, n);
    for (int group = 0; group < lanes.groups(); ++group)
    {
        OscLanes::Reads reads;
        alignas (16) std::int32_t lastReset[OscLanes::width];
        lanes.advance (group, fmBits, n, reads, lastReset);
        if (lanes.formantSpread)
            shapePhases<true, warpOff> (reads, n, lanes.load (lanes.formant, group), noWarp);

        const auto kBits = (std::uint32_t) k, sBits = (std::uint32_t) s;
        if (settings.eco)
            crossfade
                ? readSweepBlend<true, true> (blend, lanes, group, reads, n, kBits, sBits, sweepMix, sumLeft, sumRight)
                : readSweepBlend<true, false> (blend, lanes, group, reads, n, kBits, sBits, sweepMix, sumLeft,
                                               sumRight);
        else
            crossfade
                ? readSweepBlend<false, true> (blend, lanes, group, reads, n, kBits, sBits, sweepMix, sumLeft, sumRight)
                : readSweepBlend<false, false> (blend, lanes, group, reads, n, kBits, sBits, sweepMix, sumLeft,
                                                sumRight);

        // As in renderPiece, lane phases are stored back for the next piece.
        lanes.finish (group, n, lastReset, phase, syncPhase);
    }
    // Added onto the outputs, never assigned.
    OscLanes::addLanes (sumLeft, left, n);
    OscLanes::addLanes (sumRight, right, n);
}
} // namespace vesk
