// The value grid of a stepping control and the rule that moves a value one grid line at a time.
#pragma once

#include <cstdint>

namespace tessel2::ui
{
// Copied by value into every control that steps; owners write the fields directly.
struct FeelSpec
{
    enum class Kind : std::int32_t
    {
        fraction = 0,       // lo + i * step * (hi - lo)
        additive = 1,       // origin + i * step
        multiplicative = 2, // base * step^i, base = origin (1 when origin is not positive)
    };

    Kind kind = Kind::fraction;
    double step = 0.05;
    double fineStep = 0.01;
    double origin = 0.0;
    double fineDragFactor = 0.1; // scale on mouse motion while the fine modifier is held
    double snapInterval = 0.0;   // dragged values snap to multiples of this when positive
    double snapTolerance = 0.15; // in value units
    double detentValue = 0.0;
    double detentRadius = 0.0; // only used when snapInterval is positive too
    bool hasDefault = true;    // the owner's record; the toolkit never reads it
    double defaultValue = 0.0; // the owner's record; the toolkit never reads it
};

// The next grid index from u (a position in grid units) in direction dir. A value within 0.001 units
// of a line counts as on it, so float noise never makes a step stall; an off-grid value first lands
// on the next line in the step's direction, so a step never skips a line.
double nextGridIndex (double u, int dir) noexcept;

// One step of a value on the feel's grid, clamped to the range [min(a, b), max(a, b)].
double stepOnGrid (double value, int dir, const FeelSpec& spec, bool fine, double rangeA, double rangeB) noexcept;
} // namespace tessel2::ui
