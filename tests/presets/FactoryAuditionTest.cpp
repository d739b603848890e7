// Every factory preset auditioned with a phrase suited to its type: heard, finite, below full scale, near its
// type's loudness, apart from every other preset of its type, and moved by each of its four macros.
#include "tools/audition/AuditionRun.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// A sanitized build renders many times slower: it hears every few presets of each type, enough to run every
// engine path the banks use under the checks without making the run long.
#ifdef VESK_AUDITION_STRIDE
constexpr int stride = VESK_AUDITION_STRIDE;
#else
constexpr int stride = 1;
#endif

constexpr const char* soundTypes[] = { "Bass", "808", "Lead", "Pad", "Keys", "Pluck", "FX" };

std::vector<vesk::audition::Item> itemsOfType (const juce::String& type)
{
    std::vector<vesk::audition::Item> items;
    int seen = 0;
    for (const auto& item :
         vesk::audition::factoryItems (vesk::ui::FactoryBank::entries(), vesk::ui::FactoryBank::additions(),
                                       vesk::ui::library::Catalog::shared()))
        if (item.type == type && seen++ % stride == 0)
            items.push_back (item);
    return items;
}

class FactoryAudition : public ::testing::TestWithParam<const char*>
{
};
} // namespace

TEST (FactoryAuditionTypes, EveryPresetHasATypeTheAuditionPlays)
{
    std::map<juce::String, int> counts;
    for (const auto& item :
         vesk::audition::factoryItems (vesk::ui::FactoryBank::entries(), vesk::ui::FactoryBank::additions(),
                                       vesk::ui::library::Catalog::shared()))
        ++counts[item.type];
    int total = 0;
    for (const auto* type : soundTypes)
        total += counts[type];
    EXPECT_EQ (total, 683);
}

TEST_P (FactoryAudition, EveryPresetOfTheTypePasses)
{
    const auto items = itemsOfType (GetParam());
    ASSERT_GT (items.size(), 1u);
    // Each render starts from a cleared instrument, so the thread count changes nothing but the time taken.
    auto results = vesk::audition::auditionAll (items, 2, true);
    const auto summaries = vesk::audition::summarise (results);
    const auto problems = vesk::audition::failures (results, summaries, {}, true);
    EXPECT_TRUE (problems.isEmpty()) << problems.joinIntoString ("\n");
}

INSTANTIATE_TEST_SUITE_P (Types, FactoryAudition, ::testing::ValuesIn (soundTypes),
                          [] (const auto& info) { return std::string ("Type") + info.param; });
