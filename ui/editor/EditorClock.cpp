// The editor's two clocks: the display-synced frame clock that animates, and the 333 ms refresh.
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

void VeskAudioProcessorEditor::displayFrame()
{
    const auto now = clock.frameSeconds();
    // The watchdog stands in only while display callbacks stop, including thinned ones.
    watchdog.lastDisplayFrame = now;
    if (const auto elapsed = pacing.accept (now))
        tickFrame (*elapsed);
}

void VeskAudioProcessorEditor::tickFrame (float dt)
{
    if (lensWindow != nullptr && lensWindow->isVisible() && lensWindow->tick (dt))
        lensWindow->repaintMoving();

    if (library.isVisible() && library.lens.tick (dt))
        library.lens.repaint();

    for (auto* control : animated)
        if (control != nullptr)
            control->tick (dt);

    const auto& record = audioProcessor.engine.voiceDisplay.read();
    if (warmth.advance (vesk::ui::frameclock::activeVoices (record), dt))
    {
        const auto warm = warmth.warm;
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i] != nullptr &&
                std::find (pages.begin(), pages.begin() + (long) i, pages[i]) == pages.begin() + (long) i)
                pages[i]->setWarm (warm);
        for (auto* knob : { glideKnob, outKnob })
            if (knob != nullptr)
                knob->setWarm (warm);
        for (auto* knob : macroKnobs)
            if (knob != nullptr)
                knob->setWarm (warm);
    }

    if (auto* page = pages[(size_t) currentPage]; page != nullptr && page->tick (dt))
        page->repaint();
}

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
        const auto s = (float) getWidth() / 1280.0f;
        const auto strip = vesk::ui::frame::scaled ({ 648, 140, 608, 40 }, s);
        sourcePage.repaint (strip - sourcePage.getPosition());
    }
    if (library.isVisible())
        library.refreshMacros();
    refreshPresetTitle();
    refreshContextMark();
    if (! library.isVisible() && lensWindow != nullptr)
        lensWindow->setCovered (false);
}

void VeskAudioProcessorEditor::refreshSillState()
{
    if (voiceModeSelector == nullptr || chordGlideKey == nullptr)
        return;
}
