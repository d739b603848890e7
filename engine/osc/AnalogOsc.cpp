// Analog oscillator model: note start, the shape morph and slave sync of the unison voices in SIMD lanes, and the
// windowed-sinc read of the top quality.
#include "engine/osc/AnalogOsc.h"
#include "engine/osc/AnalogKernels.h"
#include "engine/osc/Unison.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
using Float4 = simd::Float4;

// A Kaiser-windowed sinc (beta 10) over 12 taps, cut at half the frame's rate and normalised to unit gain at
// every phase, tabulated at 256 phases and interpolated between them. Read at level 1 of the saw it leaves
// images about 113 dB below the fundamental, where Catmull-Rom leaves 59 dB.
struct SincKernel
{
    static constexpr int taps = 12;
    static constexpr int phaseBits = 8;
    static constexpr int phases = 1 << phaseBits;
    static constexpr double beta = 10.0;

    // One row per tabulated phase plus a closing row at t = 1, so that a read in the last row can
    // still blend toward row + 1.
    alignas (16) float rows[phases + 1][taps];

    SincKernel() noexcept
    {
        const auto besselI0 = [] (double x)
        {
            // The power series of I0: each term is ((x/2)^k / k!)², built up from the previous one
            // over 39 terms.
            double sum = 1.0, term = 1.0;
            for (int k = 1; k < 40; ++k)
            {
                term *= (0.5 * x) / k;
                sum += term * term;
            }
            return sum;
        };
        constexpr double pi = 3.141592653589793;
        const auto half = taps / 2;
        for (int p = 0; p <= phases; ++p)
        {
            const auto t = (double) p / phases;
            double weights[taps];
            double total = 0.0;
            for (int d = 0; d < taps; ++d)
            {
                const auto x = t + (half - 1) - d; // distance from the read point to tap d at index i - 5 + d
                // The window spans six taps either side, so |x| of 6 or more gets weight 0: at t =
                // 0, tap 11 (x = -6) drops out, and at t = 1, tap 0 (x = 6) drops out.
                const auto r = x / half;
                const auto window =
                    std::abs (r) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
                // The x == 0 case avoids 0/0 and only occurs at t = 0 for tap 5.
                const auto sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
                weights[d] = sinc * window;
                total += weights[d];
            }
            // Dividing by the row's total makes the weights sum to 1, so a constant frame reads
            // back unchanged at every phase.
            for (int d = 0; d < taps; ++d)
                rows[p][d] = (float) (weights[d] / total);
        }
    }
};

// Built on the first call; prepareKernel calls this so that the construction cost is not paid on
// the audio thread.
const SincKernel& sincKernel() noexcept
{
    static const SincKernel kernel;
    return kernel;
}

struct ShapeMix
{
    int form = 0; // as AnalogJob
    const Wavetable* a = nullptr;
    const Wavetable* b = nullptr;
    float m = 0.0f;
};

// Sine to triangle to saw, then a second saw subtracted at the pulse width's distance: the pulse at 1.
ShapeMix shapeMix (const AnalogTables& tables, float shape) noexcept
{
    // Each third of the shape range blends one pair of tables. For example, shape 0.5 gives m =
    // 0.5, halfway from triangle to saw. An m of exactly 0 picks form 0, so shape 0, 1/3 and 2/3
    // read a single table and skip the second read.
    if (shape < 1.0f / 3.0f)
    {
        const auto m = 3.0f * shape;
        return { m == 0.0f ? 0 : 1, &tables.sine, &tables.triangle, m };
    }
    if (shape < 2.0f / 3.0f)
    {
        const auto m = 3.0f * shape - 1.0f;
        return { m == 0.0f ? 0 : 1, &tables.triangle, &tables.saw, m };
    }
    const auto m = 3.0f * shape - 2.0f;
    return { m == 0.0f ? 0 : 2, &tables.saw, &tables.saw, m };
}

} // namespace

void AnalogOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    Unison::startPhases (phase, mode, seed);
    syncPhase.fill (0.0);
}

float AnalogOsc::shapeRead (const AnalogTables& tables, float shape, float pulseWidth, double phase, int level) noexcept
{
    const auto mix = shapeMix (tables, shape);
    // Out-of-range levels are clamped to the table's first or last level.
    const auto at = (size_t) std::clamp (level, 0, Wavetable::levelCount - 1);
    const auto a = WavetableOsc::cubicRead (mix.a->levels[at].data(), phase);
    if (mix.form == 1)
        return a + (WavetableOsc::cubicRead (mix.b->levels[at].data(), phase) - a) * mix.m;
    if (mix.form == 2)
    {
        // The pulse read is wrapped back into 0..1: for example, phase 0.8 with width 0.5 gives
        // 1.3, which is read at 0.3.
        const auto later = phase + (double) pulseWidth;
        return a - WavetableOsc::cubicRead (mix.b->levels[at].data(), later - std::floor (later)) * mix.m;
    }
    return a;
}

void AnalogOsc::prepareKernel() noexcept { sincKernel(); }

float AnalogOsc::sincRead (const float* frame, std::uint32_t phaseBits) noexcept
{
    return analogSincRead (frame, phaseBits);
}

float analogSincRead (const float* frame, std::uint32_t phaseBits) noexcept
{
    constexpr int taps = SincKernel::taps;
    // The top phaseBits bits of the fraction choose the kernel row; the remaining low bits, scaled
    // into `between`, blend toward the next row.
    constexpr int fractionBits = OscLanes::indexShift - SincKernel::phaseBits;
    const auto& kernel = sincKernel();
    const auto i = (int) (phaseBits >> OscLanes::indexShift);
    const auto fraction = phaseBits & OscLanes::fractionMask;
    const auto row = (int) (fraction >> fractionBits);
    const auto between = Float4::broadcast ((float) (fraction & ((1u << fractionBits) - 1u)) * 0x1.0p-13f);

    // With 12 taps, first is 5, so the window centred on index i starts five samples before it.
    constexpr int first = taps / 2 - 1; // taps i - 5 .. i + 6
    alignas (16) float window[taps];
    const float* y = frame + i - first;
    // Near either end of the frame, the taps are gathered into a local copy with indices wrapped
    // by frameMask; for example, i = 2 needs indices -3..8, and the first three come from the
    // frame's end.
    if (i < first || i + taps - first > OscLanes::frameLength)
    {
        for (int d = 0; d < taps; ++d)
            window[d] = frame[(i - first + d) & OscLanes::frameMask];
        y = window;
    }
    const auto* now = kernel.rows[row];
    const auto* next = kernel.rows[row + 1];
    auto total = Float4::zero();
    // Three Float4 steps cover the 12 taps, each weight interpolated between the two neighbouring
    // kernel rows.
    for (int d = 0; d < taps; d += 4)
    {
        const auto c0 = Float4::load (now + d);
        const auto weight = c0 + (Float4::load (next + d) - c0) * between;
        total += weight * Float4::loadUnaligned (y + d);
    }
    return simd::sum (total);
}

void AnalogOsc::render (float* left, float* right, int n, double increment, const Settings& settings,
                        const OscLinks& links) noexcept
{
    // Adds nothing when the tables are not built or either increment is not finite.
    if (tables == nullptr || ! tables->isBuilt() || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    // Renders in pieces of at most maxSamples, the size of the lane buffers, with the FM pointer
    // moved along to each piece's start.
    for (int start = 0; start < n; start += OscLanes::maxSamples)
    {
        auto piece = links;
        piece.fm = links.fm != nullptr ? links.fm + start : nullptr;
        renderPiece (left + start, right + start, std::min (OscLanes::maxSamples, n - start), increment, settings,
                     piece);
    }
}

void AnalogOsc::renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                             const OscLinks& links) noexcept
{
    int count = 0;
    const auto& voices = unison.layout (settings.at (settings.level), false, count);
    const auto mix = shapeMix (*tables, settings.anaShape);

    // The slave runs anaSync semitones above its master: its own unsynced increment, or the next oscillator's.
    const auto slaveSync = settings.anaSync > 0.01f;
    // For example, anaSync 12 gives a ratio of 2, so the slave runs an octave above its master;
    // values up to 0.01 count as off.
    const auto slaveRatio = slaveSync ? std::exp2 ((double) settings.anaSync / 12.0) : 1.0;
    const auto hardSync = links.syncIncrement > 0.0;

    OscLanes lanes;
    lanes.count = count;
    lanes.synced = slaveSync || hardSync;
    AnalogJob job {};
    job.form = mix.form;
    job.m = mix.m;
    job.pulseBits = OscLanes::phaseBits ((double) settings.pulseWidth);
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        const auto& v = voices[k];
        const auto own = increment * v.ratio;
        const auto slave = own * slaveRatio;
        // The master increment is the linked oscillator's under hard sync, otherwise the voice's
        // own unsynced increment, and 0 when nothing syncs.
        lanes.setVoice (i, phase[k], slave, (double) settings.phase + (double) v.phaseOffset, syncPhase[k],
                        lanes.synced ? (hardSync ? links.syncIncrement : own) : 0.0, v.gainLeft, v.gainRight,
                        v.formant);
        // The level follows the slave increment, because the slave's phase is the one that reads
        // the tables.
        auto level = WavetableOsc::levelFor (slave);
        auto& voice = lanes.voices[k];
        if (settings.ultra)
        {
            // Raising the level to at least 1 is how ultra keeps level 0 out of use.
            level = std::max (level, 1);
            voice.sinc = level <= 2;
        }
        voice.frames[0] = mix.a->levels[(size_t) level].data();
        voice.frames[1] = mix.b->levels[(size_t) level].data();
    }

    // job.fm points into this buffer, so it must stay alive until analogLanes returns.
    alignas (32) std::array<std::uint32_t, OscLanes::maxSamples> shifts;
    if (links.fm != nullptr)
    {
        OscLanes::fmShifts (links.fm, links.fmIndex, n, shifts.data());
        job.fm = shifts.data();
    }

    // Four lanes even where eight would run: with two reads per sample the wide lanes measured slower.
    std::array<int, OscLanes::maxVoices> lastReset;
    analogLanes<FourLanes> (lanes, job, left, right, n, lastReset.data());
    // Writes each voice's phase and sync phase back for the next piece, taking its last hard-sync
    // restart into account.
    for (int i = 0; i < count; ++i)
        lanes.finish (i, n, lastReset[(size_t) i], phase[(size_t) i], syncPhase[(size_t) i]);
}
} // namespace vesk
