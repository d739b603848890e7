// Ordered preset list: the three preset sources joined in their fixed order.
#include "presets/PresetCatalog.h"
#include "presets/PresetStore.h"

namespace vesk::ui
{
std::vector<PresetCatalog::Item> PresetCatalog::ordered()
{
    // Uses the process-wide merged factory list and the shared pack bank.
    return ordered (FactoryBank::browsable(), ExpansionBank::shared());
}

std::vector<PresetCatalog::Item> PresetCatalog::ordered (const std::vector<FactoryBank::Entry>& factory,
                                                         ExpansionBank& packs)
{
    std::vector<Item> items;
    // Reserved for the factory items only; pack and user items grow the vector.
    items.reserve (factory.size());
    for (const auto& entry : factory)
        items.push_back ({ entry.name, {}, entry.element, nullptr, {}, std::nullopt });

    // Rescanned before its entries are read, so pack items reflect the folders as they are now.
    packs.refreshIfChanged();
    for (auto& entry : packs.entries())
        items.push_back ({ entry.name, entry.pack->packId, entry.element, std::move (entry.pack), {}, std::nullopt });

    // User files come last, in the listing's case-blind order. They carry a file and its status
    // but no element.
    for (auto& listed : PresetStore::listWithStatus())
        items.push_back ({ std::move (listed.name), {}, nullptr, nullptr, std::move (listed.file), listed.identity });
    return items;
}
} // namespace vesk::ui
