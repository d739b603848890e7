// A tabulated curve with its antiderivative, for first-order antiderivative anti-aliasing.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace vesk::adaa
{
class Table
{
public:
    static constexpr double range = 256.0;    // the table covers -range .. +range
    static constexpr double spacing = 0.0625; // between points
    static constexpr int numPoints = 8193;

    /** Tabulates f at -range + i spacing and its antiderivative by the cumulative trapezoid. Allocates. */
    explicit Table (const std::function<double (double)>& curve);

    /** The anti-aliased value of the curve for the step from previous to current: the mean of the
        interpolated curve over the step, or its value at the midpoint when the two inputs lie within
        1e-6. Outside the table the curve continues linearly with its end values. */
    double step (double current, double previous) const noexcept
    {
        const double difference = current - previous;
        if (std::abs (difference) > 1e-6)
            return (integral (current) - integral (previous)) / difference;
        return valueAt (0.5 * (current + previous));
    }

    /** The same value as step, computed on the table's segments: when both inputs lie on one
        segment the mean of the straight curve there is its value at the midpoint, which needs neither
        the two antiderivatives nor the division (and loses nothing to their cancellation). Within
        double rounding of step. */
    double fastStep (double current, double previous) const noexcept
    {
        constexpr double lastPosition = numPoints - 1;
        const double t = (current + range) * (1.0 / spacing);
        const double tPrevious = (previous + range) * (1.0 / spacing);
        if (t > 0.0 && t < lastPosition && tPrevious > 0.0 && tPrevious < lastPosition)
        {
            const int i = static_cast<int> (t);
            const int iPrevious = static_cast<int> (tPrevious);
            const double* f = values.data();
            if (i == iPrevious)
                return f[i] + (f[i + 1] - f[i]) * (0.5 * (t + tPrevious) - i);
            const double difference = current - previous;
            if (std::abs (difference) > 1e-6)
                return (integralInside (t, i) - integralInside (tPrevious, iPrevious)) / difference;
        }
        return step (current, previous);
    }

    /** The exact integral from -range of the linearly interpolated table, continued linearly. */
    double integral (double u) const noexcept
    {
        if (u <= -range)
            return (u + range) * values.front() + sums.front();
        if (u >= range)
            return (u - range) * values.back() + sums.back();
        const double t = (u + range) * (1.0 / spacing);
        return integralInside (t, clampIndex (static_cast<int> (t)));
    }

    /** The interpolated table at u, u limited to the table. */
    double valueAt (double u) const noexcept
    {
        const double m = u < -range ? -range : (u > range ? range : u);
        const double t = (m + range) * (1.0 / spacing);
        const int i = clampIndex (static_cast<int> (t));
        const double* f = values.data() + i;
        return f[0] + (f[1] - f[0]) * (t - i);
    }

    const std::vector<double>& curve() const noexcept { return values; }
    const std::vector<double>& antiderivative() const noexcept { return sums; }

private:
    // The integral at table position t on segment i.
    double integralInside (double t, int i) const noexcept
    {
        const double v = (t - i) * spacing;
        const double* f = values.data() + i;
        const double slope = (f[1] - f[0]) * (1.0 / spacing);
        return sums.data()[i] + f[0] * v + 0.5 * slope * v * v;
    }

    static int clampIndex (int i) noexcept { return i < 0 ? 0 : (i > numPoints - 2 ? numPoints - 2 : i); }

    std::vector<double> values; // f(-range + i spacing)
    std::vector<double> sums;   // cumulative trapezoid of values, sums[0] = 0
};
} // namespace vesk::adaa
