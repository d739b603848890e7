// The CPU governor and the voice display triple buffer.
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
double fakeNow = 0.0;
double fakeClock() noexcept { return fakeNow; }

struct Governed
{
    VeskAudioProcessor processor;
    vesk::VeskEngine& engine = processor.engine;

    Governed() { engine.sampleRate = 48000.0; }

    // One block of 512 samples that took load × its real-time duration.
    void block (float load) { engine.updateGovernor (load * 512.0 / 48000.0, 512, false); }
};
} // namespace

TEST (Governor, ClimbsOneLevelPerBlockWhileTheSmoothedLoadIsHigh)
{
    Governed g;
    int firstRise = 0;
    for (int b = 1; b <= 40 && g.engine.governorLevel.load() < 3; ++b)
    {
        g.block (0.9f);
        if (firstRise == 0 && g.engine.governorLevel.load() == 1)
            firstRise = b;
    }
    EXPECT_EQ (firstRise, 28);
    EXPECT_EQ (g.engine.governorLevel.load(), 3);
}

TEST (Governor, FallsAfterThreeCalmSeconds)
{
    Governed g;
    g.engine.governorLevel = 3;
    int blocks = 0;
    while (g.engine.governorLevel.load() == 3)
    {
        g.block (0.0f);
        ++blocks;
    }
    EXPECT_EQ (blocks, 282); // 281 calm blocks are counted, the next one drops the level
    blocks = 0;
    while (g.engine.governorLevel.load() == 2)
    {
        g.block (0.0f);
        ++blocks;
    }
    EXPECT_EQ (blocks, 282);

    // A load between the thresholds holds the level and restarts the calm count.
    g.engine.smoothedLoad = 0.6f;
    g.engine.calmBlocks = 100;
    g.block (0.6f);
    EXPECT_EQ (g.engine.calmBlocks, 0);
    EXPECT_EQ (g.engine.governorLevel.load(), 1);
}

TEST (Governor, OfflineOrSwitchedOffReturnsToLevelZeroAndEmptyBlocksChangeNothing)
{
    Governed g;
    g.engine.governorLevel = 2;
    g.engine.smoothedLoad = 0.7f;
    g.engine.updateGovernor (1.0, 512, true);
    EXPECT_EQ (g.engine.governorLevel.load(), 0);
    EXPECT_EQ (g.engine.smoothedLoad, 0.7f);

    g.engine.governorLevel = 2;
    g.processor.parameterTree.getParameter ("governorOn")->setValueNotifyingHost (0.0f);
    g.engine.updateGovernor (1.0, 512, false);
    EXPECT_EQ (g.engine.governorLevel.load(), 0);

    g.processor.parameterTree.getParameter ("governorOn")->setValueNotifyingHost (1.0f);
    g.engine.updateGovernor (10.0, 0, false);
    EXPECT_EQ (g.engine.smoothedLoad, 0.7f);
}

TEST (Governor, TopLevelLimitsTheVoices)
{
    Governed g;
    const std::pair<int, int> cases[] = { { 16, 12 }, { 5, 4 }, { 6, 4 }, { 4, 4 }, { 2, 2 }, { 64, 48 } };
    g.engine.governorLevel = 3;
    for (const auto& [setting, limit] : cases)
        EXPECT_EQ (g.engine.voiceLimit (setting, false), limit) << setting;
    EXPECT_EQ (g.engine.voiceLimit (16, true), 16);
    g.engine.governorLevel = 2;
    EXPECT_EQ (g.engine.voiceLimit (16, false), 16);
}

TEST (Governor, MeasuresBlocksWithTheEngineClock)
{
    Governed g;
    g.engine.prepare (48000.0, 512);
    g.engine.clockSeconds = fakeClock;
    juce::AudioBuffer<float> buffer (2, 512);
    // The clock does not move during the block: zero load.
    g.engine.process (buffer, {}, 120.0, false);
    EXPECT_EQ (g.engine.smoothedLoad, 0.0f);
}

TEST (VoiceDisplayBuffer, HandsOverTheNewestCompleteFrame)
{
    vesk::VoiceDisplayBuffer display;
    const auto& first = display.read();
    EXPECT_EQ (first.sequence, 0u);
    EXPECT_EQ (first.voices[0].unison, 1);

    display.writeFrame().sequence = 1;
    display.publish();
    display.writeFrame().sequence = 2;
    display.publish();
    EXPECT_EQ (display.read().sequence, 2u); // the older frame was overwritten, never seen
    EXPECT_EQ (display.read().sequence, 2u); // no new frame: the same one again

    display.writeFrame().sequence = 3;
    display.publish();
    EXPECT_EQ (display.read().sequence, 3u);
}

TEST (VoiceDisplayBuffer, EngineNumbersItsFrames)
{
    VeskAudioProcessor processor;
    processor.engine.prepare (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    for (int i = 0; i < 3; ++i)
        processor.engine.process (buffer, {}, 120.0, false);
    EXPECT_EQ (processor.engine.voiceDisplay.read().sequence, 3u);
    EXPECT_EQ (processor.engine.voiceDisplay.read().activeCount, 0);
}
