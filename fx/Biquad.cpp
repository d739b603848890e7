// Audio-EQ-cookbook biquad designs, normalised by a0.
#include "fx/Biquad.h"

#include <cmath>

namespace vesk::cookbook
{
namespace
{
    // Dividing every term by a0 gives the implicit a0 of 1 that BiquadState::process assumes,
    // where the a1 and a2 feedback terms are subtracted. An a0 of exactly zero gives all-zero
    // coefficients, so the section outputs silence instead of dividing by zero.
    BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
    {
        if (a0 == 0.0)
            return { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        return { (float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0), (float) (a2 / a0) };
    }
} // namespace

BiquadCoefficients lowShelf (double w, double amplitude, double q) noexcept
{
    const auto a = amplitude, cosW = std::cos (w);
    // This is 2·sqrt(A)·α, since α is sin w / (2q); for w = π/2, q = 0.5 and A = 1 it is 2. At A =
    // 1 each numerator term equals its denominator term in both shelves, so the section is flat.
    const auto twoSqrtAAlpha = std::sqrt (a) * std::sin (w) / q;
    return normalised (a * ((a + 1.0) - (a - 1.0) * cosW + twoSqrtAAlpha), 2.0 * a * ((a - 1.0) - (a + 1.0) * cosW),
                       a * ((a + 1.0) - (a - 1.0) * cosW - twoSqrtAAlpha), (a + 1.0) + (a - 1.0) * cosW + twoSqrtAAlpha,
                       -2.0 * ((a - 1.0) + (a + 1.0) * cosW), (a + 1.0) + (a - 1.0) * cosW - twoSqrtAAlpha);
}

BiquadCoefficients highShelf (double w, double amplitude, double q) noexcept
{
    const auto a = amplitude, cosW = std::cos (w);
    const auto twoSqrtAAlpha = std::sqrt (a) * std::sin (w) / q;
    return normalised (a * ((a + 1.0) + (a - 1.0) * cosW + twoSqrtAAlpha), -2.0 * a * ((a - 1.0) + (a + 1.0) * cosW),
                       a * ((a + 1.0) + (a - 1.0) * cosW - twoSqrtAAlpha), (a + 1.0) - (a - 1.0) * cosW + twoSqrtAAlpha,
                       2.0 * ((a - 1.0) - (a + 1.0) * cosW), (a + 1.0) - (a - 1.0) * cosW - twoSqrtAAlpha);
}

BiquadCoefficients peak (double w, double amplitude, double q) noexcept
{
    const auto alpha = std::sin (w) / (2.0 * q), cosW = std::cos (w);
    // A scales α up in the zeros and down in the poles; at A = 1 the two sets match and the
    // section passes the signal unchanged.
    return normalised (1.0 + alpha * amplitude, -2.0 * cosW, 1.0 - alpha * amplitude, 1.0 + alpha / amplitude,
                       -2.0 * cosW, 1.0 - alpha / amplitude);
}

BiquadCoefficients lowPass (double w, double q) noexcept
{
    const auto alpha = std::sin (w) / (2.0 * q), cosW = std::cos (w);
    // The numerator terms sum to 2(1 − cos w), and so do the denominator terms, so the gain at DC
    // is exactly 1.
    return normalised ((1.0 - cosW) * 0.5, 1.0 - cosW, (1.0 - cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}

BiquadCoefficients highPass (double w, double q) noexcept
{
    const auto alpha = std::sin (w) / (2.0 * q), cosW = std::cos (w);
    // At Nyquist, where cos w is −1, b0 − b1 + b2 and a0 − a1 + a2 both equal 2(1 + cos w), so the
    // gain there is 1.
    return normalised ((1.0 + cosW) * 0.5, -(1.0 + cosW), (1.0 + cosW) * 0.5, 1.0 + alpha, -2.0 * cosW, 1.0 - alpha);
}
} // namespace vesk::cookbook
