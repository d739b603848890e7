// One target of the fuzz binary: its name, its setup, what it does with one input, and its seeds.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The entry points libFuzzer calls, defined in FuzzMain.cpp; the seed replay calls them the same way.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace vesk::fuzz
{
struct Target
{
    const char* name;
    void (*initialise)();                           // once, before the first input
    void (*run) (const std::uint8_t*, std::size_t); // one input; a finding traps or trips a sanitizer
    void (*writeSeeds) (const juce::File& folder);  // small valid inputs to start a corpus from
};

/** Stops the run with `what` on standard error when `condition` does not hold. */
inline void check (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "check failed: %s\n", what);
    __builtin_trap();
}

/** A throw-away home folder for this process, so no target reads or writes the real one. */
juce::File home();
} // namespace vesk::fuzz
