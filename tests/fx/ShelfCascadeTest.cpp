// Tests of the reverb's six-band shelving cascade: bounds against a brute-force sweep, exact peaks, the ringing
// test and the matrix inverse.
#include "ReverbTestSupport.h"

#include <gtest/gtest.h>

using namespace vesk::test::reverb;

namespace
{
Cascade prepared (double sampleRate)
{
    Cascade cascade;
    // Preparing sets the shelf corners for this rate. gainSetDb reads them through cornerCos and
    // cornerSin.
    cascade.prepare (sampleRate);
    return cascade;
}

Cascade::Gains randomGains (std::mt19937& random)
{
    // Each stage gain has a 20% chance of being exactly 0 dB and is otherwise drawn from ±24 dB.
    // The broadband gain g[5] is drawn from −30 to +3 dB.
    std::uniform_real_distribution<float> shelf (-24.0f, 24.0f), broad (-30.0f, 3.0f), coin (0.0f, 1.0f);
    Cascade::Gains g {};
    for (int k = 0; k < 5; ++k)
        g[static_cast<size_t> (k)] = coin (random) < 0.2f ? 0.0f : shelf (random); // some pass-through stages
    g[5] = broad (random);
    return g;
}

std::array<double, 6> sweptPeaksDb (const Cascade& cascade, const Cascade::Gains& gains, double sampleRate,
                                    int pointsPerBand)
{
    std::array<double, 6> peaks {};
    for (int b = 0; b < 6; ++b)
        peaks[static_cast<size_t> (b)] = sweptBandPeak (
            b, sampleRate, [&] (double w) { return gainSetDb (cascade, gains, w); }, pointsPerBand);
    return peaks;
}
} // namespace

TEST (ShelfCascade, BoundsBracketTheSweptPeakOfEveryBand)
{
    std::mt19937 random (20240611);
    for (double sampleRate : { 16000.0, 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto cascade = prepared (sampleRate);
        for (int trial = 0; trial < 40; ++trial)
        {
            const auto gains = randomGains (random);
            const auto swept = sweptPeaksDb (cascade, gains, sampleRate, 600);
            // The power polynomials are built once and feed both bound calls.
            const auto polys = cascade.powerPolys (gains);
            Cascade::Gains coarseUpper {}, coarseLower {}, fineUpper {}, peaks {};
            // The coarse pass (false) also returns lower bounds. The fine pass (true) returns
            // upper bounds only, with nullptr passed for the lower.
            cascade.bandBoundsDb (polys, false, coarseUpper, &coarseLower);
            cascade.bandBoundsDb (polys, true, fineUpper, nullptr);
            cascade.bandPeaksDb (gains, peaks);
            for (size_t b = 0; b < 6; ++b)
            {
                SCOPED_TRACE (testing::Message() << "trial " << trial << " band " << b);
                // The sweep never exceeds the true peak, which no upper bound may undercut.
                EXPECT_GE (coarseUpper[b], swept[b] - 1e-4);
                EXPECT_GE (fineUpper[b], swept[b] - 1e-4);
                // The fine upper bound must be at least as tight as the coarse one, within 1e-4
                // dB.
                EXPECT_LE (fineUpper[b], coarseUpper[b] + 1e-4);
                EXPECT_LE (coarseLower[b], swept[b] + 1e-4);
                // The exact peak must match the sweep within 0.01 dB.
                EXPECT_NEAR (peaks[b], swept[b], 0.01);
            }
        }
    }
}

TEST (ShelfCascade, FlatDesignPeaksAtZeroWithinTheBoundMargins)
{
    const auto cascade = prepared (48000.0);
    const Cascade::Gains flat {};
    Cascade::Gains upper {}, lower {}, peaks {};
    cascade.bandBoundsDb (cascade.powerPolys (flat), false, upper, &lower);
    cascade.bandPeaksDb (flat, peaks);
    for (size_t b = 0; b < 6; ++b)
    {
        EXPECT_NEAR (peaks[b], 0.0, 1e-6);
        // For a flat design the bounds sit at ±10·log10(1 ± 0.0001), about ±0.000434 dB around the
        // exact 0 dB response.
        EXPECT_NEAR (upper[b], 10.0 * std::log10 (1.0001), 1e-6);
        EXPECT_NEAR (lower[b], 10.0 * std::log10 (0.9999), 1e-6);
    }
    // A band at 0 dB never decays.
    EXPECT_TRUE (cascade.ringsTooLong ({ -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f }, flat));
}

TEST (ShelfCascade, LowShelfReachesHalfItsGainAtTheCorner)
{
    // The slope-1 shelf sits at half its dB gain at the corner; corners above 0.45 of the rate move down to it.
    struct Case
    {
        double sampleRate;
        int stage;
        double cornerHz;
    };
    // At 48 kHz the corners are used as designed. At 16 kHz, stage 4's 8000 Hz corner is pulled
    // down to 0.45·16000 = 7200 Hz.
    for (auto c : { Case { 48000.0, 0, 150.0 }, Case { 48000.0, 4, 8000.0 }, Case { 16000.0, 4, 7200.0 },
                    Case { 16000.0, 3, 3500.0 } })
    {
        SCOPED_TRACE (testing::Message() << c.sampleRate << " Hz, stage " << c.stage);
        const auto cascade = prepared (c.sampleRate);
        Cascade::Gains gains {};
        // Only one stage is cut, by 6 dB, and the output gain is 0, so the response is that single
        // shelf.
        gains[static_cast<size_t> (c.stage)] = -6.0f;
        EXPECT_NEAR (gainSetDb (cascade, gains, 2.0 * pi * c.cornerHz / c.sampleRate), -3.0, 1e-3);
        // At DC the low shelf reaches its full −6 dB.
        EXPECT_NEAR (gainSetDb (cascade, gains, 0.0), -6.0, 1e-3);

        Cascade::Gains peaks {};
        cascade.bandPeaksDb (gains, peaks);
        const auto band = static_cast<size_t> (c.stage);
        // The band just below the corner peaks at the corner, the one above at its own upper edge.
        EXPECT_NEAR (peaks[band], -3.0, 1e-3);
        const auto upperEdge = bandEdges (c.stage + 1, c.sampleRate).second;
        // Band stage+1 ends above the corner, where the shelf has nearly recovered. Its peak must
        // match the response at that edge and stay above −0.2 dB.
        EXPECT_NEAR (peaks[band + 1], gainSetDb (cascade, gains, upperEdge), 1e-3);
        EXPECT_GT (peaks[band + 1], -0.2);
    }
}

TEST (ShelfCascade, RingsTooLongAgreesWithTheSweep)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> wanted (-12.0f, -0.5f);
    int ringing = 0, decaying = 0;
    const auto cascade = prepared (48000.0);
    for (int trial = 0; trial < 200; ++trial)
    {
        Cascade::Gains target {};
        for (auto& t : target)
            t = wanted (random);
        // Designs around the target so that both answers occur.
        Cascade::Gains gains {};
        std::uniform_real_distribution<float> jitter (-1.5f, 1.5f);
        for (size_t k = 0; k < 5; ++k)
            gains[k] = target[k] - target[k + 1] + jitter (random);
        gains[5] = target[5] + jitter (random);

        const auto highestWanted = *std::max_element (target.begin(), target.end());
        const auto swept = sweptPeaksDb (cascade, gains, 48000.0, 300);
        bool expected = false, nearEdge = false;
        for (size_t b = 0; b < 6; ++b)
        {
            // Each band's tolerance is the larger of target/1.5 and the highest target. For
            // example, a target of −6 with a highest target of −1 gives max(−4, −1) = −1 dB.
            const double tolerance = std::max (target[b] / 1.5f, highestWanted);
            expected = expected || swept[b] >= 0.0 || swept[b] > tolerance;
            nearEdge = nearEdge || std::abs (swept[b] - tolerance) < 0.01 || std::abs (swept[b]) < 0.01;
        }
        // Trials within 0.01 dB of 0 dB or of a tolerance are skipped. The sweep cannot settle
        // them reliably.
        if (nearEdge)
            continue;
        SCOPED_TRACE (trial);
        EXPECT_EQ (cascade.ringsTooLong (target, gains), expected);
        (expected ? ringing : decaying)++;
    }
    // Each answer must occur more than 20 times, so both outcomes are exercised.
    EXPECT_GT (ringing, 20);
    EXPECT_GT (decaying, 20);
}

TEST (ShelfCascade, InverseOfWellConditionedMatricesIsExact)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> entry (-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial)
    {
        Cascade::Matrix m {}, inverse {};
        for (size_t r = 0; r < 6; ++r)
            for (size_t c = 0; c < 6; ++c)
                m[r][c] = entry (random) + (r == c ? 4.0f : 0.0f);
        Cascade::invert (m, inverse);
        for (size_t r = 0; r < 6; ++r)
            for (size_t c = 0; c < 6; ++c)
            {
                double sum = 0.0;
                for (size_t k = 0; k < 6; ++k)
                    sum += static_cast<double> (m[r][k]) * inverse[k][c];
                // The product of m and its inverse, summed in double, must be the identity within
                // 1e-5.
                EXPECT_NEAR (sum, r == c ? 1.0 : 0.0, 1e-5);
            }
    }

    Cascade::Matrix identity {}, out {};
    for (size_t i = 0; i < 6; ++i)
        identity[i][i] = 1.0f;
    Cascade::invert (identity, out);
    EXPECT_EQ (out, identity);

    // A row swap is needed when the first pivot is zero.
    Cascade::Matrix swapped = identity;
    std::swap (swapped[0], swapped[1]);
    Cascade::invert (swapped, out);
    // A matrix that swaps rows 0 and 1 is its own inverse, so the output must equal the input
    // exactly.
    EXPECT_EQ (out, swapped);
}

TEST (ShelfCascade, InverseOfSingularMatricesStaysFinite)
{
    Cascade::Matrix zero {}, repeatedRow {}, rankOne {};
    for (size_t r = 0; r < 6; ++r)
        for (size_t c = 0; c < 6; ++c)
        {
            // Row 5 is overwritten with row 2 below, giving two equal rows. In rankOne every row
            // is a multiple of row 0.
            repeatedRow[r][c] = static_cast<float> (r == 5 ? c + 1 : (r + 1) * (c + 2) % 7);
            rankOne[r][c] = static_cast<float> ((r + 1) * (c + 1)) * 0.1f;
        }
    repeatedRow[5] = repeatedRow[2];
    for (const auto* m : { &zero, &repeatedRow, &rankOne })
    {
        Cascade::Matrix out {};
        // For singular input the test checks only that every entry is finite. It expects no
        // particular result.
        Cascade::invert (*m, out);
        for (const auto& row : out)
            for (auto v : row)
                EXPECT_TRUE (std::isfinite (v));
    }
}
