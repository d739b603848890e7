// The editor's options menu, performance controls and update notice.
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/KnobA.h"
#include "ui/controls/SlideSelector.h"
#include "ui/controls/SwitchKey.h"
#include "ui/editor/PerformanceText.h"
#include "ui/editor/Theme.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

// Builds the sill's glide knob, curve and mode selectors and two switches, the four macro knobs
// and the output knob from specs in design pixels. Each control goes into its frame slot, which
// takes ownership, and raw pointers are kept for later refreshes and ticks.
void VeskAudioProcessorEditor::installPerformanceControls()
{
    using vesk::ui::obj::KnobA;
    using vesk::ui::obj::SlideSelector;
    using vesk::ui::obj::SwitchKey;
    using Slot = vesk::ui::frame::Sill::Slot;
    auto& tree = audioProcessor.parameterTree;
    auto& sill = frame.sill;

    KnobA::Spec glide;
    glide.paramId = "glideTime";
    glide.label = "Glide";
    glide.tooltip = "Glide\nHow long a note takes to slide to the next, 0 to 5 s. Mono and Legato glide; Chord Glide "
                    "uses it too.";
    glide.size = KnobA::Size::small;
    glide.knobRect = { 1140, 504, 54, 54 };
    glide.dialRect = { 1147, 511, 40, 40 };
    glide.valueRect = { 1204, 507, 52, 16 };
    glide.labelRect = { 1204, 523, 52, 14 };
    glide.valueJustification = glide.labelJustification = juce::Justification::left;
    glide.dragPixels = 160.0f;
    // Up to 0.0005 counts as off. chordGlideRule uses the same bound to decide that no glide time
    // is set.
    glide.offZone = std::make_pair (0.0, 0.0005);
    glide.isOff = [] (float v) { return vesk::ui::performance::glideIsOff (v); };
    glide.format = [] (float v) { return vesk::ui::performance::glideText (v); };
    glide.parse = [] (const juce::String& t) { return vesk::ui::performance::parseGlide (t); };
    glide.labelHeight = 11.0f;
    glide.labelColour = vesk::theme::textDim;
    auto glideControl = std::make_unique<KnobA> (tree, glide);
    glideKnob = glideControl.get();
    // The bounds are read before the move. Reading them in the same call as std::move would depend
    // on the unspecified order in which arguments are evaluated.
    const auto glideBounds = glideControl->bounds;
    sill.install (Slot::glideTime, std::move (glideControl), glideBounds);

    SlideSelector::Spec curve;
    curve.paramId = "glideCurve";
    curve.tooltip = "Glide curve\nLin: the pitch moves at an even speed. Exp: it leaves fast, then settles into the "
                    "note.";
    curve.words = { "Lin", "Exp" };
    // The curve's strip and label band share one rectangle, below the glide knob's value and
    // label.
    curve.strip = curve.labelBand = { 1204, 540, 52, 12 };
    auto curveControl = std::make_unique<SlideSelector> (tree, curve);
    const auto curveBounds = curveControl->bounds;
    sill.install (Slot::glideCurve, std::move (curveControl), curveBounds);

    SlideSelector::Spec mode;
    mode.paramId = "voiceMode";
    mode.tooltip = "Voice mode\nPoly plays chords. Mono and Legato play one note at a time; Legato slides between "
                   "overlapping notes.";
    mode.words = { "Poly", "Mono", "Legato" };
    mode.strip = { 648, 526, 192, 16 };
    mode.labelBand = { 648, 504, 192, 14 };
    auto modeControl = std::make_unique<SlideSelector> (tree, mode);
    voiceModeSelector = modeControl.get();
    // onChange re-runs refreshSillState so Chord Glide's dim and caption follow a mode change at
    // once, not at the next timer call.
    voiceModeSelector->onChange = [this] { refreshSillState(); };
    const auto modeBounds = modeControl->bounds;
    sill.install (Slot::voiceMode, std::move (modeControl), modeBounds);

    SwitchKey::Spec chord;
    chord.paramId = "polyGlide";
    chord.label = "Chord Glide";
    chord.tooltip = "Chord Glide\nIn Poly, every note of a new chord slides from the nearest note of the chord before. "
                    "Uses the Glide time.";
    chord.face = { 856, 504, 144, 32 };
    chord.captionRect = { 856, 538, 144, 14 };
    auto chordControl = std::make_unique<SwitchKey> (tree, chord);
    chordGlideKey = chordControl.get();
    chordGlideKey->onChange = [this] { refreshSillState(); };
    // chordGlideRule returns true only when it has set both parameters itself inside its own undo
    // transaction.
    chordGlideKey->onToggle = [this] (bool on) { return chordGlideRule (on); };
    const auto chordBounds = chordControl->bounds;
    sill.install (Slot::chordGlide, std::move (chordControl), chordBounds);

    SwitchKey::Spec clean;
    clean.paramId = "monoClean";
    clean.label = "Clean Legato";
    clean.tooltip = "Clean Legato\nA sounding voice keeps its phase and filter state on a slide or a re-attack, so "
                    "slides never click.";
    clean.face = { 1016, 506, 112, 28 };
    clean.captionRect = { 1016, 538, 112, 14 };
    auto cleanControl = std::make_unique<SwitchKey> (tree, clean);
    cleanLegatoKey = cleanControl.get();
    cleanLegatoKey->onChange = [this] { refreshSillState(); };
    const auto cleanBounds = cleanControl->bounds;
    sill.install (Slot::cleanLegato, std::move (cleanControl), cleanBounds);

    for (int i = 0; i < 4; ++i)
    {
        const auto n = juce::String (i + 1);
        // The macros sit 152 px apart: knobs at x 676, 828, 980 and 1132. Their 152-wide value and
        // label cells start at 648, so the cells touch.
        const auto x = 152 * i;
        KnobA::Spec macro;
        macro.paramId = "macro" + n;
        // This is only the starting label. refreshSillState replaces it whenever the macro row
        // names the macro differently.
        macro.label = frame.macroRow.macroName (i);
        macro.tooltip = "Macro " + n +
                        "\nOne knob that moves everything the sound routes to it, 0 to 100 %. Names come from the "
                        "preset; route it on the Motion page.";
        macro.size = KnobA::Size::macro;
        macro.knobRect = { 676 + x, 584, 96, 96 };
        macro.dialRect = { 684 + x, 592, 80, 80 };
        macro.valueRect = { 648 + x, 684, 152, 16 };
        macro.labelRect = { 648 + x, 564, 152, 16 };
        macro.dragPixels = 220.0f;
        macro.labelHeight = 13.0f;
        macro.labelColour = vesk::theme::textMid;
        macro.lensGain = 0.7f;
        // i is captured so each knob reads its own macro's routing every time it formats a value.
        macro.format = [this, i] (float v)
        { return vesk::ui::performance::macroText (v, frame.macroRow.routeTo (i).isValid()); };
        macro.parse = [] (const juce::String& t) { return vesk::ui::performance::parseMacro (t); };
        auto knob = std::make_unique<KnobA> (tree, macro);
        macroKnobs[(size_t) i] = knob.get();
        const auto knobBounds = knob->bounds;
        frame.macroRow.install (i, std::move (knob), knobBounds);
    }

    KnobA::Spec out;
    out.paramId = "outGain";
    out.label = "Out";
    out.tooltip = juce::String::fromUTF8 ("Out\nVesk's master output, \xe2\x88\x92"
                                          "60 to +12 dB. Wheel steps 0.5 dB; double-click for 0 dB.");
    out.size = KnobA::Size::secondary;
    out.dialRect = { 1160, 748, 48, 48 };
    out.valueRect = { 1152, 804, 72, 16 };
    out.labelRect = { 1152, 822, 72, 14 };
    out.valueJustification = out.labelJustification = juce::Justification::left;
    out.dragPixels = 200.0f;
    out.detents = { -12.0, -6.0, 0.0 };
    out.detentRadius = 0.3;
    out.marks = { { 0.0, "0" } };
    out.markRadius = 33.0f;
    out.format = [] (float v) { return vesk::ui::performance::outputText (v); };
    out.parse = [] (const juce::String& t) { return vesk::ui::performance::parseOutput (t); };
    out.labelHeight = 11.0f;
    out.labelColour = vesk::theme::textDim;
    auto outControl = std::make_unique<KnobA> (tree, out);
    outKnob = outControl.get();
    const auto outBounds = outControl->bounds;
    frame.outCheek.install (vesk::ui::frame::OutCheek::Slot::knob, std::move (outControl), outBounds);

    // Only these three sill controls are ticked by tickFrame. The knobs are not listed here.
    animated = { voiceModeSelector, chordGlideKey, cleanLegatoKey };
    // One pass now makes captions, dims and macro labels match the loaded state before the first
    // timer call.
    refreshSillState();
}

// Does nothing and returns false if either parameter is missing, the switch is going off, or the
// glide time is already above 0.0005. Otherwise one undo transaction turns polyGlide on and sets
// the glide time to 0.18, converted to the parameter's 0 to 1 range. polyGlide's gesture opens
// first and closes last, so the glide gesture nests inside it.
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
    // Menu items run after the menu closes, when the editor may already be gone. SafePointer turns
    // a deleted editor into null, so the lambdas do nothing then.
    juce::Component::SafePointer<VeskAudioProcessorEditor> self (this);
    tooltips.addShortcutsItem (menu,
                               [self]
                               {
                                   if (self != nullptr)
                                       self->showShortcutSheet();
                               });
    tuningTag.addMenuItems (menu);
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
    // showMenuAsync returns at once. The menu opens at the options key, at least 200 px wide.
    buildOptionsMenu().showMenuAsync (
        juce::PopupMenu::Options().withMinimumWidth (200).withTargetComponent (&frame.header.optionsKey));
}

void VeskAudioProcessorEditor::openAnneal()
{
    if (! suspendTyping() || ! prepareControl (nullptr))
        return;
    annealPanel.setVisible (true);
    // toFront(false) raises the panel without moving the keyboard focus to it.
    annealPanel.toFront (false);
}

vesk::ui::UpdateLink::State VeskAudioProcessorEditor::updateNoticeState() const
{
    // Without an update link, a default state is returned.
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
    // Both lambdas check the link again because it may be gone by the time an item runs.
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

void VeskAudioProcessorEditor::openUpdateChoices()
{
    // The open menu takes the keys and the mouse: a typed note or a drag running now would never see its end.
    if (! suspendTyping() || ! prepareControl (nullptr))
        return;
    auto menu = buildUpdateMenu();
    // When updateMenuShower is set it gets the menu instead of the popup opening at the notice.
    if (updateMenuShower)
    {
        updateMenuShower (menu);
        return;
    }
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&frame.header.notice));
}
