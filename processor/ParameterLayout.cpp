// The 381 automatable parameters, appended in the order the host sees them.
#include "processor/ValueText.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// These labels are shared by every tempo-synced choice. The default indexes below refer to this
// order: 6 is "1/4", 8 is "1/8" and 11 is "1/16".
const juce::StringArray& tempoDivisionTexts()
{
    static const juce::StringArray texts { "8/1", "4/1",  "2/1",  "1/1",  "1/2",   "1/2D",  "1/4",  "1/4T",
                                           "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32", "1/64" };
    return texts;
}

// A thin wrapper over a layout: each add call appends one parameter, and the order of the calls is
// the order the host sees. It holds a reference, so it must not outlive the layout it fills.
class LayoutBuilder
{
public:
    explicit LayoutBuilder (Layout& target)
        : layout (target)
    {
    }

    // versionHint goes into the ParameterID. A skewCentre of 0 keeps the range linear; any other
    // value must lie strictly between minimum and maximum.
    void addFloat (int versionHint, const juce::String& id, const juce::String& name, float minimum, float maximum,
                   float defaultValue, float skewCentre = 0.0f)
    {
        // An interval of 0 makes the range continuous, and skew 1 without a symmetric skew starts
        // it out linear.
        juce::NormalisableRange<float> range (minimum, maximum, 0.0f, 1.0f, false);
        if (skewCentre > 0.0f)
            range.skew = std::log (0.5f) / std::log ((skewCentre - minimum) / (maximum - minimum));

        // The unit kind is picked from the id once. Both text conversions capture it by value, so
        // they keep working after the builder is gone.
        const auto kind = vesk::unitKindForId (id);
        auto attributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([kind] (float value, int) { return vesk::valueText (kind, value); })
                .withValueFromStringFunction ([kind] (const juce::String& text)
                                              { return vesk::valueFromText (kind, text); });
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name, range,
                                                                 defaultValue, attributes));
    }

    void addBool (int versionHint, const juce::String& id, const juce::String& name, bool defaultValue)
    {
        layout.add (
            std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, defaultValue));
    }

    void addChoice (int versionHint, const juce::String& id, const juce::String& name, const juce::StringArray& choices,
                    int defaultIndex)
    {
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, versionHint }, name, choices,
                                                                  defaultIndex));
    }

    // Integer parameters always get version hint 1, so this method cannot mark one as added in a
    // later version.
    void addInt (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum,
                                                               defaultValue));
    }

private:
    Layout& layout;
};

void addOscillators (LayoutBuilder& add)
{
    // Each oscillator adds 31 parameters, 93 for the three, with ids such as "osc2WtPos" and names
    // such as "Osc 2 Table Position".
    for (int n = 1; n <= 3; ++n)
    {
        const auto id = [n] (const char* field) { return "osc" + juce::String (n) + field; };
        const auto name = [n] (const char* part) { return "Osc " + juce::String (n) + " " + part; };
        // Only oscillator 1 starts switched on.
        add.addBool (1, id ("On"), name ("On"), n == 1);
        // A choice's value is an index into this list, so reordering or inserting entries changes
        // what saved values select.
        add.addChoice (1, id ("Engine"), name ("Engine"), { "Wavetable", "Analog", "Sample" }, 0);
        add.addFloat (1, id ("Level"), name ("Level"), 0.0f, 1.0f, 0.75f);
        add.addFloat (1, id ("Pan"), name ("Pan"), -1.0f, 1.0f, 0.0f);
        // Octave and semitone are whole-number steps, -4..4 and -12..12.
        add.addInt (id ("Oct"), name ("Octave"), -4, 4, 0);
        add.addInt (id ("Semi"), name ("Semitone"), -12, 12, 0);
        add.addFloat (1, id ("Fine"), name ("Fine"), -100.0f, 100.0f, 0.0f);
        add.addFloat (1, id ("Phase"), name ("Phase"), 0.0f, 1.0f, 0.0f);
        add.addChoice (1, id ("Retrig"), name ("Retrigger"), { "Free", "Retrig", "Random" }, 0);
        add.addInt (id ("UniCount"), name ("Unison"), 1, 16, 1);
        // Skew centre 15 on 0..100 gives ln 0.5 / ln 0.15 ≈ 0.37, so half the knob's travel covers
        // 0 to 15.
        add.addFloat (1, id ("UniDetune"), name ("Unison Detune"), 0.0f, 100.0f, 12.0f, 15.0f);
        add.addChoice (1, id ("UniCurve"), name ("Detune Curve"), { "Linear", "Exponential", "Custom" }, 0);
        add.addFloat (1, id ("UniSpread"), name ("Unison Spread"), 0.0f, 1.0f, 0.6f);
        add.addFloat (1, id ("UniBlend"), name ("Unison Blend"), 0.0f, 1.0f, 0.7f);
        add.addChoice (1, id ("UniSpreadMode"), name ("Spread Mode"), { "Stereo", "Phase", "Table", "Formant" }, 0);
        add.addChoice (1, id ("UniStack"), name ("Stack"), { "Unison", "Octave", "Fifth" }, 0);
        add.addFloat (1, id ("WtPos"), name ("Table Position"), 0.0f, 1.0f, 0.0f);
        add.addChoice (1, id ("WtWarpMode"), name ("Warp"),
                       { "Off", "Bend", "Sync", "PWM", "Formant", "Mirror", "Quantize", "FM Sibling" }, 0);
        add.addFloat (1, id ("WtWarpAmt"), name ("Warp Amount"), 0.0f, 1.0f, 0.0f);
        add.addFloat (1, id ("AnaShape"), name ("Shape"), 0.0f, 1.0f, 0.0f);
        // Pulse width stops at 0.01 and 0.99 and never reaches the edges.
        add.addFloat (1, id ("AnaPw"), name ("Pulse Width"), 0.01f, 0.99f, 0.5f);
        add.addFloat (1, id ("AnaSync"), name ("Sync"), 0.0f, 48.0f, 0.0f);
        add.addFloat (1, id ("SmpStart"), name ("Sample Start"), 0.0f, 1.0f, 0.0f);
        add.addBool (1, id ("SmpReverse"), name ("Reverse"), false);
        add.addChoice (1, id ("SmpLoop"), name ("Loop Mode"), { "Off", "Loop", "Crossfade Loop" }, 0);
        add.addFloat (1, id ("SmpXfade"), name ("Loop Crossfade"), 0.0f, 1.0f, 0.1f);
        // Default index 0 is "None".
        add.addChoice (1, id ("FmSource"), name ("FM Source"), { "None", "Osc 1", "Osc 2", "Osc 3" }, 0);
        add.addFloat (1, id ("FmAmt"), name ("FM Amount"), 0.0f, 1.0f, 0.0f);
        add.addBool (1, id ("RingOn"), name ("Ring Mod"), false);
        add.addBool (1, id ("SyncOn"), name ("Osc Sync"), false);
        // Default index 0 is "Filter 1".
        add.addChoice (1, id ("Route"), name ("Routing"), { "Filter 1", "Filter 2", "Both", "Direct" }, 0);
    }
}

void addFilters (LayoutBuilder& add)
{
    // Each filter adds 18 parameters, 36 for the two, and only filter 1 starts on.
    for (int n = 1; n <= 2; ++n)
    {
        const auto id = [n] (const char* field) { return "flt" + juce::String (n) + field; };
        const auto name = [n] (const char* part) { return "Filter " + juce::String (n) + " " + part; };
        add.addBool (1, id ("On"), name ("On"), n == 1);
        add.addChoice (1, id ("Model"), name ("Model"), { "SVF", "Ladder", "Comb", "Formant", "Glass" }, 0);
        // Cutoff defaults to its maximum, 20000, and uses the centre-1000 skew worked out in
        // addFloat.
        add.addFloat (1, id ("Cutoff"), name ("Cutoff"), 20.0f, 20000.0f, 20000.0f, 1000.0f);
        add.addFloat (1, id ("Reso"), name ("Resonance"), 0.0f, 1.0f, 0.15f);
        add.addFloat (1, id ("Drive"), name ("Drive"), 0.0f, 24.0f, 0.0f);
        add.addFloat (1, id ("Morph"), name ("Morph"), 0.0f, 1.0f, 0.0f);
        // Default index 1 selects "24 dB".
        add.addChoice (1, id ("Slope"), name ("Slope"), { "12 dB", "24 dB" }, 1);
        add.addFloat (1, id ("Keytrack"), name ("Keytrack"), 0.0f, 1.0f, 0.0f);
        add.addFloat (1, id ("Mix"), name ("Mix"), 0.0f, 1.0f, 1.0f);
        add.addChoice (1, id ("OscFmSource"), name ("Filter FM Source"), { "None", "Osc 1", "Osc 2", "Osc 3", "Sub" },
                       0);
        add.addFloat (1, id ("OscFmAmt"), name ("Filter FM"), 0.0f, 1.0f, 0.0f);
        add.addInt (id ("GlassModes"), name ("Glass Modes"), 4, 64, 24);
        add.addFloat (1, id ("GlassMaterial"), name ("Glass Material"), 0.0f, 1.0f, 0.2f);
        add.addFloat (1, id ("GlassSize"), name ("Glass Size"), 0.0f, 1.0f, 0.5f);
        add.addFloat (1, id ("GlassPos"), name ("Glass Position"), 0.0f, 1.0f, 0.3f);
        add.addFloat (1, id ("GlassDamp"), name ("Glass Damping"), 0.0f, 1.0f, 0.4f);
        add.addFloat (1, id ("GlassShimmer"), name ("Glass Shimmer"), 0.0f, 1.0f, 0.15f);
        // Glass keytrack is the only glass setting that is a switch, and it is on by default.
        add.addBool (1, id ("GlassKeytrack"), name ("Glass Keytrack"), true);
    }
}

void addRoutingSubNoise (LayoutBuilder& add)
{
    // These are twelve global parameters for filter routing, sub and noise.
    add.addChoice (1, "fltRouting", "Filter Routing", { "Serial", "Parallel", "Split" }, 0);
    add.addFloat (1, "fltBalance", "Filter Balance", -1.0f, 1.0f, 0.0f);
    add.addBool (1, "subOn", "Sub On", false);
    add.addFloat (1, "subLevel", "Sub Level", 0.0f, 1.0f, 0.6f);
    add.addChoice (1, "subWave", "Sub Wave", { "Sine", "Triangle", "Square" }, 0);
    // The sub octave is a choice of two labels, not a number; index 0 is "-1".
    add.addChoice (1, "subOct", "Sub Octave", { "-1", "-2" }, 0);
    add.addBool (1, "noiseOn", "Noise On", false);
    add.addFloat (1, "noiseLevel", "Noise Level", 0.0f, 1.0f, 0.4f);
    add.addFloat (1, "noiseColor", "Noise Color", -1.0f, 1.0f, 0.0f);
    // This uses the same range and skew as the filter cutoffs.
    add.addFloat (1, "noiseFiltFreq", "Noise Filter Freq", 20.0f, 20000.0f, 20000.0f, 1000.0f);
    add.addChoice (1, "noiseFiltType", "Noise Filter", { "Off", "LP", "HP", "BP" }, 0);
    add.addBool (1, "noiseKeytrack", "Noise Keytrack", false);
}

void addLfos (LayoutBuilder& add)
{
    // Each LFO adds 9 parameters, 36 for the four.
    for (int n = 1; n <= 4; ++n)
    {
        const auto id = [n] (const char* field) { return "lfo" + juce::String (n) + field; };
        const auto name = [n] (const char* part) { return "LFO " + juce::String (n) + " " + part; };
        // Skew centre 3 on 0.01..200 gives a proportion of 2.99 / 199.99 ≈ 0.015 and a skew of ≈
        // 0.17, so 3 Hz sits at the knob's midpoint.
        add.addFloat (1, id ("RateHz"), name ("Rate"), 0.01f, 200.0f, 2.0f, 3.0f);
        add.addBool (1, id ("Sync"), name ("Sync"), false);
        // Default index 8 is "1/8".
        add.addChoice (1, id ("RateSync"), name ("Sync Rate"), tempoDivisionTexts(), 8);
        add.addFloat (1, id ("Phase"), name ("Phase"), 0.0f, 1.0f, 0.0f);
        add.addChoice (1, id ("Shape"), name ("Shape"), { "Sine", "Triangle", "Saw", "Square", "S&H", "Custom" }, 0);
        add.addBool (1, id ("OneShot"), name ("One-Shot"), false);
        // Per-voice is on by default, unlike the other LFO switches.
        add.addBool (1, id ("PerVoice"), name ("Per Voice"), true);
        add.addFloat (1, id ("Smooth"), name ("Smooth"), 0.0f, 1.0f, 0.0f);
        add.addFloat (1, id ("StereoPhase"), name ("Stereo Phase"), 0.0f, 0.5f, 0.0f);
    }
}

void addEnvelopes (LayoutBuilder& add)
{
    // Each envelope adds 11 parameters, 44 for the four.
    for (int n = 1; n <= 4; ++n)
    {
        const auto id = [n] (const char* field) { return "env" + juce::String (n) + field; };
        const auto name = [n] (const char* part) { return "Env " + juce::String (n) + " " + part; };
        // Skew centre 0.2 on 0..2 gives a proportion of 0.1 and a skew of ln 0.5 / ln 0.1 ≈ 0.30.
        add.addFloat (1, id ("Delay"), name ("Delay"), 0.0f, 2.0f, 0.0f, 0.2f);
        add.addFloat (1, id ("Attack"), name ("Attack"), 0.0f, 20.0f, 0.005f, 0.2f);
        add.addFloat (1, id ("Hold"), name ("Hold"), 0.0f, 2.0f, 0.0f, 0.2f);
        // Decay and release start at 0.001 rather than 0.
        add.addFloat (1, id ("Decay"), name ("Decay"), 0.001f, 30.0f, 0.6f, 0.6f);
        add.addFloat (1, id ("Sustain"), name ("Sustain"), 0.0f, 1.0f, 0.75f);
        // Release runs 0.001..30 with centre 0.3, giving a skew of ln 0.5 / ln (0.299 / 29.999) ≈
        // 0.15.
        add.addFloat (1, id ("Release"), name ("Release"), 0.001f, 30.0f, 0.12f, 0.3f);
        add.addFloat (1, id ("AttCurve"), name ("Attack Curve"), -1.0f, 1.0f, 0.0f);
        add.addFloat (1, id ("DecCurve"), name ("Decay Curve"), -1.0f, 1.0f, 0.0f);
        add.addFloat (1, id ("RelCurve"), name ("Release Curve"), -1.0f, 1.0f, 0.0f);
        add.addBool (1, id ("Loop"), name ("Loop"), false);
        // Only envelope 1 gets a non-zero velocity default, 0.35.
        add.addFloat (1, id ("Vel"), name ("Velocity"), 0.0f, 1.0f, n == 1 ? 0.35f : 0.0f);
    }
}

// Eighteen voicing and arpeggiator parameters follow.
void addVoicingAndArp (LayoutBuilder& add)
{
    add.addInt ("polyMax", "Voices", 1, 64, 16);
    add.addChoice (1, "voiceMode", "Voice Mode", { "Poly", "Mono", "Legato" }, 0);
    // Glide time runs 0..5 with centre 0.3, giving a proportion of 0.06 and a skew of ≈ 0.25.
    add.addFloat (1, "glideTime", "Glide Time", 0.0f, 5.0f, 0.0f, 0.3f);
    add.addChoice (1, "glideMode", "Glide Mode", { "Time", "Rate" }, 0);
    add.addBool (1, "glideLegato", "Glide Legato Only", true);
    add.addFloat (1, "bendRange", "Pitch Bend Range", 0.0f, 48.0f, 2.0f);
    add.addFloat (1, "masterTune", "Master Tune", -100.0f, 100.0f, 0.0f);
    // Default index 0 is "Auto".
    add.addChoice (1, "mpeEnable", "MPE", { "Auto", "On", "Off" }, 0);
    add.addFloat (1, "drift", "Drift", 0.0f, 1.0f, 0.1f);
    add.addFloat (1, "driftVariance", "Drift Variance", 0.0f, 1.0f, 0.15f);
    add.addBool (1, "arpOn", "Arp On", false);
    add.addChoice (1, "arpMode", "Arp Mode", { "Up", "Down", "Up-Down", "As Played", "Random", "Chord" }, 0);
    add.addInt ("arpOctaves", "Arp Octaves", 1, 4, 1);
    // Default index 11 is "1/16".
    add.addChoice (1, "arpRateSync", "Arp Rate", tempoDivisionTexts(), 11);
    add.addFloat (1, "arpGate", "Arp Gate", 0.05f, 1.0f, 0.6f);
    add.addFloat (1, "arpSwing", "Arp Swing", 0.0f, 0.75f, 0.0f);
    add.addBool (1, "arpLatch", "Arp Latch", false);
    // Probability defaults to 1, its maximum.
    add.addFloat (1, "arpProb", "Arp Probability", 0.0f, 1.0f, 1.0f);
}

void addEffectSwitches (LayoutBuilder& add)
{
    // Each entry yields the id key + "On" and the name word + " On", for example "fxEqOn" and "EQ
    // On". All nine switches are off by default.
    static const std::pair<const char*, const char*> effects[] = { { "fxEq", "EQ" },          { "fxCmp", "Compressor" },
                                                                   { "fxSat", "Saturation" }, { "fxCho", "Chorus" },
                                                                   { "fxPhs", "Phaser" },     { "fxFlg", "Flanger" },
                                                                   { "fxDly", "Delay" },      { "fxRev", "Reverb" },
                                                                   { "fxUtl", "Utility" } };
    for (const auto& [key, word] : effects)
        add.addBool (1, juce::String (key) + "On", juce::String (word) + " On", false);
    // The master soft clip is the only switch here that defaults to on.
    add.addBool (1, "softClipOn", "Master Soft Clip", true);
}

void addEffects (LayoutBuilder& add)
{
    // Fifty-four effect parameters follow: reverb 8, delay 12, compressor 8, EQ 5, saturation 4,
    // chorus 4, phaser 5, flanger 4 and utility 4.
    add.addFloat (1, "revSize", "Reverb Size", 0.0f, 1.0f, 0.5f);
    // Skew centre 2 on 0.1..20 gives a proportion of 1.9 / 19.9 ≈ 0.095 and a skew of ≈ 0.29.
    add.addFloat (1, "revDecay", "Reverb Decay", 0.1f, 20.0f, 2.2f, 2.0f);
    add.addFloat (1, "revDamp", "Reverb Damping", 0.0f, 1.0f, 0.4f);
    add.addFloat (1, "revPreDelay", "Reverb Pre-Delay", 0.0f, 200.0f, 12.0f, 30.0f);
    add.addFloat (1, "revShimmer", "Reverb Shimmer", 0.0f, 1.0f, 0.0f);
    add.addChoice (1, "revShimmerInt", "Shimmer Interval", { "Octave", "Fifth", "Detune" }, 0);
    add.addFloat (1, "revWidth", "Reverb Width", 0.0f, 1.5f, 1.0f);
    add.addFloat (1, "revMix", "Reverb Mix", 0.0f, 1.0f, 0.25f);

    // Delay times run 1..2000 with centre 300, giving a proportion of 299 / 1999 ≈ 0.15 and a skew
    // of ≈ 0.37.
    add.addFloat (1, "dlyTimeL", "Delay Time L", 1.0f, 2000.0f, 350.0f, 300.0f);
    add.addFloat (1, "dlyTimeR", "Delay Time R", 1.0f, 2000.0f, 500.0f, 300.0f);
    add.addBool (1, "dlySync", "Delay Sync", true);
    // The default divisions are index 8, "1/8", on the left and index 6, "1/4", on the right.
    add.addChoice (1, "dlyDivL", "Delay Div L", tempoDivisionTexts(), 8);
    add.addChoice (1, "dlyDivR", "Delay Div R", tempoDivisionTexts(), 6);
    // Feedback tops out at 0.98, below 1.
    add.addFloat (1, "dlyFeedback", "Delay Feedback", 0.0f, 0.98f, 0.45f);
    add.addFloat (1, "dlyPingPong", "Delay Ping-Pong", 0.0f, 1.0f, 0.0f);
    add.addFloat (1, "dlyWow", "Delay Wow", 0.0f, 1.0f, 0.15f);
    add.addFloat (1, "dlyDiffuse", "Delay Diffuse", 0.0f, 1.0f, 0.0f);
    add.addFloat (1, "dlyHp", "Delay High-Pass", 20.0f, 2000.0f, 120.0f, 200.0f);
    add.addFloat (1, "dlyLp", "Delay Low-Pass", 500.0f, 20000.0f, 9000.0f, 4000.0f);
    add.addFloat (1, "dlyMix", "Delay Mix", 0.0f, 1.0f, 0.25f);

    add.addChoice (1, "cmpMode", "Comp Mode", { "Compressor", "OTT" }, 0);
    add.addFloat (1, "cmpThreshold", "Comp Threshold", -60.0f, 0.0f, -18.0f);
    // Ratio runs 1..20 with centre 4, giving a proportion of 3 / 19 ≈ 0.16 and a skew of ≈ 0.38.
    add.addFloat (1, "cmpRatio", "Comp Ratio", 1.0f, 20.0f, 3.0f, 4.0f);
    add.addFloat (1, "cmpAttack", "Comp Attack", 0.1f, 200.0f, 12.0f, 20.0f);
    add.addFloat (1, "cmpRelease", "Comp Release", 5.0f, 2000.0f, 140.0f, 200.0f);
    add.addFloat (1, "cmpUpAmt", "OTT Upward", 0.0f, 1.0f, 0.5f);
    add.addFloat (1, "cmpDownAmt", "OTT Downward", 0.0f, 1.0f, 0.5f);
    add.addFloat (1, "cmpMix", "Comp Mix", 0.0f, 1.0f, 1.0f);

    add.addFloat (1, "eqLowGain", "EQ Low", -15.0f, 15.0f, 0.0f);
    add.addFloat (1, "eqMidGain", "EQ Mid", -15.0f, 15.0f, 0.0f);
    // Mid frequency runs 100..8000 with centre 1000, giving a proportion of 900 / 7900 ≈ 0.11 and
    // a skew of ≈ 0.32.
    add.addFloat (1, "eqMidFreq", "EQ Mid Freq", 100.0f, 8000.0f, 900.0f, 1000.0f);
    add.addFloat (1, "eqHighGain", "EQ High", -15.0f, 15.0f, 0.0f);
    add.addFloat (1, "eqTilt", "EQ Tilt", -1.0f, 1.0f, 0.0f);

    add.addChoice (1, "satType", "Saturation Type", { "Tape", "Tube", "Fold", "Crush" }, 0);
    add.addFloat (1, "satDrive", "Saturation Drive", 0.0f, 36.0f, 6.0f);
    add.addFloat (1, "satTone", "Saturation Tone", -1.0f, 1.0f, 0.0f);
    add.addFloat (1, "satMix", "Saturation Mix", 0.0f, 1.0f, 1.0f);

    // The modulation rates run 0.01..8 with centre 1, giving a proportion of 0.99 / 7.99 ≈ 0.12
    // and a skew of ≈ 0.33.
    add.addFloat (1, "choRate", "Chorus Rate", 0.01f, 8.0f, 0.4f, 1.0f);
    add.addFloat (1, "choDepth", "Chorus Depth", 0.0f, 1.0f, 0.5f);
    // Chorus voices and phaser stages are integers, so like every addInt parameter they get
    // version hint 1.
    add.addInt ("choVoices", "Chorus Voices", 2, 4, 3);
    add.addFloat (1, "choMix", "Chorus Mix", 0.0f, 1.0f, 0.5f);
    add.addFloat (1, "phsRate", "Phaser Rate", 0.01f, 8.0f, 0.3f, 1.0f);
    add.addFloat (1, "phsDepth", "Phaser Depth", 0.0f, 1.0f, 0.7f);
    add.addInt ("phsStages", "Phaser Stages", 2, 8, 6);
    add.addFloat (1, "phsFeedback", "Phaser Feedback", 0.0f, 0.9f, 0.3f);
    add.addFloat (1, "phsMix", "Phaser Mix", 0.0f, 1.0f, 0.5f);
    add.addFloat (1, "flgRate", "Flanger Rate", 0.01f, 8.0f, 0.25f, 1.0f);
    add.addFloat (1, "flgDepth", "Flanger Depth", 0.0f, 1.0f, 0.6f);
    add.addFloat (1, "flgFeedback", "Flanger Feedback", 0.0f, 0.9f, 0.5f);
    add.addFloat (1, "flgMix", "Flanger Mix", 0.0f, 1.0f, 0.5f);
    // Width runs to 2 and defaults to 1, the middle of its range.
    add.addFloat (1, "utlWidth", "Utility Width", 0.0f, 2.0f, 1.0f);
    add.addFloat (1, "utlPan", "Utility Pan", -1.0f, 1.0f, 0.0f);
    add.addFloat (1, "utlGain", "Utility Gain", -24.0f, 24.0f, 0.0f);
    add.addBool (1, "utlDc", "Utility DC Block", true);
}

void addMacrosDepthsOutput (LayoutBuilder& add)
{
    // Four macros come first, then 48 depth parameters named "mod1Depth" to "mod48Depth", the same
    // form targetKey produces for its last band.
    for (int n = 1; n <= 4; ++n)
        add.addFloat (1, "macro" + juce::String (n), "Macro " + juce::String (n), 0.0f, 1.0f, 0.0f);
    for (int n = 1; n <= 48; ++n)
        add.addFloat (1, "mod" + juce::String (n) + "Depth", "Mod " + juce::String (n) + " Depth", -1.0f, 1.0f, 0.0f);
    // Output gain, quality and governor close this group, 55 parameters in all.
    add.addFloat (1, "outGain", "Output", -60.0f, 12.0f, 0.0f);
    // Default index 1 is "Standard".
    add.addChoice (1, "quality", "Quality", { "Eco", "Standard", "Ultra" }, 1);
    add.addBool (1, "governorOn", "Auto Governor", true);
}

// The 23 parameters with version hint 2 come after every version-1 parameter, so the earlier host
// order is unchanged.
void addVersionTwo (LayoutBuilder& add)
{
    add.addBool (2, "drvOn", "Voice Drive", false);
    add.addChoice (2, "drvType", "Drive Type", { "Soft", "Tube", "Hard", "Fold", "Fuzz", "Even" }, 0);
    add.addFloat (2, "drvDrive", "Drive Amount", 0.0f, 36.0f, 12.0f);
    add.addFloat (2, "drvBias", "Drive Bias", 0.0f, 1.0f, 0.0f);
    add.addFloat (2, "drvTone", "Drive Tone", -1.0f, 1.0f, 0.0f);
    // Skew centre 90 on 0..300 gives a proportion of 0.3 and a skew of ln 0.5 / ln 0.3 ≈ 0.58.
    add.addFloat (2, "drvLowKeep", "Drive Low Keep", 0.0f, 300.0f, 0.0f, 90.0f);
    add.addFloat (2, "drvMix", "Drive Mix", 0.0f, 1.0f, 1.0f);
    add.addFloat (2, "drvOutGain", "Drive Output", -24.0f, 12.0f, 0.0f);
    add.addFloat (2, "pEnvAmt", "Pitch Env Amount", -48.0f, 48.0f, 0.0f);
    // Skew centre 0.06 on 0.001..1 gives a proportion of 0.059 / 0.999 ≈ 0.059 and a skew of ≈
    // 0.24.
    add.addFloat (2, "pEnvDecay", "Pitch Env Decay", 0.001f, 1.0f, 0.04f, 0.06f);
    add.addFloat (2, "pEnvCurve", "Pitch Env Curve", 0.0f, 1.0f, 0.6f);
    add.addBool (2, "pEnvLegato", "Pitch Env on Slides", false);
    add.addChoice (2, "glideCurve", "Glide Curve", { "Linear", "Exponential" }, 0);
    add.addBool (2, "monoClean", "Clean Legato", false);
    // Skew centre 100 on 0..300 gives a proportion of 1/3 and a skew of ln 0.5 / ln (1/3) ≈ 0.63.
    add.addFloat (2, "bassMonoHz", "Bass Mono", 0.0f, 300.0f, 0.0f, 100.0f);
    add.addBool (2, "clipOn", "Clipper", false);
    add.addFloat (2, "clipDrive", "Clipper Drive", 0.0f, 24.0f, 0.0f);
    add.addFloat (2, "clipSoft", "Clipper Knee", 0.0f, 1.0f, 0.3f);
    add.addBool (2, "polyGlide", "Chord Glide", false);
    // There is one fade-in time per LFO, "lfo1Fade" to "lfo4Fade". Skew centre 0.8 on 0..5 gives a
    // proportion of 0.16 and a skew of ≈ 0.38.
    for (int n = 1; n <= 4; ++n)
        add.addFloat (2, "lfo" + juce::String (n) + "Fade", "LFO " + juce::String (n) + " Fade In", 0.0f, 5.0f, 0.0f,
                      0.8f);
}
} // namespace

// The groups are appended in a fixed order, and their sizes, 93 + 36 + 12 + 36 + 44 + 18 + 10 + 54
// + 55 + 23, give the 381 parameters. Moving or inserting a call shifts the index of every later
// parameter.
juce::AudioProcessorValueTreeState::ParameterLayout VeskAudioProcessor::createLayout()
{
    Layout layout;
    LayoutBuilder add (layout);
    addOscillators (add);
    addFilters (add);
    addRoutingSubNoise (add);
    addLfos (add);
    addEnvelopes (add);
    addVoicingAndArp (add);
    addEffectSwitches (add);
    addEffects (add);
    addMacrosDepthsOutput (add);
    addVersionTwo (add);
    return layout;
}
