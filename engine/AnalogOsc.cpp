// Analog oscillator model: note start, the shape morph and slave sync of the unison voices in SIMD lanes, and the
// windowed-sinc read of the top quality.
#include "engine/AnalogOsc.h"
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

// Salt bytes CE 11 05, as the wavetable oscillator: both engines of a slot start alike.
constexpr std::uint64_t randomPhaseSalt = 0x0511CE;

// A Kaiser-windowed sinc (beta 10) over 12 taps, cut at half the frame's rate and normalised to unit gain at
// every phase, tabulated at 256 phases and interpolated between them. Read at level 1 of the saw it leaves
// images about 113 dB below the fundamental, where Catmull-Rom leaves 59 dB.
struct SincKernel
{
    // sincRead steps through the taps OscLanes::width at a time with Float4 loads, so this count
    // is read in whole loads.
    static constexpr int taps = 12;
    // The kernel row comes from the top 8 bits of the phase fraction; the bits below those blend
    // two neighbouring rows.
    static constexpr int phaseBits = 8;
    static constexpr int phases = 1 << phaseBits;
    static constexpr double beta = 10.0;

    // One row past the last phase (row 256, t = 1) lets sincRead use row + 1 for row 255 without a
    // bounds check. Each row is 12 floats, 48 bytes, so every row start stays 16-byte aligned.
    alignas (16) float rows[phases + 1][taps];

    SincKernel() noexcept
    {
        // Modified Bessel function I0 as its power series: term holds (x/2)^k / k!, and the sum
        // adds its square, for k = 1 to 39.
        const auto besselI0 = [] (double x)
        {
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
        // p runs up to phases inclusive to fill the extra row.
        for (int p = 0; p <= phases; ++p)
        {
            const auto t = (double) p / phases;
            double weights[taps];
            double total = 0.0;
            for (int d = 0; d < taps; ++d)
            {
                const auto x = t + (half - 1) - d; // distance from the read point to tap d at index i - 5 + d
                // r is the distance in half-widths. |r| reaches 1 at six samples, where the window
                // and so the weight are zero: at p = 0, tap 11 sits at x = -6 and gets no weight.
                const auto r = x / half;
                const auto window =
                    std::abs (r) >= 1.0 ? 0.0 : besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
                // At x = 0 the sinc takes its limit of 1 instead of dividing 0 by 0.
                const auto sinc = x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
                weights[d] = sinc * window;
                total += weights[d];
            }
            // Dividing by the row's sum gives every phase unit gain on a constant signal, since
            // the windowed sum differs from row to row.
            for (int d = 0; d < taps; ++d)
                rows[p][d] = (float) (weights[d] / total);
        }
    }
};

// Built on the first call as a function-local static. prepareKernel calls this so that the first
// build does not happen inside a render.
const SincKernel& sincKernel() noexcept
{
    static const SincKernel kernel;
    return kernel;
}

// Chooses the per-sample mix. readShapes and combine are compiled once for each form.
enum Form
{
    single, // one table
    blend,  // a + (b - a) × m at one phase
    pulse   // a - b × m, b half a pulse width later
};

// One morph point: the two tables, the mix m and the form that combines them. For pulse, both
// pointers are the saw.
struct ShapeMix
{
    Form form = single;
    const Wavetable* a = nullptr;
    const Wavetable* b = nullptr;
    float m = 0.0f;
};

// Sine to triangle to saw, then a second saw subtracted at the pulse width's distance: the pulse at 1.
ShapeMix shapeMix (const AnalogTables& tables, float shape) noexcept
{
    // Worked: shape 0.2 gives m = 0.6, that is 40% sine and 60% triangle. Shape 0.5 blends
    // triangle to saw at m = 0.5. Shape 0.833 gives a pulse mix with m = 0.499.
    if (shape < 1.0f / 3.0f)
    {
        const auto m = 3.0f * shape;
        // An m of exactly 0 falls back to single, which skips the second table's read.
        return { m == 0.0f ? single : blend, &tables.sine, &tables.triangle, m };
    }
    if (shape < 2.0f / 3.0f)
    {
        const auto m = 3.0f * shape - 1.0f;
        return { m == 0.0f ? single : blend, &tables.triangle, &tables.saw, m };
    }
    const auto m = 3.0f * shape - 2.0f;
    // At shape 1, m = 1: a full saw minus the same saw read a pulse width later.
    return { m == 0.0f ? single : pulse, &tables.saw, &tables.saw, m };
}

// Scalar copy of the vector mix in readShapes, used for lanes whose sample sincRead replaces. Both
// must keep the same formula.
template <Form form> float combine (float a, float b, float m) noexcept
{
    if constexpr (form == blend)
        return a + (b - a) * m;
    else if constexpr (form == pulse)
        return a - b * m;
    return a;
}

// Adds len samples of one lane group into the left and right sums. Every lane is first read with
// OscLanes::read. With ultra, the lanes flagged in ultraLanes are then re-read through the sinc
// kernel and their values replaced.
template <Form form, bool ultra>
void readShapes (const OscLanes& lanes, int group, const OscLanes::Reads& reads, int len, float m,
                 std::uint32_t pulseBits, unsigned ultraLanes, OscLanes::Sums& left, OscLanes::Sums& right) noexcept
{
    const auto* tableA = lanes.frames (0, group);
    const auto* tableB = lanes.frames (1, group);
    const auto mix = Float4::broadcast (m);
    // pulseBits is the pulse width as phase bits. Added to a lane's phase, it places the B read
    // that fraction of a cycle later.
    const auto pulseOffset = Int4::broadcastBits (pulseBits);
    const auto gainLeft = lanes.load (lanes.gainLeft, group);
    const auto gainRight = lanes.load (lanes.gainRight, group);
    for (int j = 0; j < len; ++j)
    {
        const auto bits = reads[(size_t) j];
        // Only pulse offsets B; blend reads both tables at the same phase.
        const auto bitsB = form == pulse ? bits + pulseOffset : bits;
        auto v = OscLanes::read<false> (tableA, bits);
        if constexpr (form == blend)
            v += (OscLanes::read<false> (tableB, bitsB) - v) * mix;
        else if constexpr (form == pulse)
            v -= OscLanes::read<false> (tableB, bitsB) * mix;

        if constexpr (ultra)
        {
            // The vectors are spilled to arrays so that single lanes can be rewritten, then loaded
            // back.
            alignas (16) float values[OscLanes::width];
            alignas (16) std::uint32_t phaseA[OscLanes::width], phaseB[OscLanes::width];
            v.store (values);
            bits.store (phaseA);
            bitsB.store (phaseB);
            for (int lane = 0; lane < OscLanes::width; ++lane)
                if ((ultraLanes >> lane) & 1u)
                {
                    const auto a = AnalogOsc::sincRead (tableA[lane], phaseA[lane]);
                    // The single form never reads B, and combine<single> ignores b.
                    const auto b = form == single ? 0.0f : AnalogOsc::sincRead (tableB[lane], phaseB[lane]);
                    values[lane] = combine<form> (a, b, m);
                }
            v = Float4::load (values);
        }
        // Accumulated, not stored: every group adds into the same sums.
        left[(size_t) j] += v * gainLeft;
        right[(size_t) j] += v * gainRight;
    }
}

template <Form form>
void readShapesOf (bool ultra, const OscLanes& lanes, int group, const OscLanes::Reads& reads, int len, float m,
                   std::uint32_t pulseBits, unsigned ultraLanes, OscLanes::Sums& left, OscLanes::Sums& right) noexcept
{
    // Turns the runtime quality flag into the template argument, so the common path carries no
    // per-sample ultra test.
    if (ultra)
        readShapes<form, true> (lanes, group, reads, len, m, pulseBits, ultraLanes, left, right);
    else
        readShapes<form, false> (lanes, group, reads, len, m, pulseBits, ultraLanes, left, right);
}

Unison::Settings unisonOf (const AnalogOsc::Settings& s) noexcept
{
    // Positional initialisation: this order must match the order of the members of
    // Unison::Settings.
    return { s.uniCount, s.uniDetune, s.uniCurve, s.uniSpread, s.uniBlend, s.uniSpreadMode, s.uniStack, s.level };
}
} // namespace

void AnalogOsc::noteOn (int mode, std::uint64_t seed) noexcept
{
    // Mode 0, and any other value, leaves phase as it was.
    if (mode == 1)
        phase.fill (0.0);
    else if (mode == 2)
    {
        // Seeded from the note seed and this engine's salt, so one seed always gives the same
        // unison phases. Each lane takes the next draw.
        SplitMix64 generator { hashSeed (seed, randomPhaseSalt, 0) };
        for (auto& p : phase)
            p = (double) generator.nextUniform();
    }
    // Sync phases restart on every note, whatever the mode.
    syncPhase.fill (0.0);
}

void AnalogOsc::prepareKernel() noexcept { sincKernel(); }

// Windowed-sinc read of one frame at a fixed-point phase. The top bits index the sample, the next
// 8 bits pick the kernel row, and the remaining bits blend that row with the next.
float AnalogOsc::sincRead (const float* frame, std::uint32_t phaseBits) noexcept
{
    constexpr int taps = SincKernel::taps;
    constexpr int fractionBits = OscLanes::indexShift - SincKernel::phaseBits;
    const auto& kernel = sincKernel();
    const auto i = (int) (phaseBits >> OscLanes::indexShift);
    const auto fraction = phaseBits & OscLanes::fractionMask;
    const auto row = (int) (fraction >> fractionBits);
    // The remaining low fraction bits, scaled by 2^-13, give the weight between rows now and next.
    const auto between = Float4::broadcast ((float) (fraction & ((1u << fractionBits) - 1u)) * 0x1.0p-13f);

    constexpr int first = taps / 2 - 1; // taps i - 5 .. i + 6
    alignas (16) float window[taps];
    const float* y = frame + i - first;
    // Near either end of the frame the 12 taps would leave it, so they are gathered into window
    // with indices wrapped by frameMask. For i = 2, the taps at -3, -2 and -1 read the frame's
    // last three samples.
    if (i < first || i + taps - first > OscLanes::frameLength)
    {
        for (int d = 0; d < taps; ++d)
            window[d] = frame[(i - first + d) & OscLanes::frameMask];
        y = window;
    }
    const auto* now = kernel.rows[row];
    const auto* next = kernel.rows[row + 1];
    auto total = Float4::zero();
    for (int d = 0; d < taps; d += OscLanes::width)
    {
        const auto c0 = Float4::load (now + d);
        const auto weight = c0 + (Float4::load (next + d) - c0) * between;
        // Unaligned load: y starts at i - 5, which can fall anywhere in the frame.
        total += weight * Float4::loadUnaligned (y + d);
    }
    return simd::sum (total);
}

void AnalogOsc::render (float* left, float* right, int n, double increment, const Settings& settings,
                        const OscLinks& links) noexcept
{
    // Nothing is added when the tables are missing or unbuilt, or when either increment is not
    // finite.
    if (tables == nullptr || ! tables->isBuilt() || ! std::isfinite (increment) ||
        ! std::isfinite (links.syncIncrement))
        return;
    // Cut into pieces no longer than OscLanes::maxSamples, the length of the per-piece sums, reads
    // and FM shifts.
    for (int start = 0; start < n; start += OscLanes::maxSamples)
    {
        auto piece = links;
        // The FM input is offset so that each piece reads its own samples.
        piece.fm = links.fm != nullptr ? links.fm + start : nullptr;
        renderPiece (left + start, right + start, std::min (OscLanes::maxSamples, n - start), increment, settings,
                     piece);
    }
}

void AnalogOsc::renderPiece (float* left, float* right, int n, double increment, const Settings& settings,
                             const OscLinks& links) noexcept
{
    Unison::Voices voices;
    const auto count = Unison::layout (unisonOf (settings), voices, false);
    const auto mix = shapeMix (*tables, settings.anaShape);

    // The slave runs anaSync semitones above its master: its own unsynced increment, or the next oscillator's.
    const auto slaveSync = settings.anaSync > 0.01f;
    // Worked: anaSync 12 gives a ratio of 2, the slave an octave above; anaSync 7 gives about
    // 1.498. Values at or below 0.01 count as off.
    const auto slaveRatio = slaveSync ? std::exp2 ((double) settings.anaSync / 12.0) : 1.0;
    // A positive syncIncrement from the link makes another oscillator the master of every lane.
    const auto hardSync = links.syncIncrement > 0.0;

    OscLanes lanes;
    lanes.count = count;
    lanes.synced = slaveSync || hardSync;
    std::array<unsigned, OscLanes::maxLanes / OscLanes::width> ultraLanes {};
    bool anyUltra = false;
    for (int i = 0; i < count; ++i)
    {
        const auto k = (size_t) i;
        const auto& v = voices[k];
        const auto own = increment * v.ratio;
        const auto slave = own * slaveRatio;
        // The mip level follows the slave's rate, the rate at which the table is actually read.
        auto level = WavetableOsc::levelFor (slave);
        if (settings.ultra)
        {
            // In ultra quality the level is at least 1. Lanes at level 1 or 2 are marked for sinc
            // reads, one bit per lane in their group's mask.
            level = std::max (level, 1);
            if (level <= 2)
            {
                ultraLanes[k / OscLanes::width] |= 1u << (k % OscLanes::width);
                anyUltra = true;
            }
        }
        lanes.source[0][k] = mix.a->levels[(size_t) level].data();
        lanes.source[1][k] = mix.b->levels[(size_t) level].data();
        // The lane's sync increment is the linked master's when hard sync is on, else the lane's
        // own unsynced rate under slave sync, else 0 when not synced.
        lanes.setLane (i, phase[k], slave, (double) settings.phase + (double) v.phaseOffset, syncPhase[k],
                       lanes.synced ? (hardSync ? links.syncIncrement : own) : 0.0, v.gainLeft, v.gainRight, v.formant);
    }
    lanes.idleRest (2);

    std::array<std::uint32_t, OscLanes::maxSamples> shifts;
    // The FM shifts are computed once per piece and shared by all groups.
    if (links.fm != nullptr)
        OscLanes::fmShifts (links.fm, links.fmIndex, n, shifts.data());
    const auto* fmBits = links.fm != nullptr ? shifts.data() : nullptr;
    const auto pulseBits = OscLanes::phaseBits ((double) settings.pulseWidth);

    OscLanes::Sums sumLeft, sumRight;
    OscLanes::clear (sumLeft, sumRight, n);
    for (int group = 0; group < lanes.groups(); ++group)
    {
        OscLanes::Reads reads;
        alignas (16) std::int32_t lastReset[OscLanes::width];
        // advance fills reads with each lane's phase bits per sample, and records where sync
        // resets fell for finish.
        lanes.advance (group, fmBits, n, reads, lastReset);
        if (lanes.formantSpread)
        {
            const auto depth = lanes.load (lanes.formant, group);
            for (int j = 0; j < n; ++j)
            {
                const auto phi = OscLanes::toCycles (reads[(size_t) j]);
                // Each phase is warped by depth times simd::sinTurns of it, then wrapped back into
                // one cycle by simd::fraction.
                reads[(size_t) j] = OscLanes::toBits (simd::fraction (phi + depth * simd::sinTurns (phi)));
            }
        }

        // Only groups with at least one flagged lane take the ultra path.
        const auto ultra = anyUltra && ultraLanes[(size_t) group] != 0;
        const auto mask = ultraLanes[(size_t) group];
        // Dispatches once per group to the loop compiled for the form.
        if (mix.form == blend)
            readShapesOf<blend> (ultra, lanes, group, reads, n, mix.m, pulseBits, mask, sumLeft, sumRight);
        else if (mix.form == pulse)
            readShapesOf<pulse> (ultra, lanes, group, reads, n, mix.m, pulseBits, mask, sumLeft, sumRight);
        else
            readShapesOf<single> (ultra, lanes, group, reads, n, mix.m, pulseBits, mask, sumLeft, sumRight);

        // The phases are written back so that the next piece continues from them.
        lanes.finish (group, n, lastReset, phase, syncPhase);
    }
    // The lanes are summed into the outputs, adding to what the outputs already hold.
    OscLanes::addLanes (sumLeft, left, n);
    OscLanes::addLanes (sumRight, right, n);
}
} // namespace vesk
