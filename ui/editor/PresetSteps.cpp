// Preset stepping and the header's sub-line.
#include "ui/editor/PresetSteps.h"

#include "presets/ExpansionBank.h"
#include "presets/FactoryBank.h"
#include "presets/Library.h"
#include "presets/PresetStore.h"

#include <cmath>

namespace vesk::ui::presetsteps
{
namespace
{
// Separator placed between a sound's kind and its source in the sub-line, with a space on each
// side.
const juce::String dot = juce::String (" ") + juce::String::charToString ((juce::juce_wchar) 0x00b7) + " ";
}

int target (const std::vector<PresetCatalog::Item>& items, const juce::String& name, const juce::String& pack,
            bool isUser, int delta)
{
    const auto n = (int) items.size();
    if (n == 0)
        return -1;
    // A state saved before sounds carried their kind names a user sound as if it were a factory one: without an
    // item of the same kind, the first of that name is current.
    auto current = -1;
    for (int i = 0; i < n; ++i)
    {
        const auto& item = items[(size_t) i];
        if (item.packId != pack || ! item.name.equalsIgnoreCase (name))
            continue;
        if (current < 0)
            current = i;
        // An item with no element stands for a user file, so this compares the item's kind with
        // the wanted one. The first name match is kept as a fallback, and the loop stops at the
        // first match whose kind also agrees.
        if ((item.element == nullptr) == isUser)
        {
            current = i;
            break;
        }
    }
    // The sound is not in the list. Any positive delta starts at the first item, and a delta of
    // zero or less starts at the last.
    if (current < 0)
        return delta >= 1 ? 0 : n - 1;
    // The result is wrapped into 0..n-1 even for negative sums. For example, with n = 5, current =
    // 0 and delta = -1: (-1 % 5) is -1, plus 5 is 4, and 4 % 5 gives 4, the last item.
    return (((current + delta) % n) + n) % n;
}

juce::String subLine (const juce::String& name, const juce::String& pack, bool isUser)
{
    if (pack.isNotEmpty())
    {
        // Unlike target, pack and name are matched exactly here, case included.
        for (const auto& entry : ExpansionBank::shared().entries())
            if (entry.pack != nullptr && entry.pack->packId == pack && entry.name == name)
                return library::Library::typeOf (pack, name, entry.element, entry.tag) + dot + entry.pack->packName +
                       " " + entry.pack->packVersion;
    }
    else
    {
        // Factory entries are searched only for non-user sounds, so a user file that shares a
        // factory name falls through to the user list.
        if (! isUser)
            for (const auto& entry : FactoryBank::browsable())
                if (entry.name == name)
                    return library::Library::typeOf ({}, name, entry.element, entry.tag) + dot + "Factory";
        for (const auto& file : PresetStore::list())
            if (file.getFileNameWithoutExtension() == name)
                return "User";
    }
    return name == "Init" ? "Default sound" : "Sound";
}

std::optional<Mark> contextMark (int page, float driveOn, float lowKeepHz)
{
    constexpr int play = 0, drive = 4;
    // The negated comparison also rejects NaN. driveOn above 0.5 counts as on. Pages 0 and 4 are
    // Play and Drive in the page order.
    if ((page != play && page != drive) || driveOn <= 0.5f || ! (lowKeepHz >= 20.0f))
        return std::nullopt;
    // The label rounds to the nearest whole hertz, so 120.4 shows as "Low Keep 120 Hz".
    return Mark { lowKeepHz, "Low Keep " + juce::String ((int) std::nearbyint (lowKeepHz)) + " Hz" };
}
} // namespace vesk::ui::presetsteps
