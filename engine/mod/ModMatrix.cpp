// Modulation matrix evaluation and the target rules.
#include "engine/mod/ModMatrix.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    namespace mt = modtarget;

    // Each enumerator is an offset added to an oscillator's target block base, so its position
    // decides which target modulates which setting.
    enum OscField
    {
        oscLevel,
        oscPan,
        oscPitch,
        oscFine,
        oscWtPos,
        oscWarpAmt,
        oscUniDetune,
        oscUniSpread,
        oscFmAmt,
        oscAnaPw,
        oscAnaShape,
        oscSmpStart
    };

    enum FilterField
    {
        fltCutoff,
        fltReso,
        fltMorph,
        fltDrive,
        fltMix,
        fltGlassMaterial,
        fltGlassPos,
        fltGlassDamp,
        fltGlassShimmer
    };

    enum EnvField
    {
        envAttack,
        envDecay,
        envSustain,
        envRelease
    };

    float unit (float value) noexcept { return std::clamp (value, 0.0f, 1.0f); }
} // namespace

// The sources listed here run -1..1; every other source is treated as 0..1.
bool ModMatrix::isBipolar (int source) noexcept
{
    switch ((ModSource) source)
    {
    case ModSource::lfo1:
    case ModSource::lfo2:
    case ModSource::lfo3:
    case ModSource::lfo4:
    case ModSource::random:
    case ModSource::chaos:
    case ModSource::note:
    case ModSource::pitchWheel:
    case ModSource::mpeSlide:
        return true;
    default:
        return false;
    }
}

float ModMatrix::routeValue (float x, int source, bool bipolar, float curve) noexcept
{
    const auto native = isBipolar (source);
    if (native && !bipolar)
        x = 0.5f * x + 0.5f;
    else if (!native && bipolar)
        x = 2.0f * x - 1.0f;

    if (curve != 0.0f)
        x = std::copysign (std::pow (std::abs (x), std::exp2 (-2.0f * curve)), x);
    return x;
}

void ModMatrix::evaluate (const RouteTable* routes, const std::array<float, numModSlots>& modDepth,
                          const Sources& sources, Sums& sums) noexcept
{
    // Both sums are zeroed first, so a null or empty table leaves every target unmodulated.
    sums.target.fill (0.0f);
    sums.depthOffset.fill (0.0f);
    if (routes == nullptr || routes->count < 1)
        return;

    // Routes past numModSlots are ignored, as are source 0, muted routes and out-of-range slots.
    const auto count = std::min (routes->count, (std::int32_t) numModSlots);
    const auto usable = [] (const ModRoute& r)
    { return r.source > 0 && r.source < numModSources && r.mute == 0 && r.slot >= 0 && r.slot < numModSlots; };
    const auto valueOf = [&sources] (const ModRoute& r)
    { return routeValue (sources[(size_t) r.source], r.source, r.bipolar != 0, r.curve); };

    // Depth routes are summed before any setting route, because the second pass reads these
    // offsets by slot. Each depth route is itself scaled by its own slot's depth.
    for (int i = 0; i < count; ++i)
    {
        const auto& r = routes->routes[(size_t) i];
        if (usable (r) && r.target >= mt::depthBase && r.target < numModTargets)
            sums.depthOffset[(size_t) (r.target - mt::depthBase)] += valueOf (r) * modDepth[(size_t) r.slot];
    }

    for (int i = 0; i < count; ++i)
    {
        const auto& r = routes->routes[(size_t) i];
        if (!usable (r) || r.target < 0 || r.target >= settingTargets)
            continue;
        // The slot's depth plus the depth routes aimed at it, clamped: 0.6 + 0.7 gives 1. A zero
        // total skips the route.
        const auto depth = std::clamp (modDepth[(size_t) r.slot] + sums.depthOffset[(size_t) r.slot], -1.0f, 1.0f);
        if (depth == 0.0f)
            continue;
        sums.target[(size_t) r.target] += valueOf (r) * depth;
    }
}

VoiceSnapshot::OscSettings ModMatrix::oscSettings (const VoiceSnapshot::OscSettings& settings, const Sums& sums,
                                                   int osc, bool engine10Legacy) noexcept
{
    const auto base = mt::oscBase + osc * mt::oscFieldCount;
    const auto m = [&] (int field) { return sums[base + field]; };
    auto s = settings;
    s.level = unit (s.level + m (oscLevel));
    s.pan = std::clamp (s.pan + m (oscPan), -1.0f, 1.0f);
    // Full modulation moves pitch by 36. Fine is added unscaled.
    s.pitch += 36.0f * m (oscPitch) + m (oscFine);
    s.wtPos = unit (s.wtPos + m (oscWtPos));
    // In legacy mode the warp amount is not modulated.
    if (!engine10Legacy)
        s.wtWarpAmt = unit (s.wtWarpAmt + m (oscWarpAmt));
    s.uniDetune = std::clamp (s.uniDetune + 100.0f * m (oscUniDetune), 0.0f, 100.0f);
    s.uniSpread = unit (s.uniSpread + m (oscUniSpread));
    s.fmAmt = unit (s.fmAmt + m (oscFmAmt));
    s.anaPw = std::clamp (s.anaPw + m (oscAnaPw), 0.01f, 0.99f);
    s.anaShape = unit (s.anaShape + m (oscAnaShape));
    s.smpStart = unit (s.smpStart + m (oscSmpStart));
    return s;
}

FilterSlot::Settings ModMatrix::filterSettings (const FilterSlot::Settings& settings, const Sums& sums, int slot,
                                                bool engine10Legacy) noexcept
{
    const auto base = mt::filterBase + slot * mt::filterFieldCount;
    const auto m = [&] (int field) { return sums[base + field]; };
    auto s = settings;
    // Cutoff modulates exponentially, five octaves per unit: +0.2 doubles it. No clamp is applied
    // here.
    s.cutoff *= std::exp2 (5.0f * m (fltCutoff));
    s.reso = unit (s.reso + m (fltReso));
    s.morph = unit (s.morph + m (fltMorph));
    s.drive = std::clamp (s.drive + 24.0f * m (fltDrive), 0.0f, 24.0f);
    s.mix = unit (s.mix + m (fltMix));
    // Outside legacy mode the glass mix follows the modulated filter mix.
    if (!engine10Legacy)
        s.glassMix = s.mix;
    s.glassMaterial = unit (s.glassMaterial + m (fltGlassMaterial));
    s.glassPos = unit (s.glassPos + m (fltGlassPos));
    s.glassDamp = unit (s.glassDamp + m (fltGlassDamp));
    s.glassShimmer = unit (s.glassShimmer + m (fltGlassShimmer));
    return s;
}

VoiceSnapshot::EnvSettings ModMatrix::envSettings (const VoiceSnapshot::EnvSettings& settings, const Sums& sums,
                                                   int env) noexcept
{
    const auto base = mt::envBase + env * mt::envStageCount;
    const auto m = [&] (int field) { return sums[base + field]; };
    auto s = settings;
    // Times scale by 2^(4m): m 0.25 doubles a time, m -1 divides it by 16. Sustain is additive and
    // clamped.
    s.attack *= std::exp2 (4.0f * m (envAttack));
    s.decay *= std::exp2 (4.0f * m (envDecay));
    s.release *= std::exp2 (4.0f * m (envRelease));
    s.sustain = unit (s.sustain + m (envSustain));
    return s;
}

BassDrive::Settings ModMatrix::driveSettings (const BassDrive::Settings& settings, const Sums& sums) noexcept
{
    auto s = settings;
    // Drive is modulated over ±36 and clamped to 0..36.
    s.drive = std::clamp (s.drive + 36.0f * sums[mt::drvDrive], 0.0f, 36.0f);
    s.mix = unit (s.mix + sums[mt::drvMix]);
    return s;
}
} // namespace vesk
