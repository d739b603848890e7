// Power-of-two Fourier transforms: iterative radix-2 with tables made in double precision.
#include "anneal/FourierTransform.h"

#include <cmath>
#include <numbers>

namespace vesk::analysis
{
template <typename Real>
FourierTransform<Real>::FourierTransform (int order)
    : n (1 << order)
{
    // Stage by stage, so that each stage reads its factors in order: span s uses e^(−2πi·k/(2s)) for k < s.
    for (int span = 1; span < n; span *= 2)
        for (int k = 0; k < span; ++k)
        {
            const auto angle = -std::numbers::pi * k / span;
            twiddles.push_back ({ (Real) std::cos (angle), (Real) std::sin (angle) });
        }
    reversed.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        int r = 0;
        for (int bit = 0; bit < order; ++bit)
            r |= ((i >> bit) & 1) << (order - 1 - bit);
        reversed[(size_t) i] = r;
    }
}

template <typename Real> void FourierTransform<Real>::reorder (std::complex<Real>* data) const noexcept
{
    for (int i = 0; i < n; ++i)
        if (const auto r = reversed[(size_t) i]; r > i)
            std::swap (data[i], data[r]);
}

template <typename Real> void FourierTransform<Real>::forward (std::complex<Real>* data) const noexcept
{
    reorder (data);
    // Interleaved real and imaginary parts in plain arithmetic: std::complex's product checks for infinities.
    auto* d = reinterpret_cast<Real*> (data);
    for (int i = 0; i < 2 * n; i += 4)
    {
        const auto ar = d[i], ai = d[i + 1], br = d[i + 2], bi = d[i + 3];
        d[i] = ar + br;
        d[i + 1] = ai + bi;
        d[i + 2] = ar - br;
        d[i + 3] = ai - bi;
    }
    const auto* factors = reinterpret_cast<const Real*> (twiddles.data()) + 2; // past span 1's
    for (int span = 2; span < n; span *= 2)
    {
        for (int start = 0; start < n; start += 2 * span)
        {
            auto* a = d + 2 * start;
            auto* b = a + 2 * span;
            for (int k = 0; k < 2 * span; k += 2)
            {
                const auto wr = factors[k], wi = factors[k + 1];
                const auto xr = b[k] * wr - b[k + 1] * wi;
                const auto xi = b[k] * wi + b[k + 1] * wr;
                const auto ar = a[k], ai = a[k + 1];
                b[k] = ar - xr;
                b[k + 1] = ai - xi;
                a[k] = ar + xr;
                a[k + 1] = ai + xi;
            }
        }
        factors += 2 * span;
    }
}

template <typename Real> void FourierTransform<Real>::inverse (std::complex<Real>* data) const noexcept
{
    for (int i = 0; i < n; ++i)
        data[i] = std::conj (data[i]);
    forward (data);
    for (int i = 0; i < n; ++i)
        data[i] = std::conj (data[i]);
}

template class FourierTransform<float>;
template class FourierTransform<double>;

RealFourierTransform::RealFourierTransform (int order)
    : n (1 << order)
    , half (order - 1)
{
    twiddles.resize ((size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        const auto angle = -2.0 * std::numbers::pi * k / n;
        twiddles[(size_t) k] = { (float) std::cos (angle), (float) std::sin (angle) };
    }
}

void RealFourierTransform::forward (const float* input, std::complex<float>* work,
                                    std::complex<float>* bins) const noexcept
{
    // z_m = x_2m + i·x_2m+1; Z's even and odd parts give the transforms E and O of the even and odd samples, and
    // X_k = E_k + e^(−2πi·k/N)·O_k.
    const int m = n / 2;
    for (int i = 0; i < m; ++i)
        work[i] = { input[2 * i], input[2 * i + 1] };
    half.forward (work);
    for (int k = 0; k <= m; ++k)
    {
        const auto z = work[k == m ? 0 : k];
        const auto zr = std::conj (work[k == 0 ? 0 : m - k]);
        const std::complex<float> even { 0.5f * (z.real() + zr.real()), 0.5f * (z.imag() + zr.imag()) };
        // (z − zr) / 2i
        const std::complex<float> odd { 0.5f * (z.imag() - zr.imag()), -0.5f * (z.real() - zr.real()) };
        const auto w = twiddles[(size_t) k];
        bins[k] = { even.real() + odd.real() * w.real() - odd.imag() * w.imag(),
                    even.imag() + odd.real() * w.imag() + odd.imag() * w.real() };
    }
}
} // namespace vesk::analysis
