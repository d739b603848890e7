// Polynomial stand-ins for tanh, sin and cos on the per-sample and per-mode paths of the voice.
#pragma once

#include <cmath>

namespace vesk
{
// tanh in single precision, within a few units in the last place: a 13/6 rational minimax fit on
// [-7.9, 7.9], where float tanh has already reached 1 to within 3e-7. About a fifth of the cost of
// std::tanh, which matters where every voice calls it once per sample and side.
inline float tanhApprox (float x) noexcept
{
    constexpr float limit = 7.90531110763549805f;
    const float clamped = x < -limit ? -limit : (x > limit ? limit : x);
    if (std::abs (clamped) < 0.0004f)
        return clamped;

    // Estrin's scheme: the per-sample feedback loops that call this wait on its latency, which a
    // Horner chain of seven steps would double.
    const float y = clamped * clamped;
    const float y2 = y * y;
    const float y4 = y2 * y2;
    const float low =
        (4.89352455891786e-03f + 6.37261928875436e-04f * y) + (1.48572235717979e-05f + 5.12229709037114e-08f * y) * y2;
    const float high = (-8.60467152213735e-11f + 2.00018790482477e-13f * y) - 2.76076847742355e-16f * y2;
    const float p = clamped * (low + high * y4);
    const float q =
        (4.89352518554385e-03f + 2.26843463243900e-03f * y) + (1.18534705686654e-04f + 1.19825839466702e-06f * y) * y2;
    return p / q;
}

// sin(x) for |x| <= pi/2 in double precision: Taylor series to x^15, error below 1e-11 there.
inline double sinNearZero (double x) noexcept
{
    const double x2 = x * x;
    double p = -1.0 / 1307674368000.0;
    p = p * x2 + 1.0 / 6227020800.0;
    p = p * x2 - 1.0 / 39916800.0;
    p = p * x2 + 1.0 / 362880.0;
    p = p * x2 - 1.0 / 5040.0;
    p = p * x2 + 1.0 / 120.0;
    p = p * x2 - 1.0 / 6.0;
    return x + x * x2 * p;
}

// cos(w) for 0 <= w <= pi, error below 1e-11.
inline double cosHalfTurn (double w) noexcept { return sinNearZero (1.5707963267948966 - w); }

// sin(2 pi t) for 0 <= t < 1 turn, error below 1e-11; no branch, so loops over it vectorise.
inline double sinUnitTurn (double t) noexcept
{
    double u = t >= 0.5 ? t - 1.0 : t;                   // -0.5 .. 0.5
    u = u > 0.25 ? 0.5 - u : (u < -0.25 ? -0.5 - u : u); // -0.25 .. 0.25, same sine
    return sinNearZero (6.283185307179586 * u);
}
} // namespace vesk
