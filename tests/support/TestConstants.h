// Constants the tests share: the usual sample rate under its customary names, and pi.
#pragma once

#include <numbers>

namespace vesk::test
{
constexpr double fs = 48000.0;
constexpr double rate = fs;
constexpr double sampleRate = fs;
constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * std::numbers::pi;
} // namespace vesk::test
