// The animated controls of the kit driven the way the editor drives them: by frames of the toolkit's frame
// watchdog on a hand-moved clock, until every animation reports that it has settled on its target.
#include "ControlKitFixture.h"
#include "support/ManualClock.h"
#include "toolkit/FrameWatchdog.h"
#include "ui/controls/HeatMeter.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"

namespace
{
using namespace vesk::test;
using vesk::ui::obj::Animated;
using vesk::ui::obj::HeatMeter;
using vesk::ui::obj::SlideSelector;
using vesk::ui::obj::SwitchKey;

class FrameClockTest : public ControlTest
{
protected:
    ControlWindow window;
    ManualClock clock;
    tessel2::ui::FrameWatchdog frames { clock };
    std::vector<Animated*> animated;
    int moving = 0;

    void SetUp() override
    {
        // Each control that asks is painted before the next frame, as the window would.
        frames.onTick = [this] (float elapsedMs)
        {
            moving = 0;
            for (auto* a : animated)
                if (a->tick (elapsedMs))
                {
                    ++moving;
                    if (auto* c = dynamic_cast<juce::Component*> (a))
                        snapshot (*c, 1.0f);
                }
        };
    }

    // Frames at 30 a second, as the watchdog delivers them without display frames; the number of frames until
    // nothing moved, or -1.
    int framesUntilSettled (int limit)
    {
        for (int i = 0; i < limit; ++i)
        {
            const int before = frames.ticks;
            clock.advanceSeconds (1.0 / 30.0);
            frames.timerCallback();
            if (frames.ticks > before && moving == 0)
                return frames.ticks;
        }
        return -1;
    }
};

TEST_F (FrameClockTest, AnimationsReachTheirTargetsAndThenStop)
{
    SwitchKey key (tree, { "drvOn", "Drive", {}, { 700, 300, 64, 32 }, {} });
    SlideSelector mode (
        tree, { "voiceMode", {}, { "Poly", "Mono", "Legato" }, { 648, 526, 192, 16 }, { 648, 504, 192, 14 } });
    HeatMeter meter;
    window.place (key);
    window.place (mode);
    window.place (meter);
    animated = { &key, &mode, &meter };

    setPlain (processor, "drvOn", 1.0f);
    setPlain (processor, "voiceMode", 2.0f);
    meter.setTargets (HeatMeter::Mode::live, -3.0f, -9.0f);

    // The watchdog waits a quarter second for display frames, then ticks on its own; the meter's fall and the
    // peak hold take longest.
    const int settledAfter = framesUntilSettled (400);
    ASSERT_GT (settledAfter, 0);
    EXPECT_EQ (key.glowLevel(), 1.0f);
    EXPECT_EQ (mode.getShownPosition(), 2.0f);
    EXPECT_NEAR (meter.input().shownDb, -3.0f, 0.011f);
    EXPECT_NEAR (meter.output().shownDb, -9.0f, 0.011f);

    // Settled controls ask for nothing more.
    EXPECT_EQ (framesUntilSettled (2), frames.ticks);
}
} // namespace
