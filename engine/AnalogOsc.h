// The analog oscillator model of one voice oscillator: sine, triangle, saw and pulse from three tables.
#pragma once

#include "engine/AnalogTables.h"

#include <array>
#include <cstdint>

namespace vesk
{
class AnalogOsc
{
public:
    static constexpr int maxUnison = 16;

    const AnalogTables* tables = nullptr;
    std::array<double, maxUnison> phase {};
    std::array<double, maxUnison> syncPhase {};

    /** Note start by retrigger mode: 0 Free keeps the phases (the sync phases restart), 1 Retrig zeroes
        them, 2 Random draws each unison phase from seed. */
    void noteOn (int mode, std::uint64_t seed) noexcept;

    /** Adds n samples of the centre voice at increment cycles per sample. shape 0..1 morphs sine, triangle,
        saw and pulse; pulseWidth 0.01..0.99; phaseOffset in cycles. */
    void render (float* left, float* right, int n, double increment, float level, float phaseOffset, float shape,
                 float pulseWidth) noexcept;
};
} // namespace vesk
