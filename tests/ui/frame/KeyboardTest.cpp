// The on-screen keyboard and the octave cheek: key geometry and range, mouse and typed notes reaching the engine
// through the keyboard bridge (rendered and measured), the typing octave, notes released when the keyboard loses
// the focus or goes away, host notes lighting keys, and the fallback keys.
#include "support/FakeWindow.h"
#include "FrameTestSupport.h"
#include "support/ProcessorHarness.h"
#include "toolkit/GestureTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace vesk::test;
using vesk::ui::VeskKeyboard;

using Keyboard = FrameTest;

// The pitch of a steady tone, from the strongest autocorrelation lag between 50 Hz and 2 kHz, refined by a
// parabola through its neighbours.
double pitchOf (const juce::AudioBuffer<float>& audio, double sampleRate, int start, int length)
{
    const float* x = audio.getReadPointer (0) + start;
    const int minLag = (int) (sampleRate / 2000.0), maxLag = (int) (sampleRate / 50.0);
    std::vector<double> r ((size_t) maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
        for (int i = 0; i + lag < length; ++i)
            r[(size_t) lag] += (double) x[i] * x[i + lag];
    // The first lag whose correlation comes within 90 % of the best is the period (not a multiple of it).
    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, r[(size_t) lag]);
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] &&
            r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
            const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
            return sampleRate / ((double) lag + (std::isfinite (shift) ? shift : 0.0));
        }
    return 0.0;
}

double rms (const juce::AudioBuffer<float>& audio, int start, int length)
{
    return audio.getRMSLevel (0, start, length);
}

// A processor prepared at 48 kHz on the blank init sound, with the editor's keyboard on its keyboard state.
struct PlayedKeyboard
{
    PlayedKeyboard()
    {
        harness.processor->loadBlankInit();
        keyboard.setBounds (0, 0, 1008, 112);
        window = std::make_unique<FakeWindow> (keyboard);
    }
    ~PlayedKeyboard() { window.reset(); }

    // Renders as the host would: the bridge's queue is read at the start of every block.
    juce::AudioBuffer<float> render (double seconds) { return harness.renderSeconds (seconds); }

    ProcessorHarness harness { 48000.0, 512, false };
    VeskKeyboard keyboard { harness.processor->keyboardState };
    std::unique_ptr<FakeWindow> window; // the framework finds the key under the mouse only in a window
};

double hz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

TEST_F (Keyboard, KeysFillTheWidthFromNote36To96)
{
    FrameRig rig;
    auto& k = rig.keyboard;
    EXPECT_EQ (k.getBounds(), juce::Rectangle<int> (0, 12, 1008, 112));
    EXPECT_FLOAT_EQ (k.getKeyWidth(), 28.0f);
    EXPECT_EQ (k.getRangeStart(), 36);
    EXPECT_EQ (k.getRangeEnd(), 96);
    EXPECT_EQ (k.getLowestVisibleKey(), 36);
    const auto c4 = k.getRectangleForKey (60), cSharp = k.getRectangleForKey (61), d = k.getRectangleForKey (62);
    EXPECT_FLOAT_EQ (cSharp.getWidth(), 16.0f);
    EXPECT_FLOAT_EQ (cSharp.getHeight(), 68.0f);
    // Every black key is centred on the boundary of its two white keys.
    EXPECT_FLOAT_EQ (cSharp.getCentreX(), c4.getRight());
    EXPECT_FLOAT_EQ (k.getRectangleForKey (66).getCentreX(), k.getRectangleForKey (65).getRight());
    EXPECT_FLOAT_EQ (d.getX(), c4.getRight());
    EXPECT_FLOAT_EQ (k.getRectangleForKey (96).getRight(), 1008.0f);
    EXPECT_FALSE (k.isOpaque());
    for (int width : { 1120, 1500, 1920 })
    {
        SCOPED_TRACE (width);
        rig.setWidth (width);
        EXPECT_NEAR (k.getRectangleForKey (96).getRight(), (float) k.getWidth(), 0.01f);
        EXPECT_NEAR (k.getKeyWidth() * 36.0f, (float) k.getWidth(), 0.01f);
    }
}

TEST_F (Keyboard, TypingOctaveStepsWithinThreeToSix)
{
    FrameRig rig;
    auto& k = rig.keyboard;
    const auto dash = juce::String::charToString (0x2013);
    EXPECT_EQ (k.typingRangeShort(), "C4" + dash + "E5");
    int changes = 0;
    k.onTypingOctaveChanged = [&] { ++changes; };
    k.stepTypingOctave (1);
    EXPECT_EQ (k.typingRangeShort(), "C5" + dash + "E6");
    k.stepTypingOctave (1);
    EXPECT_EQ (k.typingOctave, 6);
    EXPECT_EQ (changes, 1);
    for (int i = 0; i < 3; ++i)
        k.stepTypingOctave (-1);
    EXPECT_EQ (k.typingRangeShort(), "C2" + dash + "E3");
    k.stepTypingOctave (-1);
    EXPECT_EQ (k.typingOctave, 3);
    EXPECT_EQ (changes, 4);
}

TEST_F (Keyboard, ChevronsDimAtTheirLimitsAndStayClickable)
{
    FrameRig rig;
    auto& cheek = rig.frame.octaveCheek;
    EXPECT_FALSE (cheek.down.atLimit || cheek.up.atLimit);
    cheek.up.onClick();
    EXPECT_TRUE (cheek.up.atLimit);
    EXPECT_FALSE (cheek.down.atLimit);
    cheek.up.onClick(); // clickable at the limit; nothing changes
    EXPECT_EQ (rig.keyboard.typingOctave, 6);
    for (int i = 0; i < 3; ++i)
        cheek.down.onClick();
    EXPECT_TRUE (cheek.down.atLimit);
    EXPECT_FALSE (cheek.up.atLimit);

    // The row reads chevron, gap, range text, gap, chevron, around the cap height of the text.
    const auto row = cheek.rangeRow();
    EXPECT_LT (row.downCentre.x, row.textOrigin.x);
    EXPECT_GT (row.upCentre.x, row.textOrigin.x + 30.0f);
    EXPECT_FLOAT_EQ (row.downCentre.y, row.upCentre.y);
    EXPECT_LT (row.downCentre.y, row.textOrigin.y);
    EXPECT_EQ (cheek.down.getBounds().getCentre().toFloat().getDistanceFrom (row.downCentre) < 1.5f, true);
}

TEST_F (Keyboard, TypedNotesSoundAndFollowTheTypingOctave)
{
    PlayedKeyboard played;
    auto& k = played.keyboard;
    std::set<juce::juce_wchar> down;
    k.isKeyDown = [&] (const juce::KeyPress& key) { return down.count ((juce::juce_wchar) key.getKeyCode()) > 0; };

    down.insert ('a');
    EXPECT_TRUE (k.keyStateChanged (true));
    EXPECT_TRUE (played.harness.processor->keyboardState.isNoteOn (1, 60));
    auto audio = played.render (0.5);
    EXPECT_GT (rms (audio, 12000, 12000), 0.01);
    EXPECT_NEAR (pitchOf (audio, 48000.0, 12000, 8192), hz (60), hz (60) * 0.01);

    // Z-stepping releases the held note before the range moves; the same key then plays an octave lower.
    k.stepTypingOctave (-1);
    EXPECT_FALSE (played.harness.processor->keyboardState.isNoteOnForChannels (0xffff, 60));
    EXPECT_TRUE (k.keyStateChanged (true));
    EXPECT_TRUE (played.harness.processor->keyboardState.isNoteOn (1, 48));
    audio = played.render (0.5);
    EXPECT_NEAR (pitchOf (audio, 48000.0, 12000, 8192), hz (48), hz (48) * 0.01);

    // Letting go releases it: the sound dies away.
    down.clear();
    EXPECT_TRUE (k.keyStateChanged (false));
    EXPECT_FALSE (played.harness.processor->keyboardState.isNoteOnForChannels (0xffff, 48));
    audio = played.render (2.0);
    EXPECT_LT (rms (audio, 72000, 24000), 1.0e-4);
}

TEST_F (Keyboard, MouseNotesSoundWithVelocityFromThePressHeight)
{
    PlayedKeyboard played;
    auto& k = played.keyboard;
    auto& state = played.harness.processor->keyboardState;
    struct Velocity : juce::MidiKeyboardState::Listener
    {
        float last = -1.0f;
        void handleNoteOn (juce::MidiKeyboardState*, int, int, float v) override { last = v; }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    } velocity;
    state.addListener (&velocity);

    // A4 (note 69) is white key 19 counted from C2 at 0: x = 19.5 × 28.
    const juce::Point<float> lowOnKey (19.5f * 28.0f, 100.0f), highOnKey (19.5f * 28.0f, 80.0f);
    k.mouseDown (mouseEvent (k, lowOnKey, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (state.isNoteOn (1, 69));
    const float deep = velocity.last;
    auto audio = played.render (0.5);
    EXPECT_NEAR (pitchOf (audio, 48000.0, 12000, 8192), 440.0, 4.4);
    k.mouseUp (mouseEvent (k, lowOnKey, {}));
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 69));
    k.mouseDown (mouseEvent (k, highOnKey, juce::ModifierKeys::leftButtonModifier));
    EXPECT_LT (velocity.last, deep); // a press nearer the top of the key is softer
    k.mouseUp (mouseEvent (k, highOnKey, {}));
    state.removeListener (&velocity);
}

TEST_F (Keyboard, NotesAreReleasedWhenFocusIsLostOrTheKeyboardGoesAway)
{
    PlayedKeyboard played;
    auto& state = played.harness.processor->keyboardState;
    auto keyboard = std::make_unique<VeskKeyboard> (state);
    keyboard->setBounds (0, 0, 1008, 112);
    FakeWindow window (*keyboard);
    keyboard->isKeyDown = [] (const juce::KeyPress& key) { return key.getKeyCode() == 'd'; };
    keyboard->keyStateChanged (true);
    keyboard->mouseDown (mouseEvent (*keyboard, { 3.5f * 28.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (state.isNoteOn (1, 64));
    EXPECT_TRUE (state.isNoteOn (1, 41)); // F2, the fourth white key
    keyboard->focusLost (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 64));
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 41));

    keyboard->keyStateChanged (true);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    keyboard.reset(); // the editor closes
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 64));
    const auto audio = played.render (2.5);
    EXPECT_LT (rms (audio, 96000, 24000), 1.0e-4);
}

TEST_F (Keyboard, NotesAreReleasedWhenTheFrameGoesAway)
{
    VeskAudioProcessor processor;
    vesk::ui::VeskKeyboard keyboard (processor.keyboardState);
    vesk::ui::TuningTag tag (processor);
    {
        vesk::ui::frame::VeskFrame frame (processor, keyboard, tag);
        frame.setBounds (0, 0, 1280, 860);
        keyboard.isKeyDown = [] (const juce::KeyPress& key) { return key.getKeyCode() == 'j'; };
        keyboard.keyStateChanged (true);
        EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 71));
    }
    EXPECT_FALSE (processor.keyboardState.isNoteOnForChannels (0xffff, 71));
    EXPECT_EQ (keyboard.getParentComponent(), nullptr);
    EXPECT_EQ (tag.getParentComponent(), nullptr);
}

TEST_F (Keyboard, HostNotesOnAnyChannelLightTheirKeys)
{
    FrameRig rig;
    rig.processor.keyboardState.noteOn (9, 69, 0.8f);
    const auto image = paintComponent (rig.keyboard);
    // The fallback draws a pressed key's slot in the lamp colour.
    const auto key = rig.keyboard.getRectangleForKey (69);
    bool lit = false;
    for (int y = 0; y < 112 && ! lit; ++y)
        for (int x = (int) key.getX(); x < (int) key.getRight() && ! lit; ++x)
            lit = vesk::test::isAccentLike (image.getPixelAt (x, y));
    EXPECT_TRUE (lit);
    rig.processor.keyboardState.noteOff (9, 69, 0.0f);
}

TEST_F (Keyboard, FallbackKeysAreLabelledC2ToC6)
{
    FrameRig rig;
    ASSERT_TRUE (rig.keyboard.drawsOwnKeys);
    const auto image = paintComponent (rig.keyboard);
    savePng (image, "keyboard-fallback");
    const auto labelInk = [&] (int note)
    {
        const auto key = rig.keyboard.getRectangleForKey (note).toNearestInt();
        int n = 0;
        for (int y = 91; y < 102; ++y)
            for (int x = key.getX() + 2; x < key.getRight() - 2; ++x)
                n += image.getPixelAt (x, y).getBrightness() < 0.6f ? 1 : 0; // darker than the key's front
        return n;
    };
    for (int note : { 36, 48, 60, 72, 84 })
        EXPECT_GT (labelInk (note), 3) << note;
    EXPECT_EQ (labelInk (96), 0);
    EXPECT_EQ (labelInk (38), 0);

    // With the key art the keyboard draws nothing and its clicks still play.
    useFrameArt();
    FrameRig withArt;
    FakeWindow window (withArt.frame);
    paintComponent (withArt.frame);
    EXPECT_FALSE (withArt.keyboard.drawsOwnKeys);
    EXPECT_EQ (inkedPixels (paintComponent (withArt.keyboard), withArt.keyboard.getLocalBounds()), 0);
    withArt.keyboard.mouseDown (
        mouseEvent (withArt.keyboard, { 10.0f, 100.0f }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (withArt.processor.keyboardState.isNoteOn (1, 36));
    withArt.keyboard.mouseUp (mouseEvent (withArt.keyboard, { 10.0f, 100.0f }, {}));
}
} // namespace
