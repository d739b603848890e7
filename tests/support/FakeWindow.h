// A top-level window on a stand-in window peer: the framework's hit tests (which key is under the mouse) need a
// window on the desktop, and the tests run without a display. The peer tells who asks what the framework wants
// repainted, as a real peer collects it for its next paint.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vesk::test
{
class FakePeer final : public juce::ComponentPeer
{
public:
    FakePeer (juce::Component& c, int flags)
        : juce::ComponentPeer (c, flags)
    {
    }

    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;

    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    void setBounds (const juce::Rectangle<int>& r, bool) override { area = r; }
    juce::Rectangle<int> getBounds() const override { return area; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + area.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - area.getPosition().toFloat(); }
    void setMinimised (bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    bool contains (juce::Point<int> p, bool) const override { return area.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>& area) override
    {
        if (onRepaint != nullptr)
            onRepaint (area);
    }
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    std::function<void (juce::Rectangle<int>)> onRepaint;

private:
    juce::Rectangle<int> area;
};

// Holds one child over its whole area, on the desktop through a stand-in peer.
class FakeWindow final : public juce::Component
{
public:
    explicit FakeWindow (juce::Component& content)
    {
        setBounds (content.getBounds().withZeroOrigin());
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        setVisible (true);
        addToDesktop (0);
    }
    ~FakeWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    juce::ComponentPeer* createNewPeer (int flags, void*) override { return new FakePeer (*this, flags); }
};
} // namespace vesk::test
