// Ordered preset list: the three preset sources joined in their fixed order.
#include "presets/PresetCatalog.h"
#include "presets/PresetStore.h"

namespace vesk::ui
{
std::vector<PresetCatalog::Item> PresetCatalog::ordered()
{
    return ordered (FactoryBank::browsable(), ExpansionBank::shared());
}

std::vector<PresetCatalog::Item> PresetCatalog::ordered (const std::vector<FactoryBank::Entry>& factory,
                                                         ExpansionBank& packs)
{
    std::vector<Item> items;
    items.reserve (factory.size());
    for (const auto& entry : factory)
        items.push_back ({ entry.name, {}, entry.element, nullptr, {} });

    packs.refreshIfChanged();
    for (auto& entry : packs.entries())
        items.push_back ({ entry.name, entry.pack->packId, entry.element, std::move (entry.pack), {} });

    for (const auto& file : PresetStore::list())
        items.push_back ({ file.getFileNameWithoutExtension(), {}, nullptr, nullptr, file });
    return items;
}
} // namespace vesk::ui
