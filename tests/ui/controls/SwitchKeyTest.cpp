// The switch key on the processor's own two-state parameters: press and key rules, one host gesture per
// toggle, the light's fade on an injected frame time, its geometry at every window width and its painting.
#include "ui/controls/SwitchKey.h"
#include "ControlKitFixture.h"
#include "ui/editor/Theme.h"

namespace
{
using vesk::ui::obj::SwitchKey;
using namespace vesk::test;

SwitchKey::Spec driveKey()
{
    // Fields run parameter id, label, a second text, face rectangle and caption rectangle; the
    // face is 64 × 32 at (700, 300) and the caption rectangle is empty.
    return { "drvOn", "Drive", "Drive\nSwitches the voice drive.", { 700, 300, 64, 32 }, {} };
}

class SwitchKeyTest : public ControlTest
{
protected:
    ControlWindow window;

    // A press and release with the same modifiers, so a press and its release agree on which
    // buttons are held.
    void click (SwitchKey& key, juce::Point<float> down, juce::Point<float> up, int mods = leftButton)
    {
        key.mouseDown (pressOn (key, down, mods));
        key.mouseUp (pressOn (key, up, mods));
    }
    // The face's centre, local to the key at its current window scale.
    juce::Point<float> faceCentre (SwitchKey& key) const
    {
        return vesk::ui::obj::design::local (key.getSpec().face, key.bounds, key.windowScale()).toFloat().getCentre();
    }
};

TEST_F (SwitchKeyTest, ArtNameAndBoundsFollowTheFaceAndTheArtMargin)
{
    struct Case
    {
        juce::Rectangle<int> face, caption;
        bool withArt;
        const char* art;
        juce::Rectangle<int> bounds;
    };
    // Face height picks the art: 30 gives switch32 and 29 gives switch28. The bounds are the face
    // grown by the margin on every side, e.g. 100 − 5 = 95 and 60 + 10 = 70.
    const Case cases[] = {
        // Without art the margin is 5 whatever the face.
        { { 100, 200, 60, 30 }, {}, false, "switch32", { 95, 195, 70, 40 } },
        { { 100, 200, 60, 29 }, {}, false, "switch28", { 95, 195, 70, 39 } },
        // The art's margin scaled to the face: 30 × 6 / (44 − 12) rounds to 6; 28 × 8 / (40 − 16) to 9.
        { { 100, 200, 60, 30 }, {}, true, "switch32", { 94, 194, 72, 42 } },
        { { 100, 200, 60, 28 }, {}, true, "switch28", { 91, 191, 78, 46 } },
        // A margin under 6 gives way to 5: 16 × 8 / 24 rounds to 5.
        { { 100, 200, 60, 16 }, {}, true, "switch28", { 95, 195, 70, 26 } },
        // The caption joins the bounds; an empty caption does not.
        { { 100, 200, 60, 30 }, { 90, 240, 80, 14 }, false, "switch32", { 90, 195, 80, 59 } },
        { { 100, 200, 60, 30 }, { 90, 240, 0, 14 }, false, "switch32", { 95, 195, 70, 40 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.face.toString() + " caption " + c.caption.toString() + (c.withArt ? " art" : ""));
        // The art is installed only for cases marked withArt and is released at the end of the
        // case, so later cases see no art.
        std::unique_ptr<ScopedArt> art;
        if (c.withArt)
            art = std::make_unique<ScopedArt> (controlArt());
        SwitchKey key (tree, { "drvOn", "Drive", {}, c.face, c.caption });
        EXPECT_EQ (key.artName, juce::String (c.art));
        EXPECT_EQ (key.bounds, c.bounds);
    }
}

TEST_F (SwitchKeyTest, AClickTogglesAsOneCompleteGesture)
{
    SwitchKey key (tree, driveKey());
    window.place (key);
    int changes = 0;
    key.onChange = [&] { ++changes; };
    ASSERT_FALSE (key.isOn());

    key.mouseDown (pressOn (key, faceCentre (key), leftButton));
    EXPECT_TRUE (key.isPressed());
    // The press only marks the key pressed; the parameter waits for the release.
    EXPECT_EQ (plainOf (processor, "drvOn"), 0.0f) << "the press changes nothing";
    key.mouseUp (pressOn (key, faceCentre (key), leftButton));

    EXPECT_FALSE (key.isPressed());
    EXPECT_TRUE (key.isOn());
    EXPECT_EQ (plainOf (processor, "drvOn"), 1.0f);
    // One toggle is one whole gesture: begin, value, end.
    EXPECT_EQ (host.shape(), "B drvOn, V drvOn, E drvOn");
    EXPECT_EQ (changes, 1);

    click (key, faceCentre (key), faceCentre (key));
    EXPECT_FALSE (key.isOn());
    EXPECT_EQ (host.count ('B', "drvOn"), 2);
    EXPECT_EQ (host.count ('E', "drvOn"), 2);
    EXPECT_EQ (host.faults, 0);
    EXPECT_EQ (changes, 2);
}

TEST_F (SwitchKeyTest, ReleasingOutsideTheKeyCancelsTheClick)
{
    SwitchKey key (tree, driveKey());
    window.place (key);
    // Each point lies one step outside the local rectangle, which runs from 0 up to but not
    // including width and height.
    for (const auto outside :
         { juce::Point<float> (-1.0f, 10.0f), juce::Point<float> (10.0f, -1.0f),
           juce::Point<float> ((float) key.getWidth(), 10.0f), juce::Point<float> (10.0f, (float) key.getHeight()) })
    {
        SCOPED_TRACE (outside.toString());
        click (key, faceCentre (key), outside);
        EXPECT_FALSE (key.isPressed());
        EXPECT_FALSE (key.isOn());
    }
    EXPECT_TRUE (host.events.empty());
}

TEST_F (SwitchKeyTest, PressRulesFollowTheGate)
{
    struct Case
    {
        const char* name;
        int mods;
        bool toggles;
    };
    // Off macOS the Ctrl key is Command: a Ctrl-click is a plain click here.
    const Case cases[] = {
        { "left", leftButton, true },
        { "left with shift", leftButton | shiftKey, true },
        { "left with command", leftButton | commandKey, true },
        { "left with alt", leftButton | altKey, true },
        { "right", rightButton, false },
        { "left and right", leftButton | rightButton, false },
        { "middle", middleButton, false },
#if ! JUCE_MAC
        { "ctrl-click", leftButton | ctrlKey, true },
#endif
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setPlain (processor, "drvOn", 0.0f);
        SwitchKey key (tree, driveKey());
        window.place (key);
        // A probe group counts how often its gesture is cancelled, to show what a taken press does
        // to other controls.
        ProbeGroup other;
        window.addAndMakeVisible (other);
        // Counters are reset per case because the window and host outlive each key.
        window.prepareCalls = 0;
        host.clear();

        click (key, faceCentre (key), faceCentre (key), c.mods);
        EXPECT_EQ (key.isOn(), c.toggles);
        EXPECT_EQ (host.count ('B', "drvOn"), c.toggles ? 1 : 0);
        // A refused press cancels no other gesture; a taken one ends the others first.
        EXPECT_EQ (other.cancels, c.toggles ? 1 : 0);
        EXPECT_EQ (window.prepareCalls, c.toggles ? 1 : 0);
    }
}

TEST_F (SwitchKeyTest, RefusedPressesChangeNothing)
{
    {
        SCOPED_TRACE ("disabled parent");
        juce::Component panel;
        window.addAndMakeVisible (panel);
        panel.setBounds (window.getLocalBounds());
        SwitchKey key (tree, driveKey());
        panel.addAndMakeVisible (key);
        // Places the key at design scale by hand inside the panel, since place would put it
        // directly on the window.
        key.setBounds (vesk::ui::obj::design::scaled (key.bounds, 1.0f));
        panel.setEnabled (false);
        click (key, faceCentre (key), faceCentre (key));
        EXPECT_FALSE (key.isOn());
        key.keyPressed (keyPress (juce::KeyPress::spaceKey));
        EXPECT_FALSE (key.isOn());
    }
    {
        SCOPED_TRACE ("host not ready");
        SwitchKey key (tree, driveKey());
        window.place (key);
        // holdCount 1 leaves the host not ready: the click and space are taken but write nothing.
        window.holdCount = 1;
        click (key, faceCentre (key), faceCentre (key));
        EXPECT_TRUE (key.keyPressed (keyPress (juce::KeyPress::spaceKey))) << "the key is still used";
        EXPECT_FALSE (key.isOn());
        window.holdCount = 0;
    }
    {
        SCOPED_TRACE ("destroyed while the host cancels the other gestures");
        auto key = std::make_unique<SwitchKey> (tree, driveKey());
        window.place (*key);
        ProbeGroup other;
        window.addAndMakeVisible (other);
        // The probe's cancel deletes the key while its own mouseDown is still running, so
        // mouseDown must touch nothing of the key afterwards.
        other.onCancel = [&] { key.reset(); };
        const auto centre = faceCentre (*key);
        key->mouseDown (pressOn (*key, centre, leftButton));
        EXPECT_TRUE (key == nullptr);
    }
    // All three refusals leave the parameter at 0 and the host untouched.
    EXPECT_EQ (plainOf (processor, "drvOn"), 0.0f);
    EXPECT_TRUE (host.events.empty());
}

TEST_F (SwitchKeyTest, SpaceAndReturnToggleOtherKeysPassOn)
{
    SwitchKey key (tree, driveKey());
    window.place (key);
    ProbeGroup other;
    window.addAndMakeVisible (other);

    EXPECT_TRUE (key.keyPressed (keyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (key.isOn());
    EXPECT_TRUE (key.keyPressed (keyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (key.isOn());
    // Letters, escape, arrows and tab are returned unused, so a parent can handle them.
    for (const int code : { (int) 'a', juce::KeyPress::escapeKey, juce::KeyPress::upKey, juce::KeyPress::tabKey })
        EXPECT_FALSE (key.keyPressed (keyPress (code)));
    EXPECT_FALSE (key.isOn());
    EXPECT_EQ (host.shape(), "B drvOn, V drvOn, E drvOn, B drvOn, V drvOn, E drvOn");
    // A key press changes nothing else: other gestures go on.
    EXPECT_EQ (other.cancels, 0);
    EXPECT_EQ (window.prepareCalls, 0);
}

TEST_F (SwitchKeyTest, AnOwnerCanInterceptTheToggle)
{
    SwitchKey key (tree, driveKey());
    window.place (key);
    std::vector<bool> asked;
    bool handled = true;
    // The handler gets the state the key would move to, true both times here since the key stays
    // off after the first call; returning true leaves the parameter to the owner.
    key.onToggle = [&] (bool wanted)
    {
        asked.push_back (wanted);
        return handled;
    };

    key.toggle();
    EXPECT_FALSE (key.isOn());
    EXPECT_TRUE (host.events.empty()) << "a handled toggle leaves the parameter to the owner";

    handled = false;
    key.toggle();
    EXPECT_TRUE (key.isOn());
    EXPECT_EQ (host.shape(), "B drvOn, V drvOn, E drvOn");
    EXPECT_EQ (asked, (std::vector<bool> { true, true }));

    // An owner that destroys the key while asked: nothing touches it afterwards.
    auto doomed = std::make_unique<SwitchKey> (tree, driveKey());
    window.place (*doomed);
    doomed->onToggle = [&] (bool)
    {
        doomed.reset();
        return false;
    };
    doomed->toggle();
    EXPECT_TRUE (doomed == nullptr);
    // The first key is untouched by the other's deletion and stays on.
    EXPECT_TRUE (key.isOn());
}

TEST_F (SwitchKeyTest, TheLightFadesInOnTheFrameClockAndSettles)
{
    SwitchKey key (tree, driveKey());
    window.place (key);
    EXPECT_EQ (key.glowLevel(), 0.0f);
    EXPECT_FALSE (key.tick (16.7f)) << "nothing moves while off";

    int changes = 0;
    key.onChange = [&] { ++changes; };
    setPlain (processor, "drvOn", 1.0f); // automation
    EXPECT_TRUE (key.isOn()) << "the label brightens at once";
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (key.glowLevel(), 0.0f) << "the light fades in";

    float elapsed = 0.0f;
    // Six ticks of 16.5 ms make 99 ms, three 33 ms time constants: 1 − e⁻³ ≈ 0.9502, just over
    // 0.95.
    while (elapsed < 99.0f)
    {
        EXPECT_TRUE (key.tick (16.5f));
        elapsed += 16.5f;
    }
    // Three time constants: within 5 % of full light.
    EXPECT_NEAR (key.glowLevel(), 1.0f - std::exp (-elapsed / 33.0f), 1e-4f);
    EXPECT_GT (key.glowLevel(), 0.95f);

    int ticks = 0;
    while (key.tick (16.5f))
        ++ticks;
    EXPECT_LT (ticks, 20);
    EXPECT_EQ (key.glowLevel(), 1.0f) << "snaps once within 0.002";

    // Dimmed, a lit key settles at a quarter light, 0.25.
    key.dimmed = true;
    for (int i = 0; i < 40 && key.tick (16.5f); ++i)
        ;
    EXPECT_EQ (key.glowLevel(), 0.25f);

    setPlain (processor, "drvOn", 0.0f);
    // finishNow jumps the glow to the current target, 0 once the parameter is off.
    key.finishNow();
    EXPECT_EQ (key.glowLevel(), 0.0f);
    EXPECT_FALSE (key.tick (16.5f));
}

TEST_F (SwitchKeyTest, FaceAndCaptionTakeClicksAtEveryWindowWidth)
{
    const SwitchKey::Spec spec { "drvOn", "Drive", {}, { 700, 300, 64, 32 }, { 690, 340, 84, 14 } };
    for (const int width : windowWidths)
    {
        SCOPED_TRACE (width);
        ControlWindow sized (width);
        SwitchKey key (tree, spec);
        sized.place (key);
        const float s = sized.scale();
        EXPECT_FLOAT_EQ (key.windowScale(), s);
        EXPECT_EQ (key.getBounds(), vesk::ui::obj::design::scaled (key.bounds, s));

        // Window pixels of a design point, made local to the key.
        const auto localOf = [&] (float x, float y)
        { return juce::Point<int> ((int) std::floor (x * s), (int) std::floor (y * s)) - key.getPosition(); };
        struct Probe
        {
            float x, y;
            bool hits;
        };
        // The face spans 700..764 by 300..332 and the caption 690..774 by 340..354; points in the
        // key's margin or in the gap between face and caption miss, so only the face and caption
        // take clicks.
        const Probe probes[] = {
            { 701, 301, true },  { 763, 331, true },  { 732, 316, true },  // the face
            { 698, 316, false }, { 766, 316, false }, { 732, 298, false }, // the margin around it
            { 691, 341, true },  { 772, 352, true },                       // the caption
            { 689, 346, false }, { 732, 336, false },                      // beside the caption, in the gap
        };
        for (const auto& p : probes)
        {
            SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
            const auto local = localOf (p.x, p.y);
            EXPECT_EQ (key.hitTest (local.x, local.y), p.hits);
        }
    }
}

TEST_F (SwitchKeyTest, PaintsLabelLightAndCaptionByState)
{
    const SwitchKey::Spec spec { "drvOn", "Drive", {}, { 100, 100, 64, 32 }, { 90, 140, 84, 14 } };
    for (const float pixelScale : { 1.0f, 2.0f })
    {
        for (const int width : { 1280, 1920 })
        {
            SCOPED_TRACE (juce::String (pixelScale) + "x at " + juce::String (width));
            ControlWindow sized (width);
            SwitchKey key (tree, spec);
            sized.place (key);
            key.caption = juce::String::fromUTF8 ("On \u00b7 no clicks");
            const float s = sized.scale();
            const auto face = vesk::ui::obj::design::local (spec.face, key.bounds, s).toFloat();
            // The light's centre sits 10 design pixels below the face's centre, rounded to a whole
            // window pixel.
            const juce::Point<float> lightCentre (face.getCentreX(), std::round (face.getCentreY() + 10.0f * s));
            // The label's box is the face's width and 16 design pixels tall, starting 11 above the
            // face's centre, scaled to the snapshot's pixels.
            const auto labelArea =
                (juce::Rectangle<float> (face.getX(), face.getCentreY() - 11.0f * s, face.getWidth(), 16.0f * s) *
                 pixelScale)
                    .toNearestInt();
            const auto captionArea =
                (vesk::ui::obj::design::local (spec.captionRect, key.bounds, s).toFloat() * pixelScale).toNearestInt();

            setPlain (processor, "drvOn", 0.0f);
            // finishNow settles the glow so the snapshot shows the end state rather than part of a
            // fade.
            key.finishNow();
            auto off = snapshot (key, pixelScale);
            EXPECT_EQ (pixelAt (off, pixelScale, lightCentre.x, lightCentre.y).getAlpha(), 0) << "no light while off";
            EXPECT_TRUE (near (brightest (off, labelArea), vesk::theme::textDim, 40));
            EXPECT_TRUE (near (brightest (off, captionArea), vesk::theme::textDim, 40));

            setPlain (processor, "drvOn", 1.0f);
            key.finishNow();
            auto on = snapshot (key, pixelScale);
            EXPECT_EQ (pixelAt (on, pixelScale, lightCentre.x, lightCentre.y), vesk::theme::furnace);
            // The light is furnace at its centre and 9 design pixels out, but clear 11 out.
            EXPECT_EQ (pixelAt (on, pixelScale, lightCentre.x - 9.0f * s, lightCentre.y), vesk::theme::furnace);
            EXPECT_EQ (pixelAt (on, pixelScale, lightCentre.x - 11.0f * s, lightCentre.y).getAlpha(), 0) << "20 wide";
            EXPECT_TRUE (near (brightest (on, labelArea), vesk::theme::textHi, 12));
            EXPECT_TRUE (near (brightest (on, captionArea), vesk::theme::textMid, 30));

            // Dimmed and settled: a quarter light drawn at 35 %.
            key.dimmed = true;
            key.finishNow();
            auto dim = snapshot (key, pixelScale);
            // 0.25 × 0.35 × 255 ≈ 22.3, checked to within one step of alpha.
            EXPECT_NEAR (pixelAt (dim, pixelScale, lightCentre.x, lightCentre.y).getAlpha(), 0.25f * 0.35f * 255.0f,
                         1.0f);
            EXPECT_TRUE (near (brightest (dim, labelArea), vesk::theme::textMid, 30));
            if (pixelScale == 2.0f && width == 1280)
                saveIfAsked (key, "switchkey_dimmed");
            // Back to undimmed and settled, so the second saved image shows the plain on state.
            key.dimmed = false;
            key.finishNow();
            if (pixelScale == 2.0f && width == 1280)
                saveIfAsked (key, "switchkey_on");
        }
    }
}

TEST_F (SwitchKeyTest, AKeyOfAnUnknownParameterStaysInert)
{
#if JUCE_DEBUG
    GTEST_SKIP() << "a debug build asserts on the unknown id";
#endif
    // The parameter id matches no parameter, so clicks and keys must change nothing and write
    // nothing.
    SwitchKey key (tree, { "noSuchParameter", "Ghost", {}, { 100, 100, 64, 32 }, {} });
    window.place (key);
    click (key, faceCentre (key), faceCentre (key));
    // Space is still reported as used although it changes nothing.
    EXPECT_TRUE (key.keyPressed (keyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (key.isOn());
    EXPECT_TRUE (host.events.empty());
}
} // namespace
