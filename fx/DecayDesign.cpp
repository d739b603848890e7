// Decay design of the reverb lines: fit, fallback, glide and safety trim.
#include "fx/DecayDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corra::dsp
{
namespace
{
    constexpr int numStages = DecayDesign::Cascade::numStages;
    constexpr int numBands = DecayDesign::numBands;

    // A change below these is inaudible in the decay and not worth a redesign.
    constexpr float decayChangeShare = 0.002f;
    // The size test is absolute, while decayChangeShare is relative: 0.2 % of the cached decay, so
    // 0.004 s for a 2 s decay.
    constexpr float sizeChange = 0.002f;
    // A fit stops once every band is within 0.05 dB of the level it wants.
    constexpr float fitToleranceDb = 0.05f;
    // Share of the remaining distance the applied gains close per call: a redesign fades in over a few calls.
    constexpr float glideShare = 0.35f;
    // After a full design, a line's countdown starts here and must reach 0 before that line may
    // take another full design.
    constexpr int callsBetweenFullDesigns = 3;

    // Bounds clampGains applies: each shelf gain stays within ±shelf, and the broadband gain in
    // the slot after the shelves stays within broadLow to broadHigh.
    struct Limits
    {
        float shelf, broadLow, broadHigh;
    };
    constexpr Limits quickStart{ 24.0f, -60.0f, 24.0f };
    constexpr Limits quickSteps{ 30.0f, -30.0f, 30.0f };
    constexpr Limits fullLimits{ 48.0f, -90.0f, 30.0f };

    using Errors = std::array<double, numBands>;

    // Power of one section at a probe, floored at -240 dB.
    double sectionPower (const DecayDesign::Cascade& cascade, const DecayDesign::Cascade::Stage& s, size_t j) noexcept
    {
        const auto probe = static_cast<int> (j);
        const double c1 = cascade.probeCos (probe), c2 = cascade.probeCos2 (probe);
        const double s1 = cascade.probeSin (probe), s2 = cascade.probeSin2 (probe);
        // br and bi are the real and imaginary parts of b0 + b1·e^(∓jw) + b2·e^(∓2jw) at the
        // probe, and ar and ai the same for the poles with a0 of 1. Their squared magnitudes give
        // the power ratio.
        const auto br = s.b0 + s.b1 * c1 + s.b2 * c2;
        const auto bi = s.b1 * s1 + s.b2 * s2;
        const auto ar = 1.0 + s.a1 * c1 + s.a2 * c2;
        const auto ai = s.a1 * s1 + s.a2 * s2;
        // Floor values of 1e-24 keep a zero denominator or numerator from giving infinity or
        // −infinity once the result is converted to dB.
        return std::max (1e-24, (br * br + bi * bi) / std::max (1e-24, ar * ar + ai * ai));
    }

    DecayDesign::Cascade::Stage shelfOf (const DecayDesign::Cascade& cascade, size_t k, float gainDb) noexcept
    {
        const auto stage = static_cast<int> (k);
        // Each stage's shelf uses that stage's own corner, taken from the cascade's stored cosine
        // and sine.
        return DecayDesign::Cascade::lowShelf (gainDb, cascade.cornerCos (stage), cascade.cornerSin (stage));
    }

    double fitErrors (const DecayDesign::Cascade& cascade, const DecayDesign::Gains& gains,
                      const DecayDesign::Gains& wanted, Errors& errors) noexcept
    {
        double worst = 0.0;
        for (size_t j = 0; j < numBands; ++j)
        {
            // A positive error means the cascade loses more per pass than wanted at that probe.
            // The function returns the largest absolute error.
            errors[j] =
                static_cast<double> (wanted[j]) - DecayDesign::levelAtProbe (cascade, gains, static_cast<int> (j));
            worst = std::max (worst, std::abs (errors[j]));
        }
        return worst;
    }

    void clampGains (DecayDesign::Gains& g, const Limits& limits) noexcept
    {
        for (size_t k = 0; k < numStages; ++k)
            g[k] = std::clamp (g[k], -limits.shelf, limits.shelf);
        g[numStages] = std::clamp (g[numStages], limits.broadLow, limits.broadHigh);
    }

    // One damped Gauss-Newton step: solve (J'J + 0.02 I) d = J'e with J from +-0.25 dB shelf differences.
    void gaussNewtonStep (const DecayDesign::Cascade& cascade, DecayDesign::Gains& g, const Errors& e,
                          const Limits& limits) noexcept
    {
        // Column k is the change in dB at each probe per dB of shelf k. The central difference
        // over 0.5 dB is 10·log10(Pup/Pdown)/0.5, which is 20·log10. Only this section's power
        // enters, because the other sections cancel in the ratio.
        std::array<std::array<double, numBands>, numBands> jacobian{};
        for (size_t k = 0; k < numStages; ++k)
        {
            const auto up = shelfOf (cascade, k, g[k] + 0.25f);
            const auto down = shelfOf (cascade, k, g[k] - 0.25f);
            for (size_t j = 0; j < numBands; ++j)
                jacobian[j][k] = 20.0 * std::log10 (sectionPower (cascade, up, j) / sectionPower (cascade, down, j));
        }
        // The broadband gain adds directly to every band's dB level, so its column is all ones.
        for (size_t j = 0; j < numBands; ++j)
            jacobian[j][numStages] = 1.0;

        DecayDesign::Cascade::Matrix normal{}, inverse{};
        std::array<double, numBands> rhs{};
        for (size_t r = 0; r < numBands; ++r)
        {
            for (size_t c = 0; c < numBands; ++c)
            {
                // The 0.02 on the diagonal damps the step and keeps the normal matrix invertible
                // when two shelf columns are nearly alike.
                double sum = r == c ? 0.02 : 0.0;
                for (size_t j = 0; j < numBands; ++j)
                    sum += jacobian[j][r] * jacobian[j][c];
                normal[r][c] = static_cast<float> (sum);
            }
            for (size_t j = 0; j < numBands; ++j)
                rhs[r] += jacobian[j][r] * e[j];
        }
        DecayDesign::Cascade::invert (normal, inverse);

        for (size_t r = 0; r < numBands; ++r)
        {
            double delta = 0.0;
            for (size_t c = 0; c < numBands; ++c)
                delta += static_cast<double> (inverse[r][c]) * rhs[c];
            // A single step moves any gain by at most 6 dB before the limits are applied.
            g[r] += static_cast<float> (std::clamp (delta, -6.0, 6.0));
        }
        clampGains (g, limits);
    }

    DecayDesign::Gains startingGains (const DecayDesign::Gains& wanted, const Limits& limits) noexcept
    {
        DecayDesign::Gains g{};
        // Initial guess: shelf k takes the drop from band k to band k+1, and the broadband gain
        // takes the last band's level. For example, wanted −2 and −3 dB in the first two bands
        // give g[0] = 1.
        for (size_t k = 0; k < numStages; ++k)
            g[k] = wanted[k] - wanted[k + 1];
        g[numStages] = wanted[numStages];
        clampGains (g, limits);
        return g;
    }

    float highest (const DecayDesign::Gains& levels) noexcept
    {
        return *std::max_element (levels.begin(), levels.end());
    }
} // namespace

double DecayDesign::levelAtProbe (const Cascade& cascade, const Gains& gains, int probe) noexcept
{
    // The section powers multiply across the cascade, so their product in dB plus the broadband
    // gain gives the level at this probe.
    double product = 1.0;
    for (size_t k = 0; k < numStages; ++k)
        product *= sectionPower (cascade, shelfOf (cascade, k, gains[k]), static_cast<size_t> (probe));
    return static_cast<double> (gains[numStages]) + 10.0 * std::log10 (product);
}

DecayDesign::Gains DecayDesign::passLevels (float loopSeconds, const std::array<float, numBands>& decay) noexcept
{
    Gains levels{};
    for (size_t b = 0; b < numBands; ++b)
        levels[b] = -60.0f * loopSeconds / std::max (0.05f, decay[b]);
    return levels;
}

DecayDesign::Gains DecayDesign::quickDesign (const Cascade& cascade, const Gains& wanted) noexcept
{
    auto g = startingGains (wanted, quickStart);
    Errors errors{};
    // At most four steps are taken. The error is checked before each step, so the result of the
    // fourth step is returned without being checked.
    for (int step = 0; step < 4; ++step)
    {
        if (fitErrors (cascade, g, wanted, errors) < fitToleranceDb)
            break;
        gaussNewtonStep (cascade, g, errors, quickSteps);
    }
    return g;
}

DecayDesign::Gains DecayDesign::fullDesign (const Cascade& cascade, const Gains& wanted) noexcept
{
    auto g = startingGains (wanted, fullLimits);
    auto best = g;
    auto bestError = std::numeric_limits<double>::infinity();
    int stalls = 0;
    Errors errors{};
    for (int steps = 0;; ++steps)
    {
        const auto worst = fitErrors (cascade, g, wanted, errors);
        // A new best needs a worst error at least 1 % lower. Three iterations without that stop
        // the search, and the steps == 5 test allows at most five steps, so best may come from an
        // earlier iterate than g.
        if (worst < 0.99 * bestError)
        {
            best = g;
            bestError = worst;
            stalls = 0;
        }
        else if (++stalls >= 3)
            break;
        if (steps == 5 || worst < fitToleranceDb)
            break;
        gaussNewtonStep (cascade, g, errors, fullLimits);
    }

    // Whatever the fit reached, no band may ring longer than the slowest wanted one.
    const auto ceiling = std::min (-0.001f, std::max (-1000.0f, highest (wanted)));
    const auto polys = cascade.powerPolys (best);
    Gains bound{};
    cascade.bandBoundsDb (polys, false, bound, nullptr);
    // Each further check runs only if the previous one still reports a level above the ceiling.
    // Only bandPeaksDb's result can lower the gain.
    if (highest (bound) > ceiling)
    {
        cascade.bandBoundsDb (polys, true, bound, nullptr);
        if (highest (bound) > ceiling)
        {
            cascade.bandPeaksDb (best, bound);
            const auto peak = highest (bound);
            // Lowering the broadband gain shifts every band by the same amount, so a peak 0.4 dB
            // over the ceiling is cut by exactly 0.4 dB and then sits on it.
            if (peak > ceiling)
                best[numStages] -= peak - ceiling;
        }
    }
    return best;
}

void DecayDesign::reset() noexcept
{
    // With wasRequested false, the next update counts as a first request: every line is
    // redesigned, and countdowns and budget are ignored.
    lines.fill (Line{});
    cachedDecay.fill (-1.0f);
    cachedSize = -1.0f;
    wasRequested = false;
    startLine = 0;
}

void DecayDesign::update (const std::array<float, numBands>& bandDecaySeconds, float effectiveSize,
                          const Geometry& geometry, Cascades& cascades) noexcept
{
    const auto isFirstRequest = !wasRequested;
    // A redesign is needed on the first request, when the size moves by more than 0.002, or when
    // any band's decay moves by more than 0.2 % of its cached value.
    auto hasChanged = isFirstRequest || std::abs (effectiveSize - cachedSize) > sizeChange;
    for (size_t b = 0; b < numBands; ++b)
        hasChanged = hasChanged || std::abs (bandDecaySeconds[b] - cachedDecay[b]) > decayChangeShare * cachedDecay[b];
    if (hasChanged)
    {
        cachedDecay = bandDecaySeconds;
        cachedSize = effectiveSize;
        wasRequested = true;
        // A change marks every line pending and clears deferrals, so older waiting designs are
        // replaced by the new request.
        for (auto& line : lines)
        {
            line.isPending = true;
            line.isDeferred = false;
        }
    }

    // Lines are visited from the one after the last full design, so expensive designs take turns.
    auto hasBudget = true;
    const auto firstVisited = startLine;
    for (int visit = 0; visit < numLines; ++visit)
    {
        const auto i = static_cast<size_t> ((firstVisited + visit) % numLines);
        auto& line = lines[i];
        // Every visited line's countdown drops each call, but eligibility uses the value from
        // before the drop. After a full design sets it to 3, the line becomes eligible again on
        // the fourth call after.
        const auto countdownBefore = line.countdown;
        if (line.countdown > 0)
            --line.countdown;
        // Only one full design fits in each call's budget, except on a first request, when every
        // line may take one.
        const auto isEligible = (countdownBefore < 1 && hasBudget) || isFirstRequest;
        // Lines that are no longer pending are skipped. Deferred lines wait, without a new quick
        // design, until they become eligible.
        if (!line.isPending || (line.isDeferred && !isEligible))
            continue;

        const auto& cascade = cascades[i];
        // A pass through the loop lasts the size-scaled base length plus the allpass length, in
        // seconds.
        const auto loopSeconds =
            (geometry.baseLength[i] * cachedSize + static_cast<float> (geometry.allpassLength[i])) /
            static_cast<float> (geometry.sampleRate);
        const auto wanted = passLevels (loopSeconds, cachedDecay);
        const auto quick = quickDesign (cascade, wanted);
        // The quick fit is kept unless ringsTooLong rejects it. A rejected line with no budget is
        // deferred and keeps its old target.
        if (!cascade.ringsTooLong (wanted, quick))
        {
            line.target = quick;
            line.isPending = false;
            line.isDeferred = false;
        }
        else if (!isEligible)
        {
            line.isDeferred = true;
        }
        else
        {
            line.target = fullDesign (cascade, wanted);
            line.isPending = false;
            line.isDeferred = false;
            line.countdown = callsBetweenFullDesigns;
            // The next call starts visiting at the following line, and hasBudget stops any second
            // full design in this call.
            startLine = static_cast<int> ((i + 1) % numLines);
            hasBudget = false;
        }
    }

    for (size_t i = 0; i < numLines; ++i)
    {
        auto& line = lines[i];
        auto& cascade = cascades[i];
        for (size_t b = 0; b < numBands; ++b)
            line.applied[b] += glideShare * (line.target[b] - line.applied[b]);
        // The trim is recomputed only when the gains actually moved; once the glide stops changing
        // the floats, the earlier trim is kept.
        if (line.applied != line.lastApplied)
        {
            line.lastApplied = line.applied;
            commitTrim (line, cascade);
        }
        for (size_t k = 0; k < numStages; ++k)
            cascade.setStage (static_cast<int> (k), shelfOf (cascade, k, line.applied[k]));
        // The output gain is the broadband gain minus the trim, converted from dB to linear.
        cascade.setOutputGain (std::pow (10.0f, (line.applied[numStages] - line.trimDb) / 20.0f));
    }
}

// A glide between two designs can pass through gain sets that ring; the trim pulls such a set's peak down to
// the peak of the design it is heading for.
void DecayDesign::commitTrim (Line& line, const Cascade& cascade) const noexcept
{
    // The trim stays 0 as soon as any check shows the applied set's level is below 0 dB, or for
    // the log-grid check, below −0.5 dB.
    line.trimDb = 0.0f;
    const auto polys = cascade.powerPolys (line.applied);
    if (cascade.wholeBandBoundDb (polys) < 0.0)
        return;
    Gains levels{};
    cascade.bandBoundsDb (polys, false, levels, nullptr);
    if (highest (levels) < 0.0f)
        return;
    cascade.bandBoundsDb (polys, true, levels, nullptr);
    if (highest (levels) < 0.0f)
        return;
    if (cascade.logGridPeakDb (polys) < -0.5)
        return;
    cascade.bandPeaksDb (line.applied, levels);
    const auto peak = highest (levels);
    if (peak < 0.0f)
        return;
    cascade.bandPeaksDb (line.target, levels);
    // For example, an applied peak of +0.3 dB heading for a target peak of −0.2 dB gives a 0.5 dB
    // trim. The target peak is capped at −0.001 dB, so the trimmed peak always lands below 0.
    line.trimDb = peak - std::min (-0.001f, highest (levels));
}
} // namespace corra::dsp
