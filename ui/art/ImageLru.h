// A fixed-size image cache bounded by entry count and by bytes, evicting the least recently used entry.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vesk::ui::art
{
/** N entries searched by a linear scan. Recency is the stamp of a counter the owner advances on every use, so
    there is no list to maintain: the entry with the smallest stamp is the least recently used. The counter is
    64 bits wide: an animating editor passes 2^32 uses in a long session, and a wrapped stamp would make the
    freshest entry look the oldest. */
template <int N> class ImageLru
{
public:
    struct Entry
    {
        juce::String key;
        juce::Image image; // the entry is occupied while this is valid
        juce::uint64 stamp = 0;
        juce::int64 keyHash = 0; // compared before the key, so a scan rarely compares text
    };

    ImageLru (juce::uint64 budget, juce::uint64 maxEntry)
        : budgetBytes (budget)
        , maxEntryBytes (maxEntry)
    {
    }

    static juce::uint64 cost (const juce::Image& image)
    {
        return (juce::uint64) image.getWidth() * (juce::uint64) image.getHeight() * 4;
    }

    /** The image stored under `key`, restamped; a null image when there is none. */
    juce::Image find (const juce::String& key, juce::uint64 stamp)
    {
        const auto hash = key.hashCode64();
        for (auto& entry : entries)
            if (entry.keyHash == hash && entry.image.isValid() && entry.key == key)
            {
                entry.stamp = stamp;
                return entry.image;
            }
        return {};
    }

    /** Keeps the image unless it is null or larger than one entry may be; evicts the least recently used
        entries until it fits both the count and the byte budget. */
    void offer (const juce::String& key, const juce::Image& image, juce::uint64 stamp)
    {
        const auto newCost = cost (image);
        if (! image.isValid() || newCost > maxEntryBytes)
            return;
        for (;;)
        {
            Entry* freeEntry = nullptr;
            Entry* oldest = nullptr;
            for (auto& entry : entries)
            {
                if (! entry.image.isValid())
                {
                    if (freeEntry == nullptr)
                        freeEntry = &entry;
                }
                else if (oldest == nullptr || entry.stamp < oldest->stamp)
                    oldest = &entry;
            }
            if (freeEntry != nullptr && occupiedBytes() + newCost <= budgetBytes)
            {
                *freeEntry = { key, image, stamp, key.hashCode64() };
                return;
            }
            if (oldest == nullptr)
                return;
            *oldest = {};
        }
    }

    int occupiedCount() const
    {
        int count = 0;
        for (const auto& entry : entries)
            count += entry.image.isValid() ? 1 : 0;
        return count;
    }

    juce::uint64 occupiedBytes() const
    {
        juce::uint64 total = 0;
        for (const auto& entry : entries)
            if (entry.image.isValid())
                total += cost (entry.image);
        return total;
    }

    std::array<Entry, (std::size_t) N> entries;
    const juce::uint64 budgetBytes;
    const juce::uint64 maxEntryBytes;
};
} // namespace vesk::ui::art
