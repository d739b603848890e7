// The modulation matrix: source values through polarity and curve into per-target sums, and how each
// target's sum changes its setting.
#pragma once

#include "engine/VoiceSnapshot.h"
#include "engine/mod/RouteTable.h"

#include <array>
#include <cstddef>

namespace vesk
{
struct ModMatrix
{
    // Targets 0..80 hold settings; 81..128 offset the depths of the 48 route slots.
    static constexpr int settingTargets = modtarget::depthBase;

    using Sources = std::array<float, numModSources>;

    // One chunk's sums, cleared at each evaluation; small enough to live on the stack.
    struct Sums
    {
        std::array<float, settingTargets> target {};
        std::array<float, numModSlots> depthOffset {};

        float operator[] (int index) const noexcept { return target[(std::size_t) index]; }
    };

    /** True for the sources whose native range is -1..1 (LFOs, random, chaos, note, pitch wheel, slide). */
    static bool isBipolar (int source) noexcept;

    /** A source value as a route sees it: moved to the route's polarity, then bent by its curve -1..1
        (sign(x) |x|^(2^-2c): a positive curve reaches the extremes quickly). */
    static float routeValue (float x, int source, bool bipolar, float curve) noexcept;

    /** Evaluates the used routes of the table (null or empty: every sum 0). Depth routes go first and offset
        only the unmodulated depths, so depth modulation never chains; sums are not limited. */
    static void evaluate (const RouteTable* routes, const std::array<float, numModSlots>& modDepth,
                          const Sources& sources, Sums& sums) noexcept;

    // How the sums change the settings; each target limits its own result.

    /** Oscillator 0..2: level, pan, pitch (36 semitones per unit, fine 1), position, warp (not with the 1.0
        engine), unison detune (100 cents) and spread, FM amount, pulse width, analog shape, sample start. */
    static VoiceSnapshot::OscSettings oscSettings (const VoiceSnapshot::OscSettings& settings, const Sums& sums,
                                                   int osc, bool engine10Legacy) noexcept;

    /** Filter slot 0..1: cutoff × 2^(5m), drive + 24m dB, the rest + m; the glass mix follows the modulated
        mix except with the 1.0 engine. */
    static FilterSlot::Settings filterSettings (const FilterSlot::Settings& settings, const Sums& sums, int slot,
                                                bool engine10Legacy) noexcept;

    /** Envelope 0..3: attack, decay and release × 2^(4m) (±1 scales by 16), sustain + m. */
    static VoiceSnapshot::EnvSettings envSettings (const VoiceSnapshot::EnvSettings& settings, const Sums& sums,
                                                   int env) noexcept;

    /** Drive amount + 36m dB, limited to 0..36; mix + m. */
    static BassDrive::Settings driveSettings (const BassDrive::Settings& settings, const Sums& sums) noexcept;
};
} // namespace vesk
