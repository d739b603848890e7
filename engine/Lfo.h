// LFO shapes and tempo divisions.
#pragma once

#include <array>

namespace vesk
{
struct Lfo
{
    /** Length in quarter-note beats of tempo division 0..15 ("8/1" = 32 down to "1/64" = 0.0625). The
        dotted entries are 0.75 × their plain value, which factory sounds were voiced with. */
    static constexpr std::array<double, 16> divBeats { 32.0,   16.0,      8.0,   4.0,   2.0,       1.5,
                                                       1.0,    2.0 / 3.0, 0.5,   0.375, 1.0 / 3.0, 0.25,
                                                       0.1875, 1.0 / 6.0, 0.125, 0.0625 };
};
} // namespace vesk
