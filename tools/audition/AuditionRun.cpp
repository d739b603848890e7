// Auditioning a set of presets: parallel renders, nearest neighbours per type and the limits.
#include "tools/audition/AuditionRun.h"

#include <algorithm>
#include <map>
#include <thread>

namespace vesk::audition
{
namespace
{
// The macro note is cut finer in time than a phrase, so a change in its attack or its tail stands out.
constexpr int macroSlices = 8;
} // namespace

// Main-bank entries come first, then the additions, each in bank order. A name with no catalogue
// record becomes a Lead, which picks the Lead phrase and groups the preset with the leads for the
// per-type limits.
std::vector<Item> factoryItems (const ui::FactoryBank::Bank& main, const ui::FactoryBank::Bank& additions,
                                const ui::library::Catalog& catalog)
{
    std::vector<Item> items;
    for (const auto* bank : { &main, &additions })
        for (const auto& entry : *bank)
        {
            const auto record = catalog.entries.find (ui::library::Catalog::keyOf ({}, entry.name));
            items.push_back (
                { entry.name, record != catalog.entries.end() ? record->second.type : "Lead", entry.element });
        }
    return items;
}

std::vector<Result> auditionAll (const std::vector<Item>& items, int threads, bool withMacros)
{
    // Sized up front, so each thread writes only its own indices and nothing resizes the vector.
    std::vector<Result> results (items.size());
    // Thread t takes presets t, t + threads, ...; every take starts from a cleared instrument, so the results
    // depend neither on the order nor on the thread count.
    const auto shares = (size_t) std::max (1, threads);
    const auto work = [&] (size_t share)
    {
        // Each thread builds its own renderer, so no processor is shared between threads.
        Renderer renderer;
        for (auto i = share; i < items.size(); i += shares)
        {
            auto& result = results[i];
            const auto& preset = *items[i].element;
            result.item = items[i];
            // The full phrase with the default take feeds loudness, peak and spectrum.
            result.measures = measure (renderer.render (preset, phraseFor (items[i].type, preset)));
            if (! withMacros)
                continue;
            const auto phrase = macroPhrase (items[i].type, preset);
            Take take;
            take.isDry = true;
            take.isLive = true;
            // The reference is the macro phrase rendered dry with all four macros at 0.
            const auto still = bandEnergies (renderer.render (preset, phrase, take), macroSlices);
            for (size_t n = 0; n < 4; ++n)
            {
                // Clearing first leaves exactly one macro at 1 for each render, with the others at
                // 0.
                take.macros = {};
                take.macros[n] = 1.0f;
                // Each movement compares a render's band energies, cut into 8 slices, against the
                // all-zero reference.
                result.macroMovement[n] =
                    movement (still, bandEnergies (renderer.render (preset, phrase, take), macroSlices));
            }
        }
    };
    std::vector<std::thread> pool;
    for (size_t share = 1; share < shares; ++share)
        pool.emplace_back (work, share);
    // The calling thread works share 0 while the pool handles shares 1 to shares - 1.
    work (0);
    for (auto& thread : pool)
        thread.join();
    return results;
}

std::vector<TypeSummary> summarise (std::vector<Result>& results)
{
    // The std::map sorts the groups, so summaries come out ordered by type name. Pointers into
    // results stay valid because the vector is not resized here.
    std::map<juce::String, std::vector<Result*>> byType;
    for (auto& result : results)
        byType[result.item.type].push_back (&result);
    std::vector<TypeSummary> summaries;
    for (auto& [type, members] : byType)
    {
        TypeSummary summary;
        summary.type = type;
        summary.count = (int) members.size();
        std::vector<double> loudness;
        for (auto* member : members)
            loudness.push_back (member->measures.loudnessLufs);
        std::sort (loudness.begin(), loudness.end());
        // The median of the sorted values: with -20, -18, -16 and -10 the two middle values
        // average to -17, and a single value is its own median.
        const auto middle = loudness.size() / 2;
        summary.medianLufs =
            loudness.size() % 2 == 1 ? loudness[middle] : 0.5 * (loudness[middle - 1] + loudness[middle]);
        summary.minLufs = loudness.front();
        summary.maxLufs = loudness.back();
        // Each pair is measured once and offered to both members, and the strict comparisons keep
        // the first of equal distances. A type with one preset keeps 1e9 and an empty closest
        // pair, so it never fails the distance limit.
        for (size_t i = 0; i < members.size(); ++i)
            for (size_t j = i + 1; j < members.size(); ++j)
            {
                const auto d = spectralDistance (members[i]->measures.spectrum, members[j]->measures.spectrum);
                for (auto [a, b] : { std::pair { members[i], members[j] }, std::pair { members[j], members[i] } })
                    if (d < a->nearestDistance)
                    {
                        a->nearestDistance = d;
                        a->nearest = b->item.name;
                    }
                if (d < summary.smallestDistance)
                {
                    summary.smallestDistance = d;
                    summary.closestPair = members[i]->item.name + " / " + members[j]->item.name;
                }
            }
        summaries.push_back (summary);
    }
    return summaries;
}

juce::StringArray failures (const std::vector<Result>& results, const std::vector<TypeSummary>& summaries,
                            const Limits& limits, bool withMacros)
{
    juce::StringArray problems;
    for (const auto& result : results)
    {
        const auto& m = result.measures;
        const auto where = result.item.type + " " + result.item.name + ": ";
        // A non-finite render gets one line and skips the rest, since its loudness stays at -120
        // and would also read as silent.
        if (! m.isFinite)
        {
            problems.add (where + "the render holds a sample that is not finite");
            continue;
        }
        if (m.loudnessLufs < limits.silentBelowLufs)
            problems.add (where + "silent (" + juce::String (m.loudnessLufs, 1) + " LUFS)");
        if (m.peak >= limits.peakCeiling)
            problems.add (where + "peaks at " + juce::String (m.peak, 3) + ", past full scale");
        // Only the summary of the preset's own type applies. With a median of -18 and the 5 dB
        // window, -24.2 LUFS fails and -22.9 passes.
        for (const auto& summary : summaries)
            if (summary.type == result.item.type &&
                std::abs (m.loudnessLufs - summary.medianLufs) > limits.loudnessWindowDb)
                problems.add (where + juce::String (m.loudnessLufs, 1) + " LUFS, outside " +
                              juce::String (summary.medianLufs, 1) + " +/- " +
                              juce::String (limits.loudnessWindowDb, 1));
        if (result.nearestDistance < limits.minDistanceDb)
            problems.add (where + "only " + juce::String (result.nearestDistance, 2) + " dB from " + result.nearest);
        // Without macro renders every movement stays at 0, so the macro check runs only when the
        // renders were made.
        if (withMacros)
            for (size_t n = 0; n < 4; ++n)
                if (result.macroMovement[n] < limits.minMacroMovementDb)
                    problems.add (where + "macro " + juce::String ((int) n + 1) + " moves the sound only " +
                                  juce::String (result.macroMovement[n], 2) + " dB");
    }
    return problems;
}
} // namespace vesk::audition
