// Typed value entry: typing, checking and applying a value, reset clicks, wheel and arrow steps.
#include "toolkit/ParameterValueEntry.h"

#include "toolkit/BrandFont.h"
#include "toolkit/HostModifiers.h"
#include "toolkit/NumberParse.h"

#include <cmath>
#include <limits>

namespace tessel2::ui
{
namespace
{
// Colour for the frame in boxed mode and the outline otherwise while a typed text stands rejected;
// in paint it wins over the focus and hover colours.
const juce::Colour errorColour { 0xffff8677 };

// mouseDown drops these presses before anything else, so they neither open the editor nor reset
// the value.
bool isSecondaryPress (const juce::ModifierKeys& mods) noexcept
{
#if JUCE_MAC || JUCE_IOS
    return mods.isRightButtonDown() || mods.isCtrlDown();
#else
    return mods.isRightButtonDown(); // Control is the Command key here: a Control-click resets
#endif
}

// Equal within float precision: the host stores normalised values as floats.
bool sameNormalisedValue (float a, float b) noexcept
{
    // Two finite values match when their gap is at most the smallest normal float, or at most
    // float epsilon times the larger magnitude. For example, 0.5 and 0.50000003 differ by about
    // 3e-8, under 1.19e-7 × 0.5, so they count as equal.
    if (std::isfinite (a) && std::isfinite (b))
    {
        const float difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
    // Outside the finite case a NaN never matches, even itself, and an infinity matches only the
    // same infinity.
    return ! std::isnan (a) && a == b;
}

// Rounds the scaled layout sizes used by paint and resized, e.g. 9 × 1.25 = 11.25 gives 11.
int rounded (float x) { return juce::roundToInt (x); }
} // namespace

// Default texts go through the parameter's own getText on the normalised value (at most 64
// characters), and typed texts go through parseNumberWithSuffix.
ParameterValueEntry::ParameterValueEntry (juce::RangedAudioParameter& parameterToEdit, const juce::String& labelText,
                                          const juce::String& tooltip, juce::UndoManager* undo)
    : parameter (parameterToEdit)
    , undoManager (undo)
    , label (labelText)
    , valueToText ([this] (float value) { return parameter.getText (parameter.convertTo0to1 (value), 64); })
    , textToValue ([] (const juce::String& text) { return parseNumberWithSuffix (text, {}); })
    , attachment (
          parameterToEdit,
          [this] (float value)
          {
              // The only store of the displayed value; paint and beginEdit read it rather than the
              // parameter.
              shownValue = value;
              repaint();
          },
          undo)
{
    setName (label);
    setTitle (label);
    setWantsKeyboardFocus (true);
    setTooltip (tooltip);

    editor.setName (label + " exact value");
    editor.setFont (brandFont (14.0f * scale, false));
    editor.setJustification (juce::Justification::centredLeft);
    editor.setSelectAllWhenFocused (true);
    editor.setMultiLine (false, false);

    editor.onReturnKey = [this] { commitEdit(); };
    editor.onEscapeKey = [this] { cancelTyping(); };
    editor.onFocusLost = [this] { editorFocusLost(); };
    editor.onTextChange = [this]
    {
        if (showingError && editor.getText() != rejectedText)
            clearError();
        repaint();
    };

    addChildComponent (editor);
    // The begin callback is installed only with an undo manager and captures the manager pointer,
    // not the entry.
    coalescer.bind (&parameter);

    if (undoManager != nullptr)
    {
        coalescer.setBeginCallback ([manager = undoManager] { manager->beginNewTransaction ("Adjust value"); });
    }

    // Makes the attachment report the current value now, so shownValue is set before the first
    // paint.
    attachment.sendInitialUpdate();
    applyEditorColours();
}

ParameterValueEntry::~ParameterValueEntry()
{
    // With editing cleared, a commit reached through any later focus change returns at once.
    editing = false;
    editor.onFocusLost = nullptr; // destroying the focused editor must not commit
    // Ends any gesture the coalescer still holds before the entry goes away.
    coalescer.endNow();
}

bool ParameterValueEntry::isEnabledWithAncestors() const
{
    // False as soon as this component or any parent up the chain reports itself disabled.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

// An empty gate allows everything. Callers ask again after each call out, because the call may
// have changed the gate's answer.
bool ParameterValueEntry::gateAllows() const { return ! canInteract || canInteract(); }

void ParameterValueEntry::applyEditorColours()
{
    editor.setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    editor.setColour (juce::TextEditor::textColourId, textColour);
    // The outlines are transparent because paint draws the entry's own frame around the editor.
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::highlightColourId, accentColour.withAlpha ((juce::uint8) 0x4c));
}

void ParameterValueEntry::setColours (juce::Colour background, juce::Colour text, juce::Colour accent)
{
    backgroundColour = background;
    textColour = text;
    accentColour = accent;
    applyEditorColours();
    repaint();
}

void ParameterValueEntry::setValueTextFunctions (std::function<juce::String (float)> toText,
                                                 std::function<std::optional<float> (const juce::String&)> toValue)
{
    // Closing typing first keeps an open text from being parsed by the new function while
    // editStartText still comes from the old formatter.
    cancelTyping();
    valueToText = std::move (toText);
    textToValue = std::move (toValue);
    repaint();
}

void ParameterValueEntry::cancelTyping()
{
    editing = false; // first, so the focus loss of the hidden editor commits nothing
    clearError();
    editor.setVisible (false);
    repaint();
}

void ParameterValueEntry::clearError()
{
    // resized runs only when the error state actually changes, because an untitled entry's editor
    // gives up width to the mark only while an error shows.
    const bool wasShowing = showingError;
    showingError = false;
    rejectedText.clear();
    setDescription ({});
    // Puts the entry's own tooltip back in place of the error message.
    editor.setTooltip (getTooltip());
    if (wasShowing)
        resized();
}

bool ParameterValueEntry::prepareGesture()
{
    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    if (onPrepareGesture)
    {
        // The callback is copied before it runs, so it survives even if the call deletes the entry
        // that owns it. The SafePointer then reports that deletion.
        auto callback = onPrepareGesture;
        callback();
    }
    if (alive == nullptr)
        return false;
    return gateAllows();
}

void ParameterValueEntry::beginEdit()
{
    // Typing is refused while disabled, while already typing, or while the gate is closed.
    // prepareGesture then checks the gate again.
    if (! isEnabledWithAncestors() || editing || ! gateAllows())
        return;
    if (! prepareGesture())
        return;

    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    // Ends a pending wheel or arrow gesture before typing starts. Ending it reaches the host,
    // which may delete the entry or change the gate, so both are checked again.
    coalescer.endNow();
    if (alive == nullptr || ! gateAllows())
        return;

    clearError();
    editing = true;
    // commitEdit compares against this text to tell an untouched editor from a typed change.
    editStartText = valueToText (shownValue);
    editor.setText (editStartText, false);
    editor.setVisible (true);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

bool ParameterValueEntry::commitEdit()
{
    if (! editing)
        return true;

    const auto text = editor.getText();
    // The comparison is on text only, so retyping the same characters also counts as unchanged.
    if (text == editStartText)
    {
        cancelTyping(); // nothing applied, not even a value that moved since typing began
        return true;
    }

    // A closed gate leaves the editor open with its text, and the caller sees false.
    if (! gateAllows())
        return false;

    const auto& range = parameter.getNormalisableRange();
    const auto typed = textToValue ? textToValue (text) : std::nullopt;
    // The typed value must parse, be finite and lie within the range, ends included. With a range
    // of 0 to 100, "150" is rejected and the message reads "Invalid value. Enter 0 to 100", as
    // valueToText formats the two ends.
    const bool valid = typed.has_value() && std::isfinite (*typed) && range.start <= *typed && *typed <= range.end;

    if (! valid)
    {
        showingError = true;
        // Kept so that onTextChange clears the error only once the text differs from the rejected
        // one.
        rejectedText = text;
        const auto message = "Invalid value. Enter " + valueToText (range.start) + " to " + valueToText (range.end);
        editor.setTooltip (message);
        setDescription (message);
        // Narrows the editor so an untitled entry has room for the "!" mark.
        resized();
        repaint();
        return false;
    }

    // A value in range is snapped to the range's steps; with an interval of 1, a typed 12.4
    // becomes 12.
    const float value = range.snapToLegalValue (*typed);
    // editing is cleared before the editor hides, so the hidden editor's focus loss cannot commit
    // a second time.
    editing = false;
    clearError();
    editor.setVisible (false);

    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    // Skipped when the snapped value equals the shown one; completeGesture also skips a value
    // already within float precision of the parameter's.
    if (value != shownValue)
        completeGesture (parameter, undoManager, value, alive);
    if (alive != nullptr)
        repaint();
    return true;
}

void ParameterValueEntry::completeGesture (juce::RangedAudioParameter& param, juce::UndoManager* undo, float plainValue,
                                           juce::Component::SafePointer<ParameterValueEntry> entry)
{
    // Works in the normalised 0 to 1 space, which the host stores.
    const float target = param.convertTo0to1 (plainValue);
    const float current = param.getValue();
    if (sameNormalisedValue (target, current))
        return;

    // A fresh transaction before the change makes this value its own undo step.
    if (undo != nullptr)
        undo->beginNewTransaction();

    if (entry == nullptr)
        return;
    // beginChangeGesture reaches the host, which may delete the entry, so the value is sent only
    // while the entry is still alive.
    param.beginChangeGesture();
    if (entry != nullptr)
        param.setValueNotifyingHost (target);
    param.endChangeGesture(); // also when the entry died after the begin
}

void ParameterValueEntry::closeGestureAndRepaint()
{
    // Runs on mouse exit, focus loss and disabling; ending the gesture may delete the entry, so
    // the repaint needs it alive.
    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    coalescer.endNow();
    if (alive != nullptr)
        repaint();
}

void ParameterValueEntry::editorFocusLost()
{
    if (! editing)
        return;
    if (editor.getText() != editStartText && ! gateAllows())
        return; // stays open: the text is kept until the gate lets it through

    // commitEdit can delete the entry through the host, hence the pointer check before cancelling.
    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    if (! commitEdit() && alive != nullptr)
        cancelTyping(); // a rejected text is dropped when focus leaves
}

void ParameterValueEntry::mouseEnter (const juce::MouseEvent&) { repaint(); }

void ParameterValueEntry::mouseExit (const juce::MouseEvent&) { closeGestureAndRepaint(); }

void ParameterValueEntry::focusGained (FocusChangeType) { repaint(); }

void ParameterValueEntry::focusLost (FocusChangeType) { closeGestureAndRepaint(); }

void ParameterValueEntry::enablementChanged()
{
    if (isEnabled())
    {
        repaint();
        return;
    }
    // Disabling drops typed text without applying it, then ends any pending step gesture.
    cancelTyping();
    closeGestureAndRepaint();
}

void ParameterValueEntry::mouseDown (const juce::MouseEvent& e)
{
    // Secondary presses, disabled entries and a closed gate do nothing at all.
    if (! isEnabledWithAncestors() || isSecondaryPress (e.mods) || ! gateAllows())
        return;

    // Whether a click resets is judged from its modifiers together with the host's modifier state.
    // Any other primary click opens typing.
    if (! isResetClick (e.mods, hostModifiers()))
    {
        beginEdit();
        return;
    }

    if (! prepareGesture())
        return;
    juce::Component::SafePointer<ParameterValueEntry> alive (this);
    // Reset drops typed text and ends a pending step gesture first. Either step may delete the
    // entry or close the gate, so both are checked before the default is applied.
    cancelTyping();
    coalescer.endNow();
    if (alive == nullptr || ! gateAllows())
        return;
    // The default is stored normalised; it is turned into a plain value here and back again in
    // completeGesture.
    completeGesture (parameter, undoManager, parameter.convertFrom0to1 (parameter.getDefaultValue()), alive);
}

void ParameterValueEntry::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel does nothing while typing or while a mouse button is held.
    if (! isEnabledWithAncestors() || editing || e.mods.isAnyMouseButtonDown() || ! gateAllows())
        return;

    // Turns wheel travel, with its timing, into whole steps.
    const int steps = wheelStepper.step (wheel, e.eventTime);
    if (steps == 0)
    {
        coalescer.state().extendOpenGesture(); // trackpad travel short of a step keeps the gesture
        return;
    }

    // Shift asks the coalescer for fine steps.
    const bool fine = e.mods.isShiftDown();
    if (prepareGesture())
        coalescer.stepBy (steps, feel, fine);
}

bool ParameterValueEntry::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabledWithAncestors())
        return false;

    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey && editing)
    {
        cancelTyping();
        return true;
    }
    // Return always opens typing and is always consumed; beginEdit ignores it when typing is
    // already open.
    if (code == juce::KeyPress::returnKey)
    {
        beginEdit();
        return true;
    }

    // Any modifier other than Shift lets an arrow pass on; for example, Ctrl+Up returns false so a
    // parent can handle it.
    const int otherModifiers = key.getModifiers().getRawFlags() & ~juce::ModifierKeys::shiftModifier;
    int dir = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        dir = 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        dir = -1;
    if (otherModifiers != 0 || dir == 0)
        return false;

    const bool fine = key.getModifiers().isShiftDown();
    // The gate is checked first so a closed gate never runs the preparation callback.
    if (gateAllows() && prepareGesture())
        coalescer.stepBy (dir, feel, fine);
    return true; // a refused arrow is still this entry's key
}

void ParameterValueEntry::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // Counting child focus makes the open editor's focus show as this entry's.
    const bool focused = hasKeyboardFocus (true);
    const bool enabled = isEnabledWithAncestors();

    if (boxed)
    {
        // The half-pixel inset puts the one-pixel lines on pixel centres. The inner lines start
        // 4.5 in to stay clear of the rounded corners.
        const juce::Rectangle<float> box (0.5f, 0.5f, w - 1.0f, h - 1.0f);
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x47));
        g.drawLine (4.5f, 1.5f, w - 4.5f, 1.5f);
        g.setColour (textColour.withAlpha ((juce::uint8) 0x0d));
        g.drawLine (4.5f, h - 1.5f, w - 4.5f, h - 1.5f);

        // The frame colour goes by priority: error, then focus, then a stronger alpha under the
        // mouse than at rest.
        juce::Colour frame = textColour.withAlpha ((juce::uint8) (isMouseOver (true) ? 0x73 : 0x29));
        if (showingError)
            frame = errorColour;
        else if (focused)
            frame = accentColour;
        g.setColour (frame);
        g.drawRoundedRectangle (box, 4.0f, focused || showingError ? 1.4f : 1.0f);
    }
    else if (focused || showingError)
    {
        g.setColour (showingError ? errorColour : accentColour.withAlpha ((juce::uint8) 0xcc));
        g.drawRoundedRectangle (juce::Rectangle<float> (2.0f, 2.0f, w - 4.0f, h - 4.0f), 3.0f, 1.0f);
    }

    auto content = getLocalBounds().reduced (rounded (9.0f * scale), rounded (4.0f * scale));
    auto valueBand = content;
    juce::Rectangle<int> titleBand;
    if (titled)
        titleBand = valueBand.removeFromTop (std::min (valueBand.getHeight(), rounded (14.0f * scale)));

    // Room set aside for the "!" mark: in the title band when titled, so the value keeps full
    // width, and otherwise at the value's right end, as resized also allows.
    const int markWidth = rounded (16.0f * scale);
    if (titled)
    {
        g.setColour (textColour.withAlpha ((juce::uint8) (enabled ? 0xa6 : 0x4c)));
        g.setFont (brandFont (10.0f * scale, false).withExtraKerningFactor (0.06f));
        auto titleArea = titleBand;
        if (showingError)
            titleArea.removeFromRight (markWidth);
        g.drawText (label.toUpperCase(), titleArea, juce::Justification::centredLeft, false);
    }

    if (showingError)
    {
        auto markBand = titled ? titleBand : content;
        const auto mark = markBand.removeFromRight (std::min (content.getWidth(), rounded (14.0f * scale)));
        g.setColour (textColour);
        g.setFont (brandFont (12.0f * scale, false));
        g.drawText ("!", mark, juce::Justification::centred, false);
    }

    // While typing, the editor covers the value, so its text is not drawn.
    if (! editing)
    {
        auto valueArea = valueBand;
        if (showingError && ! titled)
            valueArea.removeFromRight (markWidth);
        g.setColour (enabled ? textColour : textColour.withAlpha ((juce::uint8) 0x66));
        g.setFont (brandFont (14.0f * scale, false));
        g.drawText (valueToText (shownValue), valueArea, valueJustification, false);
    }
}

void ParameterValueEntry::resized()
{
    // The editor is inset by 5 and 3 scaled and sits below a 15-row title. For example, at scale 1
    // a titled 120 × 40 entry gets an editor at (5, 18) of 110 × 19.
    const int insetX = rounded (5.0f * scale);
    const int insetY = rounded (3.0f * scale);
    const int top = titled ? rounded (15.0f * scale) : 0;
    const int mark = showingError && ! titled ? rounded (16.0f * scale) : 0;
    editor.setBounds (insetX, top + insetY, std::max (0, getWidth() - 2 * insetX - mark),
                      std::max (0, getHeight() - 2 * insetY - top));
}
} // namespace tessel2::ui
