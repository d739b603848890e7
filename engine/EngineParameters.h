// The addresses of the parameter values the engine reads once per block, looked up by id once.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace vesk
{
using ParameterValue = std::atomic<float>*;

// Every member is a raw address, so copying an EngineParameters copies the addresses and not the
// values; any member whose id bind did not find is left null.
struct EngineParameters
{
    struct Osc
    {
        // These fields have no initializer of their own; the {} on the osc array below
        // value-initialises them, so they start null like the members that do carry {}.
        ParameterValue on, engine, level, pan, oct, semi, fine, retrig, uniCount, uniDetune, uniCurve, uniSpread,
            uniBlend, uniStack, uniSpreadMode, phase, wtPos, wtWarpMode, wtWarpAmt, syncOn, anaShape, anaPw, anaSync,
            smpStart, smpReverse, smpLoop, smpXfade, fmSource, fmAmt, ringOn, route;
    };
    struct Filter
    {
        // oscFmSource and oscFmAmt feed FilterRouting::fmFactor, where source 0 is none, 1..3 the
        // oscillators and 4 the sub, and amounts of 0.0001 or less change nothing.
        ParameterValue on, model, cutoff, reso, drive, morph, slope, keytrack, mix, oscFmSource, oscFmAmt, glassModes,
            glassMaterial, glassSize, glassPos, glassDamp, glassShimmer, glassKeytrack;
    };
    struct Env
    {
        // delay through loop match the fields Envelope::setSettings copies; vel has no counterpart
        // there.
        ParameterValue delay, attack, hold, decay, sustain, release, attCurve, decCurve, relCurve, loop, vel;
    };
    struct Lfo
    {
        ParameterValue rateHz, sync, rateSync, phase, shape, oneShot, perVoice, smooth, stereoPhase;
    };

    // Indexed 0..2, while filter FM names the same oscillators 1..3.
    std::array<Osc, 3> osc {};
    std::array<Filter, 2> filter {};
    std::array<Env, 4> env {};
    std::array<Lfo, 4> lfo {};
    ParameterValue subOn {}, subLevel {}, subWave {}, subOct {}, noiseOn {}, noiseLevel {}, noiseColor {},
        noiseFiltFreq {}, noiseFiltType {}, noiseKeytrack {};
    // fltRouting is the mode index FilterRouting::process reads, where values other than parallel
    // and split act as serial; fltBalance is its -1..1 balance, used only by split.
    ParameterValue fltRouting {}, fltBalance {};
    ParameterValue polyMax {}, voiceMode {}, glideTime {}, glideMode {}, glideLegato {}, bendRange {}, masterTune {},
        drift {}, driftVariance {}, mpeEnable {}, quality {}, governorOn {};
    std::array<ParameterValue, 48> modDepth {};
    std::array<ParameterValue, 4> macro {};
    ParameterValue arpOn {}, arpMode {}, arpOctaves {}, arpRateSync {}, arpGate {}, arpSwing {}, arpLatch {},
        arpProb {};
    std::array<ParameterValue, 9> fxOn {};
    ParameterValue softClipOn {};
    ParameterValue revSize {}, revDecay {}, revDamp {}, revPreDelay {}, revShimmer {}, revShimmerInt {}, revWidth {},
        revMix {};
    ParameterValue dlyTimeL {}, dlyTimeR {}, dlySync {}, dlyDivL {}, dlyDivR {}, dlyFeedback {}, dlyPingPong {},
        dlyWow {}, dlyDiffuse {}, dlyHp {}, dlyLp {}, dlyMix {};
    ParameterValue cmpMode {}, cmpThreshold {}, cmpRatio {}, cmpAttack {}, cmpRelease {}, cmpUpAmt {}, cmpDownAmt {},
        cmpMix {};
    ParameterValue eqLowGain {}, eqMidGain {}, eqMidFreq {}, eqHighGain {}, eqTilt {};
    ParameterValue satType {}, satDrive {}, satTone {}, satMix {};
    ParameterValue choRate {}, choDepth {}, choVoices {}, choMix {};
    ParameterValue phsRate {}, phsDepth {}, phsStages {}, phsFeedback {}, phsMix {};
    ParameterValue flgRate {}, flgDepth {}, flgFeedback {}, flgMix {};
    ParameterValue utlWidth {}, utlPan {}, utlGain {}, utlDc {};
    ParameterValue drvOn {}, drvType {}, drvDrive {}, drvBias {}, drvTone {}, drvLowKeep {}, drvMix {}, drvOutGain {};
    ParameterValue pEnvAmt {}, pEnvDecay {}, pEnvCurve {}, pEnvLegato {}, glideCurve {}, monoClean {}, bassMonoHz {},
        clipOn {}, clipDrive {}, clipSoft {};
    ParameterValue polyGlide {};
    std::array<ParameterValue, 4> lfoFade {};

    /** Looks every id up in the tree; true when all 380 were found. Message thread. */
    bool bind (juce::AudioProcessorValueTreeState& tree);

    /** Every bound id, in binding order. */
    juce::StringArray ids();

    /** The bound address of one id; null when the id is not bound by the engine. */
    ParameterValue find (const juce::String& id);

private:
    template <typename Fn> void forEach (Fn&& visit);
};
} // namespace vesk
