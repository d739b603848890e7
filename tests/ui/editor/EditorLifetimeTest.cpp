// Opening and closing the editor many times on one processor: every open builds a whole window, every close
// takes it down, and the sound the processor renders meanwhile is the sound it renders with no editor at all.
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
juce::AudioBuffer<float> renderWith (bool openAndClose)
{
    vesk::test::NoUpdateChecks noUpdates;
    vesk::test::ToolkitHome home;
    vesk::test::ProcessorHarness harness;
    constexpr int blocks = 200;
    juce::AudioBuffer<float> out (2, blocks * harness.blockSize);
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        if (block % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block / 10, 0.9f), 7);
        if (block % 50 == 30)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 3);
        if (openAndClose)
        {
            auto editor = std::unique_ptr<juce::AudioProcessorEditor> (harness.processor->createEditor());
            auto* ours = dynamic_cast<VeskAudioProcessorEditor*> (editor.get());
            if (ours == nullptr)
                ADD_FAILURE() << "createEditor did not make the product's editor";
            else
            {
                ours->setPage (block % 8);
                ours->tickFrame (16.7f);
                ours->timerCallback();
            }
        }
        harness.render (harness.blockSize, midi);
        for (int c = 0; c < 2; ++c)
            out.copyFrom (c, block * harness.blockSize, harness.buffer, c, 0, harness.blockSize);
    }
    return out;
}

TEST (EditorLifetime, TwoHundredOpensAndClosesLeaveTheSoundUntouched)
{
    const auto quiet = renderWith (false);
    const auto busy = renderWith (true);
    ASSERT_EQ (quiet.getNumSamples(), busy.getNumSamples());
    EXPECT_GT (quiet.getMagnitude (0, quiet.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < quiet.getNumSamples(); ++i)
            ASSERT_EQ (quiet.getSample (c, i), busy.getSample (c, i)) << "channel " << c << " sample " << i;
}
} // namespace
