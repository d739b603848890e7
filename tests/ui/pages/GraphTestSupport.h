// What the tests of the glass graphs share: a count of one parameter's host gestures and changes that also notes
// each change in the undo history, as a host with undo would; a host that closes the window from inside a
// gesture; pictures drawn at a scale and compared pixel by pixel.
#pragma once

#include "processor/VeskAudioProcessor.h"
#include "toolkit/GestureTestSupport.h"
#include "toolkit/ToolkitTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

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
/** A host whose gesture or value callback for one parameter closes the window, deleting the view inside its own
    gesture: at the gesture's start (`onBegin`) or at its first value change. Listens as a host does, on the
    processor: a parameter listener's list can shift under it when the view's own bindings go with the view. */
template <typename View> struct ViewCloser : juce::AudioProcessorListener
{
    int index = -1;
    bool onBegin = true;
    std::unique_ptr<View>* view = nullptr;
    int begins = 0, ends = 0;

    void close()
    {
        if (view != nullptr)
            std::exchange (view, nullptr)->reset();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        if (i == index && ! onBegin)
            close();
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        if (i != index)
            return;
        ++begins;
        if (onBegin)
            close();
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        if (i == index)
            ++ends;
    }
};

/** A picture `size` design pixels square at `scale`, drawn by `paint`. */
inline juce::Image drawn (float scale, int size, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, (int) std::ceil ((float) size * scale),
                       (int) std::ceil ((float) size * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    paint (g);
    return image;
}

} // namespace vesk::test
