// What the audition measures of a render: peaks, loudness, and band levels compared between renders.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace vesk::audition
{
constexpr double sampleRate = 48000.0; // of every render and measure
constexpr int bandCount = 26;          // third-octave bands from 40 Hz to 13 kHz
constexpr int segmentCount = 4;        // equal slices of a phrase in time
using Spectrum = std::array<float, (size_t) (bandCount* segmentCount)>;

/** Band energies of the mid signal, Hann-windowed 2048-sample frames side by side, summed per band and per one
    of `slices` equal slices of the render in time (slice-major). */
struct BandEnergies
{
    int slices = 0;
    std::vector<double> energy;
};
BandEnergies bandEnergies (const juce::AudioBuffer<float>& audio, int slices);

struct Measures
{
    bool isFinite = true;
    float peak = 0.0f;          // largest sample magnitude of either channel
    double loudnessLufs = -120; // integrated, gated loudness of the stereo render
    Spectrum spectrum {};       // band level in dB relative to the whole render's energy, per time slice
};
Measures measure (const juce::AudioBuffer<float>& audio);

/** Integrated loudness of a stereo signal at 48 kHz: K-weighting, 400 ms blocks with 75 % overlap, the
    absolute gate at -70 LUFS and the relative gate 10 LU below the ungated mean. */
double integratedLoudness (const juce::AudioBuffer<float>& audio);

/** Levels below this, relative to a render's energy (or, for the macros, to the loudest band of the reference
    take), count as silence. */
constexpr float spectrumFloorDb = -50.0f;

/** How far apart two sounds are: the root-mean-square difference of their relative band levels over every
    band and time slice, in dB. Level alone does not count, as each spectrum is relative to its own energy. */
double spectralDistance (const Spectrum& a, const Spectrum& b);

/** How far a take moved from a reference take of the same phrase: for each time slice the root-mean-square
    difference of the band levels in dB over the bands that sound in either take (both relative to the
    reference's loudest band, so a change of level counts as much as one of colour), and of the slices the
    largest. A macro that only lengthens a tail, or only slows an attack, shows where it acts; one that only
    raises a sub or a bell partial is not averaged away by the bands where nothing sounds. */
double movement (const BandEnergies& reference, const BandEnergies& moved);
} // namespace vesk::audition
