// A library at the largest size the view is built for: the embedded factory banks, 256 expansion packs and
// 5,000 user preset files (real state documents) in a temporary home, made once per benchmark process.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::bench
{
struct LibrarySources
{
    static constexpr int packFiles = 256, presetsPerPack = 8, userFiles = 5000;

    /** Makes the home on first use; later calls return it. */
    static LibrarySources& get();

    LibrarySources();
    ~LibrarySources();

    juce::File home;
};
} // namespace vesk::bench
