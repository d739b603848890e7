// Band-limited wavetable: one forward FFT per frame, and every level cut from that one spectrum.
#include "sources/Wavetable.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <complex>

namespace vesk
{
namespace
{
    constexpr int fftOrder = 11;
    constexpr int frameLength = Wavetable::frameLength;
    static_assert ((1 << fftOrder) == frameLength);
    // Levels 1..10 are made two at a time (below), so the count of levels above 0 must be even.
    static_assert ((Wavetable::levelCount - 1) % 2 == 0);

    using Complex = std::complex<float>;

    // A real frame in the real part and another in the imaginary part share one complex transform; their
    // spectra come apart by conjugate symmetry, and since every level is real, two levels come back from
    // one inverse transform the same way. A frame thus costs half a forward and five inverse transforms.
    class BandLimiter
    {
    public:
        BandLimiter (Wavetable& tableToFill, bool shouldRemoveDc)
            : table (tableToFill)
            , removeDc (shouldRemoveDc)
        {
        }

        void addFramePair (const float* first, const float* second, int firstIndex)
        {
            for (int i = 0; i < frameLength; ++i)
                packed[(size_t) i] = { first[i], second != nullptr ? second[i] : 0.0f };

            fft.perform (packed.data(), mixed.data(), false);

            for (int k = 0; k < frameLength; ++k)
            {
                const auto z = mixed[(size_t) k];
                const auto mirror = mixed[(size_t) ((frameLength - k) & (frameLength - 1))];
                firstSpectrum[(size_t) k] = 0.5f * (z + std::conj (mirror));
                secondSpectrum[(size_t) k] = { 0.5f * (z.imag() + mirror.imag()), 0.5f * (mirror.real() - z.real()) };
            }

            addFrame (firstSpectrum, first, firstIndex);
            if (second != nullptr)
                addFrame (secondSpectrum, second, firstIndex + 1);
        }

    private:
        void addFrame (const std::vector<Complex>& spectrum, const float* input, int frame)
        {
            const auto offset = (size_t) frame * frameLength;
            double sum = 0.0;
            for (int i = 0; i < frameLength; ++i)
                sum += input[i];

            // Level 0 keeps every bin, so it is the input itself (less its mean): copied, not transformed.
            auto* levelZero = table.levels[0].data() + offset;
            if (removeDc)
            {
                const double mean = sum / frameLength;
                for (int i = 0; i < frameLength; ++i)
                    levelZero[i] = (float) (input[i] - mean);
            }
            else
            {
                std::copy (input, input + frameLength, levelZero);
            }

            // The constant component from the double-precision sum, so a constant frame stays exact.
            const auto dc = removeDc ? 0.0f : (float) sum;
            const Complex both{ 1.0f, 1.0f }; // a bin kept by both levels of a pair: real and imaginary part

            for (int level = 1; level < Wavetable::levelCount; level += 2)
            {
                const int wide = Wavetable::harmonicLimit (level);
                const int narrow = Wavetable::harmonicLimit (level + 1);

                std::fill (bins.begin(), bins.end(), Complex{});
                bins[0] = dc * both;
                for (int k = 1; k <= narrow; ++k)
                {
                    bins[(size_t) k] = spectrum[(size_t) k] * both;
                    bins[(size_t) (frameLength - k)] = spectrum[(size_t) (frameLength - k)] * both;
                }
                for (int k = narrow + 1; k <= wide; ++k)
                {
                    bins[(size_t) k] = spectrum[(size_t) k];
                    bins[(size_t) (frameLength - k)] = spectrum[(size_t) (frameLength - k)];
                }

                fft.perform (bins.data(), mixed.data(), true);

                auto* wideOut = table.levels[(size_t) level].data() + offset;
                auto* narrowOut = table.levels[(size_t) level + 1].data() + offset;
                for (int i = 0; i < frameLength; ++i)
                {
                    wideOut[i] = mixed[(size_t) i].real();
                    narrowOut[i] = mixed[(size_t) i].imag();
                }
            }
        }

        Wavetable& table;
        const bool removeDc;
        juce::dsp::FFT fft{ fftOrder }; // forward unscaled, inverse scaled by 1/2048
        std::vector<Complex> packed = std::vector<Complex> (frameLength);
        std::vector<Complex> mixed = std::vector<Complex> (frameLength);
        std::vector<Complex> firstSpectrum = std::vector<Complex> (frameLength);
        std::vector<Complex> secondSpectrum = std::vector<Complex> (frameLength);
        std::vector<Complex> bins = std::vector<Complex> (frameLength);
    };
} // namespace

Wavetable Wavetable::fromFrames (const float* frames, int count, const juce::String& tableName, bool removeDc)
{
    Wavetable table;
    table.name = tableName;
    table.dcRemoved = removeDc;

    // Nothing to read: one silent frame, so that whoever plays the table needs no special case.
    if (frames == nullptr || count < 1)
    {
        table.frameCount = 1;
        for (auto& level : table.levels)
            level.assign ((size_t) frameLength, 0.0f);
        return table;
    }

    table.frameCount = std::min (count, maxFrames);
    for (auto& level : table.levels)
        level.resize ((size_t) table.frameCount * frameLength);

    BandLimiter limiter (table, removeDc);
    for (int frame = 0; frame < table.frameCount; frame += 2)
    {
        const auto* first = frames + (size_t) frame * frameLength;
        const auto* second = frame + 1 < table.frameCount ? first + frameLength : nullptr;
        limiter.addFramePair (first, second, frame);
    }
    return table;
}

Wavetable Wavetable::createInitSaw()
{
    const auto& sine = cycleSine();
    std::array<double, frameLength / 2 + 1> reciprocal{};
    for (int n = 1; n <= frameLength / 2; ++n)
        reciprocal[(size_t) n] = 1.0 / n;

    // Every harmonic up to the frame's Nyquist harmonic at 1/n, summed in increasing n: a sawtooth that
    // starts at 0, jumps to about +1 and falls to about -1 over the cycle.
    std::vector<float> frame ((size_t) frameLength);
    for (int i = 0; i < frameLength; ++i)
    {
        double sum = 0.0;
        for (int n = 1; n <= frameLength / 2; ++n)
            sum += sine[(size_t) ((n * i) & (frameLength - 1))] * reciprocal[(size_t) n];
        frame[(size_t) i] = (float) (sum * 0.6366197723675814);
    }
    return fromFrames (frame.data(), 1, "Init Saw", false);
}

const std::array<double, Wavetable::frameLength>& Wavetable::cycleSine()
{
    static const auto table = []
    {
        std::array<double, frameLength> values{};
        for (int j = 0; j < frameLength; ++j)
            values[(size_t) j] = std::sin ((j * 6.283185307179586) * 0.00048828125);
        return values;
    }();
    return table;
}
} // namespace vesk
