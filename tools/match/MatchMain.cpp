// vesk-match: matches a target sound with the instrument's settings, without a host or the editor.
#include "tools/match/MatchTool.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
std::atomic<bool> stopRequested { false };
std::atomic<int> stopSignal { 0 };

extern "C" void requestStop (int signalNumber)
{
    stopSignal.store (signalNumber);
    stopRequested.store (true);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = vesk::match::parseOptions (arguments);
    if (! parsed.options)
    {
        std::cerr << "vesk-match: " << parsed.error << '\n' << vesk::match::usage() << std::endl;
        return vesk::match::exitRefused;
    }

    // An interrupted search stops within a block of its render; nothing is written.
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    juce::ScopedJuceInitialiser_GUI framework;
    const auto status = vesk::match::runTool (*parsed.options, std::cout, std::cerr, &stopRequested);
    return stopRequested.load() ? 128 + stopSignal.load() : status;
}
