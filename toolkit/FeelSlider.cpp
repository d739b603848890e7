// Feel slider: the places where it intercepts the framework slider.
#include "toolkit/FeelSlider.h"

#include "toolkit/HostModifiers.h"
#include "toolkit/MillisecondCounter.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace tessel2::ui
{
namespace
{
constexpr int burstTimerMs = 60;

// Opens a drag notification, which announces the drag start to the slider's listeners and through
// them to the host. The framework's notification keeps a reference to its slider and reads it when
// it ends, so when the slider dies while the start is announced the notification is released
// without being ended; whoever deleted the slider owns that gesture.
std::unique_ptr<juce::Slider::ScopedDragNotification> openDragNotification (FeelSlider& slider)
{
    using Notification = juce::Slider::ScopedDragNotification;
    juce::Component::SafePointer<FeelSlider> alive (&slider);
    void* storage = ::operator new (sizeof (Notification));
    auto* notification = new (storage) Notification (slider);
    if (alive == nullptr)
    {
        ::operator delete (storage);
        return {};
    }
    return std::unique_ptr<Notification> (notification);
}

// Ends a notification held in a member: the member is cleared before the end is announced, so the
// announcement may delete the slider.
void endDragNotification (std::unique_ptr<juce::Slider::ScopedDragNotification>& held)
{
    auto ending = std::move (held);
    ending.reset();
}
} // namespace

FeelSlider::FeelSlider() = default;

FeelSlider::FeelSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
}

FeelSlider::~FeelSlider() { endGestures(); }

void FeelSlider::endGestures()
{
    juce::Component::SafePointer<FeelSlider> alive (this);
    stopTimer();
    endDragNotification (burst);
    if (alive != nullptr)
        endDragNotification (resetDrag);
    // The framework holds the drag of a press inside the framework slider and would drop it without
    // announcing its end when the slider is destroyed.
    if (alive != nullptr && pressEvent.has_value())
    {
        const auto press = *pressEvent;
        pressEvent.reset();
        juce::Slider::mouseUp (press);
    }
}

FeelSlider::PreparedGestureCall::PreparedGestureCall (FeelSlider& s)
    : slider (&s)
    , savedSuppress (s.suppressDragStartHook)
{
    s.suppressDragStartHook = true;
}

FeelSlider::PreparedGestureCall::~PreparedGestureCall()
{
    if (slider != nullptr)
        slider->suppressDragStartHook = savedSuppress;
}

juce::uint32 FeelSlider::nowMs() const { return millisecondCounter (*clock); }

bool FeelSlider::isEnabledWithAncestors() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

void FeelSlider::endBurst()
{
    stopTimer();
    endDragNotification (burst);
}

bool FeelSlider::prepareGesture (bool stopBurst)
{
    if (preparing)
        return false;

    juce::Component::SafePointer<FeelSlider> alive (this);
    preparing = true;
    if (stopBurst)
        endBurst();
    if (alive == nullptr)
        return false;

    if (onPrepareGesture)
    {
        auto callback = onPrepareGesture; // the callback may replace itself or delete the slider
        callback();
    }

    if (alive == nullptr)
        return false;
    preparing = false;
    return isEnabledWithAncestors();
}

void FeelSlider::startedDragging()
{
    if (suppressDragStartHook)
        return;

    juce::Component::SafePointer<FeelSlider> alive (this);
    if (! openingBurst)
        endBurst();

    if (alive != nullptr && onPrepareGesture)
    {
        auto callback = onPrepareGesture;
        callback();
    }
}

void FeelSlider::resetToDoubleClickValue()
{
    juce::Component::SafePointer<FeelSlider> alive (this);
    auto notification = openDragNotification (*this);
    if (notification == nullptr)
        return;
    resetDrag = std::move (notification);
    setValue (getDoubleClickReturnValue(), juce::sendNotificationSync);
    if (alive != nullptr)
        endDragNotification (resetDrag);
}

void FeelSlider::mouseDown (const juce::MouseEvent& e)
{
    if (preparing)
        return;

    juce::Component::SafePointer<FeelSlider> alive (this);

    if (! isPlainLeftPress (e.mods))
    {
        endBurst();
        if (alive == nullptr)
            return;
        pressEvent.reset();
        pressEvent.emplace (e);
        juce::Slider::mouseDown (e);
        return;
    }

    if (! prepareGesture (true))
        return;

    PreparedGestureCall call (*this);

    if (isDoubleClickReturnEnabled() && isResetClick (e.mods, hostModifiers()))
    {
        resetToDoubleClickValue();
        return;
    }

    virtualPosition = lastRawPosition = e.position;
    fineActive = e.mods.testFlags (hostModifiers().fineDrag);
    pressEvent.reset();
    pressEvent.emplace (e);
    juce::Slider::mouseDown (e);
}

void FeelSlider::mouseDrag (const juce::MouseEvent& e)
{
    fineActive = e.mods.testFlags (hostModifiers().fineDrag);

    const auto motion = e.position - lastRawPosition;
    lastRawPosition = e.position;
    virtualPosition += fineActive ? motion * (float) feel.fineDragFactor : motion;

    // Only the drag of a press that the framework slider took: after a reset click, or once the drag
    // was ended early, the framework would move the value outside any gesture.
    if (! isEnabledWithAncestors() || ! pressEvent.has_value())
        return;

    const auto position = virtualPosition.roundToInt().toFloat();
    juce::Slider::mouseDrag (e.withNewPosition (position));
}

void FeelSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<FeelSlider> alive (this);
    pressEvent.reset();
    juce::Slider::mouseUp (e);
    if (alive != nullptr)
        fineActive = false;
}

void FeelSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (preparing)
        return;

    if (! isPlainLeftPress (e.mods))
    {
        if (isEnabledWithAncestors())
            juce::Slider::mouseDoubleClick (e);
        return;
    }

    if (! prepareGesture (true))
        return;

    PreparedGestureCall call (*this);
    // The framework's double-click does the same, but ends its drag notification on a slider that a
    // host callback may have deleted; this one checks first.
    const double resetValue = getDoubleClickReturnValue();
    const bool allowed = isDoubleClickReturnEnabled() && getSliderStyle() != IncDecButtons &&
                         getMinimum() <= resetValue && resetValue <= getMaximum();
    if (allowed && isEnabledWithAncestors())
        resetToDoubleClickValue();
}

void FeelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto style = getSliderStyle();
    const bool multiValue = style == TwoValueHorizontal || style == TwoValueVertical || style == ThreeValueHorizontal ||
                            style == ThreeValueVertical;
    if (! isEnabledWithAncestors() || ! isScrollWheelEnabled() || multiValue)
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return;
    }

    const auto eventMs = e.eventTime.toMilliseconds();
    if (eventMs == lastWheelEventTime)
        return; // some platforms deliver one wheel event twice
    lastWheelEventTime = eventMs;

    if (e.mods.isAnyMouseButtonDown() || getMinimum() >= getMaximum())
        return;

    const int steps = wheelStepper.step (wheel, e.eventTime);
    if (steps != 0)
    {
        juce::Component::SafePointer<FeelSlider> alive (this);
        hideTextBox (false);
        if (alive != nullptr)
            applyGridSteps (steps, e.mods.isShiftDown());
    }
    else if (burst != nullptr)
    {
        lastStepMs = nowMs(); // trackpad travel short of a step keeps the burst alive
    }
}

bool FeelSlider::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabledWithAncestors())
        return false;

    const int otherModifiers = key.getModifiers().getRawFlags() & ~juce::ModifierKeys::shiftModifier;
    const int code = key.getKeyCode();
    int dir = 0;
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        dir = 1;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        dir = -1;

    if (otherModifiers != 0 || dir == 0)
        return juce::Slider::keyPressed (key);

    applyGridSteps (dir, key.getModifiers().isShiftDown());
    return true;
}

void FeelSlider::applyGridSteps (int steps, bool fine)
{
    if (preparing || ! isEnabledWithAncestors())
        return;
    if (burst == nullptr && ! prepareGesture (false))
        return;

    juce::Component::SafePointer<FeelSlider> alive (this);
    PreparedGestureCall call (*this);
    lastStepMs = nowMs();

    if (burst == nullptr)
    {
        openingBurst = true;
        auto notification = openDragNotification (*this);
        if (alive == nullptr)
            return;
        openingBurst = false;
        burst = std::move (notification);
    }

    if (! isTimerRunning())
        startTimer (burstTimerMs);

    double v = getValue();
    const int dir = steps > 0 ? 1 : -1;
    for (int i = 0; i < std::abs (steps); ++i)
    {
        if (feel.kind != FeelSpec::Kind::fraction)
        {
            v = stepOnGrid (v, dir, feel, fine, getMinimum(), getMaximum());
            continue;
        }
        const double s = fine ? feel.fineStep : feel.step;
        if (s <= 0.0)
            continue;
        // On the travel, not the value, so a skewed slider steps evenly along what the user sees.
        const double u = valueToProportionOfLength (v) / s;
        v = proportionOfLengthToValue (std::clamp (s * nextGridIndex (u, dir), 0.0, 1.0));
    }

    setValue (v, juce::sendNotificationSync);
}

void FeelSlider::timerCallback()
{
    if (nowMs() - lastStepMs < burstIdleMs)
        return;
    endBurst();
}

double FeelSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // The circular rotary style drags without reporting a drag mode; a held thumb tells it apart.
    const bool dragging = dragMode != notDragging || getThumbBeingDragged() >= 0;
    if (! dragging || fineActive || feel.snapInterval <= 0.0)
        return attemptedValue;

    if (feel.detentRadius > 0.0 && std::abs (attemptedValue - feel.detentValue) <= feel.detentRadius)
        return feel.detentValue;

    const double snapped = std::round (attemptedValue / feel.snapInterval) * feel.snapInterval;
    return std::abs (attemptedValue - snapped) <= feel.snapTolerance ? snapped : attemptedValue;
}
} // namespace tessel2::ui
