// The art knob's feel on the processor's parameters: the grid by id and range, wheel and arrow steps,
// drag snapping to whole decibels and 0 dB, detents, the off zone and the reset value.
#include "KnobTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;
using Kind = tessel2::ui::FeelSpec::Kind;

// Reads each listed parameter from a real processor, so the expected feel follows the processor's
// actual ids and ranges rather than a copy of them. Rows with the same values are grouped by what
// they share: whole-number ranges step by 1, gain-like ranges snap to whole units with a 0.35 pull
// towards 0, and frequency-like ranges step multiplicatively from an origin of 440.
TEST (KnobFeel, FollowsTheParameterIdAndRange)
{
    VeskAudioProcessor processor;
    struct Row
    {
        const char* id;
        Kind kind;
        double step, fineStep, origin, fineDrag, snapStep, anchorRadius;
    };
    // These are the multiplicative steps the rows expect: 440 times semitone gives 466.1637…, and
    // 440 times tenth gives 442.5488…, which are the results the wheel test below expects from
    // 440.
    const double semitone = 1.0594630943592953, tenth = 1.0057929410678534;
    const Row rows[] = {
        { "polyMax", Kind::additive, 1, 1, 0, 1, 0, 0 }, // whole-number range, whatever its id
        { "osc1Oct", Kind::additive, 1, 1, 0, 1, 0, 0 }, //
        { "flt1Cutoff", Kind::multiplicative, semitone, tenth, 440, 0.1, 0, 0 },
        { "eqMidFreq", Kind::multiplicative, semitone, tenth, 440, 0.1, 0, 0 },
        { "lfo1RateHz", Kind::multiplicative, semitone, tenth, 440, 0.1, 0, 0 },
        { "noiseFiltFreq", Kind::multiplicative, semitone, tenth, 440, 0.1, 0, 0 },
        { "dlyHp", Kind::multiplicative, semitone, tenth, 440, 0.1, 0, 0 },
        { "outGain", Kind::additive, 0.5, 0.1, 0, 0.1, 1, 0.35 },
        { "utlGain", Kind::additive, 0.5, 0.1, 0, 0.1, 1, 0.35 },
        { "drvOutGain", Kind::additive, 0.5, 0.1, 0, 0.1, 1, 0.35 },
        { "eqLowGain", Kind::additive, 1, 0.1, 0, 0.1, 1, 0.35 },
        { "drvDrive", Kind::additive, 1, 0.1, 0, 0.1, 1, 0.35 },
        { "cmpThreshold", Kind::additive, 1, 0.1, 0, 0.1, 1, 0.35 },
        { "osc1UniDetune", Kind::additive, 10, 1, 0, 0.1, 0, 0 },
        { "osc2Fine", Kind::additive, 10, 1, 0, 0.1, 0, 0 },
        { "masterTune", Kind::additive, 10, 1, 0, 0.1, 0, 0 },
        { "cmpRatio", Kind::multiplicative, 1.12, 1.025, 1, 0.1, 0, 0 },
        { "env1Decay", Kind::multiplicative, 1.1, 1.02, 1, 0.1, 0, 0 }, // range starts above 0
        { "env1Attack", Kind::fraction, 0.05, 0.01, 0, 0.1, 0, 0 },     // range starts at 0
        { "cmpAttack", Kind::multiplicative, 1.1, 1.02, 1, 0.1, 0, 0 }, //
        { "dlyTimeL", Kind::multiplicative, 1.1, 1.02, 1, 0.1, 0, 0 },  //
        { "choRate", Kind::multiplicative, 1.1, 1.02, 1, 0.1, 0, 0 },   // ends with "Rate"
        { "pEnvDecay", Kind::multiplicative, 1.1, 1.02, 1, 0.1, 0, 0 }, //
        { "glideTime", Kind::fraction, 0.05, 0.01, 0, 0.1, 0, 0 },      // 0..5: starts at 0
        { "macro1", Kind::fraction, 0.05, 0.01, 0, 0.1, 0, 0 },
        { "flt1Reso", Kind::fraction, 0.05, 0.01, 0, 0.1, 0, 0 },
    };
    // Every row also has to meet the checks that do not vary by row: a snap tolerance of 0.15, a
    // detent value of 0 and a default value to reset to.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto feel = vesk::ui::obj::knobFeelFor (parameterOf (processor, row.id));
        EXPECT_EQ (feel.kind, row.kind);
        EXPECT_DOUBLE_EQ (feel.step, row.step);
        EXPECT_DOUBLE_EQ (feel.fineStep, row.fineStep);
        EXPECT_DOUBLE_EQ (feel.origin, row.origin);
        EXPECT_DOUBLE_EQ (feel.fineDragFactor, row.fineDrag);
        EXPECT_DOUBLE_EQ (feel.snapInterval, row.snapStep);
        EXPECT_DOUBLE_EQ (feel.snapTolerance, 0.15);
        EXPECT_DOUBLE_EQ (feel.detentValue, 0.0);
        EXPECT_DOUBLE_EQ (feel.detentRadius, row.anchorRadius);
        EXPECT_TRUE (feel.hasDefault);
    }
}

// Each row makes one coarse or fine step, from either the wheel or the up arrow, and checks both
// the slider and the value the processor holds. Steps land on grid lines of the step. For example,
// osc1UniDetune at 12 with a step of 10 goes to 20 rather than 22, and a fine step of 1 takes it
// to 13.
TEST (KnobFeel, WheelAndArrowStepsWalkTheGridOfTheParameter)
{
    struct Row
    {
        const char* id;
        float start;
        int mods;
        bool arrowKey;
        double expected;
    };
    // The lfo1RateHz row starts 6 octaves below 440, so it checks that the semitone grid anchored
    // at 440 still holds there: 466.16…/64.
    const Row rows[] = {
        { "flt1Cutoff", 440.0f, 0, false, 466.16376151808993 },
        { "flt1Cutoff", 440.0f, shiftKey, false, 442.54889409718533 },
        { "eqMidFreq", 440.0f, 0, true, 466.16376151808993 },
        { "lfo1RateHz", 440.0f / 64.0f, 0, false, 466.16376151808993 / 64.0 },
        { "polyMax", 16.0f, 0, false, 17.0 },
        { "outGain", -3.0f, 0, false, -2.5 },
        { "outGain", -3.0f, shiftKey, true, -2.9 },
        { "eqLowGain", 2.0f, 0, false, 3.0 },
        { "osc1UniDetune", 12.0f, 0, false, 20.0 },
        { "osc1UniDetune", 12.0f, shiftKey, false, 13.0 },
        { "env1Decay", 1.0f, 0, true, 1.1 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.id) + (row.mods != 0 ? " fine" : "") + (row.arrowKey ? " key" : " wheel"));
        KnobRig rig;
        auto& knob = rig.add (smallSpec (row.id));
        setPlain (rig.processor, row.id, row.start);
        // The log is cleared after setPlain, so that only the gesture of the step itself is
        // counted.
        rig.log.clear();
        if (row.arrowKey)
            EXPECT_TRUE (knob.slider->keyPressed (juce::KeyPress (juce::KeyPress::upKey, row.mods, 0)));
        else
            rig.wheel (knob, 0.5f, row.mods);
        // The host stores the value as a float.
        EXPECT_NEAR (knob.slider->getValue(), row.expected, 1.0e-6 * std::abs (row.expected) + 1.0e-6);
        // The tolerance is relative with a small absolute floor, because the processor keeps the
        // value as a float.
        EXPECT_NEAR (plainOf (rig.processor, row.id), row.expected, 1.0e-6 * std::abs (row.expected) + 1.0e-6);
        // The step stays open as a burst until it is cancelled. The count checks that follow then
        // see exactly one begin and one end for it.
        knob.cancelInteraction();
        EXPECT_EQ (rig.log.count ('B'), 1);
        EXPECT_EQ (rig.log.count ('E'), 1);
        EXPECT_EQ (rig.log.faults, 0);
    }
}

// The snapping rule is tested on snapValue directly, row by row, and then through real drags, a
// typed value and a fine wheel step.
TEST (KnobFeel, DragsSnapToWholeDecibelsToZeroToDetentsAndToTheOffPosition)
{
    KnobRig rig;
    auto& gain = rig.add (smallSpec ("outGain"));
    auto pan = smallSpec ("osc1Pan");
    pan.knobRect = {};
    // The pan knob gets a detent at 0 with a radius of 0.05, so a value within 0.05 of 0 pulls to
    // 0 during a coarse drag.
    pan.detents = { 0.0 };
    pan.detentRadius = 0.05;
    auto& panKnob = rig.add (pan);
    auto keep = smallSpec ("drvLowKeep");
    // Any value from 20 up to, but not including, 25 is moved to 20. The rows below show that this
    // happens even when not dragging.
    keep.offZone = std::make_pair (20.0, 25.0);
    auto& keepKnob = rig.add (keep);

    using Mode = juce::Slider::DragMode;
    struct Row
    {
        const char* what;
        KnobA* knob;
        double attempted;
        Mode mode;
        bool fine;
        double expected;
    };
    // Worked rows: 0.34 lies within 0.35 of 0 and becomes 0; 2.14 lies within 0.15 of 2 and
    // becomes 2; 2.2 lies 0.2 away from 2 and stays where it is.
    const Row rows[] = {
        { "0 dB within 0.35", &gain, 0.34, Mode::absoluteDrag, false, 0.0 },
        { "0 dB within 0.35 below", &gain, -0.3, Mode::absoluteDrag, false, 0.0 },
        { "not 0 dB from 0.36", &gain, -0.36, Mode::absoluteDrag, false, -0.36 },
        { "whole dB within 0.15", &gain, 2.14, Mode::absoluteDrag, false, 2.0 },
        { "no whole dB from 0.2", &gain, 2.2, Mode::absoluteDrag, false, 2.2 },
        { "fine drags do not snap", &gain, 0.1, Mode::absoluteDrag, true, 0.1 },
        { "outside a drag nothing snaps", &gain, 0.1, Mode::notDragging, false, 0.1 },
        { "the detent", &panKnob, 0.03, Mode::absoluteDrag, false, 0.0 },
        { "the detent from below", &panKnob, -0.05, Mode::absoluteDrag, false, 0.0 },
        { "outside the detent radius", &panKnob, 0.06, Mode::absoluteDrag, false, 0.06 },
        { "a fine drag passes the detent", &panKnob, 0.03, Mode::absoluteDrag, true, 0.03 },
        { "no detent outside a drag", &panKnob, 0.03, Mode::notDragging, false, 0.03 },
        { "off zone lands on its low end", &keepKnob, 22.0, Mode::absoluteDrag, false, 20.0 },
        { "off zone in every mode", &keepKnob, 24.9, Mode::notDragging, false, 20.0 },
        { "off zone ends before its high end", &keepKnob, 25.0, Mode::absoluteDrag, false, 25.0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // fineActive is set only for the row and then cleared, so that a fine row does not leak
        // into the rows that follow it.
        row.knob->slider->fineActive = row.fine;
        EXPECT_DOUBLE_EQ (row.knob->slider->snapValue (row.attempted, row.mode), row.expected);
        row.knob->slider->fineActive = false;
    }

    // Real drags: 72 dB over 200 pixels; 8 pixels up from −3 dB is −0.12 dB, which lands on 0 dB.
    setPlain (rig.processor, "outGain", -3.0f);
    rig.dragUp (gain, 8.0f);
    EXPECT_NEAR (plainOf (rig.processor, "outGain"), 0.0f, 1.0e-4f);
    // With Shift a travel moves a tenth as far and does not snap: 50 pixels move 1.8 dB.
    setPlain (rig.processor, "outGain", -3.0f);
    rig.dragUp (gain, 50.0f, shiftKey);
    EXPECT_NEAR (plainOf (rig.processor, "outGain"), -1.2f, 0.01f);
    // A drag from 1 Hz to about 22.5 Hz, inside the off zone, lands on 20 Hz.
    setPlain (rig.processor, "drvLowKeep", 1.0f);
    // The pixel distance is the normalised gap between 1 Hz and 22.5 Hz times the knob's
    // dragPixels. It is rounded to whole pixels, so the drag ends near 22.5 Hz, inside the off
    // zone, and then lands on 20 Hz.
    const auto& keepRange = parameterOf (rig.processor, "drvLowKeep").getNormalisableRange();
    rig.dragUp (keepKnob,
                std::round ((keepRange.convertTo0to1 (22.5f) - keepRange.convertTo0to1 (1.0f)) * keep.dragPixels));
    EXPECT_NEAR (plainOf (rig.processor, "drvLowKeep"), 20.0f, 1.0e-3f);
    // A typed value goes through the value line, which knows no off zone.
    keepKnob.valueText->beginEdit();
    keepKnob.valueText->editor.setText ("22");
    // The value 22 is accepted and kept as 22, even though it lies inside the 20–25 off zone.
    EXPECT_TRUE (keepKnob.valueText->commitEdit());
    EXPECT_NEAR (plainOf (rig.processor, "drvLowKeep"), 22.0f, 1.0e-3f);

    // A fine wheel step lands on its grid line even next to a detent.
    setPlain (rig.processor, "osc1Pan", 0.06f);
    // A fine step from 0.06 lands on 0.04. That value lies within the 0.05 detent radius around 0,
    // yet the wheel does not pull it to 0 the way a drag would.
    rig.wheel (panKnob, -0.5f, shiftKey);
    EXPECT_NEAR (plainOf (rig.processor, "osc1Pan"), 0.04f, 1.0e-5f);
    panKnob.cancelInteraction();
    EXPECT_EQ (rig.log.faults, 0);
}

TEST (KnobFeel, DoubleClicksAndResetClicksReturnToTheDefaultAndAltClicksDrag)
{
    KnobRig rig;
    auto& cutoff = rig.add (smallSpec ("flt1Cutoff"));
    struct Row
    {
        const char* what;
        int mods;
        int clicks;
        bool onValueLine;
        bool resets;
    };
    // Alt-click and Shift-Command-click start a drag rather than a reset. A plain click on the
    // value line resets nothing.
    const Row rows[] = {
        { "double-click on the dial", leftButton, 2, false, true },
        { "Command-click on the dial", leftButton | commandKey, 1, false, true },
        { "Alt-click on the dial", leftButton | altKey, 1, false, false },
        { "Shift-Command-click on the dial", leftButton | commandKey | shiftKey, 1, false, false },
        { "Command-click on the value line", leftButton | commandKey, 1, true, true },
        { "plain click on the value line", leftButton, 1, true, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        setPlain (rig.processor, "flt1Cutoff", 440.0f);
        rig.log.clear();
        // The same point (16, 7) is used on whichever component the row targets. rig.tick() gives
        // each press its own time.
        const auto event = pressOn (row.onValueLine ? (juce::Component&) *cutoff.valueText : *cutoff.slider, { 16, 7 },
                                    row.mods, row.clicks, rig.tick());
        if (row.onValueLine)
            cutoff.valueText->mouseDown (event);
        else if (row.clicks == 2)
            cutoff.slider->mouseDoubleClick (event);
        else
            cutoff.slider->mouseDown (event);
        rig.release (cutoff);
        cutoff.cancelInteraction();
        EXPECT_EQ (std::abs (plainOf (rig.processor, "flt1Cutoff") - 20000.0f) < 0.5f, row.resets);
        // A dial press opens a gesture whether it resets or drags. The value line opens one only
        // when it resets, and every gesture that is opened has to be closed again.
        EXPECT_EQ (rig.log.count ('B'), row.resets ? 1 : (row.onValueLine ? 0 : 1));
        EXPECT_EQ (rig.log.count ('E'), rig.log.count ('B'));
    }
}
} // namespace
