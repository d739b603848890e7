// Shared pieces of the control kit's tests: the real processor, a log of what a host sees of its
// parameters, a cancellable probe group and synthetic mouse events.
#pragma once

#include "processor/VeskAudioProcessor.h"
#include "toolkit/GestureTestSupport.h"
#include "ui/controls/Interaction.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vesk::test
{
constexpr int leftButton = juce::ModifierKeys::leftButtonModifier;
constexpr int rightButton = juce::ModifierKeys::rightButtonModifier;
constexpr int middleButton = juce::ModifierKeys::middleButtonModifier;
constexpr int shiftKey = juce::ModifierKeys::shiftModifier;
constexpr int ctrlKey = juce::ModifierKeys::ctrlModifier;
constexpr int altKey = juce::ModifierKeys::altModifier;
constexpr int commandKey = juce::ModifierKeys::commandModifier;

inline juce::RangedAudioParameter& parameterOf (VeskAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *parameter;
}

inline float plainOf (VeskAudioProcessor& processor, const juce::String& id)
{
    auto& p = parameterOf (processor, id);
    return p.convertFrom0to1 (p.getValue());
}

inline void setPlain (VeskAudioProcessor& processor, const juce::String& id, float plain)
{
    auto& p = parameterOf (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (plain));
}

// What a host sees of every parameter of a processor: gesture begins and ends and value changes, in
// order, as "B id", "V id" and "E id"; and the most gestures that were ever open at once.
class HostLog : private juce::AudioProcessorParameter::Listener
{
public:
    explicit HostLog (VeskAudioProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~HostLog() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void clear()
    {
        events.clear();
        faults = 0;
        mostOpen = (int) open.size();
    }
    int count (char kind, const juce::String& id = {}) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e[0] == kind && (id.isEmpty() || e.substr (2) == id.toStdString()) ? 1 : 0;
        return n;
    }
    std::string joined() const
    {
        std::string s;
        for (const auto& e : events)
            s += (s.empty() ? "" : ", ") + e;
        return s;
    }
    // The events without repeated value changes: "B a, V a, E a".
    std::string shape() const
    {
        std::string s, last;
        for (const auto& e : events)
        {
            if (e == last && e[0] == 'V')
                continue;
            s += (s.empty() ? "" : ", ") + e;
            last = e;
        }
        return s;
    }
    int openGestures() const { return (int) open.size(); }

    std::vector<std::string> events;
    int faults = 0;   // a begin on an open gesture or an end on a closed one
    int mostOpen = 0; // gestures open at once, at most, across all parameters
    std::function<void (const std::string&)> onEvent;

private:
    juce::String idOf (int index) const
    {
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
            return p->getParameterID();
        return {};
    }
    void parameterValueChanged (int index, float) override { record ("V " + idOf (index).toStdString()); }
    void parameterGestureChanged (int index, bool starting) override
    {
        const auto id = idOf (index).toStdString();
        if (starting)
        {
            faults += open[id] ? 1 : 0;
            open[id] = true;
        }
        else
        {
            faults += open[id] ? 0 : 1;
            open.erase (id);
        }
        mostOpen = std::max (mostOpen, (int) open.size());
        record ((starting ? "B " : "E ") + id);
    }
    void record (const std::string& e)
    {
        events.push_back (e);
        if (onEvent)
        {
            auto hook = onEvent;
            hook (e);
        }
    }

    VeskAudioProcessor& processor;
    std::map<std::string, bool> open;
};

// A component with a gesture of its own that counts its cancels and can run a hook inside one.
struct ProbeGroup : juce::Component, vesk::ui::InteractionGroup
{
    void cancelInteraction() override
    {
        ++cancels;
        if (onCancel)
        {
            auto hook = onCancel;
            hook();
        }
    }
    int cancels = 0;
    std::function<void()> onCancel;
};

inline juce::MouseEvent pressOn (juce::Component& target, juce::Point<float> at, int mods, int clicks = 1,
                                 juce::Time time = juce::Time (1000))
{
    return mouseEvent (target, at, juce::ModifierKeys (mods), time, clicks);
}
} // namespace vesk::test
