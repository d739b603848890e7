// Audio features: short-time spectra for bands, centroid and flux; the envelope for attack and sustain;
// autocorrelation for periodicity and pitch.
#include "anneal/Features.h"
#include "anneal/FourierTransform.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace vesk::analysis
{
namespace
{
constexpr int fftOrder = 11;
constexpr int frameLength = 1 << fftOrder; // 2,048
constexpr int hop = frameLength / 2;
constexpr int binCount = frameLength / 2; // bins 1..1,023 are used: DC and Nyquist never
constexpr double lowestBandHz = 40.0;
constexpr double bandSpan = 400.0; // 40 Hz × 400 = 16 kHz
constexpr double lowestPitchHz = 35.0;
constexpr double highestPitchHz = 2000.0;
constexpr int longestCorrelation = 8192;
constexpr int correlationOrder = 13; // room for both halves of the longest window: no lag wraps around

// A lag counts as the period when its correlation is a local peak within this share of the best one. The best
// lag itself is often a whole multiple of the period (a pure tone correlates a little better after eleven periods
// than after one), which would read several octaves low.
constexpr double periodShareOfBest = 0.9;

float clamp01 (double value) { return (float) std::clamp (value, 0.0, 1.0); }

struct Spectra
{
    std::array<std::array<double, bandCount>, segmentCount> bandEnergy {};
    std::array<int, segmentCount> framesInSegment {};
    double centroidSum = 0.0; // Σ k · |X_k|
    double magnitudeSum = 0.0;
    double fluxSum = 0.0;
};

// Band b covers the bins from edge b up to, not including, edge b + 1.
std::array<int, bandCount + 1> bandEdges (double sampleRate)
{
    std::array<int, bandCount + 1> edges {};
    for (int k = 0; k <= bandCount; ++k)
    {
        const auto hz = lowestBandHz * std::pow (bandSpan, k / (double) bandCount);
        const auto bin = std::floor (hz / sampleRate * frameLength);
        edges[(size_t) k] = (int) std::clamp (bin, 1.0, (double) (binCount - 1));
    }
    return edges;
}

// The symmetric Hann window and the frame transform never change: made once, shared by every call and thread.
const std::vector<float>& hannWindow()
{
    static const std::vector<float> window = []
    {
        std::vector<float> w ((size_t) frameLength);
        for (int i = 0; i < frameLength; ++i)
            w[(size_t) i] =
                0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) (frameLength - 1));
        return w;
    }();
    return window;
}

const RealFourierTransform& frameTransform()
{
    static const RealFourierTransform transform (fftOrder);
    return transform;
}

Spectra analyseSpectra (const float* x, int count, double sampleRate)
{
    Spectra result;
    const int frames = (count - frameLength) / hop;
    const int segmentLength = std::max (1, (count - frameLength) / (3 * hop));

    const auto& window = hannWindow();
    const auto& transform = frameTransform();
    std::vector<float> windowed ((size_t) frameLength);
    std::vector<std::complex<float>> work ((size_t) frameLength / 2);
    std::vector<std::complex<float>> bins ((size_t) binCount + 1);
    // Interleaved real and imaginary parts, as the bins are read below.
    const auto* buffer = reinterpret_cast<const float*> (bins.data());
    std::vector<float> previous ((size_t) binCount, 0.0f);
    const auto edges = bandEdges (sampleRate);

    for (int j = 0; j < frames; ++j)
    {
        const float* frame = x + (size_t) j * hop;
        for (int i = 0; i < frameLength; ++i)
            windowed[(size_t) i] = frame[i] * window[(size_t) i];
        transform.forward (windowed.data(), work.data(), bins.data());

        const auto segment = (size_t) std::min (j / segmentLength, segmentCount - 1);
        ++result.framesInSegment[segment];

        for (int k = 1; k < binCount; ++k)
        {
            const auto re = buffer[2 * k];
            const auto im = buffer[2 * k + 1];
            const auto magnitude = std::sqrt (re * re + im * im);
            result.centroidSum += (double) k * magnitude;
            result.magnitudeSum += magnitude;
            result.fluxSum += std::abs (magnitude - previous[(size_t) k]);
            previous[(size_t) k] = magnitude;
        }

        for (int b = 0; b < bandCount; ++b)
        {
            double energy = 0.0;
            for (int k = edges[(size_t) b]; k < edges[(size_t) b + 1]; ++k)
            {
                const auto re = buffer[2 * k];
                const auto im = buffer[2 * k + 1];
                energy += (double) (re * re + im * im);
            }
            result.bandEnergy[segment][(size_t) b] += energy;
        }
    }
    return result;
}

void storeSpectralFeatures (const Spectra& spectra, int frames, double sampleRate, Features& features)
{
    // Levels against the loudest of the 48, at most 60 dB below it; the reference never drops below the floor of
    // 1e-12 dB - 60, so a quiet signal reads against -60 dB rather than against its own peak.
    std::array<float, segmentCount * bandCount> levels {};
    double loudest = 1.0e-12;
    for (size_t s = 0; s < (size_t) segmentCount; ++s)
    {
        const auto framesHere = std::max (1, spectra.framesInSegment[s]);
        for (size_t b = 0; b < (size_t) bandCount; ++b)
        {
            const auto level = (float) (10.0 * std::log10 (spectra.bandEnergy[s][b] / framesHere + 1.0e-12));
            levels[s * bandCount + b] = level;
            loudest = std::max (loudest, (double) level);
        }
    }
    const auto reference = loudest - 60.0;
    for (size_t i = 0; i < levels.size(); ++i)
        features.values[bandLevels + i] = clamp01 ((levels[i] - reference) / 60.0);

    if (spectra.magnitudeSum > 1.0e-9)
    {
        const auto hz = spectra.centroidSum / spectra.magnitudeSum * sampleRate / frameLength;
        features.values[centroid] = clamp01 (std::log (hz / lowestBandHz) / std::log (bandSpan));
    }
    features.values[flux] = clamp01 ((spectra.fluxSum / frames) / (spectra.magnitudeSum / frames + 1.0e-9));
}

void storeEnvelopeFeatures (const float* x, int count, double sampleRate, Features& features)
{
    float peak = 0.0f;
    for (int i = 0; i < count; ++i)
        peak = std::max (peak, std::abs (x[i]));
    const auto threshold = 0.8f * peak;
    int rise = count;
    for (int i = 0; i < count; ++i)
        if (std::abs (x[i]) >= threshold)
        {
            rise = i;
            break;
        }
    features.values[attack] = clamp01 (std::log10 (rise * 1000.0 / sampleRate + 1.0) / 3.3);

    const int half = count / 2;
    double first = 0.0, second = 0.0;
    for (int i = 0; i < half; ++i)
        first += (double) x[i] * x[i];
    for (int i = half; i < count; ++i)
        second += (double) x[i] * x[i];
    const auto rmsFirst = std::sqrt (first / half);
    const auto rmsSecond = std::sqrt (second / std::max (1, count - half));
    features.values[sustain] = clamp01 (rmsSecond / (rmsFirst + 1.0e-9));
}

// Normalised autocorrelation of the window from count / 4 against itself `lag` samples later, over every second
// sample of at most 8,192. Split by parity, the sum for an even lag 2m is the autocorrelation of the even samples at
// m and the sum for an odd lag 2m + 1 the cross-correlation of the even with the odd samples at m: both come from one
// transform of (even + i·odd) and one inverse, in double precision, for every lag at once. The energies come from
// running sums.
const FourierTransform<double>& correlationTransform()
{
    static const FourierTransform<double> transform (correlationOrder);
    return transform;
}

class Correlator
{
public:
    Correlator (const float* x, int count, int windowLength)
        : length (windowLength)
    {
        const int start = count / 4;
        // The later window reaches at most start + length - 1 < count (length ≤ count / 2).
        const auto& transform = correlationTransform();
        const int n = transform.size();
        std::vector<std::complex<double>> z ((size_t) n);
        for (int parity = 0; parity < 2; ++parity)
        {
            auto& energy = energyBefore[(size_t) parity];
            energy.reserve ((size_t) (length / 2 + 2));
            energy.push_back (0.0);
            for (int i = parity; i < length; i += 2)
            {
                const auto value = (double) x[start + i];
                energy.push_back (energy.back() + value * value);
                if (parity == 0)
                    z[(size_t) (i / 2)].real (value);
                else
                    z[(size_t) (i / 2)].imag (value);
            }
        }
        transform.forward (z.data());

        // E_k and O_k from Z; then the spectrum conj(E)·E + i·conj(E)·O, whose inverse holds the even-lag sums in its
        // real part and the odd-lag sums in its imaginary part.
        std::vector<std::complex<double>> products ((size_t) n);
        for (int k = 0; k < n; ++k)
        {
            const auto a = z[(size_t) k];
            const auto b = std::conj (z[(size_t) (k == 0 ? 0 : n - k)]);
            const std::complex<double> even { 0.5 * (a.real() + b.real()), 0.5 * (a.imag() + b.imag()) };
            const std::complex<double> odd { 0.5 * (a.imag() - b.imag()), -0.5 * (a.real() - b.real()) };
            const auto power = even.real() * even.real() + even.imag() * even.imag();
            // conj(E)·O
            const auto crossReal = even.real() * odd.real() + even.imag() * odd.imag();
            const auto crossImag = even.real() * odd.imag() - even.imag() * odd.real();
            products[(size_t) k] = { power - crossImag, crossReal };
        }
        transform.inverse (products.data());
        sums.resize ((size_t) length);
        for (int lag = 0; lag < length; ++lag)
        {
            const auto& sum = products[(size_t) (lag / 2)];
            sums[(size_t) lag] = ((lag & 1) == 0 ? sum.real() : sum.imag()) / n;
        }
    }

    double at (int lag) const
    {
        // a_i = x[start + i] and b_i = x[start + lag + i] for i = 0, 2, 4, ... below length - lag.
        const int pairs = (length - lag + 1) / 2;
        const auto offset = (size_t) (lag / 2);
        const auto energyA = energyBefore[0][(size_t) pairs];
        const auto& energyB = energyBefore[(size_t) (lag & 1)];
        const auto energyBWindow = energyB[offset + (size_t) pairs] - energyB[offset];
        // All-zero samples on either side make the sum exactly 0: the transform's rounding must not stand in for it.
        if (energyA <= 0.0 || energyBWindow <= 0.0)
            return 0.0;
        return sums[(size_t) lag] / (std::sqrt (energyA * energyBWindow) + 1.0e-12);
    }

private:
    int length;
    std::vector<double> sums;                        // Σ a_i·b_i for every lag below length
    std::array<std::vector<double>, 2> energyBefore; // energyBefore[p][n]: Σ of the first n squares of parity p
};

void storePeriodFeatures (const float* x, int count, double sampleRate, Features& features)
{
    const int length = std::min (count / 2, longestCorrelation);
    const int minLag = std::max (1, (int) std::floor (sampleRate / highestPitchHz));
    const int maxLag = std::min ((int) std::floor (sampleRate / lowestPitchHz), length - 1);
    if (maxLag <= minLag)
        return;

    const Correlator correlator (x, count, length);
    // r for lags minLag - 1 .. maxLag, so every lag searched has both neighbours for the peak test.
    std::vector<double> r ((size_t) (maxLag - minLag + 2));
    for (int lag = minLag - 1; lag <= maxLag; ++lag)
        r[(size_t) (lag - minLag + 1)] = correlator.at (lag);
    const auto rAt = [&r, minLag] (int lag) { return r[(size_t) (lag - minLag + 1)]; };

    // The strictly best lag, from r = 0 at lag 0: ties keep the shorter lag, no positive correlation keeps none.
    double best = 0.0;
    int bestLag = 0;
    for (int lag = minLag; lag < maxLag; ++lag)
        if (rAt (lag) > best)
        {
            best = rAt (lag);
            bestLag = lag;
        }
    features.values[periodicity] = clamp01 (best);
    if (bestLag == 0)
        return;

    int period = bestLag;
    for (int lag = minLag; lag < bestLag; ++lag)
        if (rAt (lag) >= periodShareOfBest * best && rAt (lag) >= rAt (lag - 1) && rAt (lag) > rAt (lag + 1))
        {
            period = lag;
            break;
        }

    // The peak between whole lags, from the parabola through the lag and its neighbours.
    const auto before = rAt (period - 1), at = rAt (period), after = rAt (period + 1);
    const auto curvature = before - 2.0 * at + after;
    const auto shift = curvature < 0.0 ? std::clamp (0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    const auto hz = sampleRate / (period + shift);
    features.values[pitch] = clamp01 (std::log (hz / lowestPitchHz) / std::log (highestPitchHz / lowestPitchHz));
}
} // namespace

Features computeFeatures (const float* samples, int count, double sampleRate)
{
    Features features;
    if (samples == nullptr || count < minimumSamples || ! std::isfinite (sampleRate) || sampleRate < 2000.0)
        return features;

    const int frames = (count - frameLength) / hop;
    storeSpectralFeatures (analyseSpectra (samples, count, sampleRate), frames, sampleRate, features);
    storeEnvelopeFeatures (samples, count, sampleRate, features);
    storePeriodFeatures (samples, count, sampleRate, features);
    features.valid = true;
    return features;
}
} // namespace vesk::analysis
