// The pointer gesture's state machine and the controls hold.
#include "ui/controls/PointerGesture.h"

#include "ui/controls/Interaction.h"

#include <cmath>

namespace vesk::ui
{
// The fields are cleared before endChangeGesture, so a reentrant call sees no open gesture and
// cannot end it twice; busy makes a reentrant end only mark a request.
void PointerGesture::State::closeOpen()
{
    if (! open)
        return;
    auto* parameter = openParameter;
    open = false;
    openParameter = nullptr;
    busy = 1;
    parameter->endChangeGesture();
    busy = 0;
}

void PointerGesture::State::set (juce::RangedAudioParameter& parameter, float plainValue)
{
    // Ignores non-finite values, sets after the owner is gone, sets from inside a running call of
    // this state, and sets while an end is pending.
    if (finished || busy != 0 || ! std::isfinite (plainValue) || endRequested)
        return;

    // A set on another parameter first ends the old gesture, so at most one is open; finished
    // catches the owner being destroyed inside that end.
    if (open && openParameter != &parameter)
    {
        auto* previous = openParameter;
        open = false;
        endRequested = false;
        openParameter = nullptr;
        busy = 1;
        previous->endChangeGesture();
        busy = 0;
        endRequested = false;
        if (finished)
            return;
    }

    // The gesture is marked open before beginChangeGesture; an end requested during the begin
    // closes it at once and the value is not written.
    if (! open)
    {
        openParameter = &parameter;
        open = true;
        busy = 1;
        parameter.beginChangeGesture();
        busy = 0;
        if (endRequested)
        {
            endRequested = false;
            closeOpen();
            return;
        }
        // A reentrant call may have finished the state or moved the gesture to another parameter;
        // then this value is dropped.
        if (finished || openParameter != &parameter)
            return;
    }

    busy = 1;
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    busy = 0;
    // An end requested during the write closes the gesture now that the call has returned.
    if (endRequested)
    {
        endRequested = false;
        closeOpen();
    }
}

void PointerGesture::State::end()
{
    endRequested = true;
    if (busy != 0)
        return; // the running call closes the gesture as it returns
    endRequested = false;
    closeOpen();
}

PointerGesture::PointerGesture()
    : state (std::make_shared<State>())
{
}

PointerGesture::~PointerGesture()
{
    // Marking finished first makes every later set a no-op before the open gesture is ended.
    state->finished = true;
    state->end();
}

void PointerGesture::set (juce::RangedAudioParameter& parameter, float plainValue)
{
    auto keep = state; // the owner may be destroyed inside a host callback of this call
    keep->set (parameter, plainValue);
}

void PointerGesture::end()
{
    auto keep = state;
    keep->end();
}

ControlsHold::ControlsHold (juce::Component& inside)
{
    // Starts at the parent, so inside itself is never taken as the host; the first InteractionHost
    // found is held, and with none the hold does nothing.
    for (auto* c = inside.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        if (auto* found = dynamic_cast<InteractionHost*> (c))
        {
            host = found;
            hostComponent = c;
            host->holdControls (true);
            return;
        }
    }
}

ControlsHold::~ControlsHold()
{
    // The weak reference turns null if the host component is destroyed during the scope, and then
    // no release is sent.
    if (host != nullptr && hostComponent != nullptr)
        host->holdControls (false);
}
} // namespace vesk::ui
