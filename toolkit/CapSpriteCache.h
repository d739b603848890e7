// Ready-made knob cap images: every slider repaint draws a cap, so each is rendered once per size, colour and
// pixel scale and then only drawn.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace tessel2::glass
{
/** 24 slots, least recently used first out. A size lives in one slot only: asking for it at another scale or in
    another colour renders that slot again. Message thread (paint calls) only. */
class CapSpriteCache
{
public:
    static constexpr int slotCount = 24;

    struct Slot
    {
        int size = 0; // the size asked for; 0 while empty
        juce::uint32 colour = 0;
        juce::Image image;
        float scale = 0.0f;
        std::uint64_t lastUse = 0;
    };

    /** The cap of `size` logical pixels at `scale` in the quantised colour of `accent`. The reference stays valid
        until the same slot is rendered again. */
    const juce::Image& get (int size, float scale, juce::Colour accent);

    void clear();

    /** For tests and benchmarks. */
    const std::array<Slot, slotCount>& slots() const { return slotArray; }
    std::uint64_t useCount() const { return uses; }

private:
    std::array<Slot, slotCount> slotArray {};
    std::uint64_t uses = 0;
};

/** Equal within the float's own precision: at most the smallest normal float apart, or at most the larger
    magnitude times the float epsilon; infinities and NaN only when identical. */
bool scalesMatch (float a, float b);
} // namespace tessel2::glass
