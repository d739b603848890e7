// The editor's two clocks: the display-synced frame clock that animates, and the 333 ms refresh.
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

// Runs on every display callback. Only callbacks that the pacing accepts reach tickFrame, which
// then receives the elapsed milliseconds. The first frame counts as 16.7 ms and a long stall
// counts as at most 100 ms.
void VeskAudioProcessorEditor::displayFrame()
{
    const auto now = clock.frameSeconds();
    // The watchdog stands in only while display callbacks stop, including thinned ones.
    watchdog.lastDisplayFrame = now;
    // nothing comes back when this callback is less than 12.5 ms after the last accepted one. At
    // 144 Hz, callbacks about 6.9 ms apart pass only every other time, each with about 13.9 ms
    // elapsed.
    if (const auto elapsed = pacing.accept (now))
        tickFrame (*elapsed);
}

// dt is in milliseconds, as DisplayPacing returns it. The lens, key bed, library lens, sill
// controls and meter tick first, then the warm state, and the current page last.
void VeskAudioProcessorEditor::tickFrame (float dt)
{
    animatedMs += dt;
    // tick reports whether anything moved, and only then are the moving parts repainted. A hidden
    // lens window is not ticked at all.
    if (lensWindow != nullptr && lensWindow->isVisible() && lensWindow->tick (dt))
        lensWindow->repaintMoving();

    // Key light from the voice records; the key bed repaints itself when something changed.
    frame.keyBed.tick (dt);

    if (library.isVisible() && library.lens.tick (dt))
        library.lens.repaint();

    // animated holds the voice mode selector and the two sill keys set up by
    // installPerformanceControls. Null entries are skipped.
    for (auto* control : animated)
        if (control != nullptr)
            control->tick (dt);

    // A relaxed load is enough for a meter, which needs a recent peak and no ordering with other
    // audio state.
    frame.outCheek.tickMeter (dt, audioProcessor.peakDb.load (std::memory_order_relaxed));

    const auto& record = audioProcessor.engine.voiceDisplay.read();
    // advance returns true only when warm flips, so setWarm reaches the pages and knobs once per
    // change, not every frame. After the last voice stops, quietMs grows by dt each frame until
    // 1500 ms turns the window cold.
    if (warmth.advance (vesk::ui::frameclock::activeVoices (record), dt))
    {
        const auto warm = warmth.warm;
        // A page may sit in more than one slot. The search over earlier slots skips a page already
        // seen, so with pages {A, B, A} slot 2 is skipped and A gets setWarm once.
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] != nullptr &&
                std::find (pages.begin(), pages.begin() + (long) i, pages[i]) == pages.begin() + (long) i)
                pages[i]->setWarm (warm);
        for (auto* knob : { glideKnob, outKnob })
            if (knob != nullptr)
                knob->setWarm (warm);
        for (auto* knob : library.macroKnobs)
            if (knob != nullptr)
                knob->setWarm (warm);
        for (auto* knob : macroKnobs)
            if (knob != nullptr)
                knob->setWarm (warm);
    }

    // Only the current page ticks. currentPage stays within 0 to 7 because setPage clamps it.
    if (auto* page = pages[(size_t) currentPage]; page != nullptr && page->tick (dt))
        page->repaint();
}

// Pages that are hidden are not refreshed. The sill, the play page's macros, the header, the
// title, the macro row, the out cheek and the pitch mark refresh on every call.
void VeskAudioProcessorEditor::timerCallback()
{
    refreshSillState();
    playPage.refreshMacros();
    if (effectsPage.isVisible())
        effectsPage.refreshStates();
    if (filterPage.isVisible())
        filterPage.refreshStates();
    if (outputPage.isVisible())
        outputPage.refreshStates();
    if (voicePage.isVisible())
        voicePage.refreshStates();
    if (motionPage.isVisible())
    {
        motionPage.refreshRoutes();
        motionPage.refreshStates();
    }
    if (sourcePage.isVisible())
    {
        sourcePage.refreshWaveView();
        sourcePage.refreshTablePicker();
        sourcePage.refreshStates();
        // The strip's rectangle in design pixels is scaled to window pixels. Subtracting the
        // page's position then makes it local to the page, which is what repaint takes.
        const auto strip = vesk::ui::frame::scaled ({ 648, 140, 608, 40 }, frame.scale);
        sourcePage.repaint (strip - sourcePage.getPosition());
    }
    if (library.isVisible())
        library.refreshMacros();
    frame.header.notice.refresh();
    refreshPresetTitle();
    frame.sill.refresh();
    frame.macroRow.refresh();
    frame.outCheek.refresh();
    refreshContextMark();
    if (! library.isVisible())
    {
        // A close that was missed never leaves the key lit or the lens covered.
        if (frame.header.libraryKey.lit)
        {
            frame.header.libraryKey.lit = false;
            frame.header.libraryKey.repaint();
        }
        if (lensWindow != nullptr)
            lensWindow->setCovered (false);
    }
}

// Derives Chord Glide's dim and caption, Clean Legato's caption, and the macro knobs' labels and
// dim from the current state. Each value is compared before it is written, so a repaint happens
// only on a change. It is called by the timer, by the sill controls' onChange and after
// stepPreset.
void VeskAudioProcessorEditor::refreshSillState()
{
    if (voiceModeSelector == nullptr || chordGlideKey == nullptr)
        return;
    // Index 0 is Poly, the first of the words Poly, Mono, Legato given in
    // installPerformanceControls.
    const auto poly = voiceModeSelector->getIndex() == 0;
    const auto chordOn = chordGlideKey->isOn();
    // The key is dimmed only while Chord Glide is on outside Poly. When the switch is off it is
    // never dimmed.
    if (const auto dim = ! poly && chordOn; dim != chordGlideKey->dimmed)
    {
        chordGlideKey->dimmed = dim;
        chordGlideKey->repaint();
    }
    // Three captions: on in Poly, on in another mode, and off.
    const auto chordCaption =
        juce::String::fromUTF8 (chordOn ? (poly ? "On \xc2\xb7 Poly" : "Needs Poly") : "Off \xc2\xb7 Poly only");
    if (chordCaption != chordGlideKey->caption)
    {
        chordGlideKey->caption = chordCaption;
        chordGlideKey->repaint();
    }
    if (cleanLegatoKey != nullptr)
    {
        const auto caption = juce::String::fromUTF8 (cleanLegatoKey->isOn() ? "On \xc2\xb7 no clicks" : "Off");
        if (caption != cleanLegatoKey->caption)
        {
            cleanLegatoKey->caption = caption;
            cleanLegatoKey->repaint();
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        auto* knob = macroKnobs[(size_t) i];
        if (knob == nullptr)
            continue;
        const auto name = frame.macroRow.macroName (i);
        if (name != knob->spec.label)
            knob->setLabel (name);
        const auto routed = frame.macroRow.routeTo (i).isValid();
        // macroRouted keeps the last routing seen for each macro. The value text is repainted when
        // routing flips because the macro format reads routeTo each time it formats.
        if (routed != macroRouted[(size_t) i])
        {
            macroRouted[(size_t) i] = routed;
            if (knob->valueText != nullptr)
                knob->valueText->repaint();
        }
        // A macro that drives nothing shows as inactive.
        knob->setDimmed (! routed);
    }
}
