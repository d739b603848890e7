// Grid arithmetic shared by the feel slider, the typed value entry and the gesture coalescer.
#include "toolkit/FeelSpec.h"

#include <algorithm>
#include <cmath>

namespace tessel2::ui
{
double nextGridIndex (double u, int dir) noexcept
{
    const double nearest = std::round (u); // halves away from zero
    if (std::abs (u - nearest) < 0.001)
        return nearest + dir;
    return dir > 0 ? std::ceil (u) : std::floor (u);
}

double stepOnGrid (double value, int dir, const FeelSpec& spec, bool fine, double rangeA, double rangeB) noexcept
{
    const double lo = std::min (rangeA, rangeB);
    const double hi = std::max (rangeA, rangeB);
    const double s = fine ? spec.fineStep : spec.step;
    double result = value;

    switch (spec.kind)
    {
    case FeelSpec::Kind::fraction:
        if (hi > lo && s > 0.0)
        {
            const double u = (value - lo) / (hi - lo) / s;
            result = std::clamp (s * nextGridIndex (u, dir), 0.0, 1.0) * (hi - lo) + lo;
        }
        break;
    case FeelSpec::Kind::additive:
        if (s > 0.0)
            result = s * nextGridIndex ((value - spec.origin) / s, dir) + spec.origin;
        break;
    case FeelSpec::Kind::multiplicative:
        if (s > 1.0)
        {
            const double base = spec.origin > 0.0 ? spec.origin : 1.0;
            // Zero and negative values have no logarithm: they count as a tiny positive value.
            const double u = std::log (std::max (value, 1e-6) / base) / std::log (s);
            result = base * std::pow (s, nextGridIndex (u, dir));
        }
        break;
    }

    return std::clamp (result, lo, hi);
}
} // namespace tessel2::ui
