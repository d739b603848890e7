// What the tests of the glass graphs share: a count of one parameter's host gestures and changes that also notes
// each change in the undo history, as a host with undo would.
#pragma once

#include "processor/VeskAudioProcessor.h"
#include "toolkit/GestureTestSupport.h"

namespace vesk::test
{
// The undo history then shows how many transactions a graph opened.
struct GestureCount : juce::AudioProcessorParameter::Listener
{
    GestureCount (VeskAudioProcessor& p, const char* id)
        : parameter (*p.parameterTree.getParameter (id))
        , undo (p.undoManager)
    {
        parameter.addListener (this);
    }
    ~GestureCount() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override
    {
        ++changes;
        undo.perform (new NoteValue());
    }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    juce::RangedAudioParameter& parameter;
    juce::UndoManager& undo;
    int begins = 0, ends = 0, changes = 0;
};
} // namespace vesk::test
