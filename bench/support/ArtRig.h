// Art stores for the benchmarks that paint: none at all (every piece its placeholder) or pictures a benchmark
// drew itself.
#pragma once

#include "ui/art/Store.h"

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

namespace vesk::bench
{
/** Art files by name, as a benchmark drew them. */
using ArtMap = std::map<juce::String, juce::MemoryBlock>;

inline juce::MemoryBlock png (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A new store over the files, its caches empty; with no files every piece paints its placeholder. */
inline std::unique_ptr<vesk::ui::art::Store> storeOver (std::shared_ptr<const ArtMap> files = {})
{
    vesk::ui::art::ArtFiles art;
    if (files != nullptr)
    {
        for (const auto& [name, bytes] : *files)
            art.names.add (name);
        art.read = [files] (const juce::String& name)
        {
            const auto found = files->find (name);
            return found != files->end() ? found->second : juce::MemoryBlock();
        };
    }
    return std::make_unique<vesk::ui::art::Store> (art);
}
} // namespace vesk::bench
