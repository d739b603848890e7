// The voice's drive stage: oversampled, anti-aliased saturation with tone, low keep, mix and gain.
#pragma once

#include "engine/drive/AdaaTable.h"
#include "engine/drive/Crossover.h"

#include <memory>

namespace juce::dsp
{
template <typename SampleType> class Oversampling;
} // namespace juce::dsp

namespace vesk
{
class BassDrive
{
public:
    // Plain per-block copy of the drive parameters.
    struct Settings
    {
        bool on = false;
        int type = 0; // 0 Soft, 1 Tube, 2 Hard, 3 Fold, 4 Fuzz, 5 Even
        float drive = 12.0f;
        float bias = 0.0f;
        float tone = 0.0f;
        float lowKeep = 0.0f;
        float mix = 1.0f;
        float outGain = 0.0f;
    };

    // The five curves, shared by every voice of every instance.
    struct Tables
    {
        adaa::Table soft;       // tanh(x): Soft, Tube
        adaa::Table hard;       // x / (1 + x^8)^(1/8): Hard, Fuzz
        adaa::Table fold;       // sin(x / (1 + |x| / 12)): Fold
        adaa::Table even;       // tanh(0.1 x): Even
        adaa::Table evenSquare; // tanh(0.5 x)^2: Even's even harmonics

        Tables();
    };

    /** Builds the tables on the first call (thread-safe); later calls only return them. */
    static const Tables& tables();

    // Largest chunk process handles in one pass (longer calls are cut into such chunks).
    static constexpr int maxChunk = 32;

    // A voice whose drive rings on after its envelope ended renders at most this long, and stops at
    // the first chunk whose output peak (outputPeak) stays below tailFloor.
    static constexpr double tailSeconds = 0.2;
    static constexpr float tailFloor = 1.0e-5f;

    BassDrive();
    ~BassDrive();
    BassDrive (const BassDrive&) = delete;
    BassDrive& operator= (const BassDrive&) = delete;

    /** Message thread: builds the tables if needed, creates the 2x and 4x oversamplers for 32-sample
        chunks, prepares the low-keep crossovers at the rate, then resets. Allocates. */
    void prepare (double newSampleRate);

    /** Clears the oversamplers, crossovers and every per-channel state. No allocation. */
    void reset() noexcept;

    /** Drives both buffers in place. quality 2 (Ultra) oversamples 4x, any other value 2x. The `on`
        field is not read: the caller decides whether to call. Until prepare the signal is not shaped. */
    void process (float* left, float* right, int numSamples, const Settings& settings, int quality) noexcept;

    /** The largest absolute output sample of the last process call: what decides the end of a tail. */
    float outputPeak() const noexcept { return lastPeak; }

private:
    struct Channel
    {
        float dcInput = 0.0f, dcOutput = 0.0f; // DC blocker
        float bright = 0.0f;                   // brighten one-pole
        float follower = 0.0f;                 // level follower of the biased curves
        float darkS1 = 0.0f, darkS2 = 0.0f;    // darken low-pass
        double previousDriven = 0.0;           // previous input of the antiderivative step
    };

    template <int type>
    void shape (float* const* samples, int numSamples, float gain, float bias, float followerCoefficient) noexcept;
    void shapeAll (float* const* samples, int numSamples, const Settings& settings, float followerCoefficient) noexcept;
    void processChunk (float* left, float* right, int numSamples, const Settings& settings, int quality) noexcept;
    void postStage (float* left, float* right, const float* dryLeft, const float* dryRight, int numSamples,
                    const Settings& settings) noexcept;
    void updateTone (float tone) noexcept;
    void updateRateCoefficients() noexcept;

    double sampleRate = 48000.0;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x, oversampler4x;
    Crossover dryCrossover, wetCrossover; // low keep: low half from the dry signal, high half from the driven
    float lowKeepHz = -1.0f;
    Channel channels[2];
    float lastPeak = 0.0f;

    // Coefficients derived from the rate or from settings, recomputed only when those change.
    const Tables* curves = nullptr;
    float followerCoefficient2x = 0.0f, followerCoefficient4x = 0.0f;
    float dcCoefficient = 0.0f;
    float brightCoefficient = 0.0f;
    float toneValue = 0.0f, darkG = 0.0f, darkH = 1.0f, brightGain = 1.0f;
    float driveDb = -1.0f, driveGain = 1.0f;
    float outGainDb = 0.0f, outputGain = 1.0f;
};
} // namespace vesk
