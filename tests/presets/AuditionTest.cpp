// The audition's measures: the loudness meter against a reference tone, a preset distance blind to level, a macro
// movement that sees level and where in time a change happens, and renders that depend on nothing rendered before.
#include "presets/FactoryBank.h"
#include "tools/audition/AuditionRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
juce::AudioBuffer<float> tone (float gain, double seconds = 2.0)
{
    juce::AudioBuffer<float> audio (2, (int) (seconds * 48000.0));
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, gain * std::sin (juce::MathConstants<float>::twoPi * 997.0f * (float) i / 48000.0f));
    return audio;
}
} // namespace

TEST (AuditionMeasures, LoudnessReadsAReferenceToneAndDistanceIgnoresLevel)
{
    // A 997 Hz sine peaking at -20 dBFS in both channels reads -20 LUFS: each channel has mean square 0.005, and
    // the K-weighting's gain at 997 Hz cancels the meter's -0.691 dB offset.
    const auto measured = vesk::audition::measure (tone (0.1f));
    EXPECT_NEAR (measured.loudnessLufs, -20.0, 0.1);
    EXPECT_NEAR (measured.peak, 0.1f, 1e-3f);

    const auto quieter = vesk::audition::measure (tone (0.025f));
    EXPECT_LT (vesk::audition::spectralDistance (measured.spectrum, quieter.spectrum), 0.01);
    EXPECT_NEAR (quieter.loudnessLufs, -20.0 - 12.04, 0.1);

    // Silence reads as silence, and a non-finite sample is caught.
    auto silence = tone (0.0f);
    EXPECT_LT (vesk::audition::measure (silence).loudnessLufs, -100.0);
    silence.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (vesk::audition::measure (silence).isFinite);
}

TEST (AuditionMeasures, MovementCountsLevelAndFindsAChangeInOneSlice)
{
    const auto reference = vesk::audition::bandEnergies (tone (0.1f), 8);
    EXPECT_NEAR (vesk::audition::movement (reference, reference), 0.0, 1e-9);
    EXPECT_NEAR (vesk::audition::movement (reference, vesk::audition::bandEnergies (tone (0.05f), 8)), 6.02, 0.05);

    // The last quarter second 12 dB down: one slice of eight moves by 12 dB, and the rest not at all.
    auto tail = tone (0.1f);
    tail.applyGain (tail.getNumSamples() * 7 / 8, tail.getNumSamples() / 8, 0.25f);
    EXPECT_NEAR (vesk::audition::movement (reference, vesk::audition::bandEnergies (tail, 8)), 12.04, 0.5);
}

TEST (AuditionRenders, APresetRendersTheSameWhateverWasRenderedBefore)
{
    const auto* slowPour = vesk::ui::FactoryBank::findByName ("Slow Pour");
    const auto* other = vesk::ui::FactoryBank::entries()[0].element;
    ASSERT_TRUE (slowPour != nullptr && other != nullptr);
    const auto phrase = vesk::audition::phraseFor ("Pad", *slowPour);
    vesk::audition::Renderer first, second;
    const auto alone = first.render (*slowPour, phrase);
    second.render (*other, vesk::audition::phraseFor ("Pad", *other));
    vesk::audition::Take dry;
    dry.isDry = true;
    dry.macros = { 1.0f, 0.0f, 1.0f, 0.0f };
    second.render (*other, vesk::audition::macroPhrase ("Pad", *other), dry);
    const auto after = second.render (*slowPour, phrase);
    ASSERT_EQ (alone.getNumSamples(), after.getNumSamples());
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < alone.getNumSamples(); ++i)
            ASSERT_EQ (alone.getSample (c, i), after.getSample (c, i)) << "channel " << c << ", sample " << i;
}
