// Biquad section in transposed direct form II and the audio-EQ-cookbook designs the effects use.
#pragma once

namespace vesk
{
/** Coefficients normalised by a0; the default is the identity. */
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
};

/** One channel's memory of a section; channels of a stereo effect share coefficients. */
struct BiquadState
{
    float s1 = 0.0f, s2 = 0.0f;

    float process (const BiquadCoefficients& c, float x) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0f; }
};

/** Cookbook (RBJ) designs. `w` is the corner in radians per sample (2π f / sr), `amplitude` the
    cookbook's A (10^(dB/40)) and `q` the quality that sets α = sin w / (2q). Designs whose a0 is 0
    give all-zero coefficients. */
namespace cookbook
{
    BiquadCoefficients lowShelf (double w, double amplitude, double q) noexcept;
    BiquadCoefficients highShelf (double w, double amplitude, double q) noexcept;
    BiquadCoefficients peak (double w, double amplitude, double q) noexcept;
    BiquadCoefficients lowPass (double w, double q) noexcept;
    BiquadCoefficients highPass (double w, double q) noexcept;
} // namespace cookbook
} // namespace vesk
