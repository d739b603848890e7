// vesk-render: builds the instrument the way a host does and renders it to a WAV file without a host.
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderTool.h"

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

    const auto parsed = vesk::render::parseOptions (arguments);
    if (! parsed.options)
    {
        std::cerr << "vesk-render: " << parsed.error << '\n' << vesk::render::usage() << std::endl;
        return vesk::render::exitRefused;
    }

    // Interrupted renders stop between blocks, so no half-written file is left behind.
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    juce::ScopedJuceInitialiser_GUI framework;
    const auto status = vesk::render::runTool (*parsed.options, std::cout, std::cerr, &stopRequested);
    return stopRequested.load() ? 128 + stopSignal.load() : status;
}
