// The preset library: the overlay over the window's body in which sounds are browsed, auditioned, loaded and
// saved.
#pragma once

#include "presets/Sound.h"
#include "ui/controls/Interaction.h"
#include "ui/pages/LensView.h"

#include <functional>
#include <optional>

class VeskAudioProcessor;

namespace vesk::ui::library
{
// Built hidden by the editor on its processor; the editor opens and closes it over the body.
class LibraryView : public juce::Component, public InteractionGroup
{
public:
    explicit LibraryView (VeskAudioProcessor& processor);
    ~LibraryView() override;

    // Called after every sound the view loads into the processor.
    std::function<void()> onSoundLoaded;
    // Called after a double-click on a row (outside its star) once the row's load was tried.
    std::function<void()> onCloseRequest;

    // Prepares the view for showing: the library read anew, the current sound selected, the focus on the list.
    void open();
    // Selects the current sound in the list without loading anything.
    void followCurrent();
    // The sound that matches the processor's "patchName" and "patchPack", if the list holds it.
    std::optional<Sound> current() const;
    // Selects and loads the sound `delta` rows on (clamped); false when the list is empty.
    bool step (int delta);
    // Relabels the view's macro knobs.
    void refreshMacros();

    void cancelInteraction() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The field the Save key focuses.
    juce::TextEditor nameField;
    glass::LensView lens;

private:
    VeskAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (LibraryView)
};
} // namespace vesk::ui::library
