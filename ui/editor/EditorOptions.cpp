// The editor's options menu, performance controls and update notice.
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

void VeskAudioProcessorEditor::installPerformanceControls()
{
    animated = { nullptr, nullptr, nullptr };
    refreshSillState();
}

bool VeskAudioProcessorEditor::chordGlideRule (bool switchOn)
{
    auto* polyGlide = audioProcessor.parameterTree.getParameter ("polyGlide");
    auto* glideTime = audioProcessor.parameterTree.getParameter ("glideTime");
    if (polyGlide == nullptr || glideTime == nullptr || ! switchOn)
        return false;
    if (glideTime->convertFrom0to1 (glideTime->getValue()) > 0.0005f)
        return false;
    // Chord Glide without a glide time would do nothing audible: give it one, undone together with the switch.
    audioProcessor.undoManager.beginNewTransaction ("Chord Glide on");
    polyGlide->beginChangeGesture();
    glideTime->beginChangeGesture();
    polyGlide->setValueNotifyingHost (1.0f);
    glideTime->setValueNotifyingHost (glideTime->convertTo0to1 (0.18f));
    glideTime->endChangeGesture();
    polyGlide->endChangeGesture();
    return true;
}

juce::PopupMenu VeskAudioProcessorEditor::buildOptionsMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("OPTIONS");
    tooltips.addOptionsSection (menu, true);
    juce::Component::SafePointer<VeskAudioProcessorEditor> self (this);
    tooltips.addShortcutsItem (menu,
                               [self]
                               {
                                   if (self != nullptr)
                                       self->showShortcutSheet();
                               });
    menu.addSeparator();
    menu.addItem (juce::String::fromUTF8 ("Anneal from audio\xe2\x80\xa6"),
                  [self]
                  {
                      if (self != nullptr)
                          self->openAnneal();
                  });
    return menu;
}

void VeskAudioProcessorEditor::showOptionsMenu()
{
    if (! prepareControl (nullptr))
        return;
    buildOptionsMenu().showMenuAsync (juce::PopupMenu::Options().withMinimumWidth (200).withTargetComponent (this));
}

void VeskAudioProcessorEditor::openAnneal()
{
    if (! suspendTyping() || ! prepareControl (nullptr))
        return;
    annealPanel.setVisible (true);
    annealPanel.toFront (false);
}

vesk::ui::UpdateLink::State VeskAudioProcessorEditor::updateNoticeState() const
{
    if (updateLink == nullptr)
        return {};
    return updateLink->state();
}

juce::PopupMenu VeskAudioProcessorEditor::buildUpdateMenu()
{
    juce::PopupMenu menu;
    if (updateLink == nullptr)
        return menu;
    juce::Component::SafePointer<VeskAudioProcessorEditor> self (this);
    menu.addItem ("Download " + updateLink->latest(),
                  [self]
                  {
                      if (self != nullptr && self->updateLink != nullptr)
                          self->updateLink->download();
                  });
    menu.addItem ("Later",
                  [self]
                  {
                      if (self != nullptr && self->updateLink != nullptr)
                          self->updateLink->later();
                  });
    return menu;
}
