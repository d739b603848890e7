// Gesture coalescer: one begin/end pair per burst of steps, safe against re-entrant hosts.
#include "toolkit/GestureCoalescer.h"

#include "toolkit/MillisecondCounter.h"

#include <algorithm>
#include <cmath>

namespace tessel2::ui
{
namespace
{
// The idle timer polls at this period, so a burst ends between idleMs and about idleMs + tickMs
// after its last step.
constexpr int tickMs = 60;
} // namespace

GestureCoalescer::State::~State() { stopTimer(); }

void GestureCoalescer::State::closeNow()
{
    endPending = false;
    if (! gestureOpen)
        return;
    gestureOpen = false;
    auto* ending = gestureParameter;
    gestureParameter = nullptr;
    // A depth of 1 during the host call makes a re-entrant stepBy return and a re-entrant
    // requestEnd only mark itself pending; the flags are cleared first so that request finds no
    // open gesture.
    depth = 1;
    ending->endChangeGesture();
    --depth;
    endPending = false; // a request made from inside that call is already being served
}

void GestureCoalescer::State::requestEnd()
{
    // The end calls the host, which may destroy the owner and with it the coalescer.
    const auto keepAlive = shared_from_this();
    stopTimer();
    // Bumping generation lets stepBy see that an end was asked for during its begin callback even
    // when drainEnd already served it.
    ++generation;
    endPending = true;
    // Inside a host call only the pending flag is set; the outermost caller drains it after that
    // call returns.
    if (depth == 0)
        closeNow();
}

void GestureCoalescer::State::drainEnd()
{
    if (endPending && depth == 0)
        closeNow();
}

void GestureCoalescer::State::extendOpenGesture()
{
    if (! gestureOpen || ! enabled || endPending)
        return;
    lastStepMs = millisecondCounter (*clock);
    if (! isTimerRunning())
        startTimer (tickMs);
}

void GestureCoalescer::State::timerCallback()
{
    const auto keepAlive = shared_from_this();
    if (millisecondCounter (*clock) - lastStepMs < idleMs)
        return;
    requestEnd();
}

void GestureCoalescer::State::stepBy (int steps, const FeelSpec& spec, bool fine)
{
    const auto keepAlive = shared_from_this();
    auto* bound = parameter;
    if (bound == nullptr || steps == 0 || ! enabled || depth != 0)
        return;

    const auto& range = bound->getNormalisableRange();
    double value = bound->convertFrom0to1 (bound->getValue());
    const int dir = steps > 0 ? 1 : -1;
    // Each step moves one grid line: steps = -3 gives three downward steps.
    for (int i = 0; i < std::abs (steps); ++i)
    {
        if (spec.kind != FeelSpec::Kind::fraction)
        {
            value = stepOnGrid (value, dir, spec, fine, range.start, range.end);
            continue;
        }
        const double s = fine ? spec.fineStep : spec.step;
        if (s <= 0.0)
            break;
        // On the normalised travel, so a skewed parameter steps evenly along its knob.
        const double u = bound->convertTo0to1 ((float) value) / s;
        // With step 0.05 and normalised 0.37, u is 7.4 and an up step lands on index 8, normalised
        // 0.40.
        value = bound->convertFrom0to1 ((float) std::clamp (s * nextGridIndex (u, dir), 0.0, 1.0));
    }

    const auto plain = (float) value;
    if (parameter != bound || ! std::isfinite (plain))
        return;
    const float target = bound->convertTo0to1 (plain);

    if (! enabled || parameter != bound || depth != 0 || endPending)
        return;

    if (! gestureOpen)
    {
        if (onBeginGesture)
        {
            const auto generationBefore = generation;
            auto callback = onBeginGesture;
            ++depth;
            callback();
            --depth;
            drainEnd();
            // The callback may have disabled, rebound or ended; any of these abandons the step
            // before the gesture opens.
            if (! enabled || parameter != bound || endPending || generation != generationBefore)
                return;
        }

        // Marked open before the host call, so an end requested from inside beginChangeGesture
        // closes this same gesture.
        gestureParameter = bound;
        gestureOpen = true;
        ++depth;
        bound->beginChangeGesture();
        --depth;
        drainEnd();
        if (! enabled || ! gestureOpen || parameter != bound)
            return;
    }

    if (gestureOpen && ! endPending)
    {
        lastStepMs = millisecondCounter (*clock);
        if (! isTimerRunning())
            startTimer (tickMs);
    }

    if (gestureParameter == bound)
    {
        ++depth;
        bound->setValueNotifyingHost (target);
        --depth;
        // An end requested while the value was being sent is served once the call returns.
        if (depth == 0 && endPending)
            closeNow();
    }
}

GestureCoalescer::GestureCoalescer()
    : shared (std::make_shared<State>())
{
}

GestureCoalescer::~GestureCoalescer()
{
    // Disabling first keeps a callback fired by the end from starting a new gesture; a call still
    // running keeps the state alive through its own reference after reset.
    shared->enabled = false;
    shared->requestEnd();
    shared.reset();
}

void GestureCoalescer::bind (juce::RangedAudioParameter* parameterToStep)
{
    // Rebinding to the same parameter leaves an open gesture running; any other binding ends it.
    if (shared->parameter == parameterToStep)
        return;
    shared->parameter = parameterToStep;
    shared->requestEnd();
}

void GestureCoalescer::stepBy (int steps, const FeelSpec& spec, bool fine) { shared->stepBy (steps, spec, fine); }

void GestureCoalescer::endNow() { shared->requestEnd(); }

void GestureCoalescer::setBeginCallback (std::function<void()> callback)
{
    shared->onBeginGesture = std::move (callback);
}
} // namespace tessel2::ui
