// Power-of-two Fourier transforms for the audio features: complex in place, and real input via a half-size complex
// transform.
#pragma once

#include <complex>
#include <vector>

namespace vesk::analysis
{
/** A radix-2 transform of 2^order complex points, unscaled in both directions: forward X_k = Σ x_n · e^(−2πi·k·n/N),
    inverse x_n = Σ X_k · e^(+2πi·k·n/N) (N times the input after a round trip). The tables are made once per object
    and never change, so one object may serve several threads at once. */
template <typename Real> class FourierTransform
{
public:
    explicit FourierTransform (int order);

    int size() const noexcept { return n; }
    void forward (std::complex<Real>* data) const noexcept;
    void inverse (std::complex<Real>* data) const noexcept;

private:
    void reorder (std::complex<Real>* data) const noexcept;

    int n;
    std::vector<std::complex<Real>> twiddles; // per stage of span s: e^(−2πi·k/(2s)) for k < s
    std::vector<int> reversed;                // the bit-reversed index of every point
};

/** The forward transform of 2^order real points, as bins 0 .. N/2 (N/2 + 1 complex values), through one complex
    transform of N/2 points. */
class RealFourierTransform
{
public:
    explicit RealFourierTransform (int order);

    /** `input` holds N real values and is left unchanged; `work` holds N/2 points; `bins` receives N/2 + 1. */
    void forward (const float* input, std::complex<float>* work, std::complex<float>* bins) const noexcept;

private:
    int n;
    FourierTransform<float> half;
    std::vector<std::complex<float>> twiddles; // e^(−2πi·k/N) for k ≤ N/2
};

extern template class FourierTransform<float>;
extern template class FourierTransform<double>;
} // namespace vesk::analysis
