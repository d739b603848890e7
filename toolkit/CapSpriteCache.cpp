// The knob cap image cache.
#include "toolkit/CapSpriteCache.h"
#include "toolkit/GlassPrimitives.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tessel2::glass
{
bool scalesMatch (float a, float b)
{
    if (! std::isfinite (a) || ! std::isfinite (b))
        return std::memcmp (&a, &b, sizeof (float)) == 0 || a == b;
    const auto difference = std::abs (a - b);
    // For example, 1.0f and 1.0f + epsilon differ by at most epsilon times the larger magnitude,
    // so they match.
    return difference <= std::numeric_limits<float>::min() ||
           difference <= std::max (std::abs (a), std::abs (b)) * std::numeric_limits<float>::epsilon();
}

const juce::Image& CapSpriteCache::get (int size, float scale, juce::Colour accent)
{
    const auto colour = quantisedCapColour (accent).getARGB();

    Slot* slot = nullptr;
    for (auto& candidate : slotArray)
        if (candidate.size == size)
        {
            slot = &candidate;
            break;
        }

    bool hit = false;
    if (slot != nullptr)
        hit = slot->colour == colour && scalesMatch (slot->scale, scale) && slot->image.isValid();
    else
    {
        // No slot holds this size, so the least recently used one is taken; empty slots have
        // lastUse 0, and ties go to the earliest slot.
        slot = &slotArray[0];
        for (auto& candidate : slotArray)
            if (candidate.lastUse < slot->lastUse)
                slot = &candidate;
    }

    if (! hit)
    {
        slot->size = size;
        slot->colour = colour;
        slot->scale = scale;
        slot->image = renderTactileCap (size, juce::Colour (colour), scale);
    }

    // The counter is incremented before it is stored, so a used slot always ranks above an empty
    // one.
    slot->lastUse = ++uses;
    return slot->image;
}

void CapSpriteCache::clear()
{
    for (auto& slot : slotArray)
        slot = {};
}
} // namespace tessel2::glass
