// Stereo phaser: up to eight swept first-order all-pass stages per side with feedback.
#pragma once

#include "fx/FxSettings.h"

#include <array>

namespace vesk
{
class Phaser
{
public:
    /** Message thread: LFO phase and all-pass states to zero. The feedback memories carry over. */
    void prepare (double newSampleRate) noexcept;

    /** As prepare, and the feedback memories to zero too: the phaser as newly built and prepared. */
    void reset() noexcept;

    void process (const FxSettings& settings, float* left, float* right, int numSamples) noexcept;

private:
    static constexpr int maxStages = 8;

    std::array<std::array<float, maxStages>, 2> stageStates{};
    std::array<float, 2> feedback{}; // last phaser output per side
    float phase = 0.0f;
    double sampleRate = 48000.0;
};
} // namespace vesk
