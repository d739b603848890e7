// Six-band shelving loop filter of the reverb lines: five low shelves and a broadband gain, with the response
// maths (power polynomials, band bounds, exact band peaks) the decay design uses to keep every band decaying.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace corra::dsp
{
template <std::size_t Bands> class ShelfCascade
{
    static_assert (Bands == 6, "the corner frequencies are laid out for six bands");

public:
    static constexpr std::size_t numStages = Bands - 1;
    static constexpr int gridSize = 121;

    /** Gains in dB: the low shelves at the corners from low to high, then the broadband gain. Band b's level is
        the sum of gains b..5, since each low shelf lifts everything below its corner. */
    using Gains = std::array<float, Bands>;
    using Matrix = std::array<std::array<float, Bands>, Bands>;

    struct Stage
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** |H_k|^2 of each stage as a ratio of quadratics in y = 1 - cos w, which runs from 0 at DC to 2 at Nyquist. */
    struct PowerPolys
    {
        std::array<std::array<double, 3>, numStages> num{};
        std::array<std::array<double, 3>, numStages> den{};
        float broadbandDb = 0.0f;
    };

    static constexpr std::array<double, numStages> cornerHz{ 150.0, 400.0, 1200.0, 3500.0, 8000.0 };
    /** One probe per band: geometric means of the neighbouring corners, and 150 / 2.37 and 8000 * 2.37 outside. */
    static constexpr std::array<double, Bands> probeHz{ 63.291141510009766, 244.948974609375, 692.8203125,
                                                        2049.39013671875,   5291.50244140625, 18960.0 };

    /** Fills the corner, probe and grid data for the rate and resets the stages to pass-through. */
    void prepare (double sampleRate);

    /** Audio-EQ-cookbook low shelf with slope 1; pass-through below 1e-4 dB. */
    static Stage lowShelf (float gainDb, float cosW, float sinW) noexcept;

    void setStage (int stage, const Stage& coefficients) noexcept
    {
        stages[static_cast<size_t> (stage)] = coefficients;
    }
    void setOutputGain (float linear) noexcept { outputGain = linear; }
    const Stage& stage (int index) const noexcept { return stages[static_cast<size_t> (index)]; }
    float getOutputGain() const noexcept { return outputGain; }

    float processSample (float x) noexcept
    {
        for (size_t k = 0; k < numStages; ++k)
        {
            const auto& s = stages[k];
            const auto y = s.b0 * x + state1[k];
            state1[k] = s.b1 * x - s.a1 * y + state2[k];
            state2[k] = s.b2 * x - s.a2 * y;
            x = y;
        }
        return x * outputGain;
    }

    /** One sample through every cascade of a bank, stage by stage across the bank so that the independent
        filters overlap in the pipeline; the same arithmetic as processSample. */
    template <size_t Count>
    static void processBank (std::array<ShelfCascade, Count>& bank, std::array<float, Count>& samples) noexcept
    {
        for (size_t k = 0; k < numStages; ++k)
            for (size_t i = 0; i < Count; ++i)
            {
                auto& c = bank[i];
                const auto& s = c.stages[k];
                const auto x = samples[i];
                const auto y = s.b0 * x + c.state1[k];
                c.state1[k] = s.b1 * x - s.a1 * y + c.state2[k];
                c.state2[k] = s.b2 * x - s.a2 * y;
                samples[i] = y;
            }
        for (size_t i = 0; i < Count; ++i)
            samples[i] *= bank[i].outputGain;
    }

    void clearState() noexcept;
    bool hasFiniteState() const noexcept;

    /** Gauss-Jordan inverse with partial pivoting; a singular matrix gives finite numbers, not an error. */
    static void invert (const Matrix& in, Matrix& out) noexcept;

    PowerPolys powerPolys (const Gains& gains) const noexcept;

    /** Cheap per-band bounds of the peak power gain in dB: `upper` is never below the true peak, `lower` (when
        given) is a level the band certainly reaches. Coarse mode checks one interval per band, fine mode four. */
    void bandBoundsDb (const PowerPolys& polys, bool fine, Gains& upper, Gains* lower) const noexcept;

    /** Peak power gain of every band in dB, from the log grid refined by golden-section search. */
    void bandPeaksDb (const Gains& gains, Gains& out) const noexcept;

    /** True when some band of the design peaks at or above 0 dB or above its tolerance derived from the wanted
        per-pass levels `target` (dB), i.e. when it would ring longer than wanted. */
    bool ringsTooLong (const Gains& target, const Gains& gains) const noexcept;

    /** Upper bound in dB of the whole response from DC to Nyquist: each stage at DC, Nyquist and its stationary
        points. */
    double wholeBandBoundDb (const PowerPolys& polys) const noexcept;

    /** Largest response in dB over the 96 points of the log grid. */
    double logGridPeakDb (const PowerPolys& polys) const noexcept;

    float cornerCos (int k) const noexcept { return cornerCosines[static_cast<size_t> (k)]; }
    float cornerSin (int k) const noexcept { return cornerSines[static_cast<size_t> (k)]; }
    float probeCos (int j) const noexcept { return probeCosines[static_cast<size_t> (j)]; }
    float probeCos2 (int j) const noexcept { return probeCosines2[static_cast<size_t> (j)]; }
    float probeSin (int j) const noexcept { return probeSines[static_cast<size_t> (j)]; }
    float probeSin2 (int j) const noexcept { return probeSines2[static_cast<size_t> (j)]; }
    double cornerY (int k) const noexcept { return cornerYs[static_cast<size_t> (k)]; }
    double gridY (int index) const noexcept { return grid[static_cast<size_t> (index)]; }

private:
    std::array<Stage, numStages> stages{};
    std::array<float, numStages> state1{}, state2{};
    std::array<float, numStages> cornerCosines{}, cornerSines{};
    float outputGain = 1.0f;
    std::array<float, Bands> probeAngles{}, probeCosines{}, probeCosines2{}, probeSines{}, probeSines2{};
    std::array<double, numStages> cornerAngles{}, cornerYs{};

    // Log grid [0..95]: DC, 1 Hz .. below Nyquist, Nyquist. Band grid [96..120]: DC, three points below the first
    // corner, then three points inside every gap and the next corner, ending at Nyquist.
    std::array<double, gridSize> grid{};
};

extern template class ShelfCascade<6>;
} // namespace corra::dsp
