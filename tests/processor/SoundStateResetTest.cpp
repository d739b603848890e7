// Resetting the sound state: after a reset an instance that has played renders exactly what a new instance
// with the same sound renders, and the reset itself allocates nothing.
#include "support/AllocationGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// A voice whose every part keeps state between notes (free-running oscillators, unison, sub, noise, drift,
// a global LFO, comb and glass filters, the drive), played through every effect with long tails.
const Settings everyPartKeepsState {
    { "osc1Retrig", 0.0f },   { "osc1UniCount", 5.0f }, { "osc1UniDetune", 30.0f }, { "osc2On", 1.0f },
    { "osc2Engine", 1.0f },   { "osc2Retrig", 0.0f },   { "osc2AnaShape", 0.6f },   { "osc3On", 1.0f },
    { "osc3Retrig", 0.0f },   { "subOn", 1.0f },        { "noiseOn", 1.0f },        { "drift", 0.6f },
    { "lfo1PerVoice", 0.0f }, { "lfo1Shape", 4.0f },    { "flt1Model", 2.0f },      { "flt1Reso", 0.7f },
    { "flt2On", 1.0f },       { "flt2Model", 4.0f },    { "fltRouting", 1.0f },     { "drvOn", 1.0f },
    { "drvDrive", 18.0f },    { "env1Release", 1.5f },  { "fxEqOn", 1.0f },         { "eqLowGain", 4.0f },
    { "fxCmpOn", 1.0f },      { "cmpMode", 1.0f },      { "fxSatOn", 1.0f },        { "satDrive", 12.0f },
    { "satTone", 0.5f },      { "fxChoOn", 1.0f },      { "choMix", 0.5f },         { "fxPhsOn", 1.0f },
    { "phsMix", 0.5f },       { "phsFeedback", 0.6f },  { "fxFlgOn", 1.0f },        { "flgMix", 0.5f },
    { "flgFeedback", 0.6f },  { "fxDlyOn", 1.0f },      { "dlyMix", 0.5f },         { "dlyFeedback", 0.8f },
    { "dlyDiffuse", 0.7f },   { "dlyWow", 0.8f },       { "fxRevOn", 1.0f },        { "revMix", 0.6f },
    { "revDecay", 8.0f },     { "revShimmer", 0.5f },   { "fxUtlOn", 1.0f },        { "utlDc", 1.0f },
    { "bassMonoHz", 150.0f }, { "clipOn", 1.0f },       { "softClipOn", 1.0f },
};

// The arpeggiator and chord glide keep their own step, latch and chord memories.
const Settings playingKeepsState {
    { "arpOn", 1.0f },   { "arpLatch", 1.0f }, { "arpMode", 4.0f },     { "polyGlide", 1.0f },
    { "fxDlyOn", 1.0f }, { "dlyMix", 0.4f },   { "dlyFeedback", 0.6f },
};

juce::MidiBuffer phrase()
{
    juce::MidiBuffer midi;
    // An MPE zone announcement, wheels and pressure: controller state a new instance does not have.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 101, 0), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 100, 6), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 6, 15), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 10);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 20);
    for (const auto key : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 30 + key);
    midi.addEvent (juce::MidiMessage::channelPressureChange (1, 80), 300);
    for (const auto key : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOff (1, key), 400);
    return midi;
}

juce::AudioBuffer<float> play (vesk::test::ProcessorHarness& h)
{
    auto audio = h.renderSeconds (0.2, phrase());
    juce::MidiBuffer more;
    for (const auto key : { 50, 57, 62, 65 })
        more.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
    const auto second = h.renderSeconds (0.6, more);
    juce::AudioBuffer<float> whole (2, audio.getNumSamples() + second.getNumSamples());
    for (int c = 0; c < 2; ++c)
    {
        whole.copyFrom (c, 0, audio, c, 0, audio.getNumSamples());
        whole.copyFrom (c, audio.getNumSamples(), second, c, 0, second.getNumSamples());
    }
    return whole;
}

std::unique_ptr<vesk::test::ProcessorHarness> instanceWith (const Settings& settings)
{
    // The sound is set before the preparation, as a new instance that a host restores and then starts.
    return std::make_unique<vesk::test::ProcessorHarness> (48000.0, 512, true,
                                                           [&settings] (VeskAudioProcessor& p)
                                                           {
                                                               p.setNonRealtime (true);
                                                               p.loadBlankInit();
                                                               for (const auto& [id, value] : settings)
                                                               {
                                                                   auto* parameter = p.parameterTree.getParameter (id);
                                                                   parameter->setValueNotifyingHost (
                                                                       parameter->convertTo0to1 (value));
                                                               }
                                                           });
}
} // namespace

TEST (SoundStateReset, AnInstanceThatPlayedRendersLikeANewOneAfterTheReset)
{
    const std::vector<std::pair<const char*, const Settings*>> rows {
        { "every part keeps state", &everyPartKeepsState }, { "playing keeps state", &playingKeepsState }
    };
    for (const auto& [name, settings] : rows)
    {
        SCOPED_TRACE (name);
        const auto fresh = play (*instanceWith (*settings));
        float loudest = 0.0f;
        for (int c = 0; c < 2; ++c)
            loudest = std::max (loudest, fresh.getMagnitude (c, 0, fresh.getNumSamples()));
        ASSERT_GT (loudest, 0.01f);

        auto used = instanceWith (*settings);
        play (*used);
        play (*used); // ends with voices, tails and latched notes still sounding
        {
            vesk::test::AllocationGuard guard;
            used->processor->resetSoundState();
            EXPECT_TRUE (guard.clean());
        }
        const auto again = play (*used);
        int firstDifference = -1;
        for (int i = 0; i < fresh.getNumSamples() && firstDifference < 0; ++i)
            for (int c = 0; c < 2; ++c)
                if (fresh.getSample (c, i) != again.getSample (c, i))
                    firstDifference = i;
        EXPECT_EQ (firstDifference, -1) << "the renders part at sample " << firstDifference;
    }
}
