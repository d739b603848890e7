// The shared start of the command-line tools that run long: arguments read as UTF-8, a refusal printed as one
// line with the usage, and an interruption the tool sees as a stop request, ending with 128 + the signal.
#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace vesk::tools
{
namespace detail
{
inline std::atomic<bool> stopRequested { false };
inline std::atomic<int> stopSignal { 0 };

extern "C" inline void requestStop (int signalNumber)
{
    stopSignal.store (signalNumber);
    stopRequested.store (true);
}
} // namespace detail

/** Parses the arguments with `parse` (a result with `options` and `error`); a refusal prints "name: error" and
    `usage` and returns `exitRefused`. Otherwise SIGINT and SIGTERM become a stop request that `run (options,
    stopFlag)` watches, and the tool ends with its own status, or 128 + the signal when it was stopped. */
template <typename Parse, typename Usage, typename Run>
int toolMain (int argc, char* argv[], const char* name, Parse parse, Usage usage, int exitRefused, Run run)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = parse (arguments);
    if (! parsed.options)
    {
        std::cerr << name << ": " << parsed.error << '\n' << usage() << std::endl;
        return exitRefused;
    }

    struct sigaction action = {};
    action.sa_handler = detail::requestStop;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    juce::ScopedJuceInitialiser_GUI framework;
    const auto status = run (*parsed.options, &detail::stopRequested);
    return detail::stopRequested.load() ? 128 + detail::stopSignal.load() : status;
}
} // namespace vesk::tools
