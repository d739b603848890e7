// The pre-rendered knob body that the look-and-feel's rotary sliders draw, scaled once per size and display
// scale and cached for the whole process.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <utility>

namespace vesk::obj
{
// Message thread only. The master picture "knob_body.png" is read once; a missing or undecodable file leaves
// every sprite null for the rest of the cache's life.
class KnobBodySprites
{
public:
    using Reader = std::function<juce::MemoryBlock (const juce::String& fileName)>;

    // Reads the master through `reader` (the artwork folder in the process-wide cache).
    explicit KnobBodySprites (Reader reader);

    // The body for a diameter and display scale, ceil-free: round(z × 1.6 × s) pixels square, at least 8.
    juce::Image sprite (float diameter, float scale);

    std::size_t size() const noexcept { return cache.size(); }
    bool masterTried() const noexcept { return tried; }

    static constexpr std::size_t capacity = 25;

private:
    Reader read;
    std::map<std::pair<int, int>, juce::Image> cache;
    juce::Image master;
    bool tried = false;
};

// The process-wide cache over the artwork folder. The flag takes no part in the key or the result.
juce::Image knobBodySprite (float diameter, float scale, bool forDial = false);

// The process-wide cache itself, for tests that need to see its bounds.
KnobBodySprites& knobBodySprites();
} // namespace vesk::obj
