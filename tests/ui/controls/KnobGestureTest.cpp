// The art knob's gestures in a window of controls: one host gesture per action, at most one open
// across the window, the gate on every input, typing with its refusal text, cancelling when hidden,
// and knobs destroyed while gestures are being ended.
#include "KnobTestSupport.h"

#include "ui/controls/ParseLoose.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;

// Three knobs are placed side by side. The test interleaves a drag, a wheel burst and arrow-key
// steps across them, then checks that the host never saw two gestures open at once.
TEST (KnobGestures, AtMostOneGestureIsOpenAcrossTheWindow)
{
    KnobRig rig;
    auto& cutoff = rig.add (smallSpec ("flt1Cutoff"));
    auto reso = smallSpec ("flt1Reso");
    // Both rectangles are moved so that the dial stays 4 pixels to the right of the knob's edge,
    // as it is on the first knob, and the knobs do not overlap.
    reso.knobRect.setX (200);
    reso.dialRect.setX (204);
    auto& resoKnob = rig.add (reso);
    auto gainSpec = smallSpec ("outGain");
    gainSpec.knobRect.setX (300);
    gainSpec.dialRect.setX (304);
    auto& gain = rig.add (gainSpec);
    setPlain (rig.processor, "flt1Cutoff", 1000.0f);
    // The log is cleared after the setup write, so the expected shape starts with the first user
    // action.
    rig.log.clear();

    // A drag on one knob, a wheel burst on a second, an arrow-key burst on a third's value line, then
    // a drag on the first again: each start ends what was open before it begins.
    rig.press (cutoff, { 16, 16 }, leftButton);
    rig.drag (cutoff, { 16, 6 });
    rig.wheel (resoKnob, 0.5f);
    EXPECT_TRUE (gain.valueText->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    rig.drag (cutoff, { 16, 0 }); // the first drag was ended: its later motion is dropped
    rig.release (cutoff);
    rig.dragUp (cutoff, 5.0f);
    // The host prepares no control, which ends any burst that is still open. This is why
    // openGestures can be checked for 0 afterwards.
    rig.host.prepareControl (nullptr);

    // mostOpen is the log's highest count of simultaneously open gestures. A value of 1 shows that
    // each start ended the previous gesture before beginning its own.
    EXPECT_EQ (rig.log.mostOpen, 1);
    EXPECT_EQ (rig.log.openGestures(), 0);
    EXPECT_EQ (rig.log.faults, 0);
    // Each of the four actions gives exactly one begin, change and end, in the order the actions
    // happened. The second motion of the first drag adds no extra change, because its gesture had
    // already been ended.
    EXPECT_EQ (rig.log.shape(), "B flt1Cutoff, V flt1Cutoff, E flt1Cutoff, B flt1Reso, V flt1Reso, E flt1Reso, "
                                "B outGain, V outGain, E outGain, B flt1Cutoff, V flt1Cutoff, E flt1Cutoff");
}

// Each row makes one press that has to be refused. The test then checks that no value, gesture,
// cancel or host preparation follows from it.
TEST (KnobGestures, RefusedPressesStartNothingCancelNothingAndTheirDragsAreIgnored)
{
    struct Row
    {
        const char* what;
        int mods;
        bool held;    // the host holds the controls: wheel and keys refused too
        bool disable; // the knob's page is disabled: wheel and keys refused too
        juce::Point<float> at;
    };
    const Row rows[] = {
        { "right-click", rightButton, false, false, { 16, 16 } },
        { "both buttons", leftButton | rightButton, false, false, { 16, 16 } },
        { "middle button", middleButton, false, false, { 16, 16 } },
        { "controls held", leftButton, true, false, { 16, 16 } },
        { "page disabled", leftButton, false, true, { 16, 16 } },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        KnobRig rig;
        auto& knob = rig.add (smallSpec ("flt1Reso"));
        // A second control on the page counts its cancels. A refused press must not cancel other
        // controls the way a real start does.
        ProbeGroup other;
        rig.page.addAndMakeVisible (other);
        if (row.held)
            rig.host.holdControls (true);
        if (row.disable)
            rig.page.setEnabled (false);
        const float before = plainOf (rig.processor, "flt1Reso");
        rig.press (knob, row.at, row.mods);
        rig.drag (knob, { 16, 0 }, row.mods);
        rig.release (knob);
        // When the host holds the controls or the page is disabled, the wheel and the arrow keys
        // are refused as well. keyPressed returns false so that the key can go elsewhere.
        if (row.held || row.disable)
        {
            rig.wheel (knob, 0.5f);
            EXPECT_FALSE (knob.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
            EXPECT_FALSE (knob.slider->keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
        }
        EXPECT_EQ (plainOf (rig.processor, "flt1Reso"), before);
        EXPECT_EQ (rig.log.events.size(), 0u);
        EXPECT_EQ (other.cancels, 0);
        EXPECT_EQ (rig.host.prepareCalls, 0);
    }

    // The dial takes presses only inside its circle: the corners reach the page behind.
    KnobRig rig;
    auto& knob = rig.add (smallSpec ("flt1Reso"));
    // The slider has its centre at (16, 16): the centre and the top edge hit, while the corners
    // (1, 1) and (30, 30) miss.
    EXPECT_TRUE (knob.slider->hitTest (16, 16));
    EXPECT_TRUE (knob.slider->hitTest (16, 0));
    EXPECT_FALSE (knob.slider->hitTest (1, 1));
    EXPECT_FALSE (knob.slider->hitTest (30, 30));
    // The slider sits at (14, 20) inside the knob. A point one pixel into its corner therefore
    // reaches the page, while its centre reaches the slider.
    EXPECT_EQ (rig.page.getComponentAt (juce::Point<int> (knob.getX() + 14 + 1, knob.getY() + 20 + 1)), &rig.page);
    EXPECT_EQ (knob.getComponentAt (14 + 16, 20 + 16), knob.slider.get());

    // Arrow keys with Ctrl, Alt or Command are not the dial's; Shift steps finely.
    setPlain (rig.processor, "flt1Reso", 0.5f);
    for (int mods : { ctrlKey, altKey, commandKey })
        EXPECT_FALSE (knob.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey, mods, 0)));
    EXPECT_EQ (plainOf (rig.processor, "flt1Reso"), 0.5f);
    // A Shift step moves by the fine step of flt1Reso, so 0.5 becomes 0.51.
    EXPECT_TRUE (knob.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey, shiftKey, 0)));
    EXPECT_NEAR (plainOf (rig.processor, "flt1Reso"), 0.51f, 1.0e-5f);
    // Cancelling closes the gesture that the key step left open.
    knob.cancelInteraction();
}

// Each pass hides the knob in a different way in the middle of a drag. The gesture has to end at
// that moment, and the later motion, release and cancel must not end it a second time.
TEST (KnobGestures, HidingTheKnobMidDragEndsTheGestureExactlyOnce)
{
    for (int how = 0; how < 3; ++how)
    {
        SCOPED_TRACE (how == 0 ? "knob hidden" : how == 1 ? "slider hidden" : "page switched by the host");
        KnobRig rig;
        auto& knob = rig.add (smallSpec ("flt1Reso"));
        rig.press (knob, { 16, 16 }, leftButton);
        rig.drag (knob, { 16, 4 });
        EXPECT_EQ (rig.log.openGestures(), 1);
        if (how == 0)
            knob.setVisible (false);
        else if (how == 1)
            knob.slider->setVisible (false);
        else
        {
            rig.page.setVisible (false);
            // A page switch is modelled as hiding the page and then having the host prepare no
            // control.
            rig.host.prepareControl (nullptr);
        }
        EXPECT_EQ (rig.log.count ('E'), 1);
        rig.drag (knob, { 16, 0 });
        rig.release (knob);
        knob.cancelInteraction();
        EXPECT_EQ (rig.log.count ('B'), 1);
        EXPECT_EQ (rig.log.count ('E'), 1);
        EXPECT_EQ (rig.log.faults, 0);
    }
}

// Typing is checked on two knobs: gain uses the default texts, and cutoff uses its own format and
// parser. A refusal names the range in the same texts that the knob shows.
TEST (KnobGestures, TypingCommitsOneGestureOrRefusesWithTheRangeInTheProductsTexts)
{
    KnobRig rig;
    auto& gain = rig.add (smallSpec ("outGain", "Output"));
    auto cutoffSpec = smallSpec ("flt1Cutoff", "Cutoff");
    cutoffSpec.format = [] (float v) { return vesk::ui::format::hz (v); };
    cutoffSpec.parse = [] (const juce::String& t)
    { return vesk::ui::obj::fmt::parseLoose (t, 20.0f, 20000.0f, false, std::numeric_limits<float>::quiet_NaN()); };
    auto& cutoff = rig.add (cutoffSpec);

    struct Row
    {
        const char* what;
        KnobA* knob;
        const char* typed; // UTF-8
        bool accepted;
        float expected;
        const char* message; // UTF-8, when refused
    };
    // The typed minus is U+2212, and it is read as a sign. This is why "−61" is refused as below
    // −60 rather than taken as 61.
    const Row rows[] = {
        { "in range", &gain, "−6.5 dB", true, -6.5f, "" },
        { "above the range", &gain, "100", false, 0, "Invalid value. Enter −60.0 dB to 12.0 dB" },
        { "sign kept", &gain, "−61", false, 0, "Invalid value. Enter −60.0 dB to 12.0 dB" },
        { "no number", &gain, "loud", false, 0, "Invalid value. Enter −60.0 dB to 12.0 dB" },
        { "the knob's own parser", &cutoff, "2.5 kHz", true, 2500.0f, "" },
        { "the knob's own texts in the refusal", &cutoff, "30k", false, 0, "Invalid value. Enter 20.0 Hz to 20.0 kHz" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& line = *row.knob->valueText;
        const auto id = row.knob->spec.paramId;
        setPlain (rig.processor, id, id == "outGain" ? -3.0f : 1000.0f);
        const float before = plainOf (rig.processor, id);
        rig.log.clear();
        line.beginEdit();
        // An assertion is used here, because the rest of the row needs the box to be open.
        ASSERT_TRUE (line.editing);
        line.editor.setText (juce::String::fromUTF8 (row.typed));
        EXPECT_EQ (line.commitEdit(), row.accepted);
        if (row.accepted)
        {
            EXPECT_NEAR (plainOf (rig.processor, id), row.expected, 1.0e-3f * std::abs (row.expected));
            // An accepted value is exactly one gesture: a begin, a single change and an end.
            EXPECT_EQ (rig.log.shape(),
                       "B " + id.toStdString() + ", V " + id.toStdString() + ", E " + id.toStdString());
        }
        else
        {
            EXPECT_TRUE (line.showingError);
            EXPECT_EQ (line.getDescription().toStdString(), row.message);
            EXPECT_EQ (plainOf (rig.processor, id), before);
            EXPECT_EQ (rig.log.events.size(), 0u);
            row.knob->cancelInteraction(); // closes typing and the error
            EXPECT_FALSE (line.showingError);
        }
        EXPECT_FALSE (line.editing);
    }

    // The editing text of the knob's own format puts one space before every unit.
    auto phase = smallSpec ("osc1Phase");
    phase.format = [] (float v) { return vesk::ui::format::degrees (v); };
    phase.parse = [] (const juce::String& t)
    { return vesk::ui::obj::fmt::parseLoose (t, 0.0f, 360.0f, false, std::numeric_limits<float>::quiet_NaN()); };
    auto& phaseKnob = rig.add (phase);
    setPlain (rig.processor, "osc1Phase", 0.25f);
    // The phase is stored as a fraction of a turn, so 0.25 shows as 90 degrees, with one space
    // before the unit sign.
    EXPECT_EQ (phaseKnob.valueText->valueToText (0.25f).toStdString(), "90 °");

    // A press on the dial while typing closes the box without committing, then drags.
    setPlain (rig.processor, "outGain", -3.0f);
    gain.valueText->beginEdit();
    gain.valueText->editor.setText ("5");
    rig.log.clear();
    // The press closes the box without committing the typed 5. The following drag starts from −3
    // dB.
    rig.press (gain, { 16, 16 }, leftButton);
    EXPECT_FALSE (gain.valueText->editing);
    EXPECT_FALSE (gain.valueText->editor.isVisible());
    rig.drag (gain, { 16, 11 });
    rig.release (gain);
    // The drag moves up 5 pixels at 0.36 dB a pixel, so the value goes from −3 to −1.2. That
    // result is more than 0.15 away from any whole decibel, so it does not snap.
    EXPECT_NEAR (plainOf (rig.processor, "outGain"), -3.0f + 5 * 0.36f, 0.01f);
    EXPECT_EQ (rig.log.count ('B'), 1);

    // Opening the box asks the host to release the notes of computer-key typing first.
    const int before = rig.host.suspendCalls;
    // Return on the value line opens the box, and the host is asked to suspend computer-key note
    // input exactly once.
    EXPECT_TRUE (gain.valueText->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (rig.host.suspendCalls, before + 1);
    EXPECT_TRUE (gain.valueText->editing);
    gain.cancelInteraction();
    // When the host's answer says it is gone, beginEdit leaves the box closed.
    rig.host.suspendAnswersGone = true;
    gain.valueText->beginEdit();
    EXPECT_FALSE (gain.valueText->editing);
}

TEST (KnobGestures, TheValueLineReadsUnitsOfEveryKindOfParameter)
{
    VeskAudioProcessor processor;
    struct Row
    {
        const char* id;
        const char* typed; // UTF-8
        std::optional<float> expected;
    };
    // The rows cover off words, percentages, time in either unit, degrees, kilo-suffixes,
    // exponents, ratios and an empty text. The texts "off" on osc2Semi and the empty text have to
    // be refused.
    const Row rows[] = {
        { "lfo1Fade", "off", 0.0f },
        { "lfo1Fade", "OFF", 0.0f },
        { "osc2Semi", "off", std::nullopt },
        { "bassMonoHz", "Off", 0.0f },
        { "macro1", "50", 0.5f },
        { "macro1", "50%", 0.5f },
        { "macro1", "0.5", 0.5f },
        { "macro1", "1", 1.0f },
        { "macro1", "150", 1.5f },
        { "macro1", "−1", -0.01f },
        { "osc1Pan", "−25 %", -0.25f },
        { "revPreDelay", "0.02 s", 20.0f },
        { "revPreDelay", "20 ms", 20.0f },
        { "dlyTimeL", "1.50 s", 1500.0f },
        { "env1Attack", "250 ms", 0.25f },
        { "env1Attack", "1.5 s", 1.5f },
        { "osc1Phase", "90", 0.25f },
        { "osc1Phase", "90°", 0.25f },
        { "flt1Cutoff", "2.5k", 2500.0f },
        { "flt1Cutoff", "2.5 kHz", 2500.0f },
        { "flt1Cutoff", "440 Hz", 440.0f },
        { "flt1Cutoff", "1e3", 1000.0f },
        { "outGain", "−6.9 dB", -6.9f },
        { "osc2Semi", "−12 st", -12.0f },
        { "cmpRatio", "4.0:1", 4.0f },
        { "cmpRatio", "4", 4.0f },
        { "polyMax", "16", 16.0f },
        { "flt1Cutoff", "", std::nullopt },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (std::string (row.id) + " \"" + row.typed + "\"");
        const auto result =
            vesk::ui::parsePlainValue (parameterOf (processor, row.id), juce::String::fromUTF8 (row.typed));
        ASSERT_EQ (result.has_value(), row.expected.has_value());
        if (result.has_value())
        {
            // The tolerance is relative for values above 1, so the large frequencies and times are
            // not held to a fixed absolute error.
            EXPECT_NEAR (*result, *row.expected, 1.0e-5f * std::max (1.0f, std::abs (*row.expected)));
        }
    }
}

// Half the last digit a value text shows, in the parameter's own unit (and a hair for floats).
float displayTolerance (const juce::RangedAudioParameter& parameter, float value)
{
    const auto unit = vesk::ui::unitFor (parameter);
    const auto id = parameter.getParameterID();
    const float m = std::abs (value);
    // halfDigit returns the half-digit of the first bound that v lies below, and 0 when v lies
    // below none of them.
    const auto halfDigit = [] (float v, std::initializer_list<std::pair<float, float>> forms)
    {
        for (const auto& [below, half] : forms)
            if (v < below)
                return half;
        return 0.0f;
    };
    float half = 0.005f; // a percentage or two decimals
    // Two Hz parameters are shown in whole hertz. The others use a precision that depends on
    // magnitude: for example, 440 lies below 999.5 and gets 0.5.
    if (unit == "Hz")
        half = id == "bassMonoHz" || id == "drvLowKeep" ? 0.5f
                                                        : halfDigit (m, { { 9.995f, 0.005f },
                                                                          { 99.95f, 0.05f },
                                                                          { 999.5f, 0.5f },
                                                                          { 9995.0f, 5.0f },
                                                                          { 1.0e30f, 50.0f } });
    else if (unit == "s" || unit == "ms")
    {
        // Seconds are converted to milliseconds so that one table serves both units. For example,
        // 1.5 s becomes 1500 ms, which lies below 9995 and gives 5 ms, then 0.005 s.
        const float ms = unit == "s" ? m * 1000.0f : m;
        half = halfDigit (ms, { { 9.95f, 0.05f }, { 999.5f, 0.5f }, { 9995.0f, 5.0f }, { 1.0e30f, 50.0f } });
        if (unit == "s")
            half *= 0.001f;
    }
    else if (unit == "dB" || unit == "ct" || unit == "st" || unit == "oct" || unit == ":1")
        half = 0.05f;
    else if (unit.isNotEmpty())
        half = 0.5f / 360.0f; // a phase in whole degrees
    else if (parameter.getNormalisableRange().interval >= 1.0f)
        half = 0.0f;
    // The small tolerance that scales with magnitude covers float rounding in the parse.
    return half + 1.0e-6f * std::max (1.0f, m);
}

// Every ranged, non-choice parameter is formatted at six points of its range and then parsed back.
// The value read has to match what the text shows, and a second round trip has to give the same
// value exactly.
TEST (KnobGestures, EveryValueTextAKnobWritesReadsBackToTheSameValue)
{
    VeskAudioProcessor processor;
    int checked = 0;
    for (auto* p : processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter == nullptr || dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
            continue;
        const auto& range = parameter->getNormalisableRange();
        for (float proportion : { 0.0f, 0.013f, 0.25f, 0.5f, 0.77f, 1.0f })
        {
            // The sample is snapped to a legal value first, so that whole-number and stepped
            // parameters are tested at values they can actually hold.
            const float value = range.snapToLegalValue (range.convertFrom0to1 (proportion));
            const auto text = vesk::ui::formatValue (*parameter, value);
            SCOPED_TRACE (parameter->getParameterID().toStdString() + " " + text.toStdString());
            const auto back = vesk::ui::parsePlainValue (*parameter, text);
            ASSERT_TRUE (back.has_value());
            // The value read is the one the text shows: within half its last digit of the value, or
            // the off position for an off word...
            if (text == "Off")
                EXPECT_EQ (*back, 0.0f);
            else
                EXPECT_NEAR (*back, value, displayTolerance (*parameter, value));
            // ...and showing it again reads back exactly to it.
            EXPECT_EQ (vesk::ui::parsePlainValue (*parameter, vesk::ui::formatValue (*parameter, *back)), back);
            ++checked;
        }
    }
    // The checked count has to exceed 1000. With six points per parameter, this shows that the
    // loop reached well over a hundred parameters and did not skip most of them.
    EXPECT_GT (checked, 1000);
}

TEST (KnobGestures, KnobsDestroyedWhileGesturesEndAreNeverTouchedAgain)
{
    {
        // The host's cancel for a press on one knob makes the owner destroy that same knob.
        KnobRig rig;
        auto& first = rig.add (smallSpec ("flt1Cutoff"));
        rig.add (smallSpec ("flt1Reso"));
        // The wheel leaves a cutoff burst open. Pressing the second knob makes the host end that
        // burst, and the handler destroys the pressed knob while its own mouseDown is still
        // running.
        rig.wheel (first, 0.5f);
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "E flt1Cutoff")
                rig.knobs[1].reset();
        };
        auto* pressed = rig.knobs[1].get();
        pressed->slider->mouseDown (pressOn (*pressed->slider, { 16, 16 }, leftButton, 1, rig.tick()));
        // The pressed knob is gone and never began its own gesture. The pointer is kept only for
        // the call and is not used afterwards.
        EXPECT_EQ (rig.knobs[1], nullptr);
        EXPECT_EQ (rig.log.count ('B', "flt1Reso"), 0);
        EXPECT_EQ (rig.log.faults, 0);
    }
    {
        // A knob's own wheel burst ends in a cancel and the host's end callback destroys the knob.
        KnobRig rig;
        rig.add (smallSpec ("flt1Cutoff"));
        rig.wheel (*rig.knobs[0], 0.5f);
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "E flt1Cutoff")
                rig.knobs[0].reset();
        };
        // Preparing no control cancels the open wheel burst. The end callback then destroys the
        // knob that owns it, and exactly one end is logged.
        rig.host.prepareControl (nullptr);
        EXPECT_EQ (rig.knobs[0], nullptr);
        EXPECT_EQ (rig.log.count ('E'), 1);
    }
    {
        // The value line's step burst ends the same way.
        KnobRig rig;
        rig.add (smallSpec ("outGain"));
        EXPECT_TRUE (rig.knobs[0]->valueText->keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "E outGain")
                rig.knobs[0].reset();
        };
        rig.host.prepareControl (nullptr);
        EXPECT_EQ (rig.knobs[0], nullptr);
        EXPECT_EQ (rig.log.count ('E'), 1);
    }
    {
        // One knob's cancel destroys a neighbour that the host has yet to reach.
        KnobRig rig;
        rig.add (smallSpec ("flt1Cutoff"));
        rig.add (smallSpec ("flt1Reso"));
        rig.wheel (*rig.knobs[0], 0.5f);
        rig.log.onEvent = [&] (const std::string& e)
        {
            if (e == "E flt1Cutoff")
                rig.knobs[1].reset();
        };
        // Cancelling the first knob destroys the second before the host reaches it. The host must
        // then skip it without causing a fault.
        rig.host.prepareControl (nullptr);
        EXPECT_EQ (rig.knobs[1], nullptr);
        EXPECT_EQ (rig.log.faults, 0);
    }
    {
        // A knob destroyed mid-drag ends its gesture.
        KnobRig rig;
        rig.add (smallSpec ("flt1Reso"));
        rig.press (*rig.knobs[0], { 16, 16 }, leftButton);
        rig.drag (*rig.knobs[0], { 16, 4 });
        // Destroying the knob while it is mid-drag ends the open gesture, so none is left open.
        rig.knobs[0].reset();
        EXPECT_EQ (rig.log.count ('E'), 1);
        EXPECT_EQ (rig.log.openGestures(), 0);
    }
}

TEST (KnobGestures, TooltipsNamesAndAnUnknownParameter)
{
    KnobRig rig;
    auto& knob = rig.add (smallSpec ("flt1Cutoff", "Cutoff"));
#if JUCE_MAC
    // The reset modifier in the tooltip is named after the platform's command key.
    const char* reset = "Cmd";
#else
    const char* reset = "Ctrl";
#endif
    EXPECT_EQ (knob.valueText->getTooltip(),
               juce::String ("Cutoff\nClick to type a value. Wheel steps, Shift is fine, ") + reset + "-click resets.");
    EXPECT_EQ (knob.slider->getTooltip(), "Cutoff tip");
    EXPECT_EQ (knob.getName(), "flt1Cutoff");
    EXPECT_EQ (knob.valueText->getName(), "flt1Cutoff value");
    EXPECT_EQ (knob.getTitle(), "Cutoff");
    // The knob itself takes no clicks and only its children do. Presses therefore reach the slider
    // or the value line, or fall through the dial's corners to the page.
    bool takesClicks = true, childrenTakeClicks = false;
    knob.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (childrenTakeClicks);

#if ! JUCE_DEBUG // a debug build stops at the assertion
    auto& inert = rig.add (smallSpec ("noSuchParameter"));
    EXPECT_EQ (inert.slider, nullptr);
    EXPECT_EQ (inert.valueText, nullptr);
    inert.cancelInteraction();
    const auto picture = paintAt (inert, 1.0f);
    EXPECT_TRUE (picture.isValid());
#endif
}
} // namespace
