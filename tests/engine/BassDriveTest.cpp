// Drive stage: antiderivative tables, curve identities, small-signal responses of the post stage,
// low keep, mix and gain, oversampling by quality, extreme drive and the tail.
#include "engine/BassDrive.h"
#include "support/TestConstants.h"

#include "SignalMeasure.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using vesk::BassDrive;
using vesk::adaa::Table;
using Complex = std::complex<double>;
using namespace vesk::test;

using vesk::test::rate;

// The exact integral of the table's interpolated curve (constant beyond the table) from a to b,
// walked segment by segment.
double interpolantIntegral (const Table& table, double a, double b)
{
    if (a > b)
        return -interpolantIntegral (table, b, a);
    const auto& f = table.curve();
    const auto curveAt = [&] (double u)
    {
        if (u <= -Table::range)
            return f.front();
        if (u >= Table::range)
            return f.back();
        const double t = (u + Table::range) / Table::spacing;
        const auto i = std::min (static_cast<size_t> (t), f.size() - 2);
        return f[i] + (f[i + 1] - f[i]) * (t - static_cast<double> (i));
    };
    double sum = 0.0;
    double u = a;
    while (u < b)
    {
        // Next grid point (or the table's end) after u.
        double next = b;
        if (u < -Table::range)
            next = std::min (b, -Table::range);
        else if (u < Table::range)
            next =
                std::min (b, -Table::range + (std::floor ((u + Table::range) / Table::spacing) + 1.0) * Table::spacing);
        sum += 0.5 * (curveAt (u) + curveAt (next)) * (next - u); // the curve is linear in between
        u = next;
    }
    return sum;
}

std::vector<std::pair<double, double>> stepPairs()
{
    return { { 0.3, -0.2 },   { 1.7, 1.69 },    { -3.0, 4.0 },        { 12.34, 12.3401 }, { 255.9, 256.3 },
             { -300.0, 2.0 }, { 400.0, 260.0 }, { -0.01, 0.0200001 }, { 100.0, -100.0 },  { 5.0, 5.0 + 3e-6 } };
}

BassDrive::Settings driveSettings (int type, float driveDb)
{
    BassDrive::Settings settings;
    settings.on = true;
    settings.type = type;
    settings.drive = driveDb;
    return settings;
}

// Renders through a drive prepared at 48 kHz in 32-sample chunks; both sides get the same input.
std::vector<float> renderDrive (BassDrive& drive, const BassDrive::Settings& settings, const std::vector<float>& input,
                                int quality = 1)
{
    std::vector<float> left = input, right = input;
    for (size_t start = 0; start < input.size(); start += 32)
    {
        const int n = static_cast<int> (std::min<size_t> (32, input.size() - start));
        drive.process (left.data() + start, right.data() + start, n, settings, quality);
    }
    EXPECT_EQ (left, right);
    return left;
}

std::vector<float> renderFresh (const BassDrive::Settings& settings, const std::vector<float>& input, int quality = 1)
{
    BassDrive drive;
    drive.prepare (rate);
    return renderDrive (drive, settings, input, quality);
}

double measureGainDb (const BassDrive::Settings& settings, double hz, double amplitude, int quality = 1)
{
    const int warmUp = 9600, length = warmUp + 9600;
    const auto output = renderFresh (settings, sine (hz, rate, length, amplitude), quality);
    return toDb (std::abs (fitTone (output, warmUp, length - warmUp, hz, rate)) / amplitude);
}

// Small-signal response of the whole drive with the soft curve: the table's slope at 0, the
// antiderivative step's two-sample mean at the oversampled rate and the DC blocker near 8 Hz.
Complex linearDrive (double hz, double gain, int factor)
{
    const double slope = std::tanh (Table::spacing) / Table::spacing;
    const double mean = std::cos (pi * hz / (factor * rate));
    const double rho = 1.0 - 16.0 * pi / rate;
    const Complex z1 = std::polar (1.0, -2.0 * pi * hz / rate);
    return gain * slope * mean * (1.0 - z1) / (1.0 - rho * z1);
}

} // namespace

TEST (AdaaTable, StepIsTheMeanOfTheInterpolatedCurveOverTheStep)
{
    const auto& tables = BassDrive::tables();
    for (const Table* table : { &tables.soft, &tables.hard, &tables.fold, &tables.even, &tables.evenSquare })
        for (const auto& [x, previous] : stepPairs())
        {
            SCOPED_TRACE (testing::Message() << x << " from " << previous);
            const double expected = interpolantIntegral (*table, previous, x) / (x - previous);
            // The quotient of two antiderivatives of up to a few hundred loses their rounding over the step.
            const double tolerance = 1e-9 * std::max (1.0, std::abs (expected)) + 1e-12 / std::abs (x - previous);
            EXPECT_NEAR (table->step (x, previous), expected, tolerance);
        }
}

TEST (AdaaTable, SegmentStepEqualsTheStep)
{
    // The drive's step on table segments gives the step's value: random pairs near each other (one
    // segment), apart, straddling the table's ends and closer than 1e-6.
    const auto& tables = BassDrive::tables();
    const auto starts = noise (400, 300.0, 31);
    const auto offsets = noise (400, 1.0, 32);
    for (const Table* table : { &tables.soft, &tables.hard, &tables.fold, &tables.even, &tables.evenSquare })
        for (size_t i = 0; i < starts.size(); ++i)
        {
            const double previous = starts[i];
            for (const double scale : { 1e-7, 1e-4, 0.05, 3.0, 400.0 })
            {
                const double x = previous + scale * offsets[i];
                SCOPED_TRACE (testing::Message() << x << " from " << previous);
                const double expected = table->step (x, previous);
                const double tolerance = 1e-12 + 1e-12 / std::max (1e-6, std::abs (x - previous));
                ASSERT_NEAR (table->fastStep (x, previous), expected, tolerance);
            }
        }
}

TEST (AdaaTable, SoftStepFollowsTheTrueAntiderivative)
{
    // The mean of tanh over the step is (log cosh x - log cosh p) / (x - p); the table's
    // interpolation stays within its 1/16 spacing's error.
    const auto& soft = BassDrive::tables().soft;
    const auto logCosh = [] (double u)
    { return std::abs (u) + std::log1p (std::exp (-2.0 * std::abs (u))) - std::log (2.0); };
    for (const auto& [x, previous] : stepPairs())
    {
        if (std::abs (x) > 256.0 || std::abs (previous) > 256.0 || std::abs (x - previous) < 1e-4)
            continue;
        SCOPED_TRACE (testing::Message() << x << " from " << previous);
        EXPECT_NEAR (soft.step (x, previous), (logCosh (x) - logCosh (previous)) / (x - previous), 5e-4);
    }
}

TEST (AdaaTable, CloseInputsUseTheMidpointValue)
{
    const auto& fold = BassDrive::tables().fold;
    for (const double x : { -300.0, -2.3, 0.0, 0.5, 7.77, 256.0 })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (fold.step (x, x), fold.valueAt (x));
        EXPECT_EQ (fold.step (x + 8e-7, x), fold.valueAt (x + 4e-7));
        // The two branches meet: just above the threshold the quotient gives nearly the same value.
        EXPECT_NEAR (fold.step (x + 1.5e-6, x), fold.step (x, x), 1e-5);
    }
    const double clamped = std::sin (256.0 / (1.0 + 256.0 / 12.0));
    EXPECT_NEAR (fold.step (1000.0, 1000.0), clamped, 1e-12);
}

TEST (BassDriveTables, HoldTheFiveCurves)
{
    const auto& t = BassDrive::tables();
    for (const int i : { 0, 1, 2000, 4095, 4096, 4097, 5000, 8192 })
    {
        const double x = -Table::range + i * Table::spacing;
        SCOPED_TRACE (x);
        const float xf = static_cast<float> (x);
        const float x8 = (xf * xf) * (xf * xf) * ((xf * xf) * (xf * xf));
        EXPECT_EQ (t.soft.curve()[i], std::tanh (x));
        EXPECT_EQ (t.hard.curve()[i], static_cast<double> (xf / std::sqrt (std::sqrt (std::sqrt (1.0f + x8)))));
        EXPECT_EQ (t.fold.curve()[i], std::sin (x / (1.0 + std::abs (x) / 12.0)));
        EXPECT_EQ (t.even.curve()[i], std::tanh (0.1 * x));
        EXPECT_DOUBLE_EQ (t.evenSquare.curve()[i], std::tanh (0.5 * x) * std::tanh (0.5 * x));
    }
    EXPECT_EQ (t.soft.antiderivative()[0], 0.0);
}

TEST (BassDriveTables, AreBuiltOnceForEveryThread)
{
    std::vector<const BassDrive::Tables*> seen (8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back ([&seen, i] { seen[i] = &BassDrive::tables(); });
    for (auto& thread : threads)
        thread.join();
    for (const auto* tables : seen)
        EXPECT_EQ (tables, &BassDrive::tables());
}

TEST (BassDrive, QuietSignalPassesNearlyUnchanged)
{
    // 0 dB, soft, tone 0, no low keep, full mix: only the table's slope, the step's mean and the
    // DC blocker shape a quiet signal; the oversampling filters are flat below 10 kHz.
    for (const int quality : { 1, 2 })
        for (const double hz : { 30.0, 100.0, 1000.0, 5000.0, 10000.0 })
        {
            SCOPED_TRACE (testing::Message() << "quality " << quality << ", " << hz << " Hz");
            const auto settings = driveSettings (0, 0.0f);
            EXPECT_NEAR (measureGainDb (settings, hz, 0.01, quality),
                         toDb (std::abs (linearDrive (hz, 1.0, quality == 2 ? 4 : 2))), 0.02);
        }
}

TEST (BassDrive, DriveAndOutputGainScaleAQuietSignal)
{
    struct Case
    {
        float driveDb, outGainDb;
        double expectedDb;
    };
    for (const Case c : { Case { 12.0f, 0.0f, 12.0 }, Case { 20.0f, -24.0f, -4.0 }, Case { -10.0f, 6.0f, 6.0 },
                          Case { 50.0f, 0.0f, 36.0 } })
    {
        SCOPED_TRACE (testing::Message() << "drive " << c.driveDb << " out " << c.outGainDb);
        auto settings = driveSettings (0, c.driveDb);
        settings.outGain = c.outGainDb;
        const double hz = 1000.0;
        // Quiet enough that the driven signal stays on the table's first segment.
        const double amplitude = 0.0008;
        const double expected = c.expectedDb + toDb (std::abs (linearDrive (hz, 1.0, 2)));
        EXPECT_NEAR (measureGainDb (settings, hz, amplitude), expected, 0.02);
    }
}

TEST (BassDrive, ToneDarkensAtThreeHundredFiftyHertzAndBrightensAboveOnePointFiveKilohertz)
{
    const double darkG = std::tan (pi * 350.0 / rate);
    const double bright = std::exp (-2.0 * pi * 1500.0 / rate);
    for (const double hz : { 60.0, 200.0, 350.0, 1000.0, 1500.0, 4000.0, 9000.0 })
    {
        SCOPED_TRACE (hz);
        const Complex z1 = std::polar (1.0, -2.0 * pi * hz / rate);
        const Complex s = Complex (0.0, std::tan (pi * hz / rate) / darkG);
        const Complex darkened = 1.0 / (s * s + std::sqrt (2.0) * s + 1.0);
        const Complex lowPass = (1.0 - bright) / (1.0 - bright * z1);
        const Complex brightened = lowPass + (1.0 - lowPass) * std::pow (10.0, 0.3);

        auto settings = driveSettings (0, 0.0f);
        settings.tone = -1.0f;
        EXPECT_NEAR (measureGainDb (settings, hz, 0.01), toDb (std::abs (linearDrive (hz, 1.0, 2) * darkened)), 0.02);
        settings.tone = 1.0f;
        EXPECT_NEAR (measureGainDb (settings, hz, 0.01), toDb (std::abs (linearDrive (hz, 1.0, 2) * brightened)), 0.02);
        settings.tone = 5.0f; // limited to +1
        EXPECT_NEAR (measureGainDb (settings, hz, 0.01), toDb (std::abs (linearDrive (hz, 1.0, 2) * brightened)), 0.02);
    }
}

TEST (BassDrive, BiasZeroTurnsTubeIntoSoftAndFuzzIntoHard)
{
    const auto input = noise (4800, 0.8, 21);
    for (const auto& [biased, plain] : { std::pair { 1, 0 }, std::pair { 4, 2 } })
    {
        SCOPED_TRACE (biased);
        EXPECT_EQ (renderFresh (driveSettings (biased, 24.0f), input),
                   renderFresh (driveSettings (plain, 24.0f), input));
    }
    // Types outside 0..5 behave as Soft.
    EXPECT_EQ (renderFresh (driveSettings (9, 24.0f), input), renderFresh (driveSettings (0, 24.0f), input));
}

TEST (BassDrive, EvenWithoutBiasIsTwoAndAHalfTimesTheSoftCurveAtATenthOfTheInput)
{
    // tanh(0.1 g x) is the soft curve driven 20 dB less; the post stage is linear.
    const auto input = sine (110.0, rate, 9600, 0.7);
    const auto even = renderFresh (driveSettings (5, 30.0f), input);
    const auto soft = renderFresh (driveSettings (0, 10.0f), input);
    for (size_t i = 0; i < input.size(); ++i)
        ASSERT_NEAR (even[i], 2.5f * soft[i], 2e-3f) << i;
}

TEST (BassDrive, BiasAddsEvenHarmonics)
{
    const double hz = 200.0;
    const auto input = sine (hz, rate, 19200, 0.5);
    for (const int type : { 1, 4, 5 })
    {
        SCOPED_TRACE (type);
        auto settings = driveSettings (type, 12.0f);
        const auto secondHarmonicDb = [&] (float bias)
        {
            settings.bias = bias;
            const auto output = renderFresh (settings, input);
            return toDb (std::abs (fitTone (output, 9600, 9600, 2 * hz, rate)) /
                         std::abs (fitTone (output, 9600, 9600, hz, rate)));
        };
        EXPECT_LT (secondHarmonicDb (0.0f), -80.0);
        EXPECT_GT (secondHarmonicDb (1.0f), -40.0);
    }
}

TEST (BassDrive, LowKeepKeepsTheDryLowBand)
{
    // A 40 Hz sine folded at 36 dB: with the low keep at 300 Hz its fundamental comes through at the
    // dry level (the crossover's low half is 1 / (1 + (f / fc)^4)).
    const double hz = 40.0;
    const auto input = sine (hz, rate, 48000, 0.5);
    auto settings = driveSettings (3, 36.0f);
    const auto fundamental = [&]
    {
        const auto output = renderFresh (settings, input);
        return std::abs (fitTone (output, 24000, 24000, hz, rate));
    };
    const double folded = fundamental();
    settings.lowKeep = 300.0f;
    const double kept = fundamental();
    EXPECT_NEAR (kept, 0.5 / (1.0 + std::pow (hz / 300.0, 4.0)), 0.005);
    EXPECT_GT (std::abs (folded - 0.5), 0.05);
}

TEST (BassDrive, LowKeepIsOffBelowTwentyAndStopsAtFourHundred)
{
    const auto input = noise (4800, 0.6, 22);
    auto settings = driveSettings (2, 18.0f);
    const auto plain = renderFresh (settings, input);
    settings.lowKeep = 19.9f;
    EXPECT_EQ (renderFresh (settings, input), plain);
    settings.lowKeep = 400.0f;
    const auto atLimit = renderFresh (settings, input);
    EXPECT_NE (atLimit, plain);
    settings.lowKeep = 1000.0f;
    EXPECT_EQ (renderFresh (settings, input), atLimit);
}

TEST (BassDrive, MixBlendsDryAndDriven)
{
    const auto input = noise (4800, 0.6, 23);
    for (const float lowKeep : { 0.0f, 150.0f })
    {
        SCOPED_TRACE (lowKeep);
        auto settings = driveSettings (3, 30.0f);
        settings.lowKeep = lowKeep;
        settings.tone = -0.4f;
        settings.outGain = -24.0f;
        settings.mix = 0.0f;
        const auto dry = renderFresh (settings, input);
        const float gain = std::pow (10.0f, 0.05f * -24.0f);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_EQ (dry[i], input[i] * gain) << i;

        settings.mix = 1.0f;
        const auto wet = renderFresh (settings, input);
        settings.mix = 0.25f;
        const auto blend = renderFresh (settings, input);
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR (blend[i], 0.75f * dry[i] + 0.25f * wet[i], 1e-6f) << i;
    }
}

TEST (BassDrive, OutputGainOfMinusOneHundredMutes)
{
    auto settings = driveSettings (0, 12.0f);
    settings.outGain = -100.0f;
    for (const float y : renderFresh (settings, noise (640, 0.6, 24)))
        ASSERT_EQ (y, 0.0f);
}

TEST (BassDrive, UltraOversamplesFourTimesOthersTwice)
{
    // At 7775 Hz the ninth harmonic folds about 48 kHz at 2x into the audible band; at 4x it is
    // removed before the rate comes down. The window holds whole cycles of every harmonic.
    const double hz = 7775.0;
    const auto input = sine (hz, rate, 14400, 0.5);
    const auto settings = driveSettings (2, 30.0f);
    const auto eco = renderFresh (settings, input, 0);
    const auto standard = renderFresh (settings, input, 1);
    const auto ultra = renderFresh (settings, input, 2);
    EXPECT_EQ (eco, standard);
    EXPECT_LT (aliasLevelDb (ultra, hz, 4800, rate), aliasLevelDb (standard, hz, 4800, rate) - 6.0);
}

TEST (BassDrive, SplittingAChunkChangesNothing)
{
    const auto input = noise (100, 0.7, 25);
    auto settings = driveSettings (1, 24.0f);
    settings.bias = 0.6f;
    settings.tone = 0.5f;
    settings.lowKeep = 120.0f;
    for (const int quality : { 1, 2 })
    {
        SCOPED_TRACE (quality);
        const auto run = [&] (std::initializer_list<int> pieces)
        {
            BassDrive drive;
            drive.prepare (rate);
            std::vector<float> left = input, right = input;
            int start = 0;
            for (const int n : pieces)
            {
                drive.process (left.data() + start, right.data() + start, n, settings, quality);
                start += n;
            }
            return left;
        };
        const auto whole = run ({ 100 });
        EXPECT_EQ (run ({ 32, 32, 32, 4 }), whole);
        EXPECT_EQ (run ({ 1, 0, 30, 17, 20, 32 }), whole);
    }
}

TEST (BassDrive, ResetReproducesARender)
{
    const auto input = noise (2000, 0.7, 26);
    auto settings = driveSettings (4, 30.0f);
    settings.bias = 0.8f;
    settings.tone = -0.7f;
    settings.lowKeep = 90.0f;
    BassDrive drive;
    drive.prepare (rate);
    const auto first = renderDrive (drive, settings, input, 2);
    drive.reset();
    EXPECT_EQ (renderDrive (drive, settings, input, 2), first);
}

TEST (BassDrive, ExtremeDriveStaysFinite)
{
    // 5 at 36 dB drives past the tables' end; the linear continuation keeps every curve finite.
    const auto input = noise (9600, 5.0, 27);
    for (int type = 0; type <= 5; ++type)
        for (const int quality : { 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " quality " << quality);
            auto settings = driveSettings (type, 36.0f);
            settings.bias = 1.0f;
            settings.tone = type % 2 == 0 ? 1.0f : -1.0f;
            settings.lowKeep = 300.0f;
            settings.outGain = 12.0f;
            for (const float y : renderFresh (settings, input, quality))
            {
                ASSERT_TRUE (std::isfinite (y));
                // Curves stay within 3.4 (Even at full bias); tone, crossover and gain add at most 2 x 4 x 4.
                ASSERT_LT (std::abs (y), 3.4f * 2.0f * 4.0f * 4.0f);
            }
        }
}

TEST (BassDrive, TailFallsBelowTheFloorWithinTheTailTime)
{
    // After a loud chunk, silence: the drive's filters ring out and the output peak the voice reads
    // falls below the floor well within the tail a voice renders.
    for (const float tone : { -1.0f, 0.0f, 1.0f })
    {
        SCOPED_TRACE (tone);
        auto settings = driveSettings (1, 36.0f);
        settings.bias = 1.0f;
        settings.tone = tone;
        settings.lowKeep = 300.0f;
        BassDrive drive;
        drive.prepare (rate);
        auto loud = noise (32, 1.0, 28);
        auto loudRight = loud;
        drive.process (loud.data(), loudRight.data(), 32, settings, 2);
        ASSERT_GT (drive.outputPeak(), 0.01f);
        const int tailChunks = static_cast<int> (BassDrive::tailSeconds * rate) / 32;
        int chunk = 0;
        for (; chunk < tailChunks; ++chunk)
        {
            float left[32] = {}, right[32] = {};
            drive.process (left, right, 32, settings, 2);
            if (drive.outputPeak() < BassDrive::tailFloor)
                break;
        }
        EXPECT_LT (chunk, tailChunks / 2);
    }
}

TEST (BassDrive, ProcessNeverAllocates)
{
    BassDrive drive;
    drive.prepare (rate);
    std::vector<float> left = noise (32, 0.7, 29), right = left;
    vesk::test::AllocationGuard guard;
    for (int type = 0; type <= 5; ++type)
    {
        auto settings = driveSettings (type, 6.0f * static_cast<float> (type));
        settings.lowKeep = 50.0f + 40.0f * static_cast<float> (type);
        settings.tone = type % 2 == 0 ? 0.5f : -0.5f;
        drive.process (left.data(), right.data(), 32, settings, type % 3);
    }
    drive.reset();
    EXPECT_TRUE (guard.clean());
}
