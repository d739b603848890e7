// How a voice's two filter slots combine its buses, and the cutoff factor of filter FM.
#pragma once

#include "engine/FilterSlot.h"

namespace vesk
{
struct FilterRouting
{
    enum class Mode
    {
        serial,   // slot 2 filters slot 1's output plus bus 2
        parallel, // both slots side by side, summed
        split     // slot 1 on the left, slot 2 on the right, the balance spreading each to the other side
    };

    struct Buses
    {
        float* filter1Left;
        float* filter1Right;
        float* filter2Left;
        float* filter2Right;
        const float* directLeft;
        const float* directRight;
    };

    /** The cutoff factor of filter FM for the next chunk: 2^(4 amount mean), limited to 1/8..8, where
        mean is the chunk's mean of the source oscillator's mono output. Sources other than the
        oscillators 1..3 (none, sub) and amounts of 0.0001 or less give 1. */
    static float fmFactor (int oscFmSource, float oscFmAmt, float sourceMean) noexcept;

    /** Runs slot 1 on bus 1 and slot 2 as the routing ("fltRouting" index; other values act as serial)
        says, and writes the voice signal (filters plus direct bus) to outLeft / outRight. Both filter
        buses are used as scratch. balance is "fltBalance", -1..1, used by split. */
    static void process (int routing, float balance, FilterSlot& slot1, const FilterSlot::Settings& settings1,
                         FilterSlot& slot2, const FilterSlot::Settings& settings2, const Buses& buses, float* outLeft,
                         float* outRight, int numSamples) noexcept;
};
} // namespace vesk
