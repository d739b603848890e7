// The audition's measures: BS.1770 loudness, band energies, and the distances between renders.
#include "tools/audition/Measures.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vesk::audition
{
// K-weights the first two channels, takes 400 ms block mean squares every 100 ms and gates them
// twice; if no block is above -70 LUFS it returns -120.
double integratedLoudness (const juce::AudioBuffer<float>& audio)
{
    // K-weighting at 48 kHz: the head shelf, then the high-pass.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        // Transposed direct form II: z1 and z2 carry state from one sample to the next, so a
        // filter must see one channel's samples in order.
        double process (double x)
        {
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    const auto samples = audio.getNumSamples();
    std::vector<double> power ((size_t) samples, 0.0);
    for (int c = 0; c < std::min (2, audio.getNumChannels()); ++c)
    {
        // New filters for each channel, so the first channel's state never leaks into the second.
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        const auto* x = audio.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            const auto y = highPass.process (shelf.process (x[i]));
            power[(size_t) i] += y * y;
        }
    }
    // Running sums give each block's mean square at once.
    std::vector<double> running ((size_t) samples + 1, 0.0);
    for (int i = 0; i < samples; ++i)
        running[(size_t) i + 1] = running[(size_t) i] + power[(size_t) i];
    // 19200-sample blocks with a 4800-sample hop: a 1.6 s render of 76800 samples gives (76800 -
    // 19200) / 4800 + 1 = 13 blocks.
    const auto blockLength = (int) (0.4 * sampleRate), hop = blockLength / 4;
    std::vector<double> blocks;
    for (int start = 0; start + blockLength <= samples; start += hop)
        blocks.push_back ((running[(size_t) (start + blockLength)] - running[(size_t) start]) / blockLength);
    // The 1e-30 floor keeps log10 off zero, so a silent block reads about -300.7 LUFS.
    const auto lufs = [] (double meanSquare) { return -0.691 + 10.0 * std::log10 (std::max (meanSquare, 1e-30)); };
    // Averages the mean squares, not the LUFS values, of the blocks strictly above the gate, and
    // returns 0 when none pass.
    const auto gatedMean = [&] (double gateLufs)
    {
        double sum = 0.0;
        int count = 0;
        for (auto z : blocks)
            if (lufs (z) > gateLufs)
            {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const auto absolute = gatedMean (-70.0);
    if (absolute <= 0.0)
        return -120.0;
    // If the blocks passing the absolute gate average -20 LUFS, only blocks above -30 LUFS count
    // here.
    const auto relative = gatedMean (lufs (absolute) - 10.0);
    return relative > 0.0 ? lufs (relative) : -120.0;
}

Measures measure (const juce::AudioBuffer<float>& audio)
{
    Measures m;
    const auto samples = audio.getNumSamples();
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* x = audio.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            if (! std::isfinite (x[i]))
                m.isFinite = false;
            else
                m.peak = std::max (m.peak, std::abs (x[i]));
        }
    }
    // A buffer with any NaN or infinity leaves loudness at -120 and the spectrum all zeros.
    if (! m.isFinite)
        return m;
    m.loudnessLufs = integratedLoudness (audio);

    const auto bands = bandEnergies (audio, segmentCount);
    double total = 0.0;
    for (auto e : bands.energy)
        total += e;
    // Each entry is the band's share of the render's total energy: a 1 % share gives -20 dB, a
    // share under 1e-5 clamps to -50, and a silent render reads the floor throughout.
    for (size_t i = 0; i < m.spectrum.size(); ++i)
        m.spectrum[i] = total > 0.0
                            ? std::max (spectrumFloorDb, (float) (10.0 * std::log10 (bands.energy[i] / total + 1e-12)))
                            : spectrumFloorDb;
    return m;
}

BandEnergies bandEnergies (const juce::AudioBuffer<float>& audio, int slices)
{
    constexpr int order = 11, size = 1 << order, hop = size;
    // Static, so the window and the edges are built once and shared by every call.
    static const auto window = []
    {
        std::array<float, (size_t) size> w {};
        for (int i = 0; i < size; ++i)
            w[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
        return w;
    }();
    static const auto edges = []
    {
        std::array<int, bandCount + 1> e {};
        for (int k = 0; k <= bandCount; ++k)
            e[(size_t) k] = (int) std::lround (40.0 * std::pow (2.0, k / 3.0) * size / sampleRate);
        return e;
    }();

    BandEnergies result;
    result.slices = std::max (1, slices);
    result.energy.assign ((size_t) (bandCount * result.slices), 0.0);
    const auto samples = audio.getNumSamples();
    const auto* left = audio.getReadPointer (0);
    // With one channel, both pointers read channel 0.
    const auto* right = audio.getReadPointer (std::min (1, audio.getNumChannels() - 1));
    juce::dsp::FFT fft (order);
    std::vector<float> frame ((size_t) size * 2);
    // Counts whole frames only, with at least one: 76800 samples give 37 frames and leave the last
    // 1024 samples unmeasured.
    const auto frames = std::max (1, (samples - size) / hop + 1);
    for (int f = 0; f < frames; ++f)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size && f * hop + i < samples; ++i)
        {
            const auto at = f * hop + i;
            frame[(size_t) i] = window[(size_t) i] * 0.5f * (left[at] + right[at]);
        }
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        // 37 frames over 4 slices: frames 0-9 go to slice 0, then 10-18, 19-27 and 28-36 to slices
        // 1 to 3.
        const auto slice = std::min (result.slices - 1, f * result.slices / frames);
        for (int k = 0; k < bandCount; ++k)
        {
            // A band narrower than a bin takes the bin it falls in.
            const auto first = edges[(size_t) k], last = std::max (edges[(size_t) k + 1], first + 1);
            for (int bin = first; bin < last && bin < size / 2; ++bin)
                result.energy[(size_t) (slice * bandCount + k)] += (double) frame[(size_t) bin] * frame[(size_t) bin];
        }
    }
    return result;
}

double spectralDistance (const Spectrum& a, const Spectrum& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / (double) a.size());
}

double movement (const BandEnergies& reference, const BandEnergies& moved)
{
    // Energies of different sizes or empty ones score 0, as does a silent reference below.
    if (reference.energy.size() != moved.energy.size() || reference.energy.empty())
        return 0.0;
    // Both takes are levelled against the reference's loudest band, so a moved take may read above
    // 0 dB and a change of gain counts.
    const auto loudest = *std::max_element (reference.energy.begin(), reference.energy.end());
    if (loudest <= 0.0)
        return 0.0;
    const auto levelOf = [loudest] (double e)
    { return std::max ((double) spectrumFloorDb, 10.0 * std::log10 (e / loudest + 1e-30)); };
    double largest = 0.0;
    for (int s = 0; s < reference.slices; ++s)
    {
        double sum = 0.0;
        int sounding = 0;
        for (int k = 0; k < bandCount; ++k)
        {
            const auto i = (size_t) (s * bandCount + k);
            const auto a = levelOf (reference.energy[i]), b = levelOf (moved.energy[i]);
            // Bands silent in both takes are left out: a slice with one sounding band, at -10 dB
            // and then -16 dB, scores 6.
            if (std::max (a, b) <= (double) spectrumFloorDb)
                continue;
            sum += (a - b) * (a - b);
            ++sounding;
        }
        if (sounding > 0)
            largest = std::max (largest, std::sqrt (sum / sounding));
    }
    return largest;
}
} // namespace vesk::audition
