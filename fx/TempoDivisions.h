// The 16 tempo divisions "8/1" … "1/64" as lengths in quarter-note beats.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

namespace vesk
{
// Indexed like the division choices "8/1", "4/1", "2/1", "1/1", "1/2", "1/2D", "1/4", "1/4T", "1/8", "1/8D",
// "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/64". The "D" entries are three quarters of the plain
// division, not one and a half: stored sounds were voiced with these lengths.
inline constexpr std::array<double, 16> tempoDivisionBeats{ 32.0,   16.0,      8.0,   4.0,   2.0,       1.5,
                                                            1.0,    2.0 / 3.0, 0.5,   0.375, 1.0 / 3.0, 0.25,
                                                            0.1875, 1.0 / 6.0, 0.125, 0.0625 };

/** Length in quarter-note beats of division `index`, clamped to 0..15. */
constexpr double divisionBeats (int index) noexcept
{
    return tempoDivisionBeats[(std::size_t) std::clamp (index, 0, (int) tempoDivisionBeats.size() - 1)];
}
} // namespace vesk
