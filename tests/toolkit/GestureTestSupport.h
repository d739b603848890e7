// Test helpers for the toolkit's gesture tests: a parameter that records what a host sees, and
// synthetic mouse and wheel events.
#pragma once

#include "support/ManualClock.h"

#include <functional>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vesk::test
{
// A float parameter that records, as a host would, every gesture begin and end and every value it is
// given, and runs a hook from inside each of those calls (to end, rebind or destroy a control there).
class RecordingParameter : public juce::AudioParameterFloat, private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        begin,
        value,
        end
    };
    struct Event
    {
        Kind kind;
        float value; // normalised, for value events
    };

    RecordingParameter (const juce::String& id, juce::NormalisableRange<float> valueRange, float defaultValue)
        : juce::AudioParameterFloat (juce::ParameterID { id, 1 }, id, valueRange, defaultValue)
    {
        addListener (this);
    }
    ~RecordingParameter() override { removeListener (this); }

    int count (Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }
    int begins() const { return count (Kind::begin); }
    int ends() const { return count (Kind::end); }
    int values() const { return count (Kind::value); }
    bool gestureOpen() const { return open; }
    float normalised() const { return asParameter().getValue(); }
    float plain() const { return convertFrom0to1 (normalised()); }
    juce::String textOf (float normalisedValue) const { return asParameter().getText (normalisedValue, 64); }
    void clearLog()
    {
        events.clear();
        nestingFaults = 0;
    }

    // "B", "V", "E" per event: the shape of what the host saw.
    std::string shape() const
    {
        std::string s;
        for (const auto& e : events)
            s += e.kind == Kind::begin ? 'B' : e.kind == Kind::end ? 'E' : 'V';
        return s;
    }

    std::vector<Event> events;
    int nestingFaults = 0; // a begin inside a gesture, or an end outside one
    std::function<void (const Event&)> onEvent;

private:
    void parameterValueChanged (int, float newValue) override { record ({ Kind::value, newValue }); }
    void parameterGestureChanged (int, bool starting) override
    {
        if (starting == open)
            ++nestingFaults;
        open = starting;
        record ({ starting ? Kind::begin : Kind::end, 0.0f });
    }
    void record (const Event& e)
    {
        events.push_back (e);
        if (onEvent)
        {
            auto hook = onEvent;
            hook (e);
        }
    }

    const juce::AudioProcessorParameter& asParameter() const { return *this; }

    bool open = false;
};

// A host that records every value change as an undoable action, so the undo history shows how many
// transactions a control opened and their names.
struct NoteValue : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
};

inline juce::MouseEvent mouseEvent (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Time time = juce::Time (1000), int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, time, position, time, clicks,
                             false);
}

inline juce::MouseWheelDetails notch (float deltaY, bool smooth = false, float deltaX = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = deltaX;
    wheel.deltaY = deltaY;
    wheel.isReversed = reversed;
    wheel.isSmooth = smooth;
    wheel.isInertial = false;
    return wheel;
}

constexpr auto left = juce::ModifierKeys::leftButtonModifier;
constexpr auto right = juce::ModifierKeys::rightButtonModifier;
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto command = juce::ModifierKeys::commandModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;
} // namespace vesk::test
