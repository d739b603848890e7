// The voice's drive stage.
#pragma once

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

    BassDrive() = default;
    BassDrive (const BassDrive&) = delete;
    BassDrive& operator= (const BassDrive&) = delete;

    /** Message thread: oversamplers and crossovers for the rate, then reset. Allocates. */
    void prepare (double newSampleRate);

    /** Clears the oversamplers, crossovers and every per-channel state. No allocation. */
    void reset() noexcept;

    /** Drives both buffers in place (at most 32 samples); quality 2 oversamples 4x, else 2x. */
    void process (float* left, float* right, int numSamples, const Settings& settings, int quality) noexcept;

private:
    double sampleRate = 48000.0;
};
} // namespace vesk
