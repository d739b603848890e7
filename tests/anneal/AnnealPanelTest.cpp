// The sound-matching panel without a display: loading by drop and chooser, the search's states and their
// texts, cancel, results, apply, the card's geometry, and its painting at scale 1 and 2.
#include "anneal/AnnealPanel.h"
#include "processor/VeskAudioProcessor.h"
#include "sources/SampleTestFiles.h"
#include "support/ProcessorHarness.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"

#include <gtest/gtest.h>

namespace
{
using vesk::anneal::Genome;
using vesk::ui::AnnealPanel;

// The four status texts the tests compare against. ready is the idle text: it shows before any
// target is loaded, and it stays when a chooser result is ignored.
const char* const ready = "Choose a short sound to begin.";
const char* const searchingText = "Searching toward the target's tone and envelope...";
const char* const cancelledText = "Search cancelled / target retained";
const char* const completeText = "Search complete / apply a candidate, then edit its sound";

// The editor's part: it may refuse a new interaction.
struct Host : juce::Component, vesk::ui::InteractionHost
{
    // Counts every request and answers with allow. A test can then make the host refuse and check
    // that the panel asked exactly once before doing anything.
    bool prepareControl (juce::Component*) override
    {
        ++prepares;
        return allow;
    }
    // These two always answer true, so allow alone decides whether the panel may go ahead.
    bool controlsReady() const override { return true; }
    bool suspendTyping() override { return true; }

    bool allow = true;
    int prepares = 0;
};

// Members are built in declaration order, so folder and live exist before panel takes
// *live.processor. They are destroyed in reverse, so the panel goes before the processor it refers
// to.
struct PanelRig
{
    // At 1280 x 860 the idle card of 620 x 292 sits centred at (330, 284), because (1280 - 620) /
    // 2 = 330 and (860 - 292) / 2 = 284.
    PanelRig()
    {
        host.setSize (1280, 860);
        host.addAndMakeVisible (panel);
        panel.setBounds (host.getLocalBounds());
    }

    // Encodes the buffer as WAV bytes at the given rate, stores them under name in the scratch
    // folder and returns that file.
    juce::File write (const char* name, const juce::AudioBuffer<float>& audio, double rate)
    {
        return folder.write (name, vesk::test::wavBytes (audio, rate));
    }

    // A 220 Hz sine at 48 kHz with seconds * 48000 samples. The default of 1.5 s gives 72000
    // samples, which the panel reports as "1.50 s".
    juce::File shortTarget (double seconds = 1.5, int channels = 1)
    {
        return write ("target.wav", vesk::test::sineBuffer (channels, (int) (seconds * 48000.0), 220.0, 48000.0),
                      48000.0);
    }

    // The search as if it had ended with these costs: the thread stopped, its results published.
    void finishWith (std::vector<float> costs)
    {
        // Stopping first means finish publishes into an engine that no worker is still writing to.
        auto& engine = panel.searchEngine();
        engine.stop();
        std::vector<Genome> population;
        for (auto cost : costs)
        {
            Genome genome;
            // Each of the 33 genes takes the cost itself when it is below 1, otherwise 0.5. So a
            // cost of 0.3 yields genes of 0.3, which the apply checks later read back as
            // osc1Level.
            genome.genes.assign (33, cost < 1.0f ? cost : 0.5f);
            genome.cost = cost;
            population.push_back (genome);
        }
        engine.finish (population);
    }

    vesk::test::ScratchFolder folder;
    vesk::test::ProcessorHarness live;
    Host host;
    AnnealPanel panel { *live.processor };
};

// Builds a single-click press with the given buttons at a point on target, with a fixed time, so
// mouseDown can be driven directly without a display.
juce::MouseEvent pressAt (juce::Component& target, juce::Point<float> at, juce::ModifierKeys mods)
{
    const juce::Time time (1000);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, time, at, time, 1, false);
}

TEST (AnnealPanel, StartsWithNothingToSearch)
{
    PanelRig rig;
    auto& panel = rig.panel;
    EXPECT_EQ (panel.statusText(), ready);
    EXPECT_FALSE (panel.isStatusError());
    EXPECT_EQ (panel.getDescription(), ready);
    EXPECT_FALSE (panel.searchButton.isEnabled());
    EXPECT_FALSE (panel.cancelButton.isVisible());
    EXPECT_TRUE (panel.openButton.isVisible() && panel.openButton.isEnabled());
    EXPECT_TRUE (panel.closeButton.isVisible() && panel.closeButton.isEnabled());
    for (auto& apply : panel.applyButtons)
        EXPECT_FALSE (apply->isVisible());
    // Idle card size at the rig's 1280 x 860, centred as worked out in PanelRig's constructor.
    EXPECT_EQ (panel.cardBounds(), juce::Rectangle<int> (330, 284, 620, 292));
    EXPECT_EQ (panel.searchThread().getThreadName(), "Vesk Anneal");
    EXPECT_FALSE (panel.searchThread().isThreadRunning());
}

TEST (AnnealPanel, CardAndButtonsFollowTheStateAndTheSize)
{
    PanelRig rig;
    auto& panel = rig.panel;
    // The usual size: the card is 620 wide, centred, with the buttons at their design places.
    EXPECT_EQ (panel.openButton.getBounds(), juce::Rectangle<int> (348, 354, 118, 28));
    EXPECT_EQ (panel.searchButton.getBounds(), juce::Rectangle<int> (474, 354, 92, 28));
    EXPECT_EQ (panel.cancelButton.getBounds(), juce::Rectangle<int> (574, 354, 88, 28));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (858, 354, 74, 28));
    EXPECT_EQ (panel.progressBounds(), juce::Rectangle<int> (348, 504, 584, 10));

    // With results the card is 452 tall and every row carries its apply button at its right end.
    panel.loadTarget (rig.shortTarget());
    panel.startSearch();
    // While searching the card is 316 tall and still centred: (860 - 316) / 2 = 272.
    EXPECT_EQ (panel.cardBounds(), juce::Rectangle<int> (330, 272, 620, 316));
    rig.finishWith ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f });
    panel.timerCallback();
    ASSERT_TRUE (panel.isShowingResults());
    // With results it is 452 tall: (860 - 452) / 2 = 204. Only four of the five rows are checked
    // below.
    EXPECT_EQ (panel.cardBounds(), juce::Rectangle<int> (330, 204, 620, 452));
    // Rows sit 42 pixels apart from 231 below the card top, each button inset 4. Every button ends
    // at 850 + 82 = 932, the card's right edge less 18.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (panel.applyButtons[(size_t) i]->getBounds(),
                   juce::Rectangle<int> (850, 204 + 231 + 42 * i + 4, 82, 34))
            << i;

    // A small panel: the card keeps 30 pixels around it and what does not fit shrinks, never below nothing.
    struct Case
    {
        // A card 60 smaller than the panel each way, for example 400 x 300 giving 340 x 240. When
        // even that will not fit, the card collapses to 1 x 1, centred as (50 - 1) / 2 = 24 and
        // (40 - 1) / 2 = 19.
        int w, h;
        juce::Rectangle<int> card;
        int buttonHeight;
    } cases[] = { { 400, 300, { 30, 30, 340, 240 }, 28 },
                  { 200, 140, { 30, 30, 140, 80 }, 0 },
                  { 50, 40, { 24, 19, 1, 1 }, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        rig.host.setSize (c.w, c.h);
        panel.setBounds (rig.host.getLocalBounds());
        EXPECT_EQ (panel.cardBounds(), c.card);
        EXPECT_EQ (panel.openButton.getHeight(), c.buttonHeight);
        // Close ends at the inner area's right edge, whose width is clamped at zero. For the
        // 140-wide card that is 30 + 18 + 104 = 152. For the 1-wide card it is 24 + 18 + 0 = 42.
        EXPECT_EQ (panel.closeButton.getRight(), c.card.getX() + 18 + std::max (0, c.card.getWidth() - 36));
        for (auto& apply : panel.applyButtons)
            EXPECT_GE (apply->getHeight(), 0);
    }
}

TEST (AnnealPanel, LoadsTargetsAndRefusesWhatItCannotUse)
{
    PanelRig rig;
    auto& panel = rig.panel;
    panel.loadTarget (rig.shortTarget (1.5));
    EXPECT_EQ (panel.statusText(), "Target ready / 1.50 s");
    EXPECT_EQ (panel.getDescription(), panel.statusText());
    EXPECT_EQ (panel.targetFileName(), "target.wav");
    EXPECT_TRUE (panel.searchButton.isEnabled());
    // 180 bars, one subpath each, inside the unit square.
    int bars = 0;
    // Counts bars by their startNewSubPath elements, since each bar is its own subpath.
    for (juce::Path::Iterator it (panel.waveformPath()); it.next();)
        bars += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ (bars, 180);
    EXPECT_TRUE (juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f).contains (panel.waveformPath().getBounds()));

    // Six seconds of stereo at 44.1 kHz. Only the first four seconds are kept, that is 176400
    // samples.
    const auto six = rig.write ("six.wav", vesk::test::sineBuffer (2, 6 * 44100, 440.0, 44100.0), 44100.0);
    panel.loadTarget (six);
    EXPECT_EQ (panel.statusText(), "Target ready / 4.00 s / first four seconds");
    EXPECT_EQ (panel.target().getNumSamples(), 4 * 44100);

    // Each refused file must show the same format message, mark it as an error and keep the
    // previous target.
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
    } refused[] = {
        { "three.wav", vesk::test::wavBytes (vesk::test::sineBuffer (3, 9600, 440.0, 48000.0), 48000.0) },
        { "slow.wav",
          []
          {
              vesk::test::RawWav wav;
              // 4000 Hz lies below the 8 kHz floor named in the refusal message.
              wav.sampleRate = 4000;
              wav.data.assign (8000, 0);
              return wav.bytes();
          }() },
        { "empty.wav", vesk::test::RawWav().bytes() },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        panel.loadTarget (rig.folder.write (c.name, c.bytes));
        EXPECT_EQ (panel.statusText(), "Use non-empty mono or stereo audio, 8-384 kHz.");
        EXPECT_TRUE (panel.isStatusError());
        EXPECT_EQ (panel.getDescription(), panel.statusText());
        // The previous target stays.
        EXPECT_EQ (panel.targetFileName(), "six.wav");
        EXPECT_EQ (panel.target().getNumSamples(), 4 * 44100);
    }
    // A file that does not exist fails at reading, so it gets a different message than a readable
    // file with the wrong format.
    panel.loadTarget (rig.folder.path().getChildFile ("nothing.wav"));
    EXPECT_EQ (panel.statusText(), "Could not read that audio file.");
}

TEST (AnnealPanel, DropTakesExactlyOneAudioFile)
{
    PanelRig rig;
    auto& panel = rig.panel;
    const auto file = rig.shortTarget();
    // Acceptance goes by a single path with an audio extension, in any letter case; "/x/Loud.AIFF"
    // need not exist. Two paths, a text file or no path at all are rejected.
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_TRUE (panel.isInterestedInFileDrag ({ "/x/Loud.AIFF" }));
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ file.getFullPathName(), file.getFullPathName() }));
    EXPECT_FALSE (panel.isInterestedInFileDrag ({ "/x/notes.txt" }));
    EXPECT_FALSE (panel.isInterestedInFileDrag ({}));

    // Two files dropped at once are refused with an error status, and nothing is loaded.
    panel.filesDropped ({ file.getFullPathName(), file.getFullPathName() }, 10, 10);
    EXPECT_EQ (panel.statusText(), "Choose one supported audio file.");
    EXPECT_TRUE (panel.isStatusError());
    panel.filesDropped ({ file.getFullPathName() }, 10, 10);
    EXPECT_EQ (panel.statusText(), "Target ready / 1.50 s");
    EXPECT_FALSE (panel.isStatusError());
}

TEST (AnnealPanel, ChooserResultCountsOnlyWhileItIsCurrent)
{
    PanelRig rig;
    auto& panel = rig.panel;
    const auto file = rig.shortTarget();
    std::vector<std::function<void (const juce::File&)>> pending;
    // Instead of opening a dialog, each chooser call stores its callback here. The test then
    // answers the callbacks in any order it likes.
    panel.showChooser = [&] (juce::FileChooser&, std::function<void (const juce::File&)> done)
    { pending.push_back (done); };

    panel.openButton.onClick();
    ASSERT_EQ (pending.size(), 1u);
    // Both an empty result and a folder leave the idle status untouched.
    pending[0]({}); // cancelled
    EXPECT_EQ (panel.statusText(), ready);
    pending[0](rig.folder.path()); // a folder
    EXPECT_EQ (panel.statusText(), ready);

    // A second chooser supersedes the first, so pending[0] answering with a real file is ignored.
    panel.chooseFile();
    pending[0](file); // superseded by the second chooser
    EXPECT_EQ (panel.statusText(), ready);

    // Hiding and showing the panel also invalidates the chooser that was pending at the time, here
    // pending[1].
    panel.setVisible (false);
    panel.setVisible (true);
    pending[1](file); // the panel was closed meanwhile
    EXPECT_EQ (panel.statusText(), ready);

    // Only the latest chooser on a panel that stayed open, pending[2], loads its file.
    panel.chooseFile();
    pending[2](file);
    EXPECT_EQ (panel.statusText(), "Target ready / 1.50 s");

    // A chooser that returns after the panel is gone does nothing at all.
    auto gone = std::make_unique<AnnealPanel> (*rig.live.processor);
    gone->showChooser = panel.showChooser;
    gone->setVisible (true);
    gone->chooseFile();
    gone.reset();
    pending.back() (file);
}

TEST (AnnealPanel, TooShortATargetIsNotAnalysed)
{
    PanelRig rig;
    auto& panel = rig.panel;
    // 4095 samples loads fine but is expected to be too short for analysis. startSearch then
    // reports that without an error mark, starts no thread and keeps the 292-pixel card.
    panel.loadTarget (rig.write ("short.wav", vesk::test::sineBuffer (1, 4095, 440.0, 48000.0), 48000.0));
    ASSERT_EQ (panel.target().getNumSamples(), 4095);
    panel.startSearch();
    EXPECT_EQ (panel.statusText(), "The target could not be analyzed. Choose another sound.");
    EXPECT_FALSE (panel.isStatusError());
    EXPECT_FALSE (panel.isSearching());
    EXPECT_FALSE (panel.searchThread().isThreadRunning());
    EXPECT_EQ (panel.cardBounds().getHeight(), 292);
}

TEST (AnnealPanel, SearchStartsAndEveryWayOfStoppingItCancels)
{
    PanelRig rig;
    auto& panel = rig.panel;
    // One second of stereo at 48 kHz, that is 48000 samples, which every stopper must keep.
    const auto file = rig.shortTarget (1.0, 2);
    // The four ways of stopping: the cancel button, cancelSearch, hiding the panel, and loading a
    // target again. The last reports the new target rather than the cancelled text.
    const std::function<void()> stoppers[] = {
        [&] { panel.cancelButton.onClick(); },
        [&] { panel.cancelSearch(); },
        [&]
        {
            panel.setVisible (false);
            panel.setVisible (true);
        },
        [&] { panel.loadTarget (file); },
    };
    for (size_t s = 0; s < std::size (stoppers); ++s)
    {
        SCOPED_TRACE (s);
        // Each pass reloads the target, so every stopper starts from the same state.
        panel.loadTarget (file);
        panel.startSearch();
        EXPECT_TRUE (panel.isSearching());
        EXPECT_EQ (panel.statusText(), searchingText);
        EXPECT_EQ (panel.getDescription(), searchingText);
        EXPECT_TRUE (panel.searchThread().isThreadRunning());
        EXPECT_FALSE (panel.searchButton.isEnabled());
        EXPECT_TRUE (panel.cancelButton.isVisible() && panel.cancelButton.isEnabled());
        EXPECT_EQ (panel.cardBounds().getHeight(), 316);
        // A second ANNEAL while the search runs does nothing.
        panel.startSearch();

        stoppers[s]();
        EXPECT_FALSE (panel.isSearching());
        EXPECT_FALSE (panel.searchThread().isThreadRunning());
        // After stopping, the engine no longer holds the processor.
        EXPECT_EQ (panel.searchEngine().processor, nullptr);
        EXPECT_EQ (panel.statusText(), s == 3 ? "Target ready / 1.00 s" : cancelledText);
        EXPECT_FALSE (panel.isStatusError());
        EXPECT_EQ (panel.target().getNumSamples(), 48000); // the target stays
        EXPECT_EQ (panel.cardBounds().getHeight(), 292);
        EXPECT_FALSE (panel.cancelButton.isVisible());
        EXPECT_TRUE (panel.searchButton.isEnabled());
    }
}

TEST (AnnealPanel, PollCollectsResultsAndOffersThemForApplying)
{
    PanelRig rig;
    auto& panel = rig.panel;
    panel.loadTarget (rig.shortTarget());
    panel.startSearch();
    // timerCallback is the poll. While the thread still runs, the panel stays in the searching
    // state.
    panel.timerCallback(); // still running: only the bar moves
    EXPECT_TRUE (panel.isSearching());

    rig.finishWith ({ 0.3f, 0.0f });
    panel.timerCallback();
    EXPECT_FALSE (panel.isSearching());
    ASSERT_TRUE (panel.isShowingResults());
    EXPECT_EQ (panel.statusText(), completeText);
    ASSERT_EQ (panel.candidateList().size(), 2u);
    // The test expects the 0.0-cost candidate first, with a match of 0.99. The 0.3 candidate then
    // sits at index 1.
    EXPECT_EQ (panel.candidateList()[0].match, 0.99f);
    EXPECT_TRUE (panel.applyButtons[0]->isVisible());
    EXPECT_TRUE (panel.applyButtons[1]->isVisible());
    EXPECT_FALSE (panel.applyButtons[2]->isVisible()); // only two candidates: no third APPLY
    EXPECT_TRUE (panel.searchButton.isEnabled());
    EXPECT_EQ (panel.searchEngine().processor, nullptr); // let go once the thread ended

    // APPLY: the live processor takes the candidate's genes; the panel stays as it is.
    auto& live = *rig.live.processor;
    // Candidate 1 carries genes of 0.3, so osc1Level reads 0.3 afterwards.
    panel.applyButtons[1]->onClick();
    EXPECT_EQ (live.parameterTree.getParameter ("osc1Level")->getValue(), 0.3f);
    EXPECT_EQ (live.parameterTree.getParameter ("osc1On")->getValue(), 1.0f);
    EXPECT_TRUE (panel.isShowingResults());
    EXPECT_EQ (panel.statusText(), completeText);
    // An index past the two candidates changes nothing. Applying index 0 then brings osc1Level
    // back to 0.0.
    panel.applyCandidate (2); // no third candidate: nothing
    panel.applyCandidate (0);
    EXPECT_EQ (live.parameterTree.getParameter ("osc1Level")->getValue(), 0.0f);

    // A host that refuses leaves the sound alone.
    rig.host.allow = false;
    // Candidate 1 would set 0.3, so a value still at 0.0 shows the refused apply was skipped.
    panel.applyCandidate (1);
    EXPECT_EQ (live.parameterTree.getParameter ("osc1Level")->getValue(), 0.0f);
    rig.host.allow = true;

    // A new search hides the candidates and the card shrinks to 316.
    panel.startSearch();
    EXPECT_FALSE (panel.isShowingResults());
    EXPECT_TRUE (panel.candidateList().empty());
    EXPECT_EQ (panel.cardBounds().getHeight(), 316);
    for (auto& apply : panel.applyButtons)
        EXPECT_FALSE (apply->isVisible());
    // Stops the thread this test started before the rig is torn down.
    panel.cancelSearch();
}

TEST (AnnealPanel, NoCandidatesAndRefusedStartsSaySo)
{
    PanelRig rig;
    auto& panel = rig.panel;
    panel.loadTarget (rig.shortTarget());
    panel.startSearch();
    // An empty population ends the search without results and shows its own message.
    rig.finishWith ({});
    panel.timerCallback();
    EXPECT_FALSE (panel.isShowingResults());
    EXPECT_EQ (panel.statusText(), "No complete candidates were produced.");

    // A host that refuses: no search starts.
    rig.host.allow = false;
    const auto prepares = rig.host.prepares;
    panel.startSearch();
    // Exactly one more request shows that startSearch asked the host before deciding not to start.
    EXPECT_EQ (rig.host.prepares, prepares + 1);
    EXPECT_FALSE (panel.isSearching());
    EXPECT_FALSE (panel.searchThread().isThreadRunning());
}

TEST (AnnealPanel, LeftClickOutsideTheCardHides)
{
    PanelRig rig;
    auto& panel = rig.panel;
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    // (640, 430) lies inside the idle card, which spans 330 to 950 across and 284 to 576 down.
    panel.mouseDown (pressAt (panel, { 640.0f, 430.0f }, left)); // inside the card, on no button
    EXPECT_TRUE (panel.isVisible());
    // A right click outside the card keeps the panel open; only a left click outside hides it.
    panel.mouseDown (pressAt (panel, { 20.0f, 20.0f }, right));
    EXPECT_TRUE (panel.isVisible());
    panel.mouseDown (pressAt (panel, { 20.0f, 20.0f }, left));
    EXPECT_FALSE (panel.isVisible());

    panel.setVisible (true);
    panel.closeButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

juce::Image paintAt (AnnealPanel& panel, float scale)
{
    // The image is cleared to transparent, so the translucent backdrop keeps its own alpha. It is
    // sized to the panel times the scale, rounded.
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) panel.getWidth() * scale),
                       juce::roundToInt ((float) panel.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    panel.paintEntireComponent (g, true);
    return image;
}

// The logical point is scaled to an image pixel. Each ARGB channel is compared within tolerance,
// which allows for rounding in blending.
void expectColour (const juce::Image& image, float scale, juce::Point<int> at, juce::Colour expected, int tolerance = 3)
{
    const auto pixel =
        image.getPixelAt (juce::roundToInt ((float) at.x * scale), juce::roundToInt ((float) at.y * scale));
    SCOPED_TRACE ("at " + at.toString() + ": " + pixel.toDisplayString (true) + " against " +
                  expected.toDisplayString (true));
    EXPECT_NEAR (pixel.getAlpha(), expected.getAlpha(), tolerance);
    EXPECT_NEAR (pixel.getRed(), expected.getRed(), tolerance);
    EXPECT_NEAR (pixel.getGreen(), expected.getGreen(), tolerance);
    EXPECT_NEAR (pixel.getBlue(), expected.getBlue(), tolerance);
}

// Writes a PNG into the folder VESK_ANNEAL_PNG_DIR names, for looking at what the panel paints.
void savePng (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("VESK_ANNEAL_PNG_DIR");
    // With the variable unset or empty nothing is written, so normal runs leave no files.
    if (folder == nullptr || *folder == 0)
        return;
    const auto file = juce::File (juce::String::fromUTF8 (folder)).getChildFile (name + ".png");
    // A FileOutputStream on an existing file writes after its old contents, so the file is deleted
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (AnnealPanel, PaintsBackdropCardZoneAndProgress)
{
    // The card's fill colour, which the pixel checks below compare against.
    const auto card = vesk::theme::ground.brighter (0.06f);
    for (float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // Before the rig: the search's threads wait on these until the rig's end joins them.
        juce::WaitableEvent held, release { true };
        PanelRig rig;
        auto& panel = rig.panel;
        const auto suffix = "-x" + juce::String ((int) scale);
        const auto empty = paintAt (panel, scale);
        savePng (empty, "anneal-empty" + suffix);
        // A point outside the card shows only the black backdrop at alpha 0x8c.
        expectColour (empty, scale, { 10, 10 }, juce::Colours::black.withAlpha ((juce::uint8) 0x8c));
        expectColour (empty, scale, { 340, 500 }, card); // inside the card, away from text
        // The drop zone's fill over the card, beside its text.
        expectColour (empty, scale, { 360, 440 },
                      card.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x3d)));

        panel.loadTarget (rig.shortTarget());
        savePng (paintAt (panel, scale), "anneal-target" + suffix);
        // The search is held at its first block, before any generation ends, so no worker writes the progress
        // painted here.
        panel.searchEngine().afterBlock = [&] (int, int)
        {
            // Signals that the worker has reached a block, then parks it until release opens.
            held.signal();
            release.wait (-1);
        };
        panel.startSearch();
        // Waits up to 60 s. release is signalled before isHeld is checked, so a failed wait never
        // leaves the worker parked.
        const bool isHeld = held.wait (60000);
        // Setting the progress by hand makes the bar exactly half full for the paint.
        panel.searchEngine().progress.store (0.5f);
        const auto searching = paintAt (panel, scale);
        release.signal();
        EXPECT_TRUE (isHeld);
        savePng (searching, "anneal-searching" + suffix);
        const auto bar = panel.progressBounds();
        // The bar runs from lightDeep to lightCore over half the track; the rest is the bare track.
        expectColour (searching, scale, { bar.getX() + 4, bar.getCentreY() }, vesk::theme::lightDeep, 10);
        expectColour (searching, scale, { bar.getX() + bar.getWidth() / 2 - 4, bar.getCentreY() },
                      vesk::theme::lightCore, 14);
        // Three quarters of the way along lies past the half fill, so only the track's faint white
        // over the card shows there.
        expectColour (searching, scale, { bar.getX() + bar.getWidth() * 3 / 4, bar.getCentreY() },
                      card.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x14)));

        // Stopping works here because release is already open and the held worker can return.
        rig.finishWith ({ 0.0f, 0.1f, 0.25f, 0.6f });
        panel.timerCallback();
        savePng (paintAt (panel, scale), "anneal-results" + suffix);
        // The error state is painted only into a PNG to look at; no pixel checks follow.
        panel.setError ("Could not read that audio file.");
        savePng (paintAt (panel, scale), "anneal-error" + suffix);
    }
}
} // namespace
