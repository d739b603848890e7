// The eight pages of the editor and their display names.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui::frame
{
enum class PageId : int
{
    play,
    voice,
    source,
    filter,
    drive,
    effects,
    output,
    motion
};

constexpr int pageCount = 8;

// The page of an index, clamped to 0..7.
PageId pageFromIndex (int index) noexcept;

// "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion"; the id is clamped first.
juce::String pageName (PageId page);
} // namespace vesk::ui::frame
