// Modulation routes: the "MODROUTES" children of the state tree, packed for the audio thread.
#include "processor/ModKeys.h"
#include "processor/StateText.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>

namespace
{
// These type and property names are written into the saved state, and existing state only loads
// back if they stay the same.
const juce::Identifier modRoutesType ("MODROUTES");
const juce::Identifier routeType ("ROUTE");
const juce::Identifier slotId ("slot"), srcId ("src"), dstId ("dst"), curveId ("curve"), bipolarId ("bipolar"),
    muteId ("mute");

} // namespace

void VeskAudioProcessor::setModRoute (int slot, const juce::String& source, const juce::String& target, float curve,
                                      bool bipolar, bool mute)
{
    const auto sourceIndex = vesk::modkeys::sourceIndex (source);
    const auto targetIndex = vesk::modkeys::targetIndex (target);
    // Unknown or "none" sources, unknown targets, non-finite curves and slots outside
    // 0..numModSlots-1 are ignored and change nothing.
    if (sourceIndex == 0 || targetIndex < 0 || ! std::isfinite (curve) || slot < 0 || slot >= vesk::numModSlots)
        return;

    const std::scoped_lock lock (stateWriteLock);
    // A ValueTree copy refers to the same shared node, so children appended here land in the
    // processor's state.
    auto state = parameterTree.state;
    auto routes = state.getChildWithName (modRoutesType);
    if (! routes.isValid())
    {
        routes = juce::ValueTree (modRoutesType);
        state.appendChild (routes, nullptr);
    }

    juce::ValueTree route;
    // The first child whose slot property matches is updated; any later child with the same slot
    // stays as it was.
    for (auto child : routes)
        if ((int) child.getProperty (slotId, -1) == slot)
        {
            route = child;
            break;
        }
    if (! route.isValid())
    {
        route = juce::ValueTree (routeType);
        route.setProperty (slotId, slot, nullptr);
        routes.appendChild (route, nullptr);
    }

    // The keys are stored as text rather than indexes, and the curve is stored clamped to -1..1.
    route.setProperty (srcId, source, nullptr);
    route.setProperty (dstId, target, nullptr);
    route.setProperty (curveId, (double) juce::jlimit (-1.0f, 1.0f, curve), nullptr);
    route.setProperty (bipolarId, bipolar, nullptr);
    route.setProperty (muteId, mute, nullptr);
    // The whole table is republished so the audio thread sees the change.
    syncRoutesFromState();
}

void VeskAudioProcessor::syncRoutesFromState()
{
    const std::scoped_lock lock (stateWriteLock);
    // The table is built from scratch on each call, so a route removed from the tree also
    // disappears from the published table.
    vesk::RouteTable table;
    const auto routes = parameterTree.state.getChildWithName (modRoutesType);
    for (const auto& child : routes)
    {
        if (table.count >= vesk::numModSlots)
            break;
        if (! child.hasType (routeType))
            continue;

        const auto slotValue = child.getProperty (slotId, -1);
        // The slot and the curve may be stored as text; "3" reads as slot 3.
        const auto slot = slotValue.isString() ? slotValue.toString().getIntValue() : (int) slotValue;
        const auto source = vesk::modkeys::sourceIndex (child.getProperty (srcId, "none").toString());
        const auto target = vesk::modkeys::targetIndex (child.getProperty (dstId, "none").toString());
        const auto curveValue = child.getProperty (curveId, 0.0);
        const auto curve = curveValue.isString() ? curveValue.toString().getDoubleValue() : (double) curveValue;
        // Invalid children are skipped, not corrected, and they use up no table entry.
        if (target < 0 || slot < 0 || slot >= vesk::numModSlots || source == 0 || ! std::isfinite (curve))
            continue;
        // Muted routes are left out of the table entirely, which is why every entry written gets
        // mute = 0.
        if (vesk::statetext::flagFromVar (child.getProperty (muteId), false))
            continue;

        auto& entry = table.routes[(size_t) table.count++];
        entry.source = source;
        entry.target = target;
        entry.slot = slot;
        entry.curve = juce::jlimit (-1.0f, 1.0f, (float) curve);
        // A missing bipolar flag counts as on, and a missing mute flag counts as off.
        entry.bipolar = vesk::statetext::flagFromVar (child.getProperty (bipolarId), true) ? 1 : 0;
        entry.mute = 0;
    }
    engine.publishRoutes (table);
}
