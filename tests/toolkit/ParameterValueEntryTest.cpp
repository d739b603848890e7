// Typed value entry: applying, rejecting and cancelling typed text, reset clicks, wheel and arrow
// bursts, and any text at all never reaching the parameter as a non-finite or out-of-range value.
#include "toolkit/ParameterValueEntry.h"
#include "toolkit/NumberParse.h"

#include "GestureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using tessel2::ui::ParameterValueEntry;
using Kind = RecordingParameter::Kind;

// The host records every value change as an undoable action, so the undo history shows how many
// transactions the entry opened and their names.
struct EntryRig
{
    // Builds the parameter with its default at the middle of the range, so a reset click returns
    // there: with { 0, 1 } and start 0.2 the default is 0.5, and with { -24, 24 } it is 0. Only
    // then is it moved to `start`.
    explicit EntryRig (bool withUndo = true, juce::NormalisableRange<float> range = { 0.0f, 1.0f }, float start = 0.5f)
        : parameter ("e", range, range.convertFrom0to1 (0.5f))
    {
        // `setValueNotifyingHost` takes a normalised value, so `start` is converted first; with {
        // 0, 10 } a start of 5 becomes 0.5.
        parameter.setValueNotifyingHost (range.convertTo0to1 (start));
        // Clears the log after the setup change, so each test's `shape()` shows only what the
        // entry itself did.
        parameter.clearLog();
        // With `withUndo` false the entry gets no undo manager. The default true hands it `undo`,
        // whose history the tests read back.
        entry =
            std::make_unique<ParameterValueEntry> (parameter, "Cutoff", "Type a cutoff", withUndo ? &undo : nullptr);
        // Gives the entry a size so the fixed mouse position (40, 20) used by `event` lies inside
        // it.
        entry->setBounds (0, 0, 120, 40);
        // Drives the wheel coalescer from the manual clock, so idle timeouts depend only on
        // `advanceSeconds` and `setFrameSeconds`, not on real time.
        entry->coalescer.setClock (clock);
        // Each value event performs one `NoteValue`. The number and names of the undo transactions
        // therefore show how many gestures the entry opened and what it called them.
        parameter.onEvent = [this] (const RecordingParameter::Event& e)
        {
            if (e.kind == Kind::value)
                undo.perform (new NoteValue());
            if (hook)
            {
                // The hook runs through a copy, so the callable stays alive even if it replaces
                // `rig.hook` while running.
                auto h = hook;
                h (e);
            }
        };
    }

    // Opens typing the same way on every call, then replaces the editor text without a
    // notification and runs `onTextChange` by hand. Error clearing and similar logic therefore
    // runs at once instead of on a later message.
    void type (const juce::String& text)
    {
        // `beginEdit` comes first so the new text replaces whatever the editor showed on opening.
        entry->beginEdit();
        entry->editor.setText (text, false);
        if (entry->editor.onTextChange)
            entry->editor.onTextChange(); // the editor reports changes asynchronously
    }
    // Calls the editor's callback directly instead of sending a real key event; `loseFocus` below
    // does the same for focus loss.
    void pressReturn() { entry->editor.onReturnKey(); }
    void loseFocus() { entry->editor.onFocusLost(); }
    // Stamps the event with the manual clock in milliseconds (frameSeconds 1.25 gives time 1250),
    // so the entry and the coalescer see the same time. It reads `*entry`, so it must be called
    // while the entry exists.
    juce::MouseEvent event (int mods) const
    {
        return mouseEvent (*entry, { 40, 20 }, juce::ModifierKeys (mods),
                           juce::Time ((juce::int64) (clock.frameSeconds() * 1000.0)));
    }
    // `smooth` true builds a trackpad-style event instead of a whole wheel notch.
    void wheel (float delta, int mods = 0, bool smooth = false)
    {
        entry->mouseWheelMove (event (mods), notch (delta, smooth));
    }
    // Builds the expected rejection text from the entry's own formatter at both range ends. With
    // the dB functions of the -24..24 test it becomes the tooltip checked there.
    juce::String invalidMessage() const
    {
        const auto& range = parameter.getNormalisableRange();
        return "Invalid value. Enter " + entry->valueToText (range.start) + " to " + entry->valueToText (range.end);
    }
    // Steps a simulated 60 ms timer anchored at `timerStartMs`, calling `timerCallback` at each
    // tick until the gesture closes. It returns that tick's time in ms, or -1 if the timer stops
    // first or 1000 ticks pass. Example: start 0 and clock at 200 ms skip ticks 60, 120 and 180,
    // so the first callback runs at 240.
    double runTimerUntilEnd (double timerStartMs)
    {
        const double present = clock.frameSeconds() * 1000.0;
        auto& state = entry->coalescer.state();
        for (int k = 1; k <= 1000 && state.isTimerRunning(); ++k)
        {
            // Ticks already in the past are skipped so the clock never moves backward.
            if (timerStartMs + 60.0 * k < present)
                continue;
            clock.setFrameSeconds ((timerStartMs + 60.0 * k) / 1000.0);
            state.timerCallback();
            if (! state.gestureOpen)
                return clock.frameSeconds() * 1000.0;
        }
        return -1.0;
    }

    ManualClock clock;
    RecordingParameter parameter;
    juce::UndoManager undo;
    // Declared after the clock, parameter and undo manager, so it is destroyed before everything
    // it refers to.
    std::unique_ptr<ParameterValueEntry> entry;
    // An extra per-test reaction to parameter events, run after the undo recording.
    std::function<void (const RecordingParameter::Event&)> hook;
};

// Return on typed text is expected to produce exactly begin, value and end, a single undo
// transaction, and a closed, hidden editor.
TEST (ParameterValueEntry, ATypedValueIsOneCompleteGestureAndOneUndoStep)
{
    EntryRig rig;
    rig.type ("0.75");
    EXPECT_TRUE (rig.entry->editing);
    rig.pressReturn();
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.75f);
    EXPECT_FLOAT_EQ (rig.entry->shownValue, 0.75f);
    EXPECT_FALSE (rig.entry->editing);
    EXPECT_FALSE (rig.entry->editor.isVisible());
    EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 1);
}

// The typed text is compared with the text the entry opened with, not with the parameter's current
// value. Automation moving the value to 0.9 therefore does not turn the untouched text into an
// edit.
TEST (ParameterValueEntry, TheUnchangedTextAppliesNothingEvenAfterTheValueMoved)
{
    EntryRig rig;
    // This is the same text the entry showed for 0.5 when it opened.
    rig.type (rig.entry->valueToText (0.5f));
    rig.parameter.setValueNotifyingHost (0.9f); // automation while typing
    rig.parameter.clearLog();
    rig.pressReturn();
    EXPECT_EQ (rig.parameter.shape(), "");
    EXPECT_FALSE (rig.entry->editing);
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.9f);
}

TEST (ParameterValueEntry, AnOutOfRangeValueShowsTheMessageAndKeepsTheEditorOpen)
{
    EntryRig rig;
    // With the default functions both ends are the parameter's own texts.
    ASSERT_EQ (rig.invalidMessage(),
               "Invalid value. Enter " + rig.parameter.textOf (0.0f) + " to " + rig.parameter.textOf (1.0f));
    // 1.5 lies above the 0..1 range, so it is rejected without touching the parameter. The editor
    // stays open, the text is kept as `rejectedText`, and both tooltip and description carry the
    // message.
    rig.type ("1.5");
    EXPECT_FALSE (rig.entry->commitEdit());
    EXPECT_TRUE (rig.entry->editing);
    EXPECT_TRUE (rig.entry->showingError);
    EXPECT_EQ (rig.entry->rejectedText, "1.5");
    EXPECT_EQ (rig.entry->editor.getTooltip(), rig.invalidMessage());
    EXPECT_EQ (rig.entry->getDescription(), rig.invalidMessage());
    EXPECT_EQ (rig.parameter.shape(), "");

    // Editing the text away from the rejected one removes the error at once.
    rig.entry->editor.setText ("1.", false);
    // "1." differs from the rejected "1.5", so the error clears. The tooltip returns to the hint
    // passed at construction, and the description becomes empty.
    rig.entry->editor.onTextChange();
    EXPECT_FALSE (rig.entry->showingError);
    EXPECT_EQ (rig.entry->editor.getTooltip(), "Type a cutoff");
    EXPECT_EQ (rig.entry->getDescription(), "");
    EXPECT_TRUE (rig.entry->editing);
}

TEST (ParameterValueEntry, TheMessageUsesTheOwnersValueText)
{
    // Range -24..24 starting at 0, with custom formatting and a suffix-aware parser installed
    // below.
    EntryRig rig (true, { -24.0f, 24.0f }, 0.0f);
    rig.entry->setValueTextFunctions (
        [] (float v) {
            return (v < 0 ? juce::String::fromUTF8 ("\xe2\x88\x92") : juce::String()) + juce::String (std::abs (v), 1) +
                   " dB";
        },
        [] (const juce::String& t) { return tessel2::ui::parseNumberWithSuffix (t, "dB"); });
    // -30 is rejected as below -24; the minus sign is not lost to the parser.
    rig.type ("-30 dB"); // the sign is kept: below the range, not 30
    EXPECT_FALSE (rig.entry->commitEdit());
    EXPECT_EQ (rig.entry->editor.getTooltip(), juce::String::fromUTF8 ("Invalid value. Enter \xe2\x88\x92"
                                                                       "24.0 dB to 24.0 dB"));
    // An exponent and a differently cased unit still parse here, giving -15 within range.
    rig.entry->editor.setText ("-1.5e1 DB", false);
    EXPECT_TRUE (rig.entry->commitEdit());
    EXPECT_FLOAT_EQ (rig.parameter.plain(), -15.0f);
}

// Escape always drops the text. Focus loss commits valid text but silently drops rejected or
// unreadable text, with no error left showing. Only a closed gate keeps typing alive across focus
// loss.
TEST (ParameterValueEntry, EscapeAndFocusLossFollowTheCancelRules)
{
    struct Case
    {
        const char* what;
        const char* text;
        // Selects which of the three actions ends typing, and for focus loss whether the gate is
        // closed.
        int how; // 0 Escape in the editor, 1 Escape to the entry, 2 focus loss, 3 focus loss, gate closed
        bool stillEditing;
        const char* expectedShape;
        float expectedValue;
    };
    const Case cases[] = {
        { "escape in the editor drops the text", "0.8", 0, false, "", 0.5f },
        { "escape to the entry drops the text", "0.8", 1, false, "", 0.5f },
        { "focus loss commits a valid text", "0.8", 2, false, "BVE", 0.8f },
        { "focus loss drops a rejected text", "7", 2, false, "", 0.5f },
        { "focus loss drops unreadable text", "abc", 2, false, "", 0.5f },
        { "focus loss with the gate closed keeps typing", "0.8", 3, true, "", 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EntryRig rig;
        bool gateOpen = true;
        // `canInteract` is the gate; the lambda reads the local flag, so the test can close it
        // later.
        rig.entry->canInteract = [&gateOpen] { return gateOpen; };
        rig.type (c.text);
        if (c.how == 0)
            rig.entry->editor.onEscapeKey();
        else if (c.how == 1)
            EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        else
        {
            // The gate closes only in case 3, just before focus is lost.
            gateOpen = c.how != 3;
            rig.loseFocus();
        }
        EXPECT_EQ (rig.entry->editing, c.stillEditing);
        EXPECT_EQ (rig.entry->editor.isVisible(), c.stillEditing);
        EXPECT_FALSE (rig.entry->showingError);
        EXPECT_EQ (rig.parameter.shape(), c.expectedShape);
        EXPECT_FLOAT_EQ (rig.parameter.plain(), c.expectedValue);
    }
}

// With the gate closed, Return neither applies nor reports an error and keeps the text. The same
// text then applies once the gate reopens.
TEST (ParameterValueEntry, TheGateKeepsATextWaitingOnReturn)
{
    EntryRig rig;
    bool gateOpen = true;
    rig.entry->canInteract = [&gateOpen] { return gateOpen; };
    rig.type ("0.25");
    gateOpen = false;
    EXPECT_FALSE (rig.entry->commitEdit());
    EXPECT_TRUE (rig.entry->editing);
    EXPECT_FALSE (rig.entry->showingError);
    gateOpen = true;
    EXPECT_TRUE (rig.entry->commitEdit());
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.25f);
}

TEST (ParameterValueEntry, TheDefaultParserTrimsAndTheSuffixParserCutsItsUnit)
{
    {
        EntryRig rig;
        // Opens typing and then swaps the editor text without a notification. The commit reads the
        // editor's text at that moment, and the default parser trims the spaces around 0.25.
        rig.type (" 0.5 ");
        rig.entry->editor.setText (" 0.25 ", false);
        EXPECT_TRUE (rig.entry->commitEdit());
        EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.25f);
        // The default parser does not accept a unit suffix, so "0.5%" is rejected.
        rig.type ("0.5%");
        EXPECT_FALSE (rig.entry->commitEdit());
    }
    {
        // Range 0..100 with a formatter and parser that both use a " %" suffix.
        EntryRig rig (true, { 0.0f, 100.0f }, 10.0f);
        rig.entry->setValueTextFunctions ([] (float v) { return juce::String (v, 0) + " %"; },
                                          [] (const juce::String& t)
                                          { return tessel2::ui::parseNumberWithSuffix (t, "%"); });
        rig.type ("50 %");
        EXPECT_TRUE (rig.entry->commitEdit());
        EXPECT_FLOAT_EQ (rig.parameter.plain(), 50.0f);
    }
}

TEST (ParameterValueEntry, CommittingTheCurrentValueMakesNoGesture)
{
    EntryRig rig;
    // This text rounds to the same float as the shown 0.5. The commit succeeds but sends nothing.
    rig.type ("0.5000000001"); // equal to the shown value as a float
    EXPECT_TRUE (rig.entry->commitEdit());
    EXPECT_EQ (rig.parameter.shape(), "");

    // Within float epsilon of the normalised value: still no gesture.
    ParameterValueEntry::completeGesture (rig.parameter, &rig.undo, 0.50000003f, rig.entry.get());
    EXPECT_EQ (rig.parameter.shape(), "");
    EXPECT_EQ (rig.undo.getUndoDescriptions().size(), 0);
}

TEST (ParameterValueEntry, TypedValuesLandOnTheRangesLegalValues)
{
    // Interval 0.5 on 0..10. 3.3 is 6.6 intervals from the start, which rounds to 7, so the value
    // lands on 3.5.
    EntryRig rig (true, { 0.0f, 10.0f, 0.5f }, 5.0f);
    rig.type ("3.3");
    EXPECT_TRUE (rig.entry->commitEdit());
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 3.5f);
}

// The wheel leaves a gesture open (begin, value). A left click with command first ends it. The
// default is then set in its own begin, value, end, giving two undo transactions, one of them
// "Adjust value".
TEST (ParameterValueEntry, AResetClickEndsTheWheelGestureThenSetsTheDefaultInOneUndoStep)
{
    EntryRig rig (true, { 0.0f, 1.0f }, 0.2f);
    rig.wheel (0.5f);
    EXPECT_EQ (rig.parameter.shape(), "BV");
    rig.entry->mouseDown (rig.event (left | command));
    EXPECT_EQ (rig.parameter.shape(), "BVEBVE");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
    const auto descriptions = rig.undo.getUndoDescriptions();
    ASSERT_EQ (descriptions.size(), 2);
    EXPECT_TRUE (descriptions.contains ("Adjust value"));
    // Neither step opens a gesture inside another, so the parameter's nesting counter stays at
    // zero.
    EXPECT_EQ (rig.parameter.nestingFaults, 0);
}

// A reset click while typing discards the typed 0.9 and applies only the default 0.5.
TEST (ParameterValueEntry, AResetClickWhileTypingDropsTheText)
{
    EntryRig rig (true, { 0.0f, 1.0f }, 0.2f);
    rig.type ("0.9");
    rig.entry->mouseDown (rig.event (left | command));
    EXPECT_FALSE (rig.entry->editing);
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
}

// Left, middle and shift clicks open typing, but a right click does not. Command-shift is not a
// reset click, so it opens typing too. No press sends anything to the parameter.
TEST (ParameterValueEntry, PressesOpenTypingOrAreIgnored)
{
    struct Case
    {
        const char* what;
        int mods;
        bool opens;
    };
    const Case cases[] = {
        { "left click", left, true },
        { "middle click", juce::ModifierKeys::middleButtonModifier, true },
        { "right click", right, false },
        { "shift click", left | shift, true },
        { "command-shift click is no reset", left | command | shift, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EntryRig rig;
        rig.entry->mouseDown (rig.event (c.mods));
        EXPECT_EQ (rig.entry->editing, c.opens);
        EXPECT_EQ (rig.parameter.shape(), "");
    }
}

// Five notches 50 ms apart move 0.5 to 0.75, which is 0.05 per notch, all inside one gesture with
// one value event each. The gesture ends either on the idle timer or at once when the mouse
// leaves. Either way it is one "Adjust value" transaction.
TEST (ParameterValueEntry, FiveWheelNotchesAreOneAdjustValueGesture)
{
    struct Case
    {
        const char* what;
        bool leaveEarly;
    };
    for (const auto& c : { Case { "ended by the idle timer", false }, Case { "ended when the mouse leaves", true } })
    {
        SCOPED_TRACE (c.what);
        EntryRig rig;
        const double start = rig.clock.frameSeconds() * 1000.0;
        for (int i = 0; i < 5; ++i)
        {
            if (i > 0)
                rig.clock.advanceSeconds (50e-3);
            rig.wheel (0.5f);
        }
        EXPECT_EQ (rig.parameter.shape(), "BVVVVV");
        EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.75f);
        if (c.leaveEarly)
        {
            rig.entry->mouseExit (rig.event (0));
        }
        else
        {
            const double lastNotch = rig.clock.frameSeconds() * 1000.0;
            // The timer grid is anchored at the first notch. With the last notch 200 ms later, the
            // ticks at 60, 120 and 180 are skipped, and the end is expected 400 to 460 ms after
            // that notch.
            const double endedAt = rig.runTimerUntilEnd (start);
            EXPECT_GE (endedAt - lastNotch, 400.0);
            EXPECT_LT (endedAt - lastNotch, 460.0);
        }
        EXPECT_EQ (rig.parameter.shape(), "BVVVVVE");
        EXPECT_EQ (rig.undo.getUndoDescriptions(), juce::StringArray ("Adjust value"));
    }
}

// Trackpad deltas of 0.07 and then three of 0.01 come 300 ms apart, with a timer callback in each
// gap. Gaps this short keep the gesture open, and the whole burst yields only a single value
// event.
TEST (ParameterValueEntry, TrackpadTravelShortOfAStepKeepsTheGestureOpen)
{
    EntryRig rig;
    const double start = rig.clock.frameSeconds() * 1000.0;
    rig.wheel (0.07f, 0, true);
    for (int i = 0; i < 3; ++i)
    {
        rig.clock.advanceSeconds (300e-3);
        rig.entry->coalescer.state().timerCallback();
        rig.wheel (0.01f, 0, true);
    }
    EXPECT_TRUE (rig.entry->coalescer.state().gestureOpen);
    rig.runTimerUntilEnd (start);
    EXPECT_EQ (rig.parameter.shape(), "BVE");
}

// Plain and shift arrows are consumed and step the value: the two presses net +0.04 from 0.5.
// Command-up, a letter, and Escape while not typing are passed on. The arrow gesture stays open
// until `closeGestureAndRepaint` ends it.
TEST (ParameterValueEntry, ArrowKeysStepAndOtherKeysPassOn)
{
    EntryRig rig;
    EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::leftKey, juce::ModifierKeys (shift), 0)));
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.54f);
    EXPECT_FALSE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys (command), 0)));
    EXPECT_FALSE (rig.entry->keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (rig.parameter.shape(), "BVV");
    rig.entry->closeGestureAndRepaint();
    EXPECT_EQ (rig.parameter.shape(), "BVVE");
}

// A disabled entry passes Return on. A closed gate consumes Return and arrows but does nothing. A
// null `canInteract` counts as allowed.
TEST (ParameterValueEntry, ReturnOpensTypingOnlyWhenEnabledAndAllowed)
{
    EntryRig rig;
    rig.entry->setEnabled (false);
    EXPECT_FALSE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (rig.entry->editing);

    rig.entry->setEnabled (true);
    rig.entry->canInteract = [] { return false; };
    EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (rig.entry->editing);
    EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::upKey))); // consumed, no step
    EXPECT_EQ (rig.parameter.shape(), "");

    rig.entry->canInteract = nullptr;
    EXPECT_TRUE (rig.entry->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (rig.entry->editing);
}

// Disabling ends an open wheel gesture, and wheel input while disabled sends nothing. Disabling
// while typing hides the editor without applying the text.
TEST (ParameterValueEntry, DisablingCancelsTypingAndEndsTheGesture)
{
    EntryRig rig;
    rig.wheel (0.5f);
    rig.entry->setEnabled (false);
    EXPECT_EQ (rig.parameter.shape(), "BVE");
    rig.wheel (0.5f);
    EXPECT_EQ (rig.parameter.shape(), "BVE");

    rig.entry->setEnabled (true);
    rig.type ("0.9");
    ASSERT_TRUE (rig.entry->editing);
    rig.entry->setEnabled (false);
    EXPECT_FALSE (rig.entry->editing);
    EXPECT_FALSE (rig.entry->editor.isVisible());
    EXPECT_EQ (rig.parameter.shape(), "BVE");
}

// No text, whatever the default or the owner's parser makes of it, may leave the parameter outside
// 0..1, non-finite, or inside an open gesture. A rejection must show the range message, and focus
// loss must then close the editor.
TEST (ParameterValueEntry, AnyTypedTextGivesTheMessageOrALegalFiniteValue)
{
    // Holds every control character from 1 to 31, used alone and after a valid number.
    juce::String controlCharacters;
    for (juce::juce_wchar c = 1; c < 32; ++c)
        controlCharacters += juce::String::charToString (c);
    const juce::String texts[] = {
        "",
        " ",
        "nan",
        "-nan",
        "inf",
        "1e999",
        "-1e999",
        "1e-999",
        "3.5e38",
        "-1",
        "1.0000001",
        "0x1p-1",
        "0.25" + controlCharacters,
        controlCharacters,
        juce::String::repeatedString ("9", 10000),
        juce::String::repeatedString ("0", 9999) + "1",
        "0." + juce::String::repeatedString ("3", 10000),
        juce::String::repeatedString ("\xe2\x88\x92", 3000),
        juce::String::fromUTF8 ("\xef\xbb\xbf"
                                "0.5"),
        juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"),
        "1,5",
        "0.5 0.5",
    };
    // The owner's parser may return anything at all; the entry still checks it.
    const std::optional<float> ownerResults[] = { std::nullopt,
                                                  std::numeric_limits<float>::quiet_NaN(),
                                                  std::numeric_limits<float>::infinity(),
                                                  -std::numeric_limits<float>::infinity(),
                                                  std::numeric_limits<float>::max(),
                                                  -0.0f,
                                                  std::numeric_limits<float>::denorm_min() };

    // The shared check for both loops. A value not applied still leaves the start value 0.3, which
    // is in range.
    auto check = [] (EntryRig& rig, const juce::String& text)
    {
        rig.type (text);
        const bool applied = rig.entry->commitEdit();
        const float value = rig.parameter.plain();
        EXPECT_TRUE (std::isfinite (value));
        EXPECT_GE (value, 0.0f);
        EXPECT_LE (value, 1.0f);
        if (! applied)
        {
            EXPECT_TRUE (rig.entry->showingError);
            EXPECT_EQ (rig.entry->editor.getTooltip(), rig.invalidMessage());
            rig.loseFocus();
            EXPECT_FALSE (rig.entry->editing);
        }
        EXPECT_FALSE (rig.parameter.gestureOpen());
        EXPECT_EQ (rig.parameter.nestingFaults, 0);
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString());
        EntryRig rig (true, { 0.0f, 1.0f }, 0.3f);
        check (rig, text);
    }
    for (const auto& result : ownerResults)
    {
        SCOPED_TRACE (result.has_value() ? juce::String (*result).toStdString() : "none");
        EntryRig rig (true, { 0.0f, 1.0f }, 0.3f);
        // The owner's parser ignores its input and returns the fixed result, so NaN, infinities,
        // the float maximum, -0 and the smallest denormal all reach the entry's own checks.
        rig.entry->setValueTextFunctions ([] (float v) { return juce::String (v); },
                                          [result] (const juce::String&) { return result; });
        rig.entry->editor.setText ("x", false);
        check (rig, "typed");
    }
}

// `onPrepareGesture` deletes the entry during each input. No input may touch the parameter after
// that.
TEST (ParameterValueEntry, ThePreparationMayDeleteTheEntry)
{
    struct Case
    {
        const char* what;
        int input; // 0 click, 1 reset click, 2 wheel, 3 arrow, 4 Return
    };
    const Case cases[] = { { "click", 0 }, { "reset click", 1 }, { "wheel", 2 }, { "arrow", 3 }, { "Return", 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EntryRig rig;
        // A raw pointer is kept because `rig.entry` is reset inside the callback.
        auto* entry = rig.entry.get();
        entry->onPrepareGesture = [&rig] { rig.entry.reset(); };
        // The event is built while the entry still exists, since `rig.event` reads `*rig.entry`.
        const auto event = rig.event (c.input == 1 ? left | command : left);
        if (c.input <= 1)
            entry->mouseDown (event);
        else if (c.input == 2)
            entry->mouseWheelMove (rig.event (0), notch (0.5f));
        else
            entry->keyPressed (juce::KeyPress (c.input == 3 ? juce::KeyPress::upKey : juce::KeyPress::returnKey));
        EXPECT_EQ (rig.entry, nullptr);
        EXPECT_EQ (rig.parameter.shape(), "");
    }
}

// The host callback destroys the entry at the chosen event. Every opened gesture must still be
// ended. When destruction happens inside the begin, the value is dropped, leaving begin and end.
TEST (ParameterValueEntry, DestroyingTheEntryInsideTheHostsCallbacksLeavesNothingOpen)
{
    struct Case
    {
        const char* what;
        int input; // 0 typed value, 1 reset click, 2 wheel
        Kind during;
        const char* expectedShape;
    };
    const Case cases[] = {
        { "typed value, inside the begin: the value is dropped, the end still comes", 0, Kind::begin, "BE" },
        { "typed value, inside the value", 0, Kind::value, "BVE" },
        { "typed value, inside the end", 0, Kind::end, "BVE" },
        { "reset click, inside the begin", 1, Kind::begin, "BE" },
        { "reset click, inside the value", 1, Kind::value, "BVE" },
        { "wheel, inside the begin", 2, Kind::begin, "BE" },
        { "wheel, inside the value", 2, Kind::value, "BVE" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EntryRig rig (true, { 0.0f, 1.0f }, 0.2f);
        rig.hook = [&rig, &c] (const RecordingParameter::Event& e)
        {
            if (e.kind == c.during)
                rig.entry.reset();
        };
        if (c.input == 0)
        {
            rig.type ("0.9");
            rig.entry->commitEdit();
        }
        else if (c.input == 1)
            rig.entry->mouseDown (rig.event (left | command));
        else
            rig.wheel (0.5f);
        // Closes any gesture left open if the entry survived the input; the next check requires
        // that it did not.
        if (rig.entry != nullptr)
            rig.entry->closeGestureAndRepaint();
        EXPECT_EQ (rig.entry, nullptr);
        EXPECT_EQ (rig.parameter.shape(), c.expectedShape);
        EXPECT_FALSE (rig.parameter.gestureOpen());
        EXPECT_EQ (rig.parameter.nestingFaults, 0);
    }
}

// Destroying the entry while typing discards the text and leaves the start value 0.5.
TEST (ParameterValueEntry, DestroyingTheEntryWhileTypingAppliesNothing)
{
    EntryRig rig;
    rig.type ("0.9");
    rig.entry.reset();
    EXPECT_EQ (rig.parameter.shape(), "");
    EXPECT_FLOAT_EQ (rig.parameter.plain(), 0.5f);
}
} // namespace
