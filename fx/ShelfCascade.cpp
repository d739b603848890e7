// Design and response maths of the reverb's six-band shelving loop filter.
#include "fx/ShelfCascade.h"

#include <algorithm>
#include <limits>

namespace corra::dsp
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double pi = 3.141592653589793;
    // tiny guards against division by zero and is the smallest power passed to log10, so toDb
    // never returns below -3000 dB.
    constexpr double tiny = 1e-300;

    // 2·sin²(w/2) equals 1 - cos w, which maps 0..π onto 0..2 (DC is 0, Nyquist is 2). A biquad's
    // power response is a ratio of quadratics in this y, and the rest of the file relies on that.
    double yOfAngle (double w) noexcept
    {
        const auto s = std::sin (0.5 * w);
        return 2.0 * s * s;
    }

    // Horner evaluation of p[0] + p[1]·y + p[2]·y².
    double evaluate (const std::array<double, 3>& p, double y) noexcept { return p[0] + (p[1] + p[2] * y) * y; }

    // Power ratio of one stage with the numerator clamped to >= 0, as the bounds use it.
    template <typename Polys> double stagePower (const Polys& polys, size_t k, double y) noexcept
    {
        return std::max (evaluate (polys.num[k], y), 0.0) / std::max (evaluate (polys.den[k], y), tiny);
    }

    // Roots in (0, 2) of the derivative of num / den: where a stage's power response turns.
    template <typename Polys> int stationaryPoints (const Polys& polys, size_t k, std::array<double, 2>& roots) noexcept
    {
        const auto& n = polys.num[k];
        const auto& d = polys.den[k];
        // Setting (N/D)' = 0 leaves N'D - ND' = 0. Its cubic terms cancel, which leaves the
        // quadratic qa·y² + qb·y + qc.
        const auto qa = n[2] * d[1] - n[1] * d[2];
        const auto qb = 2.0 * (n[2] * d[0] - n[0] * d[2]);
        const auto qc = n[1] * d[0] - n[0] * d[1];
        const auto disc = qb * qb - 4.0 * qa * qc;
        if (disc < 0.0)
            return 0;
        // The sign-matched q avoids cancellation between nearly equal terms. The two roots are
        // then q/qa and qc/q, and a zero divisor yields -1, which the range test drops.
        const auto q = -0.5 * (qb + (qb >= 0.0 ? 1.0 : -1.0) * std::sqrt (disc));
        const double candidates[2] = { qa != 0.0 ? q / qa : -1.0, q != 0.0 ? qc / q : -1.0 };
        int count = 0;
        // Only roots strictly inside (0, 2) are kept. The callers evaluate DC and Nyquist
        // themselves.
        for (auto y : candidates)
            if (y > 0.0 && y < 2.0)
                roots[static_cast<size_t> (count++)] = y;
        return count;
    }

    double toDb (double power) noexcept { return 10.0 * std::log10 (std::max (tiny, power)); }
} // namespace

template <std::size_t Bands> void ShelfCascade<Bands>::prepare (double sampleRate)
{
    for (size_t k = 0; k < numStages; ++k)
    {
        // Corners are capped at 0.45·rate and probes at 0.47·rate, which keeps both below Nyquist
        // at any rate.
        const auto w = twoPi * std::min (cornerHz[k], 0.45 * sampleRate) / sampleRate;
        cornerAngles[k] = w;
        cornerYs[k] = yOfAngle (w);
        cornerCosines[k] = static_cast<float> (std::cos (w));
        cornerSines[k] = static_cast<float> (std::sin (w));
    }
    for (size_t j = 0; j < Bands; ++j)
    {
        const auto w = static_cast<float> (twoPi * std::min (probeHz[j], 0.47 * sampleRate) / sampleRate);
        probeAngles[j] = w;
        probeCosines[j] = std::cos (w);
        probeCosines2[j] = std::cos (2.0f * w);
        probeSines[j] = std::sin (w);
        probeSines2[j] = std::sin (2.0f * w);
    }

    // grid[0..95] is a log grid: DC, then (rate/2)^((i-1)/94) Hz for i = 1..94 (from 1 Hz to just
    // under Nyquist), then Nyquist. At 48 kHz, grid[48] sits near 155 Hz.
    grid[0] = 0.0;
    for (size_t i = 1; i <= 94; ++i)
    {
        const auto hz = std::pow (0.5 * sampleRate, static_cast<double> (i - 1) / 94.0);
        grid[i] = yOfAngle (twoPi * hz / sampleRate);
    }
    grid[95] = 2.0;

    // grid[96..120] is aligned to the corners: DC, wc0/8, wc0/4, wc0/2 and wc0, then three
    // log-spaced points between each pair of adjacent corners, three more from the last corner to
    // π, and Nyquist. Every fourth entry from grid[96] is a band edge.
    const auto& wc = cornerAngles;
    grid[96] = 0.0;
    grid[97] = yOfAngle (wc[0] / 8.0);
    grid[98] = yOfAngle (wc[0] / 4.0);
    grid[99] = yOfAngle (wc[0] / 2.0);
    grid[100] = yOfAngle (wc[0]);
    for (size_t k = 0; k + 1 < numStages; ++k)
    {
        const auto ratio = wc[k + 1] / wc[k];
        for (size_t step = 1; step <= 3; ++step)
            grid[100 + 4 * k + step] = yOfAngle (wc[k] * std::pow (ratio, static_cast<double> (step) / 4.0));
        grid[104 + 4 * k] = yOfAngle (wc[k + 1]);
    }
    const auto last = wc[numStages - 1];
    for (size_t step = 1; step <= 3; ++step)
        grid[116 + step] = yOfAngle (last * std::pow (pi / last, static_cast<double> (step) / 4.0));
    grid[120] = 2.0;

    stages.fill (Stage{});
    outputGain = 1.0f;
    clearState();
}

template <std::size_t Bands>
typename ShelfCascade<Bands>::Stage ShelfCascade<Bands>::lowShelf (float gainDb, float cosW, float sinW) noexcept
{
    if (std::abs (gainDb) < 1e-4f)
        return {};
    // This is a cookbook low shelf with shelf slope 1, normalised by a0. Its DC gain
    // (b0+b1+b2)/(1+a1+a2) works out to A², so +6 dB gives A ≈ 1.413 and a DC amplitude gain of
    // about 2.
    const auto a = std::pow (10.0f, gainDb / 40.0f);
    const auto beta = 2.0f * std::sqrt (a) * sinW * 0.70710677f;
    const auto a0 = (a + 1.0f) + (a - 1.0f) * cosW + beta;
    Stage s;
    s.b0 = a * ((a + 1.0f) - (a - 1.0f) * cosW + beta) / a0;
    s.b1 = 2.0f * a * ((a - 1.0f) - (a + 1.0f) * cosW) / a0;
    s.b2 = a * ((a + 1.0f) - (a - 1.0f) * cosW - beta) / a0;
    s.a1 = -2.0f * ((a - 1.0f) + (a + 1.0f) * cosW) / a0;
    s.a2 = ((a + 1.0f) + (a - 1.0f) * cosW - beta) / a0;
    return s;
}

template <std::size_t Bands> void ShelfCascade<Bands>::clearState() noexcept
{
    state1.fill (0.0f);
    state2.fill (0.0f);
}

template <std::size_t Bands> bool ShelfCascade<Bands>::hasFiniteState() const noexcept
{
    // Any NaN or infinity in either state of any stage makes this false.
    for (size_t k = 0; k < numStages; ++k)
        if (!std::isfinite (state1[k]) || !std::isfinite (state2[k]))
            return false;
    return true;
}

// Gauss-Jordan inversion with partial pivoting on the augmented matrix [in | I], computed in
// double and rounded to float at the end. A pivot of magnitude 1e-12 or less scales its row by 0
// instead of dividing, so that step produces no infinity.
template <std::size_t Bands> void ShelfCascade<Bands>::invert (const Matrix& in, Matrix& out) noexcept
{
    constexpr auto n = static_cast<size_t> (Bands);
    std::array<std::array<double, 2 * n>, n> m{};
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
        {
            m[r][c] = in[r][c];
            m[r][n + c] = r == c ? 1.0 : 0.0;
        }

    for (size_t i = 0; i < n; ++i)
    {
        auto pivotRow = i;
        for (size_t r = i + 1; r < n; ++r)
            if (std::abs (m[r][i]) > std::abs (m[pivotRow][i]))
                pivotRow = r;
        std::swap (m[i], m[pivotRow]);

        const auto pivot = m[i][i];
        const auto scale = std::abs (pivot) > 1e-12 ? 1.0 / pivot : 0.0;
        for (auto& value : m[i])
            value *= scale;

        for (size_t r = 0; r < n; ++r)
        {
            if (r == i)
                continue;
            const auto factor = m[r][i];
            if (factor == 0.0)
                continue;
            for (size_t c = 0; c < 2 * n; ++c)
                m[r][c] -= factor * m[i][c];
        }
    }

    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < n; ++c)
            out[r][c] = static_cast<float> (m[r][n + c]);
}

template <std::size_t Bands>
typename ShelfCascade<Bands>::PowerPolys ShelfCascade<Bands>::powerPolys (const Gains& gains) const noexcept
{
    PowerPolys p;
    // |H|² expanded in y, using cos w = 1 - y and cos 2w = 1 - 4y + 2y². The numerator becomes
    // (b0+b1+b2)² - 2(b0b1 + 4b0b2 + b1b2)·y + 4b0b2·y², and the denominator follows the same
    // pattern with a0 = 1.
    for (size_t k = 0; k < numStages; ++k)
    {
        const auto s = lowShelf (gains[k], cornerCosines[k], cornerSines[k]);
        const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
        p.num[k] = { (b0 + b1 + b2) * (b0 + b1 + b2), -2.0 * (b0 * b1 + 4.0 * b0 * b2 + b1 * b2), 4.0 * b0 * b2 };
        p.den[k] = { (1.0 + a1 + a2) * (1.0 + a1 + a2), -2.0 * (a1 + 4.0 * a2 + a1 * a2), 4.0 * a2 };
    }
    // The entry after the stage gains is a broadband offset in dB, which is added to every band
    // result.
    p.broadbandDb = gains[numStages];
    return p;
}

template <std::size_t Bands>
void ShelfCascade<Bands>::bandBoundsDb (const PowerPolys& polys, bool fine, Gains& upper, Gains* lower) const noexcept
{
    // Coarse mode uses only the band edges, one interval per band (7 points for six bands). Fine
    // mode uses all 25 corner-aligned points, four intervals per band.
    constexpr size_t maxPoints = 4 * Bands + 1;
    std::array<double, maxPoints> points{};
    const size_t perBand = fine ? 4 : 1;
    const size_t numPoints = perBand * Bands + 1;
    points[0] = grid[96];
    for (size_t i = 1; i < numPoints; ++i)
        points[i] = fine ? grid[96 + i] : grid[96 + 4 * i];

    std::array<double, maxPoints - 1> intervalMax;
    std::array<double, maxPoints> pointPower;
    intervalMax.fill (1.0);
    pointPower.fill (1.0);

    // Between neighbouring points, a stage's power is monotonic unless a stationary point lies
    // inside. So the larger endpoint, raised by any interior turning value, bounds that stage on
    // the interval. The product of these per-stage maxima bounds the cascade from above.
    for (size_t k = 0; k < numStages; ++k)
    {
        std::array<double, maxPoints> value{};
        for (size_t i = 0; i < numPoints; ++i)
        {
            value[i] = stagePower (polys, k, points[i]);
            pointPower[i] *= value[i];
        }
        std::array<double, maxPoints - 1> stageMax{};
        for (size_t j = 0; j + 1 < numPoints; ++j)
            stageMax[j] = std::max (value[j], value[j + 1]);

        std::array<double, 2> roots{};
        const auto numRoots = stationaryPoints (polys, k, roots);
        for (int r = 0; r < numRoots; ++r)
        {
            const auto y = roots[static_cast<size_t> (r)];
            size_t ending = 1;
            // Finds the first point not below the root; the root lies in the interval that ends
            // there.
            while (ending + 1 < numPoints && points[ending] < y)
                ++ending;
            stageMax[ending - 1] = std::max (stageMax[ending - 1], stagePower (polys, k, y));
        }
        for (size_t j = 0; j + 1 < numPoints; ++j)
            intervalMax[j] *= stageMax[j];
    }

    const double broadband = polys.broadbandDb;
    for (size_t b = 0; b < Bands; ++b)
    {
        double peak = 0.0;
        for (size_t j = b * perBand; j < (b + 1) * perBand; ++j)
            peak = std::max (peak, intervalMax[j]);
        // The 1.0001 and 0.9999 factors widen the upper and lower bounds slightly against
        // rounding.
        upper[b] = static_cast<float> (toDb (1.0001 * peak) + broadband);
        if (lower != nullptr)
        {
            // The lower bound is a level the cascade actually reaches at a band edge, so the true
            // band peak lies between the two bounds.
            const auto reached = std::max (pointPower[b * perBand], pointPower[(b + 1) * perBand]);
            (*lower)[b] = static_cast<float> (toDb (0.9999 * reached) + broadband);
        }
    }
}

template <std::size_t Bands> void ShelfCascade<Bands>::bandPeaksDb (const Gains& gains, Gains& out) const noexcept
{
    const auto polys = powerPolys (gains);
    const auto response = [&polys] (double y)
    {
        double product = 1.0;
        for (size_t k = 0; k < numStages; ++k)
        {
            auto num = evaluate (polys.num[k], y);
            if (num <= tiny)
                num = 0.0;
            product *= num / std::max (evaluate (polys.den[k], y), tiny);
        }
        return product;
    };
    // The band index is the number of corners below y, so a point exactly on a corner belongs to
    // the lower band. The loop below credits corner values to both neighbouring bands.
    const auto bandOf = [this] (double y)
    {
        size_t band = 0;
        for (auto corner : cornerYs)
            if (corner < y)
                ++band;
        return band;
    };

    std::array<double, Bands> peak{};
    std::array<double, 96> value{};
    for (size_t i = 0; i < value.size(); ++i)
    {
        value[i] = response (grid[i]);
        auto& p = peak[bandOf (grid[i])];
        p = std::max (p, value[i]);
    }
    for (size_t k = 0; k < numStages; ++k)
    {
        const auto v = response (cornerYs[k]);
        peak[k] = std::max (peak[k], v);
        peak[k + 1] = std::max (peak[k + 1], v);
    }

    constexpr double golden = 0.6180339887498949;
    // Each local maximum among the log-grid samples is refined by golden-section search between
    // its neighbours. 24 steps shrink the bracket to about 0.618^24 ≈ 1e-5 of its width, and the
    // peak found is credited to the band where it lands.
    for (size_t i = 1; i + 1 < value.size(); ++i)
    {
        if (!(value[i - 1] <= value[i] && value[i] >= value[i + 1]))
            continue;
        auto a = grid[i - 1];
        auto b = grid[i + 1];
        auto c = b - golden * (b - a);
        auto d = a + golden * (b - a);
        auto fc = response (c);
        auto fd = response (d);
        for (int step = 0; step < 24; ++step)
        {
            if (fc < fd)
            {
                a = c;
                c = d;
                fc = fd;
                d = a + golden * (b - a);
                fd = response (d);
            }
            else
            {
                b = d;
                d = c;
                fd = fc;
                c = b - golden * (b - a);
                fc = response (c);
            }
        }
        const auto best = fd > fc ? d : c;
        auto& p = peak[bandOf (best)];
        p = std::max (p, std::max (fc, fd));
    }

    for (size_t b = 0; b < Bands; ++b)
        out[b] = static_cast<float> (toDb (peak[b]) + static_cast<double> (gains[numStages]));
}

template <std::size_t Bands>
bool ShelfCascade<Bands>::ringsTooLong (const Gains& target, const Gains& gains) const noexcept
{
    auto highest = -1000.0f;
    for (auto t : target)
        highest = std::max (highest, t);
    // Each band may reach the larger of its target divided by 1.5 and the highest target. Targets
    // of -6 and -3 dB give tolerances of -3 and -2 dB, and every level must also stay below 0 dB.
    Gains tolerance{};
    for (size_t b = 0; b < Bands; ++b)
        tolerance[b] = std::max (target[b] / 1.5f, highest);

    const auto allWithin = [&tolerance] (const Gains& levels)
    {
        for (size_t b = 0; b < Bands; ++b)
            if (!(levels[b] < 0.0f && levels[b] <= tolerance[b]))
                return false;
        return true;
    };
    const auto anyBeyond = [&tolerance] (const Gains& levels)
    {
        for (size_t b = 0; b < Bands; ++b)
            if (levels[b] >= 0.0f || levels[b] > tolerance[b])
                return true;
        return false;
    };

    const auto polys = powerPolys (gains);
    Gains upper{}, lower{};
    // The cheapest tests run first. Coarse upper bounds all within tolerance clear the gains; any
    // coarse lower bound outside condemns them; fine upper bounds may still clear them; only then
    // does the exact peak search decide.
    bandBoundsDb (polys, false, upper, &lower);
    if (allWithin (upper))
        return false;
    if (anyBeyond (lower))
        return true;
    bandBoundsDb (polys, true, upper, nullptr);
    if (allWithin (upper))
        return false;
    Gains peaks{};
    bandPeaksDb (gains, peaks);
    return anyBeyond (peaks);
}

template <std::size_t Bands> double ShelfCascade<Bands>::wholeBandBoundDb (const PowerPolys& polys) const noexcept
{
    double product = 1.0;
    for (size_t k = 0; k < numStages; ++k)
    {
        // Each stage's maximum over 0..π lies at DC, at Nyquist or at an interior stationary
        // point. The product of those maxima therefore bounds the cascade over the whole range.
        auto peak = std::max (stagePower (polys, k, 0.0), stagePower (polys, k, 2.0));
        std::array<double, 2> roots{};
        const auto numRoots = stationaryPoints (polys, k, roots);
        for (int r = 0; r < numRoots; ++r)
            peak = std::max (peak, stagePower (polys, k, roots[static_cast<size_t> (r)]));
        product *= peak;
    }
    return toDb (1.0001 * product) + static_cast<double> (polys.broadbandDb);
}

template <std::size_t Bands> double ShelfCascade<Bands>::logGridPeakDb (const PowerPolys& polys) const noexcept
{
    double peak = 0.0;
    // Only the 96 log-grid points are sampled, so a peak between them is not seen and the result
    // can sit below the true maximum.
    for (size_t i = 0; i < 96; ++i)
    {
        double product = 1.0;
        for (size_t k = 0; k < numStages; ++k)
            product *= stagePower (polys, k, grid[i]);
        peak = std::max (peak, product);
    }
    return toDb (peak) + static_cast<double> (polys.broadbandDb);
}

// The member definitions live in this file, so only the six-band instantiation is available to
// other files.
template class ShelfCascade<6>;
} // namespace corra::dsp
