// The audition's measures: the loudness meter against a reference tone, a spectral distance blind to level,
// and renders that do not depend on what was rendered before.
#include "presets/FactoryBank.h"
#include "tools/audition/AuditionRun.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (AuditionMeasures, LoudnessReadsAReferenceToneAndDistanceIgnoresLevel)
{
    // A 997 Hz sine peaking at -20 dBFS in both channels reads -20 LUFS: each channel has mean square 0.005, and
    // the K-weighting's gain at 997 Hz cancels the meter's -0.691 dB offset.
    juce::AudioBuffer<float> tone (2, 96000);
    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.1f * std::sin (juce::MathConstants<float>::twoPi * 997.0f * (float) i / 48000.0f));
    const auto measured = vesk::audition::measure (tone);
    EXPECT_NEAR (measured.loudnessLufs, -20.0, 0.1);
    EXPECT_NEAR (measured.peak, 0.1f, 1e-3f);

    auto quieter = tone;
    quieter.applyGain (0.25f);
    EXPECT_LT (vesk::audition::spectralDistance (measured.spectrum, vesk::audition::measure (quieter).spectrum), 0.01);
    EXPECT_NEAR (vesk::audition::measure (quieter).loudnessLufs, -20.0 - 12.04, 0.1);

    // Silence reads as silence, and a non-finite sample is caught.
    tone.clear();
    EXPECT_LT (vesk::audition::measure (tone).loudnessLufs, -100.0);
    tone.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE (vesk::audition::measure (tone).isFinite);
}

TEST (AuditionMeasures, APresetRendersTheSameWhateverWasRenderedBefore)
{
    const auto* slowPour = vesk::ui::FactoryBank::findByName ("Slow Pour");
    const auto* other = vesk::ui::FactoryBank::entries()[0].element;
    ASSERT_TRUE (slowPour != nullptr && other != nullptr);
    const auto phrase = vesk::audition::phraseFor ("Pad", *slowPour);
    vesk::audition::Renderer first, second;
    const auto alone = first.render (*slowPour, phrase);
    second.render (*other, vesk::audition::phraseFor ("Pad", *other));
    const auto after = second.render (*slowPour, phrase);
    const auto a = vesk::audition::measure (alone), b = vesk::audition::measure (after);
    EXPECT_NEAR (a.loudnessLufs, b.loudnessLufs, 0.1);
    EXPECT_LT (vesk::audition::spectralDistance (a.spectrum, b.spectrum), 0.2);
}
