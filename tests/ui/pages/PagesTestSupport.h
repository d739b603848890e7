// What the page tests share: a page inside the real window frame (the frame gives the controls their scale),
// typing into a knob's value, and reading parameters.
#pragma once

#include "ui/controls/KnobA.h"
#include "ui/frame/FrameTestSupport.h"
#include "ui/pages/GlassPage.h"
#include "ui/pages/VoicePage.h"

#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::test
{
// A page of type Page placed by a window frame of the given width, as the editor places its current page.
template <typename Page> struct PageRig
{
    explicit PageRig (int width = 1280)
        : frameRig (width)
        , page (make())
    {
        frameRig.frame.addAndMakeVisible (page);
        frameRig.frame.page = &page;
        frameRig.frame.placeSlots();
    }
    ~PageRig() { frameRig.frame.page = nullptr; }

    VeskAudioProcessor& processor() { return frameRig.processor; }
    void setWidth (int width)
    {
        frameRig.setWidth (width);
        frameRig.frame.placeSlots();
    }

    FrameRig frameRig;
    Page page;

private:
    Page make()
    {
        if constexpr (std::is_same_v<Page, ui::glass::GlassPage>)
            return Page (frameRig.processor, frameRig.frame.macroRow);
        else
            return Page (frameRig.processor);
    }

public:
};

inline float plainOf (VeskAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterTree.getParameter (id);
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValue());
}

// Records what a component asks to repaint (its own and its children's requests reach it), through the cached
// image the framework tells before it tells the window. Owned by the component once set on it.
struct RepaintRecorder : juce::CachedComponentImage
{
    static RepaintRecorder& attachTo (juce::Component& c)
    {
        auto* recorder = new RepaintRecorder();
        c.setCachedComponentImage (recorder);
        return *recorder;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeCount;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    // Whether a repaint since the last clear() covered the area.
    bool covered (juce::Rectangle<int> area) const
    {
        if (wholeCount > 0)
            return true;
        juce::RectangleList<int> repainted;
        for (const auto& a : areas)
            repainted.add (a);
        return repainted.containsRectangle (area);
    }
    void clear()
    {
        wholeCount = 0;
        areas.clear();
    }

    int wholeCount = 0;
    std::vector<juce::Rectangle<int>> areas;
};

// Types a text into a knob's value line; true when it was taken.
inline bool typeInto (ui::obj::KnobA& knob, const juce::String& text)
{
    auto& line = *knob.valueText;
    line.beginEdit();
    line.editor.setText (text);
    return line.commitEdit();
}

// What the knob's value line shows at rest for the parameter's current value.
inline juce::String shownText (VeskAudioProcessor& p, ui::obj::KnobA& knob)
{
    return knob.spec.format (plainOf (p, knob.spec.paramId)).text();
}
} // namespace vesk::test
