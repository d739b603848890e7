// Filter slot: measured responses of the five models against their design, clamps, key tracking,
// model changes, seeding and stability.
#include "engine/FilterSlot.h"
#include "support/TestConstants.h"

#include "SignalMeasure.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using vesk::FilterSlot;
using Complex = std::complex<double>;
using namespace vesk::test;

using vesk::test::rate;

int modelOf (FilterSlot::Model model) { return static_cast<int> (model); }

FilterSlot::Settings settingsFor (FilterSlot::Model model)
{
    FilterSlot::Settings settings;
    settings.model = modelOf (model);
    // No shimmer keeps the glass bank time-invariant, so its steady state can be fitted against
    // GlassDesign. modern selects the anti-aliased pre-drive, which the ladder tests set against
    // the plain one.
    settings.glassShimmer = 0.0f;
    settings.modern = true;
    return settings;
}

struct Note
{
    // Middle C at note 60; the keytrack test shows that note 60 leaves the cutoff where it is.
    double hz = 261.63;
    double number = 60.0;
};

// Renders a signal through a freshly prepared slot in 32-sample chunks, as the voice does; both
// sides get the same input. Returns the left side and checks that the right one matches, and that a copy
// of the slot filtering the left side alone (as the response view measures) gives the same samples.
std::vector<float> render (FilterSlot& slot, const FilterSlot::Settings& settings, const std::vector<float>& input,
                           double sampleRate = rate, Note note = {})
{
    // Copied before any processing, so the mono run starts from exactly the slot's state.
    auto alone = std::make_unique<FilterSlot> (slot);
    std::vector<float> left = input, right = input, mono = input;
    for (size_t start = 0; start < input.size(); start += 32)
    {
        // The last chunk is shorter when the input length is not a multiple of 32.
        const int n = static_cast<int> (std::min<size_t> (32, input.size() - start));
        // update runs before every chunk, as in the voice, so per-chunk behaviour matches the
        // renders being compared.
        slot.update (settings, note.hz, note.number, sampleRate);
        slot.processBlock (left.data() + start, right.data() + start, n, settings);
        alone->update (settings, note.hz, note.number, sampleRate);
        // A null right pointer has the slot process the left channel alone.
        alone->processBlock (mono.data() + start, nullptr, n, settings);
    }
    // Exact float equality: stereo, mono and the copy must not differ by a single bit.
    EXPECT_EQ (left, right);
    EXPECT_EQ (left, mono);
    return left;
}

std::vector<float> renderFresh (const FilterSlot::Settings& settings, const std::vector<float>& input,
                                double sampleRate = rate, Note note = {})
{
    FilterSlot slot;
    slot.prepare();
    return render (slot, settings, input, sampleRate, note);
}

// Steady-state complex response at hz, from a sine of the given amplitude.
Complex measureResponse (const FilterSlot::Settings& settings, double hz, double amplitude = 0.01,
                         double sampleRate = rate, Note note = {})
{
    // At 48 kHz the warm-up is 14400 samples, and the fit covers the 9600 samples (0.2 s) after
    // it.
    const int warmUp = static_cast<int> (0.3 * sampleRate);
    const int length = warmUp + 9600;
    const auto output = renderFresh (settings, sine (hz, sampleRate, length, amplitude), sampleRate, note);
    // The input is amplitude sin(w n) = Re(-j amplitude e^(j w n)).
    return fitTone (output, warmUp, length - warmUp, hz, sampleRate) / Complex (0.0, -amplitude);
}

double measureDb (const FilterSlot::Settings& settings, double hz, double amplitude = 0.01)
{
    return toDb (std::abs (measureResponse (settings, hz, amplitude)));
}

// s of the bilinear transform normalised to a prewarped cutoff.
Complex normalisedS (double hz, double cutoffHz, double sampleRate, double ceilingShare)
{
    // The cutoff is held between 20 Hz and the model's ceiling share of the rate, so 1e6 Hz with
    // share 0.49 at 48 kHz becomes 23520 Hz. At hz equal to the held cutoff, s is exactly j.
    const double limited = cutoffHz < 20.0 ? 20.0 : std::min (cutoffHz, ceilingShare * sampleRate);
    return Complex (0.0, std::tan (pi * hz / sampleRate) / std::tan (pi * limited / sampleRate));
}

Complex svfDesign (double hz, double cutoffHz, double reso, double morph, bool twoStages)
{
    // k is the damping. Reso 0 gives 2, a flat, critically damped pair, and reso 1 gives 2 /
    // 2^5.3, about 0.05, a sharp peak.
    const double k = 1.0 / (0.5 * std::exp2 (5.3 * reso));
    const Complex s = normalisedS (hz, cutoffHz, rate, 0.49);
    const Complex d = s * s + k * s + 1.0;
    const Complex lp = 1.0 / d, bp = s / d, hp = s * s / d;
    // Morph fades low-pass into band-pass over 0 to 0.5 and band-pass into high-pass over 0.5 to
    // 1. Morph 0.25 is the average of low-pass and band-pass, and 0.75 the average of band-pass
    // and high-pass.
    const Complex stage = morph <= 0.5 ? lp + (bp - lp) * (2.0 * morph) : bp + (hp - bp) * ((morph - 0.5) * 2.0);
    // Two equal stages in series square the response, which doubles the slope from 12 to 24 dB per
    // octave.
    return twoStages ? stage * stage : stage;
}

Complex ladderDesign (double hz, double cutoffHz, double reso)
{
    // Four equal one-pole low-passes inside a feedback loop of 4.3 · reso. At the cutoff p⁴ is
    // -0.25, so reso 1 makes the denominator 1 - 1.075 = -0.075. That loop gain above one is what
    // the self-oscillation test relies on.
    const Complex p = 1.0 / (1.0 + normalisedS (hz, cutoffHz, rate, 0.45));
    const Complex p4 = p * p * p * p;
    return p4 / (1.0 + 4.3 * reso * p4);
}

Complex combDesign (double hz, double pitchHz, double reso, double sampleRate = rate)
{
    // The delay in samples is the rate over the pitch, with the pitch held to 25 Hz..0.45 of the
    // rate and the delay to 2..8188 samples. 480 Hz at 48 kHz gives 100 samples, while 25 Hz at
    // 384 kHz asks for 15360 and gets 8188.
    const double delay = std::clamp (sampleRate / std::clamp (pitchHz, 25.0, 0.45 * sampleRate), 2.0, 8188.0);
    const double whole = std::floor (delay), fraction = delay - whole;
    // Reso 0.5 gives 0.49, any negative reso gives 0, and any reso of 1 or more stops at 0.98.
    const double feedback = std::clamp (0.98 * reso, 0.0, 0.98);
    const Complex z = std::polar (1.0, -2.0 * pi * hz / sampleRate);
    // The fractional delay is a linear blend of the two neighbouring whole delays. For example,
    // 333.3 Hz at 48 kHz gives 144.0144 samples, almost all of it on the 144-sample tap.
    const Complex echo = (1.0 - fraction) * std::pow (z, whole) + fraction * std::pow (z, whole + 1.0);
    // The 0.5 is the wet gain: without feedback the comb simply halves its input, which the
    // routing tests build on.
    return 0.5 / (1.0 - feedback * echo);
}

// Five rows of three band frequencies in Hz, valid at a 1000 Hz cutoff; morph moves from the first
// row to the last.
constexpr double vowelTable[5][3] = {
    { 800, 1150, 2900 }, { 400, 1600, 2700 }, { 350, 1700, 2700 }, { 450, 800, 2830 }, { 325, 700, 2700 },
};

std::array<double, 3> formantFrequencies (double cutoffHz, double morph)
{
    const double position = morph * 4.0;
    // The row is capped at 3, so morph 1 lands on the last row with t = 1 instead of reading past
    // the table. Morph 0.3 gives position 1.2, which is row 1 with t 0.2.
    const int row = std::min (static_cast<int> (position), 3);
    const double t = position - row;
    // The cutoff scales every band by a factor held between 0.25 and 4. So 100 Hz and 250 Hz both
    // scale by 0.25, and 8000 Hz acts as 4000 Hz.
    const double scale = std::clamp (cutoffHz / 1000.0, 0.25, 4.0);
    std::array<double, 3> bands {};
    for (int b = 0; b < 3; ++b)
        bands[b] = scale * (vowelTable[row][b] + (vowelTable[row + 1][b] - vowelTable[row][b]) * t);
    return bands;
}

Complex formantDesign (double hz, const std::array<double, 3>& bands, double reso)
{
    // The damping follows the SVF's mapping, with reso squeezed into 0.55..0.95, so even reso 0
    // gives a resonant peak (k about 0.27).
    const double k = 1.0 / (0.5 * std::exp2 (5.3 * (0.55 + 0.4 * reso)));
    // The bands are band-passes weighted 1, 0.7 and 0.4 from the lowest up, and their sum is
    // lifted by 1.2.
    const double weights[3] = { 1.0, 0.7, 0.4 };
    Complex sum = 0.0;
    for (int b = 0; b < 3; ++b)
    {
        const Complex s = normalisedS (hz, bands[b], rate, 0.49);
        sum += weights[b] * s / (s * s + k * s + 1.0);
    }
    return 1.2 * sum;
}

// The resonator bank as designed, without shimmer, with mode frequencies listed for other checks.
struct GlassDesign
{
    // Each mode is y = b·x + a1·y[n-1] + a2·y[n-2]. modeHz keeps each designed frequency from
    // before the 20 Hz..0.45·rate clamp.
    std::vector<double> modeHz, a1, a2, b;
    double normaliser = 0.0;

    GlassDesign (const FilterSlot::Settings& s, double noteHz, double sampleRate = rate)
    {
        // Mode counts outside 4..64 are clamped, which the mode-count test checks through the
        // render.
        const int modes = std::clamp (s.glassModes, 4, 64);
        // Without key tracking the base falls from 440 Hz at size 0 to 55 Hz at size 1, and the
        // stretch falls from 1.15 to 0.85. With a material above 0.5, whose first ratio is 1, size
        // 1 puts the first mode at 55 · 0.85 = 46.75 Hz.
        const double base = s.glassKeytrack ? noteHz : 55.0 * std::pow (2.0, 3.0 * (1.0 - s.glassSize));
        const double stretch = (1.0 - s.glassSize) * 0.3 + 0.85;
        // Damp 1 cuts the decay factor to 0.05, against 1.05 at damp 0.
        const double damping = 1.05 - s.glassDamp;
        const double material = s.glassMaterial;
        for (int j = 0; j < modes; ++j)
        {
            const double n = j + 1;
            double ratio, decay;
            // Both branches meet at material 0.5 with ratio n^1.68 and decay 4, so the material
            // sweep is continuous. Above 0.5 the exponent slides toward 1.05 and the decay toward
            // 0.6; below it the ratio slides toward the stiff 1.32-power curve and the decay
            // toward 2.5.
            if (material > 0.5)
            {
                const double q = (material - 0.5) * 2.0;
                ratio = std::pow (n, 1.68) + (std::pow (n, 1.05) - std::pow (n, 1.68)) * q;
                decay = 4.0 - 3.4 * q;
            }
            else
            {
                const double q = 2.0 * material;
                const double stiff = (1.0 + 0.0035 * n) * std::pow (n, 1.32);
                ratio = stiff + (std::pow (n, 1.68) - stiff) * q;
                decay = 2.5 + 1.5 * q;
            }
            const double w = ratio * stretch * base;
            modeHz.push_back (w);
            // Only the pole angle uses the clamped frequency; modeHz keeps the unclamped one.
            const double omega = 2.0 * pi * (w < 20.0 ? 20.0 : std::min (0.45 * sampleRate, w)) / sampleRate;
            // The decay time in seconds is the design decay times damping, divided by 1 + 0.08·j
            // (so mode 10 takes 1/1.8 of mode 0's time), and never below 10 ms.
            const double t = std::max (decay * damping / (1.0 + 0.08 * j), 0.01);
            // The shorter t is, the smaller the pole radius r and the faster the mode's ring dies.
            const double r = std::exp (-6.907755 / (t * sampleRate));
            a1.push_back (2.0 * r * std::cos (omega));
            a2.push_back (-r * r);
            // The input gain is 2(1 - r), scaled by sin(n·π·pos) and falling with the mode index.
            // Pos 0 zeros every mode and leaves only the dry share.
            b.push_back (2.0 * (1.0 - r) * std::sin (n * pi * s.glassPos) / (1.0 + 0.25 * j));
        }
        // The wet sum is scaled by 2.2/√modes: 4 modes give 1.1, and 64 give 0.275.
        normaliser = 2.2 / std::sqrt (static_cast<double> (modes));
    }

    Complex response (double hz, double mix) const
    {
        const Complex z1 = std::polar (1.0, -2.0 * pi * hz / rate);
        Complex wet = 0.0;
        for (size_t j = 0; j < b.size(); ++j)
            wet += b[j] / (1.0 - a1[j] * z1 - a2[j] * z1 * z1);
        // Evaluates each two-pole at z⁻¹ = e^(-jω), sums them and blends the sum with the dry
        // path. Mix 0 gives unity, and mix 1 gives the normalised bank alone.
        return 1.0 + (normaliser * wet - 1.0) * mix;
    }
};

// The glass bank with its shimmer, straight from the design in double precision: phases seeded
// from FNV-1a 64 of (seed, salt 55 1A 09, 0) and SplitMix64, advanced one 32-sample step per chunk.
std::vector<float> glassReference (const FilterSlot::Settings& s, std::uint64_t seed, const std::vector<float>& input)
{
    // The seed and two further words are hashed byte by byte, lowest byte first.
    std::uint64_t state = 0xCBF29CE484222325ull;
    for (const std::uint64_t word : { seed, std::uint64_t { 0x091A55 }, std::uint64_t { 0 } })
        for (int byte = 0; byte < 8; ++byte)
            state = (state ^ ((word >> (8 * byte)) & 0xFF)) * 0x100000001B3ull;
    // All 64 phases are drawn whatever the mode count, so mode j's phase depends only on the seed.
    float phases[64];
    for (auto& phase : phases)
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 24 bits divided by 2^24 give a phase in [0, 1).
        phase = static_cast<float> (z >> 40) / 16777216.0f;
    }

    // Note 0 is given because the shimmer test turns key tracking off, and then the base comes
    // from size alone.
    const GlassDesign design (s, 0.0);
    const int modes = static_cast<int> (design.b.size());
    std::vector<double> y1 (64, 0.0), y2 (64, 0.0);
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += 32)
    {
        // The phase advance per 32-sample chunk for a 0.5 Hz base rate, about 0.000333 cycles at
        // 48 kHz.
        const float step = static_cast<float> (32.0 / rate) * 0.5f;
        std::vector<double> a1 (modes);
        for (int j = 0; j < modes; ++j)
        {
            // Each chunk moves every phase once before its samples are filtered. The rate factors
            // cycle through 0.7, 0.85, 1, 1.15 and 1.3 with j, and phases wrap back below 1.
            phases[j] += (0.7f + 0.15f * static_cast<float> (j % 5)) * step;
            if (phases[j] >= 1.0f)
                phases[j] -= 1.0f;
            // Full shimmer sways a mode by up to ±0.6 % of its frequency.
            const double hz = design.modeHz[j] * (1.0 + s.glassShimmer * 0.006 * std::sin (2.0 * pi * phases[j]));
            // The radius comes back from a2 = -r², so only the pole angle moves with the shimmer.
            const double r = std::sqrt (-design.a2[j]);
            a1[j] = 2.0 * r * std::cos (2.0 * pi * std::clamp (hz, 20.0, 0.45 * rate) / rate);
        }
        // a1 stays fixed across the chunk, while y1 and y2 carry over from chunk to chunk.
        for (size_t i = start; i < std::min (input.size(), start + 32); ++i)
        {
            double wet = 0.0;
            for (int j = 0; j < modes; ++j)
            {
                const double y = design.b[j] * input[i] + a1[j] * y1[j] + design.a2[j] * y2[j];
                y2[j] = y1[j];
                y1[j] = y;
                wet += y;
            }
            // Each sample is rounded to float, and the slot's output must stay within 0.1 % of
            // this reference's peak.
            output[i] = static_cast<float> (input[i] + (design.normaliser * wet - input[i]) * s.glassMix);
        }
    }
    return output;
}

void expectResponse (const FilterSlot::Settings& settings, const std::vector<double>& frequencies,
                     const std::function<Complex (double)>& design, double toleranceDb, double amplitude = 0.01)
{
    for (const double hz : frequencies)
    {
        SCOPED_TRACE (testing::Message() << hz << " Hz");
        const double expected = toDb (std::abs (design (hz)));
        if (expected < -70.0)
            continue; // below the float noise of a steady-state fit
        // Each measured level must sit within toleranceDb of the design's level at that frequency.
        EXPECT_NEAR (measureDb (settings, hz, amplitude), expected, toleranceDb);
    }
}

// Frequencies from 40 Hz to 19 kHz, dense around 1 kHz, where most cases put the cutoff.
const std::vector<double> sweep { 40, 110, 250, 500, 900, 1000, 1100, 2000, 3500, 6000, 9000, 14000, 19000 };
} // namespace

TEST (FilterSlotSvf, MagnitudeFollowsDesignForEveryMorphAndSlope)
{
    struct Case
    {
        float cutoff, reso, morph;
        bool slope;
    };
    for (const Case c :
         { Case { 1000, 0.0f, 0.0f, true }, Case { 1000, 0.15f, 0.0f, false }, Case { 1000, 0.7f, 0.25f, true },
           Case { 1000, 1.0f, 0.5f, false }, Case { 1000, 0.4f, 0.75f, true }, Case { 300, 0.5f, 1.0f, true },
           Case { 8000, 0.9f, 0.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << "cutoff " << c.cutoff << " reso " << c.reso << " morph " << c.morph
                                         << " 24 dB " << c.slope);
        auto settings = settingsFor (FilterSlot::Model::svf);
        settings.cutoff = c.cutoff;
        settings.reso = c.reso;
        settings.morph = c.morph;
        settings.slope = c.slope;
        expectResponse (
            settings, sweep, [c] (double hz) { return svfDesign (hz, c.cutoff, c.reso, c.morph, c.slope); }, 0.05);
    }
}

TEST (FilterSlotSvf, SlopesAreTwelveAndTwentyFourDecibelsPerOctave)
{
    for (const bool slope : { false, true })
    {
        SCOPED_TRACE (slope);
        auto settings = settingsFor (FilterSlot::Model::svf);
        settings.cutoff = 200.0f;
        settings.reso = 0.0f;
        settings.slope = slope;
        // 1600 and 3200 Hz lie three and four octaves above the 200 Hz cutoff, so the difference
        // is the stopband fall over one octave.
        const double drop = measureDb (settings, 1600.0) - measureDb (settings, 3200.0);
        EXPECT_NEAR (drop, slope ? 24.0 : 12.0, slope ? 0.6 : 0.3);
    }
}

TEST (FilterSlotLadder, SmallSignalMagnitudeFollowsDesign)
{
    for (const float reso : { 0.0f, 0.5f, 0.9f })
        for (const float cutoff : { 150.0f, 1000.0f, 6000.0f })
        {
            SCOPED_TRACE (testing::Message() << "cutoff " << cutoff << " reso " << reso);
            auto settings = settingsFor (FilterSlot::Model::ladder);
            settings.cutoff = cutoff;
            settings.reso = reso;
            // The 0.0005 amplitude keeps the signal small enough for the linear design to apply,
            // within 0.05 dB.
            expectResponse (
                settings, sweep, [=] (double hz) { return ladderDesign (hz, cutoff, reso); }, 0.05, 0.0005);
        }
}

TEST (FilterSlotLadder, FallsTwentyFourDecibelsPerOctave)
{
    auto settings = settingsFor (FilterSlot::Model::ladder);
    settings.cutoff = 200.0f;
    settings.reso = 0.0f;
    EXPECT_NEAR (measureDb (settings, 1600.0, 0.001) - measureDb (settings, 3200.0, 0.001), 24.0, 0.6);
}

TEST (FilterSlotLadder, SelfOscillatesAtCutoffAtFullResonance)
{
    for (const float cutoff : { 220.0f, 1000.0f, 3000.0f })
    {
        SCOPED_TRACE (cutoff);
        auto settings = settingsFor (FilterSlot::Model::ladder);
        settings.cutoff = cutoff;
        settings.reso = 1.0f;
        std::vector<float> input (48000, 0.0f);
        // A single 0.5 impulse starts the oscillation, and at full resonance the loop must keep it
        // going with no further input.
        input[0] = 0.5f;
        FilterSlot slot;
        slot.prepare();
        const auto output = render (slot, settings, input);
        // Rising zero crossings over the last half second give the frequency.
        int crossings = 0, first = -1, last = -1;
        for (int i = 24000; i < 48000; ++i)
            if (output[i - 1] < 0.0f && output[i] >= 0.0f)
            {
                ++crossings;
                if (first < 0)
                    first = i;
                last = i;
            }
        ASSERT_GT (crossings, 2);
        // crossings - 1 whole periods span last - first samples. For example, 21 crossings over
        // 960 samples read as 20 · 48000 / 960 = 1000 Hz.
        const double hz = (crossings - 1) * rate / (last - first);
        EXPECT_NEAR (hz / cutoff, 1.0, 0.03);
        // An RMS above 0.05 over the second half shows that the oscillation is sustained.
        EXPECT_GT (rms (output, 24000, 48000), 0.05);
    }
}

TEST (FilterSlotLadder, PreDriveOfZeroDecibelsLeavesTheInputAlone)
{
    // A loud signal through the ladder at 0 dB drive: the antiderivative and the plain pre-drive
    // both leave it untouched, so the two forms agree.
    const auto input = sine (300.0, rate, 4800, 0.8);
    auto settings = settingsFor (FilterSlot::Model::ladder);
    settings.cutoff = 2000.0f;
    settings.modern = true;
    const auto modern = renderFresh (settings, input);
    settings.modern = false;
    EXPECT_EQ (modern, renderFresh (settings, input));
}

TEST (FilterSlotLadder, AntiAliasedPreDriveMatchesPlainDriveOnSteadyInput)
{
    // Equal successive inputs take the midpoint value tanh(gain x) / gain, the plain pre-drive's value.
    const std::vector<float> input (9600, 0.3f);
    auto settings = settingsFor (FilterSlot::Model::ladder);
    settings.drive = 18.0f;
    settings.cutoff = 500.0f;
    const auto modern = renderFresh (settings, input);
    settings.modern = false;
    const auto plain = renderFresh (settings, input);
    // After 9600 equal samples the two drives must agree to 1e-6.
    EXPECT_NEAR (modern.back(), plain.back(), 1e-6);
    EXPECT_NE (modern[1], plain[1]); // the first step differs: it is anti-aliased
}

TEST (FilterSlotLadder, AntiAliasedPreDriveAliasesLess)
{
    // A 7775 Hz sine driven by 24 dB folds its harmonics back into the band; the ladder is wide
    // open. The window holds whole cycles of every harmonic.
    const double hz = 7775.0;
    const auto input = sine (hz, rate, 14400, 0.9);
    auto settings = settingsFor (FilterSlot::Model::ladder);
    settings.cutoff = 20000.0f;
    settings.reso = 0.0f;
    settings.drive = 24.0f;
    const auto aliasDb = [&] (bool modern)
    {
        settings.modern = modern;
        // The alias level is measured from sample 4800 on.
        return aliasLevelDb (renderFresh (settings, input), hz, 4800, rate);
    };
    const double plain = aliasDb (false), antiAliased = aliasDb (true);
    // Anti-aliasing must lower the folded-back level by more than 6 dB.
    EXPECT_LT (antiAliased, plain - 6.0);
}

TEST (FilterSlotComb, MagnitudeFollowsDesignWithFractionalDelay)
{
    for (const float pitch : { 480.0f, 333.3f, 1234.5f })
        for (const float reso : { 0.3f, 0.9f })
        {
            SCOPED_TRACE (testing::Message() << "pitch " << pitch << " reso " << reso);
            auto settings = settingsFor (FilterSlot::Model::comb);
            settings.cutoff = pitch;
            settings.reso = reso;
            expectResponse (
                settings, { 100, 240, 480, 700, 1000, 2500, 5000 },
                [=] (double hz) { return combDesign (hz, pitch, reso); }, 0.05);
        }
}

TEST (FilterSlotComb, DelayAndFeedbackStayInRange)
{
    struct Case
    {
        double sampleRate;
        float pitch, reso;
        int expectedDelay;
        float expectedFeedback;
    };
    for (const Case c : { Case { 48000.0, 480.0f, 0.5f, 100, 0.49f }, Case { 384000.0, 25.0f, 1.0f, 8188, 0.98f },
                          Case { 384000.0, 5.0f, 3.0f, 8188, 0.98f }, Case { 48000.0, 480.0f, -1.0f, 100, 0.0f } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz rate, pitch " << c.pitch << " reso " << c.reso);
        auto settings = settingsFor (FilterSlot::Model::comb);
        settings.cutoff = c.pitch;
        settings.reso = c.reso;
        std::vector<float> impulse (9000, 0.0f);
        impulse[0] = 1.0f;
        const auto output = renderFresh (settings, impulse, c.sampleRate);
        // Sample 0 is the impulse through the 0.5 wet gain. Nothing follows until the echo at the
        // clamped delay, which carries 0.5 times the clamped feedback: a 5 Hz pitch is first
        // raised to 25 Hz, reso 3 gives 0.98 and reso -1 gives 0.
        EXPECT_FLOAT_EQ (output[0], 0.5f);
        for (int i = 1; i < c.expectedDelay; ++i)
            ASSERT_EQ (output[i], 0.0f) << i;
        EXPECT_FLOAT_EQ (output[c.expectedDelay], 0.5f * c.expectedFeedback);
    }
}

TEST (FilterSlotComb, UnpreparedSlotPassesTheComb)
{
    const auto input = noise (256, 0.5, 3);
    FilterSlot slot;
    // reset alone, with no prepare: the comb must hand the input back unchanged rather than
    // halved.
    slot.reset (0);
    EXPECT_EQ (render (slot, settingsFor (FilterSlot::Model::comb), input), input);
}

TEST (FilterSlotFormant, MagnitudeFollowsTheVowelRows)
{
    struct Case
    {
        float cutoff, morph, reso;
    };
    for (const Case c : { Case { 1000, 0.0f, 0.3f }, Case { 1000, 1.0f, 0.3f }, Case { 1000, 0.3f, 0.8f },
                          Case { 1000, 0.6f, 0.0f }, Case { 4000, 0.0f, 0.5f }, Case { 100, 0.5f, 0.5f } })
    {
        SCOPED_TRACE (testing::Message() << "cutoff " << c.cutoff << " morph " << c.morph << " reso " << c.reso);
        auto settings = settingsFor (FilterSlot::Model::formant);
        settings.cutoff = c.cutoff;
        settings.morph = c.morph;
        settings.reso = c.reso;
        const auto bands = formantFrequencies (c.cutoff, c.morph);
        std::vector<double> frequencies { 150, 600, 2000, 5000 };
        // The three band centres join the fixed frequencies, so each peak is measured as well.
        frequencies.insert (frequencies.end(), bands.begin(), bands.end());
        expectResponse (
            settings, frequencies, [&] (double hz) { return formantDesign (hz, bands, c.reso); }, 0.05);
    }
}

TEST (FilterSlotFormant, MorphWalksTheVowelsAndCutoffScalesThem)
{
    // Morph 1 is U; 0.3 lies 20 % of the way from E to I; 1000 Hz leaves the table as it is.
    const auto u = formantFrequencies (1000.0, 1.0);
    EXPECT_EQ (u, (std::array<double, 3> { 325, 700, 2700 }));
    const auto between = formantFrequencies (1000.0, 0.3);
    EXPECT_NEAR (between[0], 400 + (350 - 400) * 0.2, 1e-9);
    EXPECT_NEAR (between[1], 1600 + (1700 - 1600) * 0.2, 1e-9);

    // The scale stops at 4: cutoff 8000 sounds as 4000.
    const auto input = noise (4800, 0.5, 9);
    auto settings = settingsFor (FilterSlot::Model::formant);
    settings.cutoff = 4000.0f;
    const auto atFour = renderFresh (settings, input);
    settings.cutoff = 8000.0f;
    EXPECT_EQ (renderFresh (settings, input), atFour);
}

TEST (FilterSlotGlass, MagnitudeFollowsTheResonatorBank)
{
    struct Case
    {
        float material, size, position;
        int modes;
        bool keytrack;
        float mix;
    };
    for (const Case c : { Case { 0.0f, 0.5f, 0.3f, 8, false, 1.0f }, Case { 0.5f, 1.0f, 0.45f, 4, false, 1.0f },
                          Case { 0.8f, 0.2f, 0.3f, 24, false, 0.6f }, Case { 0.3f, 0.5f, 0.7f, 12, true, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << "material " << c.material << " size " << c.size << " modes " << c.modes);
        auto settings = settingsFor (FilterSlot::Model::glass);
        settings.glassMaterial = c.material;
        settings.glassSize = c.size;
        settings.glassPos = c.position;
        settings.glassModes = c.modes;
        settings.glassKeytrack = c.keytrack;
        settings.glassMix = c.mix;
        settings.glassDamp = 1.0f; // 10 ms decays: steady state within the warm-up
        const double noteHz = 330.0;
        // The design takes the 330 Hz note when key tracking is on, and the render is given the
        // same note.
        const GlassDesign design (settings, noteHz);
        std::vector<double> frequencies { 60, 500, 3000 };
        for (size_t j = 0; j < std::min<size_t> (4, design.modeHz.size()); ++j)
            frequencies.push_back (std::max (20.0, design.modeHz[j]));
        for (const double hz : frequencies)
        {
            SCOPED_TRACE (hz);
            const double measured = toDb (std::abs (measureResponse (settings, hz, 0.01, rate, { noteHz, 64.0 })));
            EXPECT_NEAR (measured, toDb (std::abs (design.response (hz, c.mix))), 0.05);
        }
    }
}

TEST (FilterSlotGlass, LowestModeFollowsSizeOrNote)
{
    auto settings = settingsFor (FilterSlot::Model::glass);
    settings.glassKeytrack = false;
    settings.glassMaterial = 0.7f;
    settings.glassSize = 1.0f;
    // Material 0.7 makes the first ratio exactly 1, so the first mode is base times stretch.
    EXPECT_DOUBLE_EQ (GlassDesign (settings, 0.0).modeHz[0], 55.0 * 0.85);
    settings.glassSize = 0.0f;
    EXPECT_DOUBLE_EQ (GlassDesign (settings, 0.0).modeHz[0], 440.0 * 1.15);

    // The designed lowest mode is where the bank rings: the impulse response's spectrum peaks
    // there (the next mode lies at least 2.5 times higher).
    settings.glassModes = 4;
    settings.glassDamp = 0.0f;
    settings.glassMix = 1.0f;
    for (const bool keytrack : { false, true })
    {
        SCOPED_TRACE (keytrack);
        settings.glassKeytrack = keytrack;
        const double noteHz = 97.0;
        // Size stays at 0 from above, so the stretch is 1.15 in both cases and only the base
        // changes.
        const double expected = keytrack ? noteHz * 1.15 : 440.0 * 1.15;
        std::vector<float> input (96000, 0.0f);
        input[0] = 1.0f;
        const auto output = renderFresh (settings, input, rate, { noteHz, 50.0 });
        double peakHz = 0.0, peak = 0.0;
        // A ±10 % search in 0.1 % steps; the peak must fall within 0.2 % of the designed mode.
        for (double hz = 0.9 * expected; hz < 1.1 * expected; hz += 0.001 * expected)
        {
            const double magnitude = spectrumMagnitude (output, 0, 96000, hz, rate);
            if (magnitude > peak)
            {
                peak = magnitude;
                peakHz = hz;
            }
        }
        EXPECT_NEAR (peakHz / expected, 1.0, 0.002);
    }
}

TEST (FilterSlotGlass, ShimmerFollowsTheSeededPhases)
{
    auto settings = settingsFor (FilterSlot::Model::glass);
    settings.glassModes = 16;
    settings.glassShimmer = 1.0f;
    settings.glassDamp = 0.6f;
    settings.glassMaterial = 0.3f;
    settings.glassSize = 0.4f;
    settings.glassKeytrack = false;
    settings.glassMix = 0.8f;
    const auto input = noise (9600, 0.2, 30);
    for (const std::uint64_t seed : { 0ull, 1ull, 0xDEADBEEFull })
    {
        SCOPED_TRACE (seed);
        FilterSlot slot;
        slot.prepare();
        // reset after prepare sets the seed that drives the shimmer phases.
        slot.reset (seed);
        const auto output = render (slot, settings, input);
        const auto expected = glassReference (settings, seed, input);
        const auto other = glassReference (settings, seed + 1, input);
        double peak = 0.0, error = 0.0, difference = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
        {
            peak = std::max (peak, static_cast<double> (std::abs (expected[i])));
            error = std::max (error, static_cast<double> (std::abs (output[i] - expected[i])));
            difference = std::max (difference, static_cast<double> (std::abs (other[i] - expected[i])));
        }
        // The slot must match its own seed's reference to within 0.1 % of the peak, yet differ
        // from the next seed's reference by more than 2 %.
        EXPECT_LT (error, 1e-3 * peak);
        EXPECT_GT (difference, 2e-2 * peak); // another seed is clearly another sound
    }
}

TEST (FilterSlotGlass, PositionZeroLeavesOnlyTheDryShare)
{
    const auto input = noise (2048, 0.5, 4);
    auto settings = settingsFor (FilterSlot::Model::glass);
    settings.glassPos = 0.0f;
    settings.glassMix = 0.25f;
    const auto output = renderFresh (settings, input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ (output[i], input[i] * 0.75f) << i;
}

TEST (FilterSlotGlass, ModeCountIsLimitedToFourAndSixtyFour)
{
    const auto input = noise (4096, 0.5, 5);
    auto settings = settingsFor (FilterSlot::Model::glass);
    settings.glassShimmer = 0.5f;
    // Each count outside 4..64 must render exactly like the limit it clamps to.
    for (const auto& [outside, inside] :
         { std::pair { 3, 4 }, std::pair { -7, 4 }, std::pair { 65, 64 }, std::pair { 1000, 64 } })
    {
        SCOPED_TRACE (outside);
        settings.glassModes = inside;
        const auto expected = renderFresh (settings, input);
        settings.glassModes = outside;
        EXPECT_EQ (renderFresh (settings, input), expected);
    }
}

TEST (FilterSlotGlass, SeedsGiveTheirOwnShimmerAndAModelChangeReseedsWithZero)
{
    const auto input = noise (9600, 0.5, 6);
    auto settings = settingsFor (FilterSlot::Model::glass);
    settings.glassShimmer = 1.0f;
    const auto renderSeeded = [&] (std::uint64_t seed)
    {
        FilterSlot slot;
        slot.prepare();
        slot.reset (seed);
        return render (slot, settings, input);
    };
    EXPECT_NE (renderSeeded (1), renderSeeded (2));
    // The same seed must render identically twice.
    EXPECT_EQ (renderSeeded (0), renderSeeded (0));

    // Seeded 77, running the SVF; the change to glass clears everything and reseeds with 0. Once
    // the output fade is over the render equals a slot reset with seed 0 that starts on glass.
    FilterSlot changed;
    changed.prepare();
    changed.reset (77);
    render (changed, settingsFor (FilterSlot::Model::svf), noise (640, 0.5, 7));
    const auto afterChange = render (changed, settings, input);
    const auto fresh = renderSeeded (0);
    // Up to fadeEnd the output fade of the model change still shapes the render; from there on
    // every sample must match exactly.
    const int fadeEnd = static_cast<int> (FilterSlot::modelChangeFadeSeconds * rate);
    for (size_t i = static_cast<size_t> (fadeEnd); i < input.size(); ++i)
        ASSERT_EQ (afterChange[i], fresh[i]) << i;
}

TEST (FilterSlot, KeytrackFollowsTheNoteAboutSixty)
{
    const auto input = noise (4096, 0.5, 8);
    for (const auto model :
         { FilterSlot::Model::svf, FilterSlot::Model::ladder, FilterSlot::Model::comb, FilterSlot::Model::formant })
    {
        SCOPED_TRACE (modelOf (model));
        auto settings = settingsFor (model);
        settings.cutoff = 700.0f;
        settings.reso = 0.6f;
        settings.morph = 0.3f;
        const auto atCutoff = renderFresh (settings, input);

        settings.keytrack = 0.7f;
        // At note 60 key tracking moves nothing, whatever its amount.
        EXPECT_EQ (renderFresh (settings, input, rate, { 523.25, 60.0 }), atCutoff);

        settings.keytrack = 1.0f;
        // Full tracking at note 72, one octave up, must equal a fixed cutoff of twice 700 Hz.
        const auto tracked = renderFresh (settings, input, rate, { 523.25, 72.0 });
        settings.keytrack = 0.0f;
        settings.cutoff = 1400.0f;
        EXPECT_EQ (tracked, renderFresh (settings, input));
    }
}

TEST (FilterSlot, CutoffIsLimitedPerModel)
{
    const auto input = noise (4096, 0.5, 10);
    struct Case
    {
        FilterSlot::Model model;
        float outside, limit;
    };
    // Each value outside the range must render exactly like the model's limit: 20 Hz to 0.49 of
    // the rate for the SVF, 20 Hz to 0.45 for the ladder and 25 Hz to 0.45 for the comb. For the
    // formant, the 0.25 scale floor makes 20 Hz sound like 250 Hz.
    for (const Case c :
         { Case { FilterSlot::Model::svf, 3.0f, 20.0f }, Case { FilterSlot::Model::svf, 1e6f, 0.49f * 48000.0f },
           Case { FilterSlot::Model::ladder, -50.0f, 20.0f },
           Case { FilterSlot::Model::ladder, 30000.0f, 0.45f * 48000.0f },
           Case { FilterSlot::Model::comb, 10.0f, 25.0f }, Case { FilterSlot::Model::comb, 1e5f, 0.45f * 48000.0f },
           Case { FilterSlot::Model::formant, 20.0f, 250.0f } })
    {
        SCOPED_TRACE (testing::Message() << "model " << modelOf (c.model) << " cutoff " << c.outside);
        auto settings = settingsFor (c.model);
        settings.reso = 0.5f;
        settings.cutoff = c.limit;
        const auto expected = renderFresh (settings, input);
        settings.cutoff = c.outside;
        EXPECT_EQ (renderFresh (settings, input), expected);
    }
}

TEST (FilterSlot, MixBlendsDryAndWet)
{
    const auto input = noise (2048, 0.5, 11);
    for (const auto model :
         { FilterSlot::Model::svf, FilterSlot::Model::ladder, FilterSlot::Model::comb, FilterSlot::Model::formant })
    {
        SCOPED_TRACE (modelOf (model));
        auto settings = settingsFor (model);
        settings.cutoff = 900.0f;
        const auto wet = renderFresh (settings, input);
        settings.mix = 0.3f;
        const auto mixed = renderFresh (settings, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (mixed[i], input[i] + (wet[i] - input[i]) * 0.3f, 1e-6f) << i;
    }
}

TEST (FilterSlot, OffOrUnknownModelPassesTheSignal)
{
    const auto input = noise (1024, 0.5, 12);
    auto settings = settingsFor (FilterSlot::Model::ladder);
    settings.on = false;
    EXPECT_EQ (renderFresh (settings, input), input);
    // Model numbers outside the five models pass the input exactly, as a slot that is off does.
    for (const int model : { -1, 5, 99 })
    {
        settings.on = true;
        settings.model = model;
        EXPECT_EQ (renderFresh (settings, input), input);
    }
}

TEST (FilterSlot, ModelChangeRestartsWithoutAClick)
{
    // A low sine through one model, then a change at a chunk boundary: the first samples after it
    // step no further than the signal does before and long after the change.
    const int change = 9600;
    const auto input = sine (220.0, rate, change + 9600, 0.5);
    const auto models = { FilterSlot::Model::svf, FilterSlot::Model::ladder, FilterSlot::Model::comb,
                          FilterSlot::Model::formant, FilterSlot::Model::glass };
    for (const auto from : models)
        for (const auto to : models)
        {
            if (from == to)
                continue;
            SCOPED_TRACE (testing::Message() << modelOf (from) << " -> " << modelOf (to));
            FilterSlot slot;
            slot.prepare();
            auto settings = settingsFor (from);
            settings.cutoff = 1500.0f;
            settings.reso = 0.3f;
            settings.glassDamp = 0.9f;
            std::vector<float> output (input.begin(), input.begin() + change);
            // The change falls at sample 9600, a multiple of 32, so it lands on a chunk boundary,
            // and the slot keeps its state between the two renders.
            output = render (slot, settings, output);
            settings.model = modelOf (to);
            std::vector<float> after (input.begin() + change, input.end());
            after = render (slot, settings, after);
            output.insert (output.end(), after.begin(), after.end());

            // The signal's own steps: the old model's before the change, and the new model's when it
            // starts from rest on the same input.
            const auto freshStart = renderFresh (settings, std::vector<float> (input.begin() + change, input.end()));
            // The allowed step is the largest of three: the old output just before the change, the
            // new model starting from rest, and the input itself.
            const double own = std::max ({ largestStep (output, change - 2400, change),
                                           largestStep (freshStart, 1, 4800), largestStep (input, 1, change) });
            // In the 480 samples (10 ms) after the change, no step may exceed that allowance by
            // more than 10 %.
            EXPECT_LE (largestStep (output, change - 1, change + 480), 1.1 * own);
        }
}

TEST (FilterSlot, ResetReproducesARender)
{
    const auto input = noise (3000, 0.5, 13);
    for (int model = 0; model < 5; ++model)
    {
        SCOPED_TRACE (model);
        auto settings = settingsFor (static_cast<FilterSlot::Model> (model));
        settings.glassShimmer = 0.4f;
        settings.reso = 0.8f;
        FilterSlot slot;
        slot.prepare();
        // Resetting to the same seed must reproduce the first render exactly, with reso 0.8 and
        // shimmer included.
        slot.reset (42);
        const auto first = render (slot, settings, input);
        slot.reset (42);
        EXPECT_EQ (render (slot, settings, input), first);
    }
}

TEST (FilterSlot, SplittingABlockChangesNothing)
{
    const auto input = noise (32, 0.5, 14);
    for (int model = 0; model < 5; ++model)
    {
        SCOPED_TRACE (model);
        const auto settings = settingsFor (static_cast<FilterSlot::Model> (model));
        const auto run = [&] (std::initializer_list<int> pieces)
        {
            FilterSlot slot;
            slot.prepare();
            render (slot, settingsFor (FilterSlot::Model::svf), noise (64, 0.5, 15)); // a model change just before
            std::vector<float> left = input, right = input;
            slot.update (settings, 261.63, 60.0, rate);
            int start = 0;
            for (const int n : pieces)
            {
                slot.processBlock (left.data() + start, right.data() + start, n, settings);
                start += n;
            }
            return left;
        };
        // Pieces of 7, 0, 1 and 24 samples, an empty one among them, must give the same block as
        // one piece of 32.
        EXPECT_EQ (run ({ 7, 0, 1, 24 }), run ({ 32 }));
    }
}

TEST (FilterSlot, ExtremeSettingsStayFiniteAndBoundedForTenSecondsOfNoise)
{
    const auto input = noise (static_cast<int> (10 * rate), 1.0, 16);
    struct Case
    {
        FilterSlot::Model model;
        float cutoff, reso, drive;
        double bound;
    };
    // The bounds: the driven ladder stays under 2, the glass bank with 64 undamped modes under
    // 1000, and the others under 100.
    for (const Case c : { Case { FilterSlot::Model::svf, 5000.0f, 1.0f, 0.0f, 100.0 },
                          Case { FilterSlot::Model::ladder, 800.0f, 1.0f, 24.0f, 2.0 },
                          Case { FilterSlot::Model::comb, 25.0f, 1.0f, 0.0f, 100.0 },
                          Case { FilterSlot::Model::formant, 1e5f, 1.0f, 0.0f, 100.0 },
                          Case { FilterSlot::Model::glass, 20.0f, 1.0f, 0.0f, 1000.0 } })
    {
        SCOPED_TRACE (modelOf (c.model));
        auto settings = settingsFor (c.model);
        settings.cutoff = c.cutoff;
        settings.reso = c.reso;
        settings.drive = c.drive;
        settings.glassModes = 64;
        settings.glassDamp = 0.0f;
        settings.glassMaterial = 0.0f;
        settings.glassSize = 1.0f;
        settings.glassKeytrack = false;
        settings.glassShimmer = 1.0f;
        const auto output = renderFresh (settings, input);
        double peak = 0.0;
        for (const float y : output)
        {
            ASSERT_TRUE (std::isfinite (y));
            peak = std::max (peak, static_cast<double> (std::abs (y)));
        }
        EXPECT_LT (peak, c.bound);
        // No slow growth: the last second is no louder than the second second.
        EXPECT_LT (rms (output, 9 * 48000, 10 * 48000), 1.5 * rms (output, 48000, 2 * 48000));
    }
}

TEST (FilterSlot, UpdateAndProcessNeverAllocate)
{
    FilterSlot slot;
    slot.prepare();
    std::vector<float> left = noise (32, 0.5, 17), right = left;
    vesk::test::AllocationGuard guard;
    // Six passes over five models: the sixth pass returns to the first model, so every pass
    // changes the model, and reset also runs inside the guard.
    for (int model = 0; model < 6; ++model)
    {
        auto settings = settingsFor (static_cast<FilterSlot::Model> (model % 5));
        settings.glassShimmer = 0.3f;
        settings.drive = 6.0f;
        settings.cutoff = 300.0f + 100.0f * static_cast<float> (model);
        slot.update (settings, 200.0, 55.0, rate);
        slot.processBlock (left.data(), right.data(), 32, settings);
        slot.reset (static_cast<std::uint64_t> (model));
    }
    // clean() must report no allocation across every update, processBlock and reset above.
    EXPECT_TRUE (guard.clean());
}
