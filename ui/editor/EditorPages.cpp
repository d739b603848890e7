// The editor's page switching, library overlay, preset stepping, preset title and pitch mark.
#include "presets/ExpansionBank.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/PresetSteps.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

#include <mutex>

namespace
{
// A parameter id the tree does not know reads as 0.
float rawValue (VeskAudioProcessor& processor, const char* id)
{
    const auto* value = processor.parameterTree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}
} // namespace

void VeskAudioProcessorEditor::setPage (int page)
{
    // The page is clamped to 0 to 7. The library closes even when the page stays the same, so
    // choosing the current page still leaves the library.
    page = juce::jlimit (0, 7, page);
    if (library.isVisible())
        closeLibrary();
    // When prepareControl refuses, the page does not change.
    if (page == currentPage || ! prepareControl (nullptr))
        return;

    auto* oldPage = pages[(size_t) currentPage];
    auto* newPage = pages[(size_t) page];
    currentPage = page;
    // When two indices hold the same page, that page stays visible and is neither hidden nor shown
    // again.
    if (oldPage != nullptr && oldPage != newPage)
    {
        oldPage->pageHidden();
        oldPage->setVisible (false);
    }
    frame.page = newPage;
    if (frame.rail.current != page)
    {
        frame.rail.current = page;
        frame.rail.repaint();
    }
    if (frame.lensWindow != nullptr)
        frame.lensWindow->setPage (vesk::ui::frame::pageFromIndex (page), newPage != nullptr && newPage->isLegacy());
    // placeSlots runs after frame.page, the rail and the lens window are set, and before the new
    // page becomes visible.
    frame.placeSlots();
    if (newPage != nullptr && ! newPage->isVisible())
    {
        newPage->setVisible (true);
        newPage->pageShown();
    }
    setLensContent();
    refreshContextMark();
}

void VeskAudioProcessorEditor::openBrowser()
{
    if (! prepareControl (nullptr))
        return;
    frame.overlayShown = frame.overlay != nullptr;
    library.setVisible (true);
    library.toFront (false);
    // The current page hides under the library. closeLibrary makes it visible again.
    if (auto* page = pages[(size_t) currentPage])
        page->setVisible (false);
    frame.placeSlots();
    if (! frame.header.libraryKey.lit)
    {
        frame.header.libraryKey.lit = true;
        frame.header.libraryKey.repaint();
    }
    if (lensWindow != nullptr)
        lensWindow->setCovered (true);

    // A first-time user finds the expansion folder ready to drop packs into.
    auto& bank = vesk::ui::ExpansionBank::shared();
    bool noPacks = false;
    {
        // The lock is held only while reading whether there are packs. The folder is created after
        // it is released.
        const std::lock_guard<vesk::ui::ExpansionBank::Lock> lock (bank.lock);
        noPacks = bank.packs.empty();
    }
    if (noPacks)
    {
        const auto folders = vesk::ui::ExpansionBank::directories();
        // Only the first folder is created, and only when it does not exist yet.
        if (! folders.isEmpty() && ! folders[0].isDirectory())
            folders[0].createDirectory();
    }
    library.open();
}

void VeskAudioProcessorEditor::closeLibrary()
{
    if (! library.isVisible())
        return;
    prepareControl (nullptr); // the overlay closes whatever the answer
    frame.overlayShown = false;
    library.setVisible (false);
    if (auto* page = pages[(size_t) currentPage])
        page->setVisible (true);
    frame.placeSlots();
    if (frame.header.libraryKey.lit)
    {
        frame.header.libraryKey.lit = false;
        frame.header.libraryKey.repaint();
    }
    if (lensWindow != nullptr)
        lensWindow->setCovered (false);
    // Taking the focus back lets keys reach keyPressed again, unless a text editor holds the
    // focus.
    if (! textEditorHasFocus() && isShowing())
        grabKeyboardFocus();
}

bool VeskAudioProcessorEditor::textEditorHasFocus() const
{
    return dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr;
}

void VeskAudioProcessorEditor::stepPreset (int delta)
{
    if (! suspendTyping() || ! prepareControl (nullptr))
        return;
    // The weak reference is checked after the load so nothing runs on an editor deleted during it.
    juce::WeakReference<VeskAudioProcessorEditor> self (this);

    const auto items = vesk::ui::PresetCatalog::ordered();
    const auto state = audioProcessor.parameterTree.state;
    // target returns the index of the item that is delta steps from the current sound, or a
    // negative number when there is none.
    const auto index = vesk::ui::presetsteps::target (items, state.getProperty ("patchName", "Init").toString(),
                                                      state.getProperty ("patchPack", {}).toString(),
                                                      vesk::ui::PresetStore::currentIsUser (audioProcessor), delta);
    if (index < 0)
        return;
    const auto& item = items[(size_t) index];
    // Items with an element are applied directly with their pack id. Other items load from their
    // file.
    if (item.element != nullptr)
        audioProcessor.applyPresetElement (*item.element, item.packId);
    else
        vesk::ui::PresetStore::load (audioProcessor, item.file);

    if (self == nullptr)
        return;
    // As after a load from the library: the new sound's macro names show at once, not at the next refresh.
    refreshPresetTitle();
    refreshSillState();
    playPage.refreshMacros();
    if (library.isVisible())
        library.followCurrent();
}

void VeskAudioProcessorEditor::refreshPresetTitle()
{
    const auto state = audioProcessor.parameterTree.state;
    const auto name = state.getProperty ("patchName", "Init").toString();
    const auto pack = state.getProperty ("patchPack", {}).toString();
    const auto isUser = vesk::ui::PresetStore::currentIsUser (audioProcessor);
    auto& title = frame.header.title;
    // The sub-line changes only with the sound (a pack or user sound may share a factory sound's name), so the
    // refresh timer reads the preset lists only then.
    const auto sound = name + "\n" + pack + (isUser ? "\nuser" : "");
    if (sound == titleSound && title.subLine.isNotEmpty())
    {
        frame.macroRow.refresh();
        return;
    }
    titleSound = sound;
    const auto subLine = vesk::ui::presetsteps::subLine (name, pack, isUser);
    if (name != title.name || subLine != title.subLine)
    {
        title.name = name;
        title.subLine = subLine;
        // The description joins name and sub-line, or is the name alone when there is no sub-line.
        title.setDescription (subLine.isEmpty() ? name : name + ", " + subLine);
        title.repaint();
    }
    frame.macroRow.refresh();
}

void VeskAudioProcessorEditor::refreshContextMark()
{
    const auto wanted = vesk::ui::presetsteps::contextMark (currentPage, rawValue (audioProcessor, "drvOn"),
                                                            rawValue (audioProcessor, "drvLowKeep"));
    const auto& present = frame.keyBed.contextMark();
    // Presence and frequency decide whether the mark is set again. A label change at the same
    // frequency does not set it.
    if (wanted.has_value() == present.has_value() &&
        (! wanted || juce::approximatelyEqual (wanted->hz, present->frequencyHz)))
        return;
    if (wanted)
        frame.keyBed.setContextMark (vesk::ui::frame::KeyBed::ContextMark { wanted->hz, wanted->label });
    else
        frame.keyBed.setContextMark (std::nullopt);
}
