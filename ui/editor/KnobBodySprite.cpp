// The process-wide knob body sprites.
#include "ui/editor/KnobBodySprite.h"

#include "ui/art/ArtFolder.h"
#include "ui/art/ImageDecode.h"

#include <cmath>

namespace vesk::obj
{
KnobBodySprites::KnobBodySprites (Reader reader)
    : read (std::move (reader))
{
}

juce::Image KnobBodySprites::sprite (float diameter, float scale)
{
    // Quarter steps of diameter and scale share one sprite: finer keys would fill the cache during a resize.
    const auto key = std::make_pair ((int) std::lround (diameter * 4.0f), (int) std::lround (scale * 4.0f));
    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    // Emptying rather than evicting one entry keeps the bound without bookkeeping of use order.
    if (cache.size() >= capacity)
        cache.clear();

    if (master.isNull() && ! tried)
    {
        tried = true;
        if (read)
        {
            auto bytes = read ("knob_body.png");
            if (! bytes.isEmpty())
            {
                auto decoded = ui::art::decodeImage (bytes.getData(), bytes.getSize());
                if (decoded.image.isValid())
                    master = decoded.image.convertedToFormat (juce::Image::ARGB);
            }
        }
    }

    auto n = (int) std::lround (diameter * 1.6f * scale);
    if (n <= 8)
        n = 8;
    juce::Image result;
    if (master.isValid())
        result = master.rescaled (n, n, juce::Graphics::highResamplingQuality);
    cache[key] = result;
    return result;
}

namespace
{
// Deleted with the framework's other process-wide objects, so its images never outlive the framework.
class ProcessSprites : public KnobBodySprites, public juce::DeletedAtShutdown
{
public:
    ProcessSprites()
        : KnobBodySprites ([] (const juce::String& name) { return ui::art::readArtFile (name); })
    {
    }
    ~ProcessSprites() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ProcessSprites)
};

JUCE_IMPLEMENT_SINGLETON (ProcessSprites)
} // namespace

KnobBodySprites& knobBodySprites() { return *ProcessSprites::getInstance(); }

juce::Image knobBodySprite (float diameter, float scale, bool) { return knobBodySprites().sprite (diameter, scale); }
} // namespace vesk::obj
