// Page names.
#include "ui/frame/PageId.h"

#include <array>

namespace vesk::ui::frame
{
// Out-of-range indices clamp to the end pages: −3 gives play and 12 gives motion.
PageId pageFromIndex (int index) noexcept { return (PageId) juce::jlimit (0, pageCount - 1, index); }

juce::String pageName (PageId page)
{
    // The names are indexed by the enum's value, so their order must match the PageId enumerators.
    static const std::array<const char*, pageCount> names { "Play",  "Voice",   "Source", "Filter",
                                                            "Drive", "Effects", "Output", "Motion" };
    return names[(size_t) pageFromIndex ((int) page)];
}
} // namespace vesk::ui::frame
