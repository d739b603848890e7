// A band-limited wavetable: frames of one cycle, stored at 11 levels of decreasing bandwidth.
#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace vesk
{
/** An immutable value once made: it owns its arrays and shares nothing mutable, so a table built on
    the message thread can be handed to the audio thread by publishing a pointer to it. */
struct Wavetable
{
    static constexpr int frameLength = 2048;
    static constexpr int levelCount = 11;
    static constexpr int maxFrames = 256;

    juce::String name;
    int frameCount = 0; // 1..256 for a playable table; 0 for an empty, silent one
    bool dcRemoved = false;
    std::array<std::vector<float>, levelCount> levels; // level k: frameCount × 2048 samples, harmonics 1..1024 >> k

    /** The highest harmonic that level k keeps: 1024 >> k, never less than 1. */
    static constexpr int harmonicLimit (int level) noexcept
    {
        return level <= 0 ? frameLength / 2 : (level >= levelCount - 1 ? 1 : (frameLength / 2) >> level);
    }

    /** Band-limits frameCount blocks of 2048 floats into a table. At most 256 frames are read. A count
        below 1 or a null pointer reads nothing and gives one silent frame, so a table is always
        playable. Allocates and runs FFTs: never on the audio thread. */
    static Wavetable fromFrames (const float* frames, int frameCount, const juce::String& name, bool removeDc);

    /** The default table: one band-limited sawtooth frame named "Init Saw". */
    static Wavetable createInitSaw();

    /** sin (2π j / 2048) for j = 0..2047 in double precision. Harmonic n of sample i of a frame is entry
        (n · i) mod 2048, which spares the frame generators a sine per harmonic and sample. Built once,
        read-only, any thread. */
    static const std::array<double, frameLength>& cycleSine();
};
} // namespace vesk
