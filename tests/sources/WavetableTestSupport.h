// Wavetable test helpers written apart from the code under test: a direct DFT of one frame, and the
// seed hash and random stream spelt out byte by byte.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace vesk::test
{
constexpr int frameSize = 2048;
constexpr double pi = 3.141592653589793;

/** Harmonics 0..1024 of one frame by direct summation in double precision, scaled to amplitudes:
    a frame c + Σ a_n cos (2π n i / 2048 + φ_n) gives c at index 0 and a_n e^{jφ_n} at n (1..1023). */
inline std::vector<std::complex<double>> harmonicsOf (const float* frame)
{
    struct Circle
    {
        std::array<double, frameSize> cosine, sine;
    };
    static const auto circle = []
    {
        Circle values{};
        for (int j = 0; j < frameSize; ++j)
        {
            values.cosine[(size_t) j] = std::cos (2.0 * pi * j / frameSize);
            values.sine[(size_t) j] = std::sin (2.0 * pi * j / frameSize);
        }
        return values;
    }();

    std::vector<std::complex<double>> harmonics (frameSize / 2 + 1);
    for (int n = 0; n <= frameSize / 2; ++n)
    {
        double real = 0.0, imaginary = 0.0;
        for (int i = 0; i < frameSize; ++i)
        {
            const auto j = (size_t) ((n * i) & (frameSize - 1));
            real += frame[i] * circle.cosine[j];
            imaginary -= frame[i] * circle.sine[j];
        }
        const double scale = (n == 0 || n == frameSize / 2) ? 1.0 / frameSize : 2.0 / frameSize;
        harmonics[(size_t) n] = { real * scale, imaginary * scale };
    }
    return harmonics;
}

/** FNV-1a 64 continued from a state over the bytes of the words, least significant byte first. */
inline std::uint64_t fnvContinue (std::uint64_t state, std::initializer_list<std::uint64_t> words)
{
    for (auto word : words)
        for (int byte = 0; byte < 8; ++byte)
        {
            state ^= (word >> (8 * byte)) & 0xFF;
            state *= 0x100000001B3ull;
        }
    return state;
}

/** SplitMix64 as published, with the draw in [0, 1) from the top 24 bits. */
struct ReferenceStream
{
    std::uint64_t state;

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    float uniform() { return (float) (next() >> 40) / 16777216.0f; }
};
} // namespace vesk::test
