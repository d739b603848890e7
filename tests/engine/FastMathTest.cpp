// Accuracy of the polynomial tanh, sin and cos used on the voice's per-sample and per-mode paths.
#include "engine/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (FastMath, TanhIsWithinEightUnitsOfSinglePrecision)
{
    double worst = 0.0;
    for (double x = -12.0; x <= 12.0; x += 0.000731)
    {
        const double exact = std::tanh (x);
        const double error = std::abs (vesk::tanhApprox (static_cast<float> (x)) -
                                       std::tanh (static_cast<double> (static_cast<float> (x))));
        worst = std::max (worst, error / std::max (std::abs (exact), 1e-3));
    }
    EXPECT_LT (worst, 8.0 * 0x1.0p-24); // the widest gap is at the clamp, where tanh is within 3e-7 of 1
    EXPECT_EQ (vesk::tanhApprox (0.0f), 0.0f);
    EXPECT_EQ (vesk::tanhApprox (-1e-5f), -1e-5f);
}

TEST (FastMath, SinesAndCosinesAreWithinTenToTheMinusEleven)
{
    for (double x = -1.5707963267948966; x <= 1.5707963267948966; x += 0.00123)
        ASSERT_NEAR (vesk::sinNearZero (x), std::sin (x), 1e-11) << x;
    for (double w = 0.0; w <= 3.141592653589793; w += 0.00123)
        ASSERT_NEAR (vesk::cosHalfTurn (w), std::cos (w), 1e-11) << w;
    for (double t = 0.0; t < 1.0; t += 0.000377)
        ASSERT_NEAR (vesk::sinUnitTurn (t), std::sin (6.283185307179586 * t), 1e-11) << t;
}
