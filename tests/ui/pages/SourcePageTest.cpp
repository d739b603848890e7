// The Source page: which controls show for each oscillator, view and engine, the value kinds as typed and shown,
// the dimming, following the Engine parameter, the file drop and the page's captions and lines.
#include "SourceTestSupport.h"
#include "support/FakeWindow.h"
#include "ui/pages/LensView.h"

namespace juce
{
// The framework's own delivery of queued messages on Linux, for the drop it posts.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace vesk::test;
using vesk::ui::obj::KnobA;
using vesk::ui::obj::SlideSelector;
using vesk::ui::obj::SwitchKey;
using vesk::ui::pages::SourcePage;

using SourceRig = PageRig<SourcePage>;
using SourcePageTest = FrameTest;

// The id suffix of a part's parameter, or the picker's and words' own names.
juce::String sourcePartName (juce::Component& c)
{
    juce::String id;
    if (auto* k = dynamic_cast<KnobA*> (&c))
        id = k->spec.paramId;
    else if (auto* key = dynamic_cast<SwitchKey*> (&c))
        id = key->getSpec().paramId;
    else if (auto* selector = dynamic_cast<SlideSelector*> (&c))
        id = selector->getSpec().paramId;
    else if (dynamic_cast<SourcePage::TablePicker*> (&c) != nullptr)
        return "picker";
    else if (auto* word = dynamic_cast<SourcePage::ActWord*> (&c))
        return word->text;
    return id.substring (4);
}

juce::StringArray shownParts (SourcePage& page, int osc)
{
    juce::StringArray names;
    for (auto& part : page.oscs[(size_t) osc].parts)
        if (part.control->isVisible())
            names.addIfNotAlreadyThere (sourcePartName (*part.control));
    names.sort (false);
    return names;
}

void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

void selectTab (vesk::ui::obj::WordTabs& tabs, int index)
{
    while (tabs.getSelected() > index)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    while (tabs.getSelected() < index)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
}

KnobA& sourceKnob (SourcePage& page, int osc, const char* suffix)
{
    const auto id = "osc" + juce::String (osc + 1) + suffix;
    for (auto* k : page.knobs)
        if (k->spec.paramId == id)
            return *k;
    throw std::runtime_error (suffix);
}

void setPlain (VeskAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST_F (SourcePageTest, VisibilityMatrixOfOscillatorViewAndEngine)
{
    SourceRig rig;
    auto& page = rig.page;
    EXPECT_EQ (page.knobs.size(), 3u * 23u);
    EXPECT_EQ (page.animated.size(), 3u * (3u + 1u + 1u + 1u + 2u + 2u)); // On ×3, Engine, Loop, Reverse, two
                                                                          // unison selectors, Ring, Sync

    // What each view shows, by engine (the "On" key, Engine, Level and Pan belong to every engine).
    const std::array<std::array<const char*, 3>, 3> expected { {
        { "Engine Level On Pan WtPos WtWarpAmt WtWarpMode picker", "AnaPw AnaShape AnaSync Engine Level On Pan",
          "Clear Engine Level Load On Pan SmpLoop SmpReverse SmpStart SmpXfade" },
        { "On UniBlend UniCount UniCurve UniDetune UniSpread UniSpreadMode UniStack", "", "" },
        { "FmAmt FmSource Fine Oct On Phase Retrig RingOn Route Semi SyncOn", "", "" },
    } };
    for (int osc = 0; osc < 3; ++osc)
        for (int engine = 0; engine < 3; ++engine)
        {
            setPlain (rig.processor(), "osc" + juce::String (osc + 1) + "Engine", (float) engine);
            for (int view = 0; view < 3; ++view)
            {
                SCOPED_TRACE (juce::String::formatted ("osc %d engine %d view %d", osc, engine, view).toStdString());
                selectTab (page.oscTabs, osc);
                selectTab (page.viewTabs, view);
                page.refreshStates();
                juce::StringArray want;
                want.addTokens (view == 0 ? expected[0][(size_t) engine] : expected[(size_t) view][0], " ", {});
                want.sort (false);
                EXPECT_EQ (shownParts (page, osc).joinIntoString (" "), want.joinIntoString (" "));
                for (int other = 0; other < 3; ++other)
                {
                    if (other != osc)
                    {
                        EXPECT_TRUE (shownParts (page, other).isEmpty());
                    }
                }
                EXPECT_EQ (page.wave.osc, osc + 1);
            }
        }
}

TEST_F (SourcePageTest, EngineChangesRearrangeOnlyTheShownOscillator)
{
    SourceRig rig;
    auto& page = rig.page;
    selectTab (page.oscTabs, 1);
    // The Engine selector follows the parameter at once and shows the Sample parts.
    setPlain (rig.processor(), "osc2Engine", 2.0f);
    EXPECT_TRUE (shownParts (page, 1).contains ("SmpStart"));
    EXPECT_FALSE (shownParts (page, 1).contains ("picker"));

    // Automation of another oscillator's engine moves nothing; choosing it shows its engine's parts.
    const auto before = shownParts (page, 1);
    setPlain (rig.processor(), "osc3Engine", 1.0f);
    page.refreshStates();
    EXPECT_EQ (shownParts (page, 1), before);
    selectTab (page.oscTabs, 2);
    EXPECT_TRUE (shownParts (page, 2).contains ("AnaShape"));

    // The editor's refresh picks up a change the selector never saw (the page's own record is behind).
    page.shownEngine = 0;
    page.refreshStates();
    EXPECT_EQ (page.shownEngine, 1);
}

TEST_F (SourcePageTest, ChoosingAnotherOscillatorRedrawsTheLensOnTheSameTable)
{
    SourceRig rig;
    auto& page = rig.page;
    // The lens window holds the page's oscillator view, away from the page.
    vesk::ui::glass::LensView lens (rig.processor());
    lens.setBounds (0, 0, 528, 528);
    lens.setVisible (true);
    lens.setContent (page.glassContent());
    ASSERT_EQ (page.glassContent(), &page.wave);

    // Oscillators 1 and 2 name the same table at different frames, and nothing sounds.
    rig.processor().setOscTable (1, "PWM Sweep");
    rig.processor().setOscTable (2, "PWM Sweep");
    setPlain (rig.processor(), "osc1WtPos", 0.0f);
    setPlain (rig.processor(), "osc2WtPos", 1.0f);
    page.refreshWaveView();
    auto& recorder = RepaintRecorder::attachTo (page.wave);

    for (int osc : { 1, 0, 2 })
    {
        SCOPED_TRACE (osc);
        recorder.clear();
        selectTab (page.oscTabs, osc);
        EXPECT_EQ (page.wave.osc, osc + 1);
        EXPECT_TRUE (recorder.covered (page.wave.getLocalBounds()));
    }
}

TEST_F (SourcePageTest, OscillatorOffDimsItsKnobsOnly)
{
    SourceRig rig;
    auto& page = rig.page;
    setPlain (rig.processor(), "osc1On", 1.0f);
    page.refreshStates();
    for (auto& part : page.oscs[0].parts)
    {
        if (auto* k = dynamic_cast<KnobA*> (part.control.get()))
        {
            EXPECT_TRUE (k->sectionOn);
        }
    }
    // The switch's own callback dims at once, without waiting for the refresh.
    setPlain (rig.processor(), "osc1On", 0.0f);
    for (auto& part : page.oscs[0].parts)
    {
        if (auto* k = dynamic_cast<KnobA*> (part.control.get()))
        {
            EXPECT_FALSE (k->sectionOn) << k->spec.paramId;
        }
        if (auto* key = dynamic_cast<SwitchKey*> (part.control.get()))
        {
            EXPECT_FALSE (key->dimmed);
        }
    }
    // Another oscillator's knobs keep their light.
    EXPECT_TRUE (sourceKnob (page, 1, "Level").sectionOn);
}

TEST_F (SourcePageTest, ValueKindsShowAndTypeBack)
{
    SourceRig rig;
    auto& page = rig.page;
    struct ShowCase
    {
        const char* suffix;
        float value;
        const char* text;
    };
    const ShowCase shows[] = {
        { "Pan", -0.3f, "Left 30 %" },
        { "Pan", 0.3f, "Right 30 %" },
        { "Pan", 0.004f, "Centre" },
        { "Fine", 12.004f, "+12 ct" },
        { "Fine", 12.3f, "+12.3 ct" },
        { "Fine", -5.0f,
          "\xe2\x88\x92"
          "5 ct" },
        { "Oct", 2.0f, "+2" },
        { "Oct", 0.0f, "0" },
        { "Oct", -3.0f,
          "\xe2\x88\x92"
          "3" },
        { "Semi", 7.0f, "+7 st" },
        { "AnaSync", 12.0f, "12 st" },
        { "UniDetune", 25.0f, "25 ct" },
        { "Phase", 0.25f, "90\xc2\xb0" },
        { "UniCount", 4.0f, "4" },
        { "WtPos", 0.5f, "50 %" },
        { "UniCurve", 1.0f, "Exponential" },
        { "Route", 3.0f, "Direct" },
        { "WtWarpMode", 7.0f, "FM Sibling" },
    };
    for (const auto& c : shows)
    {
        SCOPED_TRACE (c.suffix);
        auto& k = sourceKnob (page, 0, c.suffix);
        EXPECT_EQ (k.spec.format (c.value).text(), juce::String::fromUTF8 (c.text));
    }

    struct TypeCase
    {
        const char* suffix;
        const char* typed;
        std::optional<float> value;
    };
    const TypeCase types[] = {
        { "Pan", "Left 30", -0.3f },
        { "Pan", "l30", -0.3f },
        { "Pan", "right 30", 0.3f },
        { "Pan", "-30", -0.3f },
        { "Pan", "centre", 0.0f },
        { "Phase", "90", 0.25f },
        { "Phase", "400", std::nullopt },
        { "Phase", "deg", std::nullopt },
        { "UniCurve", "exponential", 1.0f },
        { "UniCurve", "  LINEAR ", 0.0f },
        { "UniCurve", "wobbly", std::nullopt },
        { "Fine", "-5", -5.0f },
        { "Fine", "250", std::nullopt },
        { "Oct", "+3", 3.0f },
        { "WtPos", "50%", 0.5f },
        { "UniCount", "8", 8.0f },
    };
    for (const auto& c : types)
    {
        SCOPED_TRACE (std::string (c.suffix) + " " + c.typed);
        const auto got = sourceKnob (page, 0, c.suffix).spec.parse (c.typed);
        ASSERT_EQ (got.has_value(), c.value.has_value());
        if (got)
        {
            EXPECT_NEAR (*got, *c.value, 1.0e-5f);
        }
    }

    // Bipolar knobs centre on 0 with a detent: pan narrowly, pitch and octave by whole steps.
    EXPECT_TRUE (sourceKnob (page, 0, "Pan").spec.bipolar);
    EXPECT_DOUBLE_EQ (sourceKnob (page, 0, "Pan").spec.detentRadius, 0.03);
    EXPECT_TRUE (sourceKnob (page, 0, "Fine").spec.bipolar);
    EXPECT_DOUBLE_EQ (sourceKnob (page, 0, "Oct").spec.detentRadius, 0.3);
    EXPECT_FALSE (sourceKnob (page, 0, "AnaSync").spec.bipolar);

    // A typed value reaches the parameter through the knob's value line.
    ASSERT_TRUE (typeInto (sourceKnob (page, 1, "Pan"), "l30"));
    EXPECT_NEAR (plainOf (rig.processor(), "osc2Pan"), -0.3f, 1.0e-4f);
}

TEST_F (SourcePageTest, TypedPhaseKeepsItsSignAndExponent)
{
    SourceRig rig;
    auto& phase = sourceKnob (rig.page, 0, "Phase");
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    struct Case
    {
        juce::String typed;
        std::optional<float> degrees; // none: refused, the phase keeps its value
    };
    const Case cases[] = {
        { "90", 90.0f },
        { "1e2", 100.0f },
        { juce::String::fromUTF8 ("45\xc2\xb0"), 45.0f },
        { minus + "90", std::nullopt },
        { "-90", std::nullopt },
        { "400", std::nullopt },
        { "2e3", std::nullopt },
        { "0", 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        setPlain (rig.processor(), "osc1Phase", 0.5f);
        EXPECT_EQ (typeInto (phase, c.typed), c.degrees.has_value());
        EXPECT_NEAR (plainOf (rig.processor(), "osc1Phase") * 360.0f, c.degrees.value_or (180.0f), 0.01f);
    }
}

TEST_F (SourcePageTest, DropTakesOneAudioFileByItsExtension)
{
    SourceRig rig;
    auto& page = rig.page;
    struct Case
    {
        juce::StringArray files;
        bool wanted;
    };
    const Case cases[] = {
        { { "/tmp/a.wav" }, true },
        { { "/tmp/LOOP.WAV" }, true },
        { { "/tmp/a.AiF" }, true },
        { { "/tmp/a.aiff" }, true },
        { { "/tmp/a.flac" }, true },
        { { "/tmp/a.ogg" }, false },
        { { "/tmp/a.mp3" }, false },
        { { "/tmp/wav" }, false },
        { { "/tmp/a.wav", "/tmp/b.wav" }, false },
        { {}, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (","));
        EXPECT_EQ (page.isInterestedInFileDrag (c.files), c.wanted);
    }

    ScratchFolder scratch;
    const auto loop = scratch.file ("LOOP.WAV");
    ASSERT_TRUE (writeWav (loop, rampedSine (1, 4800, 48000.0, 220.0)));
    const auto other = scratch.file ("other.wav");
    ASSERT_TRUE (writeWav (other, rampedSine (1, 4800, 48000.0, 330.0)));
    selectTab (page.oscTabs, 2);
    auto& store = rig.processor().engine.sampleStore;

    // Two files at once: nothing happens.
    page.filesDropped ({ loop.getFullPathName(), other.getFullPathName() }, 10, 10);
    EXPECT_EQ (store.info (2).name, "");
    // One file: loaded into the current oscillator, which becomes a Sample oscillator.
    page.filesDropped ({ loop.getFullPathName() }, 10, 10);
    EXPECT_EQ (store.info (2).name, "LOOP.WAV");
    EXPECT_EQ (store.info (0).name, "");
    EXPECT_NEAR (plainOf (rig.processor(), "osc3Engine"), 2.0f, 1.0e-6f);
    EXPECT_TRUE (shownParts (page, 2).contains ("Load"));
}

TEST_F (SourcePageTest, FileDroppedBetweenControlsLoadsWhileClicksThereGoThrough)
{
    SourceRig rig;
    auto& frame = rig.frameRig.frame;
    FakeWindow window (frame);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    ScratchFolder scratch;
    const auto file = scratch.file ("drop.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 4800, 48000.0, 220.0)));
    auto& store = rig.processor().engine.sampleStore;

    // Points on the plate between its controls: between the two word tabs, left of the Engine words, and in
    // the plate's empty lower half.
    const juce::Point<int> gaps[] = { { 950, 117 }, { 768, 190 }, { 700, 420 } };
    for (const auto gap : gaps)
    {
        SCOPED_TRACE (gap.toString());
        ASSERT_TRUE (rig.page.getBounds().contains (gap));
        // A click there reaches what lies behind the page, as everywhere the page has no control.
        EXPECT_EQ (window.getComponentAt (gap), &frame);

        // The framework's drop: the target search from the component under the point, then the delivery.
        const juce::ComponentPeer::DragInfo drag { { file.getFullPathName() }, {}, gap };
        EXPECT_TRUE (peer->handleDragMove (drag));
        EXPECT_TRUE (peer->handleDragDrop (drag));
        deliverPendingMessages();
        EXPECT_EQ (store.info (0).name, "drop.wav");
        store.clear (0);
    }

    // Another kind of file is still refused there.
    const juce::ComponentPeer::DragInfo text { { scratch.file ("notes.txt").getFullPathName() }, {}, gaps[0] };
    EXPECT_FALSE (peer->handleDragMove (text));
}

TEST_F (SourcePageTest, CaptionsSampleLineAndMissingSample)
{
    SourceRig rig;
    auto& page = rig.page;
    const auto brightIn = [&page] (juce::Rectangle<int> design)
    {
        const auto image = paintComponent (page);
        return brightest (image, page.local (design));
    };
    const auto dark = [] (juce::Colour c) { return c.getPerceivedBrightness() < 0.2f; };

    // Unison view: the captions under the two selectors.
    selectTab (page.viewTabs, 1);
    EXPECT_FALSE (dark (brightIn ({ 900, 224, 100, 10 })));
    EXPECT_FALSE (dark (brightIn ({ 900, 364, 100, 10 })));

    // Sound view of an empty Sample oscillator: "No sample"; of a missing one: "Missing: " and the name.
    selectTab (page.viewTabs, 0);
    setPlain (rig.processor(), "osc1Engine", 2.0f);
    EXPECT_FALSE (dark (brightIn ({ 1016, 150, 128, 24 })));
    auto xml = juce::parseXML ("<SAMPLE name='gone.wav' path='/nonexistent/vesk/gone.wav'/>");
    rig.processor().engine.sampleStore.restoreSlot (0, *xml);
    ASSERT_TRUE (rig.processor().engine.sampleStore.info (0).missing);
    // The sample line is text: compare the two pictures of the line.
    const auto missingImage = paintComponent (page);
    rig.processor().engine.sampleStore.clear (0);
    const auto emptyImage = paintComponent (page);
    const auto line = page.local ({ 1016, 146, 128, 32 });
    int differing = 0;
    for (int y = line.getY(); y < line.getBottom(); ++y)
        for (int x = line.getX(); x < line.getRight(); ++x)
            differing += missingImage.getPixelAt (x, y) != emptyImage.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 20);
}

// Pictures of every view for looking at, when SOURCE_TEST_PNG_DIR names a folder: the frame with the page at
// scale 2, a sample loaded into Osc 1 and a refused file shown for Osc 2.
TEST_F (SourcePageTest, PicturesOfEveryViewWhenAsked)
{
    const auto* folder = std::getenv ("SOURCE_TEST_PNG_DIR");
    if (folder == nullptr || *folder == 0)
        GTEST_SKIP() << "SOURCE_TEST_PNG_DIR is not set";
    SourceRig rig;
    auto& page = rig.page;
    ScratchFolder scratch;
    const auto file = scratch.file ("Glass Bell C3.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (2, 48000, 48000.0, 130.8), 24));
    const auto write = [&] (const juce::String& name)
    {
        const auto image = paintComponent (rig.frameRig.frame, 2.0f);
        const auto out = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };
    const auto wave = [&] (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 1056, 1056, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101216));
            g.addTransform (juce::AffineTransform::scale (2.0f));
            page.wave.setBounds (0, 0, 528, 528);
            page.wave.paintEntireComponent (g, false);
        }
        const auto out = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    };
    rig.processor().setOscTable (1, "Init Saw");
    page.refreshTablePicker();
    write ("source-wavetable");
    wave ("wave-table");
    setPlain (rig.processor(), "osc1Engine", 1.0f);
    setPlain (rig.processor(), "osc1AnaShape", 0.5f);
    write ("source-analog");
    wave ("wave-analog");
    page.loadSample (file);
    write ("source-sample");
    wave ("wave-sample");
    selectTab (page.viewTabs, 1);
    write ("source-unison");
    selectTab (page.viewTabs, 2);
    write ("source-pitch");
    selectTab (page.viewTabs, 0);
    selectTab (page.oscTabs, 1);
    const auto bad = scratch.file ("notes.wav");
    bad.replaceWithText ("not audio");
    page.loadSample (bad);
    write ("source-refused");
}

TEST_F (SourcePageTest, WordsActOnAPlainReleaseInsideThem)
{
    SourceRig rig;
    auto* word = dynamic_cast<SourcePage::ActWord*> (rig.page.oscs[0].parts[5].control.get());
    ASSERT_NE (word, nullptr);
    EXPECT_EQ (word->text, "Load");
    int clicks = 0;
    word->onClick = [&clicks] { ++clicks; };
    word->setVisible (true);
    const auto release = [word] (juce::Point<float> at, int mods)
    {
        word->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                         juce::ModifierKeys (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, word, word,
                                         juce::Time (2000), at, juce::Time (1000), 1, false));
    };
    const auto inside = word->getLocalBounds().getCentre().toFloat();
    struct Case
    {
        const char* name;
        juce::Point<float> at;
        int mods;
        bool clicks;
    };
    // A release carries the buttons that were down until then.
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const Case cases[] = {
        { "plain release", inside, left, true },
        { "outside", inside + juce::Point<float> (500.0f, 0.0f), left, false },
        { "right button", inside, juce::ModifierKeys::rightButtonModifier, false },
        // Off macOS the Ctrl key is the Command key: a Ctrl-click is a click.
        { "control held", inside, juce::ModifierKeys::ctrlModifier | left, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto before = clicks;
        release (c.at, c.mods);
        EXPECT_EQ (clicks, before + (c.clicks ? 1 : 0));
    }
    // A disabled page takes no clicks.
    rig.page.setEnabled (false);
    release (inside, left);
    EXPECT_EQ (clicks, 2);
}

TEST_F (SourcePageTest, LoadAndClearTakeACtrlClick)
{
    SourceRig rig;
    vesk::test::FakeWindow window (rig.frameRig.frame);
    setPlain (rig.processor(), "osc1Engine", 2.0f); // a Sample oscillator shows the two words
    rig.page.refreshStates();
    for (const auto* text : { "Load", "Clear" })
    {
        SCOPED_TRACE (text);
        SourcePage::ActWord* word = nullptr;
        for (auto& part : rig.page.oscs[0].parts)
            if (auto* w = dynamic_cast<SourcePage::ActWord*> (part.control.get()); w != nullptr && w->text == text)
                word = w;
        ASSERT_NE (word, nullptr);
        ASSERT_TRUE (word->isShowing());
        int clicks = 0;
        word->onClick = [&clicks] { ++clicks; };
        window.click (*word, word->getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::ctrlModifier);
        EXPECT_EQ (clicks, 1);
    }
}
