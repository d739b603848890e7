// The frame clock through the window frame: key light from the engine's published voice records (with the key
// art present), its fade when the engine stops publishing, and the output meter from the published peak.
#include "ui/editor/EditorRig.h"
#include "ui/frame/PaintingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using vesk::test::EditorRig;

struct WithKeyArt
{
    WithKeyArt() { vesk::test::useFrameArt(); }
    ~WithKeyArt() { vesk::test::useNoArt(); }
};

TEST (EditorFrameClock, KeysLightFromVoiceRecordsAndFadeWhenPublishingStops)
{
    WithKeyArt art;
    EditorRig rig;
    auto& ed = rig.ed();
    auto& glow = ed.frame.keyBed.art.glow;
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    rig.harness.render (rig.harness.blockSize, on);
    ed.tickFrame (16.7f);
    const auto first = glow[60 - 36];
    EXPECT_GT (first, 0.0f);
    EXPECT_EQ (glow[72 - 36], 0.0f);
    ASSERT_FALSE (ed.frame.keyBed.art.tiles.empty());

    for (int i = 0; i < 10; ++i)
    {
        rig.harness.render (rig.harness.blockSize);
        ed.tickFrame (16.7f);
    }
    const auto lit = glow[60 - 36];
    EXPECT_GT (lit, first); // the pad's slow attack: brighter with every block

    // The host stops calling the processor: no new record, and after 400 ms the key fades out.
    for (int i = 0; i < 60; ++i)
        ed.tickFrame (16.7f);
    EXPECT_LT (glow[60 - 36], 0.01f);
}

TEST (EditorFrameClock, OutputMeterFollowsThePublishedPeak)
{
    EditorRig rig;
    auto& ed = rig.ed();
    rig.processor().peakDb.store (0.0f);
    ed.tickFrame (0.0f);
    EXPECT_EQ (ed.frame.outCheek.levelPx, 88);
    rig.processor().peakDb.store (-100.0f);
    for (int i = 0; i < 30; ++i)
        ed.tickFrame (50.0f);
    EXPECT_LT (ed.frame.outCheek.levelPx, 10);
    EXPECT_EQ (ed.frame.outCheek.peakPx, 88 - juce::roundToInt (500.0f / 1500.0f * 88.0f));
}
} // namespace
