// The sound-matching panel: loading a target, the search's life from the panel's side, applying a candidate, and
// the card's layout and painting.
#include "anneal/AnnealPanel.h"
#include "anneal/ApplyCandidate.h"
#include "anneal/TargetAudio.h"
#include "processor/VeskAudioProcessor.h"
#include "toolkit/BrandFont.h"
#include "toolkit/Palettes.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui
{
namespace
{
const juce::Colour lightText { 0xffe4ddd2 };
const juce::Colour errorText { 0xffef8f82 };

// Semicolon-separated wildcards in the form juce::FileChooser takes; a dropped file is checked by
// anneal::isTargetFileName instead.
const char* const chooserPatterns = "*.wav;*.aif;*.aiff;*.flac;*.mp3;*.ogg";

constexpr int pollMs = 100;
// Vertical strokes in the target's waveform, spread from x 0 to x 1 of a unit-square path that
// paint scales to the drop zone.
constexpr int waveformBars = 180;
constexpr int candidateRowHeight = 42;

// The card's height for what it shows: results need room for four rows, a search for its progress bar.
constexpr int resultsHeight = 452;
constexpr int searchingHeight = 316;
constexpr int idleHeight = 292;

// brandFont's second argument picks the bold face.
juce::Font regular (float height) { return tessel2::brandFont (height, false); }
juce::Font bold (float height, float kerning)
{
    return tessel2::brandFont (height, true).withExtraKerningFactor (kerning);
}

// The final true makes a line too long for its area end in an ellipsis rather than spill out of
// it.
void drawLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification where)
{
    g.drawText (text, area, where, true);
}
} // namespace

AnnealPanel::AnnealPanel (VeskAudioProcessor& processor)
    : liveProcessor (processor)
{
    setTitle ("Anneal");
    setDescription (status);
    // Built hidden, so no timer runs until visibilityChanged sees the panel shown.
    setVisible (false);

    // The default opens a single-file dialog; a cancelled dialog hands back an empty File, which
    // chooseFile's callback drops because it is not an existing file.
    showChooser = [] (juce::FileChooser& fileChooser, std::function<void (const juce::File&)> done)
    {
        fileChooser.launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                 [done] (const juce::FileChooser& shown) { done (shown.getResult()); });
    };

    openButton.onClick = [this] { chooseFile(); };
    searchButton.onClick = [this] { startSearch(); };
    cancelButton.onClick = [this] { cancelSearch(); };
    // Hiding the panel goes through visibilityChanged, which also cancels a running search.
    closeButton.onClick = [this] { setVisible (false); };
    for (auto* button : { &openButton, &searchButton, &cancelButton, &closeButton })
        addAndMakeVisible (button);
    // Four APPLY buttons, one per published result; each keeps its own index, and all start hidden
    // until updateButtons offers them.
    for (size_t i = 0; i < applyButtons.size(); ++i)
    {
        applyButtons[i] = std::make_unique<juce::TextButton> ("APPLY");
        applyButtons[i]->onClick = [this, i] { applyCandidate ((int) i); };
        addChildComponent (*applyButtons[i]);
    }
    updateButtons();
}

AnnealPanel::~AnnealPanel()
{
    // The timer stops first so no poll runs during teardown. The chooser generation is bumped so a
    // dialog still returning is ignored. Setting cancel lets the search stop at its next block
    // check.
    stopTimer();
    ++chooserGeneration;
    chooser.reset();
    engine.cancel.store (true);
    // The engine's destructor stops and joins the search and deletes its private processors.
}

const juce::Thread& AnnealPanel::searchThread() const { return engine; }

void AnnealPanel::updateButtons()
{
    // A search can start only with a loaded target and no search thread alive, finished or not.
    searchButton.setEnabled (targetAudio.getNumSamples() > 0 && ! engine.isThreadRunning());
    cancelButton.setVisible (searching);
    cancelButton.setEnabled (searching);
    for (size_t i = 0; i < applyButtons.size(); ++i)
    {
        // Only as many buttons are offered as there are candidates, and only while results are
        // shown.
        const auto offered = showingResults && i < candidates.size();
        applyButtons[i]->setVisible (offered);
        applyButtons[i]->setEnabled (offered);
    }
}

// Neither clears statusIsError nor repaints; each caller does both as needed.
void AnnealPanel::showStatus (const juce::String& text)
{
    status = text;
    setDescription (status);
}

// The target, the candidates and any running search are left as they were.
void AnnealPanel::setError (const juce::String& message)
{
    status = message;
    statusIsError = true;
    setDescription (message);
    repaint();
}

void AnnealPanel::chooseFile()
{
    // Each opening bumps the generation, so the callback of an earlier, replaced chooser no longer
    // matches and does nothing.
    const auto generation = ++chooserGeneration;
    // Held as a member because the asynchronous dialog needs its FileChooser alive until the
    // callback runs; replacing it drops the previous one.
    chooser = std::make_unique<juce::FileChooser> ("Choose target audio", juce::File(), chooserPatterns);
    juce::Component::SafePointer<AnnealPanel> self (this);
    showChooser (*chooser,
                 [self, generation] (const juce::File& picked)
                 {
                     // A chooser that returns after the panel was closed or another chooser opened is ignored.
                     if (self == nullptr || ! self->isVisible() || self->chooserGeneration != generation)
                         return;
                     if (picked.existsAsFile())
                         self->loadTarget (picked);
                 });
}

bool AnnealPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a drag of exactly one file with a recognised audio name is accepted.
    return files.size() == 1 && anneal::isTargetFileName (files[0]);
}

void AnnealPanel::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop position is not used: anywhere on the panel counts.
    if (isInterestedInFileDrag (files))
        loadTarget (juce::File (files[0]));
    else
        setError ("Choose one supported audio file.");
}

void AnnealPanel::loadTarget (const juce::File& file)
{
    auto loaded = anneal::loadTargetFile (file);
    if (! loaded.isLoaded())
    {
        // The previous target, its candidates and a running search stay as they were.
        setError (loaded.error);
        return;
    }
    // Built before the audio is moved out of `loaded`.
    const auto ready = anneal::readyStatus (loaded);
    // The old search and its candidates belong to the old target, so both go. The cancelled
    // message this may set is overwritten by the ready status just below.
    cancelSearch();
    targetAudio = std::move (loaded.audio);
    targetRate = loaded.sampleRate;
    targetName = file.getFileName();
    statusIsError = false;
    showStatus (ready);
    rebuildWaveform();
    updateButtons();
    resized();
    repaint();
}

void AnnealPanel::startSearch()
{
    if (targetAudio.getNumSamples() == 0 || engine.isThreadRunning())
        return;
    juce::Component::SafePointer<AnnealPanel> self (this);
    // Any failure aborts the search. The SafePointer also stops it if the panel was deleted during
    // that call.
    if (! prepareControl (*this) || self == nullptr)
        return;

    candidates.clear();
    showingResults = false;
    statusIsError = false;
    // Analysed once per search, whole and at the file's own rate.
    const auto features = anneal::targetFeatures (targetAudio, targetRate);
    engine.target = features;
    if (! features.valid)
    {
        searching = false;
        showStatus ("The target could not be analyzed. Choose another sound.");
    }
    else
    {
        // start prepares new private processors and the seed, then launches the thread; the fixed
        // seed makes a given target give the same candidates each time.
        engine.start (features, searchSeed);
        searching = true;
        showStatus ("Searching toward the target's tone and envelope...");
    }
    updateButtons();
    resized();
    repaint();
}

void AnnealPanel::cancelSearch()
{
    const auto wasSearching = searching;
    // Blocks until the search thread has exited, with no time limit, and frees the private
    // processors.
    engine.stop();
    searching = false;
    showingResults = false;
    candidates.clear();
    // Without a search there is nothing cancelled to report, so the status keeps its previous
    // text.
    if (wasSearching)
    {
        status = "Search cancelled / target retained";
        statusIsError = false;
    }
    updateButtons();
    resized();
    repaint();
}

void AnnealPanel::applyCandidate (int index)
{
    if (! showingResults || index < 0 || index >= (int) candidates.size())
        return;
    // Copied before prepareControl, so the genes applied do not depend on the candidate list
    // staying unchanged during that call.
    const auto genes = candidates[(size_t) index].genes;
    juce::Component::SafePointer<AnnealPanel> self (this);
    if (! prepareControl (*this) || self == nullptr)
        return;
    // The panel stays as it is, so the other candidates can be tried in turn.
    anneal::applyCandidate (liveProcessor, genes);
}

void AnnealPanel::timerCallback()
{
    const auto running = engine.isThreadRunning();
    // A search that ended on its own still holds its private processors; they are freed here once
    // the thread is gone.
    if (! running)
        engine.releaseProcessor();
    // Results are copied once: clearing `searching` keeps later ticks from copying them again.
    if (searching && engine.done.load())
    {
        candidates = engine.copyResults();
        showingResults = ! candidates.empty();
        searching = false;
        showStatus (showingResults ? "Search complete / apply a candidate, then edit its sound"
                                   : "No complete candidates were produced.");
        updateButtons();
        resized();
        repaint();
    }
    else if (searching)
    {
        // Only the progress bar, clipped to the panel, is redrawn while the search runs.
        repaint (progressBounds().getIntersection (getLocalBounds()));
    }
    // Once idle, the buttons are refreshed every tick, so ANNEAL re-enables as soon as the
    // finished thread is seen gone.
    if (! searching && ! running)
        updateButtons();
}

void AnnealPanel::visibilityChanged()
{
    if (isVisible())
    {
        startTimer (pollMs);
        updateButtons();
        return;
    }
    // Hiding ends everything in flight: the search, the polling and any open chooser.
    cancelSearch();
    stopTimer();
    ++chooserGeneration;
    chooser.reset();
}

void AnnealPanel::mouseDown (const juce::MouseEvent& event)
{
    // A left click on the dimmed backdrop outside the card closes the panel.
    if (event.mods.isLeftButtonDown() && ! cardBounds().contains (event.getPosition()))
        setVisible (false);
}

void AnnealPanel::rebuildWaveform()
{
    waveform.clear();
    // 64-bit, so k * n cannot overflow for long buffers.
    const auto n = (juce::int64) targetAudio.getNumSamples();
    if (n == 0)
        return;
    for (int k = 0; k < waveformBars; ++k)
    {
        // Bar k covers samples [k·n/180, (k+1)·n/180), and at least one sample. With n = 48000,
        // bar 0 covers 0 to 266 and bar 1 covers 266 to 533.
        const auto from = k * n / waveformBars;
        const auto to = std::max ((k + 1) * n / waveformBars, from + 1);
        float peak = 0.0f;
        for (int c = 0; c < targetAudio.getNumChannels(); ++c)
            peak = std::max (peak, targetAudio.getMagnitude (c, (int) from, (int) (to - from)));
        // The peak across all channels, capped at 1, becomes a stroke of up to 0.44 each side of
        // the centre. A full-scale bar spans 0.06 to 0.94 of the height.
        const auto h = std::min (peak, 1.0f) * 0.44f;
        // Divided by 179, so the first bar sits at x 0 and the last at x 1.
        const auto x = (float) k / (float) (waveformBars - 1);
        waveform.startNewSubPath (x, 0.5f - h);
        waveform.lineTo (x, 0.5f + h);
    }
}

int AnnealPanel::stateHeight() const noexcept
{
    // Results take precedence over a search, and a search over idle.
    return showingResults ? resultsHeight : searching ? searchingHeight : idleHeight;
}

juce::Rectangle<int> AnnealPanel::cardBounds() const
{
    const auto w = getWidth(), h = getHeight();
    // At most 620 wide with 30 px each side, and never below 1 px. A panel 800×400 in idle gives a
    // 620×292 card at (90, 54).
    const auto cw = std::min (620, std::max (1, w - 60));
    const auto ch = std::max (1, std::min (stateHeight(), h - 60));
    return { (w - cw) / 2, (h - ch) / 2, cw, ch };
}

// A rectangle given relative to the card's top-left corner, cut to what the card offers.
juce::Rectangle<int> AnnealPanel::cardArea (int x, int y, int width, int height) const
{
    const auto card = cardBounds();
    const auto area = juce::Rectangle<int> (card.getX() + x, card.getY() + y, width, height);
    const auto cut = area.getIntersection (card);
    // An area wholly outside the card comes back empty at its own position, so whatever is drawn
    // into it draws nothing.
    return cut.isEmpty() ? juce::Rectangle<int> (area.getX(), area.getY(), 0, 0) : cut;
}

juce::Rectangle<int> AnnealPanel::progressBounds() const
{
    // A 10 px track 220 px below the card's top, inset 18 px on both sides.
    return cardArea (18, 220, std::max (0, cardBounds().getWidth() - 36), 10);
}

juce::Rectangle<int> AnnealPanel::candidateRow (int index) const
{
    const auto card = cardBounds();
    // The rows start 231 px down and leave 49 px at the bottom for the footer. The 452 px results
    // card gives 172 px, room for four 42 px rows.
    const auto rows = cardArea (18, 231, std::max (0, card.getWidth() - 36), std::max (0, card.getHeight() - 280));
    const auto top = rows.getY() + index * candidateRowHeight;
    // Rows past the card's space clamp to zero height. In a 352 px card the rows get 72 px: row 0
    // gets 42, row 1 gets 30 and row 2 gets 0.
    const auto height = std::clamp (rows.getBottom() - top, 0, candidateRowHeight);
    return { rows.getX(), top, rows.getWidth(), height };
}

void AnnealPanel::resized()
{
    const auto card = cardBounds();
    const auto contentWidth = std::max (0, card.getWidth() - 36);
    // The buttons are 28 px tall unless the card is squeezed. A 100 px card leaves 12 px; one of
    // 88 px or less hides them at height 0.
    const auto buttonHeight = std::min (std::max (std::min (stateHeight(), getHeight() - 60) - 88, 0), 28);
    auto row = juce::Rectangle<int> (card.getX() + 18, card.getY() + 70, contentWidth, buttonHeight);
    // CLOSE takes the row's right end; OPEN, ANNEAL and CANCEL fill it from the left with 8 px
    // gaps.
    closeButton.setBounds (row.removeFromRight (74));
    row.removeFromRight (6);
    openButton.setBounds (row.removeFromLeft (118));
    row.removeFromLeft (8);
    searchButton.setBounds (row.removeFromLeft (92));
    row.removeFromLeft (8);
    cancelButton.setBounds (row.removeFromLeft (88));

    for (size_t i = 0; i < applyButtons.size(); ++i)
    {
        const auto candidate = candidateRow ((int) i);
        // APPLY sits at each row's right, 82 px wide or the content width if narrower, inset 4 px
        // top and bottom.
        applyButtons[i]->setBounds (candidate.getRight() - std::min (contentWidth, 82), candidate.getY() + 4,
                                    std::min (contentWidth, 82), std::max (candidate.getHeight() - 8, 0));
    }
}

void AnnealPanel::paint (juce::Graphics& g)
{
    // The translucent backdrop dims the whole editor under the card.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x8c));

    const auto card = cardBounds();
    const auto cardF = card.toFloat();
    const auto contentWidth = std::max (0, card.getWidth() - 36);
    // Each channel v becomes 255 - (255 - v) / 1.06.
    g.setColour (theme::ground.brighter (0.06f));
    g.fillRoundedRectangle (cardF, 10.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    // A faint highlight along the card's top edge, inset 8 px from each corner.
    g.drawLine (cardF.getX() + 8.0f, cardF.getY() + 1.5f, cardF.getRight() - 8.0f, cardF.getY() + 1.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (cardF, 10.0f, 1.0f);

    const auto leftCentred = juce::Justification::centredLeft;
    g.setColour (lightText);
    g.setFont (bold (16.0f, 0.18f));
    drawLine (g, "ANNEAL", cardArea (18, 18, contentWidth, 23), leftCentred);
    g.setColour (tessel2::glass::textDim);
    g.setFont (regular (12.5f));
    drawLine (g, "Find editable patches with a related tone and envelope.", cardArea (18, 41, contentWidth, 20),
              leftCentred);

    const auto zone = cardArea (18, 106, contentWidth, 76);
    const auto zoneF = zone.toFloat();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x3d));
    g.fillRoundedRectangle (zoneF, 4.0f);
    // The zone's outline is brighter once a target is loaded.
    g.setColour (theme::lightDim.withAlpha ((juce::uint8) (targetName.isNotEmpty() ? 0xa6 : 0x59)));
    g.drawRoundedRectangle (zoneF, 4.0f, 1.0f);
    if (targetName.isNotEmpty())
    {
        g.setColour (lightText);
        g.setFont (regular (13.0f));
        drawLine (g, targetName,
                  { zone.getX() + 10, zone.getY() + 5, zone.getWidth() - 20, std::min (zone.getHeight() - 10, 22) },
                  leftCentred);
        // The waveform fills the zone below the name line: 30 px from its top and 7 px from its
        // bottom.
        const auto area = juce::Rectangle<float> (zoneF.getX() + 10.0f, zoneF.getY() + 30.0f, zoneF.getWidth() - 20.0f,
                                                  zoneF.getHeight() - 37.0f);
        if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        {
            g.setColour (theme::light.withAlpha ((juce::uint8) 0xbf));
            g.strokePath (
                waveform, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY()));
        }
    }
    else
    {
        g.setColour (lightText);
        g.setFont (regular (13.0f));
        drawLine (g, "Drop a sound here", { zone.getX() + 10, zone.getY() + 9, zone.getWidth() - 20, 24 },
                  juce::Justification::centred);
        g.setColour (tessel2::glass::textDim);
        g.setFont (regular (11.5f));
        drawLine (g, "WAV / AIFF / FLAC / MP3 / OGG  /  up to four seconds", zone.reduced (0, 9).removeFromBottom (24),
                  juce::Justification::centred);
    }

    g.setColour (statusIsError ? errorText : tessel2::glass::textDim);
    g.setFont (regular (12.0f));
    drawLine (g, status, cardArea (18, 187, contentWidth, 25), leftCentred);

    if (searching)
    {
        const auto track = progressBounds().toFloat();
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (track, 3.0f);
        // Progress is clamped to 0..1 before it sets the filled width.
        const auto p = std::clamp (engine.progress.load(), 0.0f, 1.0f) * track.getWidth();
        if (p > 0.0f)
        {
            const auto bar = track.withWidth (p);
            g.setGradientFill (juce::ColourGradient (theme::lightDeep, bar.getX(), bar.getY(), theme::lightCore,
                                                     bar.getRight(), bar.getY(), false));
            g.fillRoundedRectangle (bar, 3.0f);
        }
    }

    if (showingResults)
    {
        // Bounded by both the candidates and the four buttons.
        for (size_t i = 0; i < candidates.size() && i < applyButtons.size(); ++i)
        {
            const auto row = candidateRow ((int) i);
            // Rows are laid out in order, so once one has no height none after it has any.
            if (row.getHeight() <= 0)
                break;
            const auto text = juce::Rectangle<int> (row.getX(), row.getY() + 4, 150, 34).getIntersection (card);
            g.setColour (lightText);
            g.setFont (bold (12.0f, 0.12f));
            drawLine (g, "CANDIDATE " + juce::String (i + 1), text, leftCentred);
            const auto match = candidates[i].match;
            // A full match is drawn in lightCore and a zero match in lightDeep, with a blend in
            // between.
            g.setColour (theme::lightCore.interpolatedWith (theme::lightDeep, std::clamp (1.0f - match, 0.0f, 1.0f)));
            g.setFont (regular (12.0f));
            // Rounded down: a match of 0.876 shows as 87%.
            drawLine (g, juce::String ((int) std::floor (match * 100.0f)) + "% feature match",
                      juce::Rectangle<int> (row.getX() + 150, row.getY() + 4, contentWidth - 150 - 90, 34)
                          .getIntersection (card),
                      leftCentred);
        }
    }

    g.setColour (tessel2::glass::textDim.withAlpha ((juce::uint8) 0xd9));
    g.setFont (regular (11.0f));
    drawLine (g, "Local analysis. Results approximate the sound; they are not exact copies.",
              cardArea (18, card.getHeight() - 41, contentWidth, 23), leftCentred);
}
} // namespace vesk::ui
