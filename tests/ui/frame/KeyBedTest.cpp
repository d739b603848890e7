// The key bed: glows from the engine's voice records (rise, decay, glides, a stalled engine, the start-up
// sweep), the two cached images, the pitch positions of tiles and the mark, the typing bracket, and the plain
// rail without key art.
#include "FrameTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using vesk::ui::keys::KeyBedArt;

using KeyBed = FrameTest;

// The engine's side of the voice records: a test publishes frames as the audio thread would.
struct Voices
{
    vesk::VoiceDisplayBuffer buffer;
    std::uint64_t sequence = 0;

    void publish (std::initializer_list<vesk::VoiceDisplay::Entry> entries)
    {
        auto& frame = buffer.writeFrame();
        frame.sequence = ++sequence;
        frame.voices = {};
        frame.activeCount = 0;
        size_t i = 0;
        for (const auto& e : entries)
        {
            frame.voices[i++] = e;
            frame.activeCount += e.active;
        }
        buffer.publish();
    }
};

vesk::VoiceDisplay::Entry voice (int note, float pitch, float origin, float level, float driveDb = 0.0f)
{
    vesk::VoiceDisplay::Entry e;
    e.active = 1;
    e.displayNote = (std::uint8_t) note;
    e.pitch = pitch;
    e.originPitch = origin;
    e.level = level;
    e.driveChangeDb = driveDb;
    return e;
}

float glowOf (const KeyBedArt& art, int note) { return art.glow[(size_t) (note - 36)]; }

// Past the start-up sweep, so that only the voices move the glows.
void settle (vesk::ui::frame::KeyBed& bed)
{
    for (int i = 0; i < 30; ++i)
        bed.tick (20.0f);
}

TEST_F (KeyBed, HeldNoteGlowsAndFadesOnRelease)
{
    useFrameArt();
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    Voices voices;
    bed.art.voiceRecords = &voices.buffer;
    settle (bed);
    voices.publish ({ voice (60, 60.0f, 60.0f, 1.0f) });
    EXPECT_TRUE (bed.tick (25.0f));
    // Rising with 25 ms: 63 % of the target 0.65 after 25 ms.
    EXPECT_NEAR (glowOf (bed.art, 60), 0.65f * (1.0f - std::exp (-1.0f)), 1.0e-4f);
    EXPECT_EQ (glowOf (bed.art, 61), 0.0f);
    ASSERT_EQ (bed.art.tiles.size(), 1u);
    EXPECT_FLOAT_EQ (bed.art.tiles[0].pitch, 60.0f);

    // A hotter drive brightens the key: 18 dB or more of drive gain gives the full brightness of √level.
    for (int i = 0; i < 20; ++i)
    {
        voices.publish ({ voice (60, 60.0f, 60.0f, 0.25f, 18.0f) });
        bed.tick (20.0f);
    }
    EXPECT_NEAR (glowOf (bed.art, 60), 0.5f, 0.01f);

    // Released: decays with 90 ms, then snaps to dark.
    voices.publish ({});
    const float before = glowOf (bed.art, 60);
    bed.tick (90.0f);
    EXPECT_NEAR (glowOf (bed.art, 60), before * std::exp (-1.0f), 1.0e-4f);
    for (int i = 0; i < 100; ++i)
    {
        voices.publish ({});
        bed.tick (20.0f);
    }
    EXPECT_EQ (glowOf (bed.art, 60), 0.0f);
    EXPECT_FALSE (bed.tick (20.0f)); // nothing moves: no repaint
}

TEST_F (KeyBed, GlideSharesTheLightBetweenItsTwoKeys)
{
    useFrameArt();
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    Voices voices;
    bed.art.voiceRecords = &voices.buffer;
    settle (bed);
    // Half way in pitch from 60 to 67.
    for (int i = 0; i < 40; ++i)
    {
        voices.publish ({ voice (67, 63.5f, 60.0f, 1.0f) });
        bed.tick (20.0f);
    }
    EXPECT_NEAR (glowOf (bed.art, 60), 0.325f, 0.001f);
    EXPECT_NEAR (glowOf (bed.art, 67), 0.325f, 0.001f);
    EXPECT_EQ (glowOf (bed.art, 63), 0.0f);
    // The tile stands between the centres of keys 63 and 64.
    const float x = bed.pitchX (bed.art.tiles[0].pitch);
    EXPECT_NEAR (x, (bed.keyRect (63).toFloat().getCentreX() + bed.keyRect (64).toFloat().getCentreX()) / 2.0f, 0.01f);
}

TEST_F (KeyBed, StalledEngineLetsTheGlowsFade)
{
    useFrameArt();
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    Voices voices;
    bed.art.voiceRecords = &voices.buffer;
    settle (bed);
    voices.publish ({ voice (72, 72.0f, 72.0f, 1.0f) });
    for (int i = 0; i < 10; ++i)
        bed.tick (30.0f); // the same record for 300 ms: still used
    EXPECT_NEAR (glowOf (bed.art, 72), 0.65f, 0.01f);
    for (int i = 0; i < 50; ++i)
        bed.tick (30.0f); // no new record after 400 ms: targets drop to dark
    EXPECT_EQ (glowOf (bed.art, 72), 0.0f);
    EXPECT_TRUE (bed.art.tiles.empty());
}

TEST_F (KeyBed, StartUpSweepRisesAndFallsInItsFirst400Milliseconds)
{
    useFrameArt();
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    float peak = 0.0f;
    for (int i = 0; i < 25; ++i)
    {
        bed.tick (16.0f);
        peak = std::max (peak, bed.art.sweepLevel);
        if (i == 11) // 192 ms in
        {
            EXPECT_GT (bed.art.sweepLevel, 0.11f);
        }
    }
    EXPECT_NEAR (peak, 0.12f, 0.001f);
    EXPECT_EQ (bed.art.sweepLevel, 0.0f);
    const auto image = paintComponent (rig.frame);
    juce::ignoreUnused (image);
}

TEST_F (KeyBed, PressedKeyRebuildsTheBaseAGlowOnlyTheComposite)
{
    useFrameArt();
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    Voices voices;
    bed.art.voiceRecords = &voices.buffer;
    settle (bed);
    paintComponent (rig.frame);
    const auto base = bed.art.base;
    const auto composite = bed.art.composite;

    voices.publish ({ voice (62, 62.0f, 62.0f, 1.0f) });
    EXPECT_TRUE (bed.tick (40.0f));
    auto image = paintComponent (rig.frame);
    EXPECT_TRUE (bed.art.base == base);
    const auto key = bed.keyRect (62) + bed.getPosition();
    // The glow adds light onto the white key picture.
    EXPECT_GT (image.getPixelAt (key.getCentreX(), key.getBottom() - 10).getBrightness(),
               fixture::whiteUp.getBrightness() + 0.02f);

    // A key held on the keyboard state swaps to its down picture: the base is rebuilt.
    rig.processor.keyboardState.noteOn (1, 64, 1.0f);
    voices.publish ({ voice (62, 62.0f, 62.0f, 1.0f) });
    bed.tick (20.0f);
    EXPECT_TRUE (bed.art.baseDirty);
    image = paintComponent (rig.frame);
    EXPECT_FALSE (bed.art.base == base);
    const auto held = bed.keyRect (64) + bed.getPosition();
    EXPECT_TRUE (near (image.getPixelAt (held.getCentreX(), held.getBottom() - 10), fixture::whiteDown));
    const auto up = bed.keyRect (65) + bed.getPosition();
    EXPECT_TRUE (near (image.getPixelAt (up.getCentreX(), up.getBottom() - 10), fixture::whiteUp));
    rig.processor.keyboardState.noteOff (1, 64, 0.0f);
    juce::ignoreUnused (composite);
}

// Each frame rebuilds only the keys and tiles whose light moved; the picture must be the one a whole rebuild
// paints, or a stale or doubled light stays on the keys.
TEST_F (KeyBed, AnimatedFramesPaintWhatAWholeRebuildPaints)
{
    useFrameArt();
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        FrameRig rig;
        auto& bed = rig.frame.keyBed;
        Voices voices;
        bed.art.voiceRecords = &voices.buffer;
        bed.setContextMark (vesk::ui::frame::KeyBed::ContextMark { 261.6f, "keep" });
        settle (bed);
        paintComponent (bed, scale);
        for (int step = 0; step < 12; ++step)
        {
            SCOPED_TRACE (step);
            const float t = (float) step / 11.0f;
            // A glide across three keys, a fading note, a swelling one and a note that starts late.
            if (step < 8)
                voices.publish ({ voice (67, 64.0f + 3.0f * t, 64.0f, 0.9f), voice (48, 48.0f, 48.0f, 1.0f - t),
                                  voice (73, 73.0f, 73.0f, 0.1f + 0.8f * t) });
            else
                voices.publish ({ voice (73, 73.0f, 73.0f, 0.9f), voice (41, 41.0f, 41.0f, 0.6f) });
            bed.tick (16.7f);
            const auto animated = paintComponent (bed, scale);
            bed.art.compositeDirty = true;
            const auto whole = paintComponent (bed, scale);
            int differing = 0;
            for (int y = 0; y < whole.getHeight(); ++y)
                for (int x = 0; x < whole.getWidth(); ++x)
                    differing += animated.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
            EXPECT_EQ (differing, 0);
        }
        EXPECT_GT (glowOf (bed.art, 73), 0.1f);
    }
}

TEST_F (KeyBed, ImagesFollowThePixelDensity)
{
    useFrameArt();
    FrameRig rig;
    paintComponent (rig.frame, 2.0f);
    auto& art = rig.frame.keyBed.art;
    EXPECT_EQ (art.base.getWidth(), 2 * 1008);
    EXPECT_EQ (art.composite.getHeight(), 2 * 140);
    EXPECT_FLOAT_EQ (art.basePixelScale, 2.0f);
}

TEST_F (KeyBed, PitchPositionsAndMarks)
{
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    EXPECT_FLOAT_EQ (bed.pitchX (35.5f), bed.keyRect (36).toFloat().getCentreX());
    EXPECT_FLOAT_EQ (bed.pitchX (96.9f), bed.keyRect (96).toFloat().getCentreX());
    const float c46 = bed.keyRect (46).toFloat().getCentreX(), c47 = bed.keyRect (47).toFloat().getCentreX();
    const float pitch = vesk::ui::frame::KeyBed::markPitch (120.0f);
    EXPECT_NEAR (pitch, 46.51f, 0.01f);
    EXPECT_NEAR (bed.pitchX (pitch), c46 + 0.51f * (c47 - c46), 0.2f);
    EXPECT_NEAR (vesk::ui::frame::KeyBed::markPitch (20.0f), 15.49f, 0.01f);
    EXPECT_FLOAT_EQ (vesk::ui::frame::KeyBed::markPitch (0.0f), vesk::ui::frame::KeyBed::markPitch (1.0f));
}

// Columns where a colour shows in a band of rows of the key bed's picture.
juce::Range<int> inkColumns (const juce::Image& image, int top, int bottom, juce::Colour colour, int tolerance)
{
    int left = -1, right = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = top; y < bottom; ++y)
            if (near (image.getPixelAt (x, y), colour, tolerance))
            {
                left = left < 0 ? x : left;
                right = x + 1;
            }
    return { left, right };
}

// Columns where two pictures differ in a band of rows.
juce::Range<int> changedColumns (const juce::Image& a, const juce::Image& b, int top, int bottom)
{
    int left = -1, right = -1;
    for (int x = 0; x < a.getWidth(); ++x)
        for (int y = top; y < bottom; ++y)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
            {
                left = left < 0 ? x : left;
                right = x + 1;
            }
    return { left, right };
}

TEST_F (KeyBed, MarkAndItsLabelSitUnderTheirPitch)
{
    for (bool withArt : { false, true })
    {
        SCOPED_TRACE (withArt);
        if (withArt)
            useFrameArt();
        FrameRig rig;
        auto& bed = rig.frame.keyBed;
        const auto strip = bed.markStripRect();
        const auto rail = bed.mouthRailRect();
        const auto unmarked = paintComponent (bed);

        bed.setContextMark (vesk::ui::frame::KeyBed::ContextMark { 120.0f, "Low Keep 120 Hz" });
        auto image = paintComponent (bed);
        const float markX = std::round (bed.pitchX (vesk::ui::frame::KeyBed::markPitch (120.0f)));
        // The mark's line in the rail, and the label centred under it.
        EXPECT_GT (image.getPixelAt ((int) markX, rail.getCentreY()).getBlue(), 150);
        const auto label = changedColumns (unmarked, image, strip.getY(), strip.getBottom());
        EXPECT_NEAR ((float) (label.getStart() + label.getEnd()) / 2.0f, markX, 3.0f);

        bed.setContextMark (vesk::ui::frame::KeyBed::ContextMark { 20.0f, "Low Keep 20 Hz" });
        image = paintComponent (bed);
        // At the lowest key, with its label pushed right to start at the strip's left edge.
        EXPECT_GT (image.getPixelAt ((int) std::round (bed.pitchX (36.0f)), rail.getCentreY()).getBlue(), 150);
        EXPECT_NEAR (changedColumns (unmarked, image, strip.getY(), strip.getBottom()).getStart(), strip.getX() + 2, 2);

        bed.setContextMark (vesk::ui::frame::KeyBed::ContextMark { 5000.0f, "Low Keep 5000 Hz" });
        image = paintComponent (bed);
        savePng (image, juce::String ("keybed-mark-beyond") + (withArt ? "-art" : ""));
        // Beyond the keys: a bar at the right end of the rail and the label with an arrow, right-aligned.
        const auto keys = bed.keysRect();
        EXPECT_TRUE (near (image.getPixelAt (keys.getRight() - 2, rail.getCentreY()), vesk::theme::ice, 4));
        EXPECT_GT (changedColumns (unmarked, image, strip.getY(), strip.getBottom()).getEnd(), strip.getRight() - 6);

        bed.setContextMark (std::nullopt);
        image = paintComponent (bed);
        EXPECT_EQ (changedColumns (unmarked, image, 0, image.getHeight()).getStart(), -1);
    }
}

TEST_F (KeyBed, TypingBracketSpansTheTypedNotes)
{
    for (bool withArt : { false, true })
    {
        SCOPED_TRACE (withArt);
        if (withArt)
            useFrameArt();
        FrameRig rig;
        auto& bed = rig.frame.keyBed;
        const auto strip = bed.markStripRect();
        const auto colour = withArt ? vesk::theme::textMid : vesk::theme::seamDark;
        auto image = paintComponent (bed);
        auto span = inkColumns (image, strip.getY(), strip.getY() + 6, colour, withArt ? 50 : 2);
        EXPECT_NEAR (span.getStart(), bed.keyRect (60).getX(), 2);
        EXPECT_NEAR (span.getEnd(), bed.keyRect (76).getRight(), 2);
        rig.keyboard.stepTypingOctave (1);
        image = paintComponent (bed);
        span = inkColumns (image, strip.getY(), strip.getY() + 6, colour, withArt ? 50 : 2);
        EXPECT_NEAR (span.getStart(), bed.keyRect (72).getX(), 2);
        EXPECT_NEAR (span.getEnd(), bed.keyRect (88).getRight(), 2);
    }
}

TEST_F (KeyBed, WithoutKeyArtTheKeyboardDrawsAndTheRailIsPlain)
{
    FrameRig rig;
    auto& bed = rig.frame.keyBed;
    EXPECT_TRUE (rig.keyboard.drawsOwnKeys);
    EXPECT_FALSE (bed.tick (20.0f));
    const auto image = paintComponent (bed);
    const auto rail = bed.mouthRailRect();
    EXPECT_EQ (image.getPixelAt (rail.getX() + 1, rail.getY()), vesk::theme::titanium.withMultipliedBrightness (0.55f));
    EXPECT_EQ (image.getPixelAt (rail.getCentreX(), rail.getCentreY()), vesk::theme::seamDark);

    // The art arriving switches the keyboard's own drawing off at the next tick, and back when it goes.
    useFrameArt();
    bed.tick (20.0f);
    EXPECT_FALSE (rig.keyboard.drawsOwnKeys);
    useNoArt();
    bed.tick (20.0f);
    EXPECT_TRUE (rig.keyboard.drawsOwnKeys);
}

TEST_F (KeyBed, AddRectAddsInLinearLight)
{
    useNoArt();
    juce::Image image (juce::Image::RGB, 4, 4, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xff404040));
    KeyBedArt::addRect (image, { 1, 1, 10, 10 }, juce::Colours::white, 1.0f);
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff404040));
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::white); // clipped to the image, saturated
    image.clear (image.getBounds(), juce::Colour (0xff000000));
    KeyBedArt::addRect (image, { 0, 0, 4, 4 }, juce::Colours::white, 0.214f);
    // 0.214 in linear light is sRGB 128.
    EXPECT_NEAR (image.getPixelAt (1, 1).getRed(), 128, 1);
}
} // namespace
