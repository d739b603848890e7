// A top-level window on a stand-in window peer: the framework's hit tests (which key is under the mouse) need a
// window on the desktop, and the tests run without a display. The peer tells who asks what the framework wants
// repainted, as a real peer collects it for its next paint; the window also sends clicks, keys and focus changes
// through its peer, as the system does, so the framework routes them the way it routes a user's.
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

    // The main button pressed and released at `at` in `target`'s coordinates, with `keys` held: the framework
    // finds the component under the pointer itself and delivers the press and the release to it.
    void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys keys = {})
    {
        const auto position = getLocalPoint (&target, at);
        const auto pressed = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
        // The framework reads the keyboard's modifiers from here, as the system's event handler leaves them.
        juce::ModifierKeys::currentModifiers = pressed;
        sendMouse (position, pressed);
        juce::ModifierKeys::currentModifiers = keys;
        sendMouse (position, keys);
        juce::ModifierKeys::currentModifiers = {};
    }

    // A key press as the system delivers it: to the component with the keyboard focus, then up its parents.
    bool press (const juce::KeyPress& key) { return getPeer()->handleKeyPress (key); }
    // A key going down or up: every component from the focused one up to the window hears it.
    bool keyStateChanges (bool isKeyDown) { return getPeer()->handleKeyUpOrDown (isKeyDown); }
    // The system takes the keyboard focus away from this window.
    void loseFocus() { getPeer()->handleFocusLoss(); }

private:
    void sendMouse (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // Far apart in time, so no two clicks of a test ever count as a double click.
        static juce::int64 time = 1'000'000;
        time += 10'000;
        getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                     juce::MouseInputSource::defaultPressure,
                                     juce::MouseInputSource::defaultOrientation, time);
    }
};
} // namespace vesk::test
