// The packed modulation routes the audio thread reads: 48 entries and the count of used ones.
#pragma once

#include <array>
#include <cstdint>

namespace vesk
{
enum class ModSource : int
{
    none,
    env1,
    env2,
    env3,
    env4,
    lfo1,
    lfo2,
    lfo3,
    lfo4,
    random,
    chaos,
    macro1,
    macro2,
    macro3,
    macro4,
    velocity,
    relVelocity,
    note,
    modWheel,
    pitchWheel,
    aftertouch,
    mpePressure,
    mpeSlide,
    mpeLift,
    gateCount
};

constexpr int numModSources = 25;
constexpr int numModTargets = 129;
constexpr int numModSlots = 48;

// Target index layout: 0..35 oscillator fields (12 per oscillator), 36..53 filter fields (9 per
// filter), 54..69 envelope stages (4 per envelope), 70..73 LFO rates, 74..80 single targets,
// 81..128 the depths of route slots 0..47.
namespace modtarget
{
constexpr int oscFieldCount = 12, filterFieldCount = 9, envStageCount = 4;
constexpr int oscBase = 0, filterBase = 36, envBase = 54, lfoRateBase = 70;
constexpr int subLevel = 74, noiseLevel = 75, noiseColor = 76, drift = 77, drvDrive = 78, drvMix = 79, pEnvAmt = 80;
constexpr int depthBase = 81;
} // namespace modtarget

struct ModRoute
{
    std::int32_t source = 0;
    std::int32_t target = -1;
    std::int32_t slot = 0;
    float curve = 0.0f;
    std::uint8_t bipolar = 1;
    std::uint8_t mute = 0;
};

struct RouteTable
{
    std::array<ModRoute, numModSlots> routes {};
    std::int32_t count = 0;
};
} // namespace vesk
