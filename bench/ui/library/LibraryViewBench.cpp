// The library view at its largest: the factory banks, 256 packs and 5,000 user presets. What one keystroke in
// the search field, one tag toggle and one full rebuild cost (each with the counts the shelf column and the tag
// words paint), and what opening costs, first and again.
#include "LibrarySources.h"
#include "presets/UserSoundCache.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/library/LibraryView.h"

#include <benchmark/benchmark.h>

namespace
{
using vesk::ui::library::Counts;
using vesk::ui::library::Filter;
using vesk::ui::library::LibraryView;

struct OpenView
{
    OpenView()
    {
        vesk::bench::LibrarySources::get();
        view.setBounds (0, 0, 1280, 624);
        view.setVisible (true);
        view.open();
        view.filter.shelf = Filter::allShelf;
        view.rebuild (false);
    }

    // The counts that one paint of the shelf column and one of the tag words compute.
    void countAsPainted()
    {
        benchmark::DoNotOptimize (view.counts());
        benchmark::DoNotOptimize (view.counts());
    }

    VeskAudioProcessor processor;
    LibraryView view { processor };
};

OpenView& openView()
{
    static OpenView made;
    return made;
}

void searchKeystroke (benchmark::State& state)
{
    auto& open = openView();
    const char* texts[] = { "s", "so", "sou", "soun", "sound", "sound 1", "sound 12", "dark", "" };
    size_t next = 0;
    for (auto _ : state)
    {
        open.view.searchField.setText (texts[next++ % std::size (texts)], false);
        open.view.searchField.onTextChange();
        open.countAsPainted();
    }
    state.counters["sounds"] = (double) open.view.library.sounds.size();
    open.view.searchField.setText ({}, false);
    open.view.rebuild (false);
}

void tagToggle (benchmark::State& state)
{
    auto& open = openView();
    auto& picked = open.view.filter.pickedTags;
    for (auto _ : state)
    {
        if (picked.contains ("Dark"))
            picked.removeString ("Dark");
        else
            picked.add ("Dark");
        open.view.rebuild (false);
        open.countAsPainted();
    }
    picked.clear();
    open.view.rebuild (false);
}

void fullRebuild (benchmark::State& state)
{
    auto& open = openView();
    open.view.filter.sortMode = (int) state.range (0);
    for (auto _ : state)
    {
        open.view.rebuild (true);
        open.countAsPainted();
    }
    open.view.filter.sortMode = Filter::bestOrder;
    state.SetLabel (state.range (0) == Filter::bestOrder   ? "Best"
                    : state.range (0) == Filter::nameOrder ? "A-Z"
                                                           : "Pack");
}

// Opening reads every pack and user preset the first time and only what changed afterwards.
void opening (benchmark::State& state)
{
    auto& open = openView();
    auto& userFacts = vesk::ui::library::UserSoundCache::shared();
    const auto readBefore = userFacts.filesRead();
    for (auto _ : state)
        open.view.open();
    state.counters["sounds"] = (double) open.view.library.sounds.size();
    state.counters["filesRead"] =
        benchmark::Counter ((double) (userFacts.filesRead() - readBefore), benchmark::Counter::kAvgIterations);
}

void firstOpening (benchmark::State& state)
{
    vesk::bench::LibrarySources::get();
    VeskAudioProcessor processor;
    LibraryView view (processor);
    view.setBounds (0, 0, 1280, 624);
    view.setVisible (true);
    // Every repetition reads every user file, as the first opening of a new process does.
    auto& userFacts = vesk::ui::library::UserSoundCache::shared();
    userFacts.forget();
    const auto readBefore = userFacts.filesRead();
    for (auto _ : state)
    {
        view.open();
        benchmark::DoNotOptimize (view.rows.data());
    }
    state.counters["filesRead"] = (double) (userFacts.filesRead() - readBefore);
}
} // namespace

// The first opening of the process runs first, before anything has read the user presets.
BENCHMARK (firstOpening)->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (opening)->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMillisecond);
BENCHMARK (tagToggle)->Unit (benchmark::kMillisecond);
BENCHMARK (fullRebuild)
    ->Unit (benchmark::kMillisecond)
    ->Arg (Filter::bestOrder)
    ->Arg (Filter::nameOrder)
    ->Arg (Filter::packOrder);
