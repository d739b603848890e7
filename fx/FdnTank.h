// Eight-line feedback delay network of the reverb: input diffusers, modulated lines with an allpass and a
// shelving decay filter each, Hadamard feedback and the shimmer shifter inside the loop.
#pragma once

#include "fx/DecayDesign.h"
#include "fx/ReverbRing.h"
#include "fx/ReverbSpaces.h"
#include "fx/ShimmerShifter.h"

#include <array>
#include <cstdint>

namespace corra::dsp
{
/** Written by the reverb at the start of every processing call. */
struct TankParameters
{
    /** Below 150 Hz, 150-400, 400-1200, 1200-3500, 3500-8000 and above 8000 Hz. */
    std::array<float, 6> bandDecaySeconds{ 1.87f, 2.2f, 2.2f, 1.892f, 1.628f, 1.452f };
    float decaySeconds = 2.2f;
    float sizeScale = 1.25f;
    bool isShimmerOn = false;
    float shimmerAmount = 0.0f;
    int shimmerInterval = 0; // 0 octave, 1 fifth, 2 octave and twelfth
};

class FdnTank
{
public:
    static constexpr int numLines = 8;

    /** Sizes every ring for the rate and prepares the cascades and the shifter; never on the audio thread.
        A space must be loaded before processing. */
    void prepare (double sampleRate);

    /** Back to just-prepared: shifter settings, ring positions and all signal state. Keeps the space. */
    void reset() noexcept;

    /** Loads a space (0..7): line and allpass lengths, modulators, a fresh decay design; then clears. */
    void setSpace (int space) noexcept;

    /** Silences the network; lengths, modulators and the decay design stay. */
    void clear() noexcept;

    /** False once a NaN or infinity has reached the loop (line mean, shifter output, a decay filter). */
    bool hasFiniteState() const noexcept;

    /** Per call, before the samples: size, line lengths, allpass gains, modulator rates, decay design, shimmer. */
    void update (const TankParameters& parameters) noexcept;

    /** Network output for the given input, in may equal out. */
    void process (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    int lineLength (int line) const noexcept { return static_cast<int> (lines[idx (line)].baseLength); }
    float currentLineLength (int line) const noexcept { return lines[idx (line)].currentLength; }
    bool isCrossfading (int line) const noexcept { return lines[idx (line)].crossfade < 1.0f; }
    int allpassLength (int line) const noexcept { return lines[idx (line)].allpassLength; }
    float allpassGain (int line) const noexcept { return lines[idx (line)].allpassGain; }
    float effectiveSize() const noexcept { return sizeInUse; }
    const DecayDesign::Cascade& cascade (int line) const noexcept { return cascades[idx (line)]; }
    const DecayDesign& decayDesign() const noexcept { return design; }

private:
    static size_t idx (int i) noexcept { return static_cast<size_t> (i); }

    struct SineModulator
    {
        float phase = 0.0f, increment = 0.0f; // cycles, cycles per sample
        float next() noexcept;
    };

    struct RandomWalk
    {
        std::uint32_t state = 1;
        int period = 1, countdown = 1;
        float coefficient = 0.0f, value = 0.0f, target = 0.0f;
        void setRate (float rateHz, double sampleRateHz) noexcept;
        float next() noexcept;
    };

    struct Line
    {
        ReverbRing ring;
        float baseLength = 4.0f, currentLength = 4.0f, targetLength = 4.0f, previousLength = 4.0f;
        float crossfade = 1.0f; // 1 while no crossfade runs
        ReverbRing allpassRing;
        int allpassLength = 3;
        float allpassCurrent = 3.0f, allpassTarget = 3.0f, allpassGain = 0.0f;
        SineModulator sine;
        RandomWalk walk;
    };

    struct Diffuser
    {
        ReverbRing ring;
        int length = 3;
        float gain = 0.0f;
    };

    double sampleRate = 48000.0;
    SpaceTuning tuning = spaceTunings[playedSpace];
    TankParameters parameters;
    float sizeInUse = 1.0f;
    float modulationDepth = 6.0f; // samples
    float crossfadeStep = 1.0f / 2880.0f;
    std::array<Line, numLines> lines;
    DecayDesign::Cascades cascades;
    DecayDesign design;
    DecayDesign::Geometry geometry;
    std::array<Diffuser, 2> diffusers;
    ShimmerShifter shifter;
    float previousLineMean = 0.0f;
};
} // namespace corra::dsp
