// Audio features of a short mono sound: tone and envelope as 54 numbers in 0..1, compared by the sound matching.
#pragma once

#include <array>

namespace vesk::analysis
{
/** The number of features and where each one sits. The order is part of the contract: the search's cost weights
    features by index. */
inline constexpr int featureCount = 54;
inline constexpr int bandCount = 16;   // logarithmic bands from 40 Hz to 16 kHz
inline constexpr int segmentCount = 3; // early, middle and late third of the frames
inline constexpr int bandLevels = 0;   // 48 levels: segment × 16 + band, 1 = the loudest of all 48
inline constexpr int centroid = 48;    // log frequency, 40 Hz → 0, 16 kHz → 1
inline constexpr int flux = 49;        // mean frame-to-frame magnitude change over the mean magnitude sum
inline constexpr int periodicity = 50; // best normalised autocorrelation
inline constexpr int attack = 51;      // log time to 80 % of the peak, 0 ms → 0, about 2 s → 1
inline constexpr int sustain = 52;     // RMS of the second half over RMS of the first, capped at 1
inline constexpr int pitch = 53;       // log frequency of the repeating period, 35 Hz → 0, 2 kHz → 1

/** Fewer samples than this give no features: two 2,048-sample frames at a hop of 1,024. */
inline constexpr int minimumSamples = 4096;

struct Features
{
    std::array<float, featureCount> values {}; // 0 where a feature was not computed
    bool valid = false;                        // false: the signal was too short (or the rate unusable)
};

/** The features of `count` mono samples at `sampleRate` Hz. Pure: keeps nothing between calls and allocates its
    buffers per call, so any thread may call it at any time. Invalid (all zero) below `minimumSamples` samples, for
    a null pointer, or for a rate that is not a finite number of at least 2,000 Hz. Reads no sample beyond `count`.
    Non-finite samples must not be passed (the callers replace or refuse them). */
Features computeFeatures (const float* samples, int count, double sampleRate);
} // namespace vesk::analysis
