// Engine parameter binding: id composition and lookup, done once per processor.
#include "engine/EngineParameters.h"

namespace vesk
{
namespace
{
// Binds one member of a parameter group to the suffix of its id. The full id is prefix, group
// number and this name.
template <typename Group> struct Field
{
    // A pointer to member, so one table serves every group of the same type.
    ParameterValue Group::*member;
    const char* name;
};

// Ids are osc plus the number plus the name, as osc1Engine or osc2AnaShape. The order here is the
// order in which ids() lists them.
const Field<EngineParameters::Osc> oscFields[] = {
    { &EngineParameters::Osc::on, "On" },
    { &EngineParameters::Osc::engine, "Engine" },
    { &EngineParameters::Osc::level, "Level" },
    { &EngineParameters::Osc::pan, "Pan" },
    { &EngineParameters::Osc::oct, "Oct" },
    { &EngineParameters::Osc::semi, "Semi" },
    { &EngineParameters::Osc::fine, "Fine" },
    { &EngineParameters::Osc::retrig, "Retrig" },
    { &EngineParameters::Osc::uniCount, "UniCount" },
    { &EngineParameters::Osc::uniDetune, "UniDetune" },
    { &EngineParameters::Osc::uniCurve, "UniCurve" },
    { &EngineParameters::Osc::uniSpread, "UniSpread" },
    { &EngineParameters::Osc::uniBlend, "UniBlend" },
    { &EngineParameters::Osc::uniStack, "UniStack" },
    { &EngineParameters::Osc::uniSpreadMode, "UniSpreadMode" },
    { &EngineParameters::Osc::phase, "Phase" },
    { &EngineParameters::Osc::wtPos, "WtPos" },
    { &EngineParameters::Osc::wtWarpMode, "WtWarpMode" },
    { &EngineParameters::Osc::wtWarpAmt, "WtWarpAmt" },
    { &EngineParameters::Osc::syncOn, "SyncOn" },
    { &EngineParameters::Osc::anaShape, "AnaShape" },
    { &EngineParameters::Osc::anaPw, "AnaPw" },
    { &EngineParameters::Osc::anaSync, "AnaSync" },
    { &EngineParameters::Osc::smpStart, "SmpStart" },
    { &EngineParameters::Osc::smpReverse, "SmpReverse" },
    { &EngineParameters::Osc::smpLoop, "SmpLoop" },
    { &EngineParameters::Osc::smpXfade, "SmpXfade" },
    { &EngineParameters::Osc::fmSource, "FmSource" },
    { &EngineParameters::Osc::fmAmt, "FmAmt" },
    { &EngineParameters::Osc::ringOn, "RingOn" },
    { &EngineParameters::Osc::route, "Route" },
};

// Filter ids take the flt prefix, as flt1Cutoff or flt2Reso.
const Field<EngineParameters::Filter> filterFields[] = {
    { &EngineParameters::Filter::on, "On" },
    { &EngineParameters::Filter::model, "Model" },
    { &EngineParameters::Filter::cutoff, "Cutoff" },
    { &EngineParameters::Filter::reso, "Reso" },
    { &EngineParameters::Filter::drive, "Drive" },
    { &EngineParameters::Filter::morph, "Morph" },
    { &EngineParameters::Filter::slope, "Slope" },
    { &EngineParameters::Filter::keytrack, "Keytrack" },
    { &EngineParameters::Filter::mix, "Mix" },
    { &EngineParameters::Filter::oscFmSource, "OscFmSource" },
    { &EngineParameters::Filter::oscFmAmt, "OscFmAmt" },
    { &EngineParameters::Filter::glassModes, "GlassModes" },
    { &EngineParameters::Filter::glassMaterial, "GlassMaterial" },
    { &EngineParameters::Filter::glassSize, "GlassSize" },
    { &EngineParameters::Filter::glassPos, "GlassPos" },
    { &EngineParameters::Filter::glassDamp, "GlassDamp" },
    { &EngineParameters::Filter::glassShimmer, "GlassShimmer" },
    { &EngineParameters::Filter::glassKeytrack, "GlassKeytrack" },
};

// Envelope ids take the env prefix, as env1Attack or env2Release.
const Field<EngineParameters::Env> envFields[] = {
    { &EngineParameters::Env::delay, "Delay" },       { &EngineParameters::Env::attack, "Attack" },
    { &EngineParameters::Env::hold, "Hold" },         { &EngineParameters::Env::decay, "Decay" },
    { &EngineParameters::Env::sustain, "Sustain" },   { &EngineParameters::Env::release, "Release" },
    { &EngineParameters::Env::attCurve, "AttCurve" }, { &EngineParameters::Env::decCurve, "DecCurve" },
    { &EngineParameters::Env::relCurve, "RelCurve" }, { &EngineParameters::Env::loop, "Loop" },
    { &EngineParameters::Env::vel, "Vel" },
};

// LFO ids take the lfo prefix, as lfo1RateHz. The lfo fade members are not in this table; they are
// visited at the end of forEach.
const Field<EngineParameters::Lfo> lfoFields[] = {
    { &EngineParameters::Lfo::rateHz, "RateHz" },
    { &EngineParameters::Lfo::sync, "Sync" },
    { &EngineParameters::Lfo::rateSync, "RateSync" },
    { &EngineParameters::Lfo::phase, "Phase" },
    { &EngineParameters::Lfo::shape, "Shape" },
    { &EngineParameters::Lfo::oneShot, "OneShot" },
    { &EngineParameters::Lfo::perVoice, "PerVoice" },
    { &EngineParameters::Lfo::smooth, "Smooth" },
    { &EngineParameters::Lfo::stereoPhase, "StereoPhase" },
};
} // namespace

// Visits every parameter member with its full id in one fixed order. bind, ids and find each run
// through this walk, so a member added here is bound, listed and found at once, and a member left
// out is none of these.
template <typename Fn> void EngineParameters::forEach (Fn&& visit)
{
    // Numbers the groups from 1: index n gives prefix + (n + 1), so osc[0] gets osc1.
    const auto indexed = [&] (auto& groups, const auto& fields, const char* prefix)
    {
        // Groups on the outside, fields on the inside: every osc1 id comes before any osc2 id.
        for (size_t n = 0; n < groups.size(); ++n)
            for (const auto& field : fields)
                visit (groups[n].*(field.member), prefix + juce::String ((int) n + 1) + field.name);
    };
    indexed (osc, oscFields, "osc");
    // The sub and noise members have no group table and are visited one at a time with their
    // literal ids.
    visit (subOn, "subOn");
    visit (subLevel, "subLevel");
    visit (subWave, "subWave");
    visit (subOct, "subOct");
    visit (noiseOn, "noiseOn");
    visit (noiseLevel, "noiseLevel");
    visit (noiseColor, "noiseColor");
    visit (noiseFiltFreq, "noiseFiltFreq");
    visit (noiseFiltType, "noiseFiltType");
    visit (noiseKeytrack, "noiseKeytrack");
    // The filter, envelope and LFO groups follow the same prefix, number and name rule.
    indexed (filter, filterFields, "flt");
    visit (fltRouting, "fltRouting");
    visit (fltBalance, "fltBalance");
    indexed (env, envFields, "env");
    indexed (lfo, lfoFields, "lfo");

    // Pointer and id pairs. fxOn's nine slots get their effect names here, from index 0 as fxEqOn
    // to index 8 as fxUtlOn.
    const std::pair<ParameterValue*, const char*> singles[] = {
        { &polyMax, "polyMax" },
        { &voiceMode, "voiceMode" },
        { &glideTime, "glideTime" },
        { &glideMode, "glideMode" },
        { &glideLegato, "glideLegato" },
        { &bendRange, "bendRange" },
        { &masterTune, "masterTune" },
        { &drift, "drift" },
        { &driftVariance, "driftVariance" },
        { &mpeEnable, "mpeEnable" },
        { &quality, "quality" },
        { &governorOn, "governorOn" },
        { &arpOn, "arpOn" },
        { &arpMode, "arpMode" },
        { &arpOctaves, "arpOctaves" },
        { &arpRateSync, "arpRateSync" },
        { &arpGate, "arpGate" },
        { &arpSwing, "arpSwing" },
        { &arpLatch, "arpLatch" },
        { &arpProb, "arpProb" },
        { &fxOn[0], "fxEqOn" },
        { &fxOn[1], "fxCmpOn" },
        { &fxOn[2], "fxSatOn" },
        { &fxOn[3], "fxChoOn" },
        { &fxOn[4], "fxPhsOn" },
        { &fxOn[5], "fxFlgOn" },
        { &fxOn[6], "fxDlyOn" },
        { &fxOn[7], "fxRevOn" },
        { &fxOn[8], "fxUtlOn" },
        { &softClipOn, "softClipOn" },
        { &revSize, "revSize" },
        { &revDecay, "revDecay" },
        { &revDamp, "revDamp" },
        { &revPreDelay, "revPreDelay" },
        { &revShimmer, "revShimmer" },
        { &revShimmerInt, "revShimmerInt" },
        { &revWidth, "revWidth" },
        { &revMix, "revMix" },
        { &dlyTimeL, "dlyTimeL" },
        { &dlyTimeR, "dlyTimeR" },
        { &dlySync, "dlySync" },
        { &dlyDivL, "dlyDivL" },
        { &dlyDivR, "dlyDivR" },
        { &dlyFeedback, "dlyFeedback" },
        { &dlyPingPong, "dlyPingPong" },
        { &dlyWow, "dlyWow" },
        { &dlyDiffuse, "dlyDiffuse" },
        { &dlyHp, "dlyHp" },
        { &dlyLp, "dlyLp" },
        { &dlyMix, "dlyMix" },
        { &cmpMode, "cmpMode" },
        { &cmpThreshold, "cmpThreshold" },
        { &cmpRatio, "cmpRatio" },
        { &cmpAttack, "cmpAttack" },
        { &cmpRelease, "cmpRelease" },
        { &cmpUpAmt, "cmpUpAmt" },
        { &cmpDownAmt, "cmpDownAmt" },
        { &cmpMix, "cmpMix" },
        { &eqLowGain, "eqLowGain" },
        { &eqMidGain, "eqMidGain" },
        { &eqMidFreq, "eqMidFreq" },
        { &eqHighGain, "eqHighGain" },
        { &eqTilt, "eqTilt" },
        { &satType, "satType" },
        { &satDrive, "satDrive" },
        { &satTone, "satTone" },
        { &satMix, "satMix" },
        { &choRate, "choRate" },
        { &choDepth, "choDepth" },
        { &choVoices, "choVoices" },
        { &choMix, "choMix" },
        { &phsRate, "phsRate" },
        { &phsDepth, "phsDepth" },
        { &phsStages, "phsStages" },
        { &phsFeedback, "phsFeedback" },
        { &phsMix, "phsMix" },
        { &flgRate, "flgRate" },
        { &flgDepth, "flgDepth" },
        { &flgFeedback, "flgFeedback" },
        { &flgMix, "flgMix" },
        { &utlWidth, "utlWidth" },
        { &utlPan, "utlPan" },
        { &utlGain, "utlGain" },
        { &utlDc, "utlDc" },
        { &drvOn, "drvOn" },
        { &drvType, "drvType" },
        { &drvDrive, "drvDrive" },
        { &drvBias, "drvBias" },
        { &drvTone, "drvTone" },
        { &drvLowKeep, "drvLowKeep" },
        { &drvMix, "drvMix" },
        { &drvOutGain, "drvOutGain" },
        { &pEnvAmt, "pEnvAmt" },
        { &pEnvDecay, "pEnvDecay" },
        { &pEnvCurve, "pEnvCurve" },
        { &pEnvLegato, "pEnvLegato" },
        { &glideCurve, "glideCurve" },
        { &monoClean, "monoClean" },
        { &bassMonoHz, "bassMonoHz" },
        { &clipOn, "clipOn" },
        { &clipDrive, "clipDrive" },
        { &clipSoft, "clipSoft" },
        { &polyGlide, "polyGlide" },
    };
    // Each literal id is wrapped in a juce::String, the same type that the indexed ids pass to the
    // visitor.
    for (const auto& [pointer, id] : singles)
        visit (*pointer, juce::String (id));
    // 48 modulation depths: mod1Depth to mod48Depth, for modDepth[0] to modDepth[47].
    for (int n = 1; n <= 48; ++n)
        visit (modDepth[(size_t) n - 1], "mod" + juce::String (n) + "Depth");
    // macro1 to macro4, then lfo1Fade to lfo4Fade. Both are one-based in the id and zero-based in
    // the array.
    for (int n = 1; n <= 4; ++n)
        visit (macro[(size_t) n - 1], "macro" + juce::String (n));
    for (int n = 1; n <= 4; ++n)
        visit (lfoFade[(size_t) n - 1], "lfo" + juce::String (n) + "Fade");
}

// Stores each id's raw value pointer from the tree and reports whether every id was found. A
// missing id leaves that member null, but binding still continues through all the rest.
bool EngineParameters::bind (juce::AudioProcessorValueTreeState& tree)
{
    bool complete = true;
    forEach (
        [&] (ParameterValue& pointer, const juce::String& id)
        {
            // getRawParameterValue returns nullptr for an id that the tree lacks.
            pointer = tree.getRawParameterValue (id);
            // Once false, complete stays false for the rest of the walk.
            complete = complete && pointer != nullptr;
        });
    return complete;
}
juce::StringArray EngineParameters::ids()
{
    juce::StringArray list;
    // One entry per visit, in the walk's order, with no check for duplicates.
    forEach ([&] (ParameterValue&, const juce::String& id) { list.add (id); });
    return list;
}

// A linear search that builds every id string on each call, so its cost grows with the parameter
// count. With no match it returns nullptr.
ParameterValue EngineParameters::find (const juce::String& id)
{
    ParameterValue found = nullptr;
    forEach (
        [&] (ParameterValue& pointer, const juce::String& candidate)
        {
            // The walk never stops early, so every candidate is compared; if an id appeared twice,
            // the later member would be returned.
            if (candidate == id)
                found = pointer;
        });
    return found;
}
} // namespace vesk
