// Engine object and block processing.
#include "engine/VeskEngine.h"

#include <thread>

namespace vesk
{
VeskEngine::VeskEngine() = default;
VeskEngine::~VeskEngine() = default;

void VeskEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;
    prepared = true;
}

void VeskEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer&, double, bool)
{
    buffer.clear();
    if (! prepared || ! bound || buffer.getNumChannels() < 2)
        return;
}

void VeskEngine::bind (juce::AudioProcessorValueTreeState&)
{
    bound = true;
}

void VeskEngine::publishRoutes (const RouteTable& table)
{
    // Every block that started before the last publish may still read the copy we are about to
    // refill; blocks complete in order on the one audio thread, so wait until the last of them did.
    while (blocksCompleted.load() < routesPublishedAtBlock)
        std::this_thread::yield();

    const auto target = 1 - publishedRouteIndex.load();
    routeTables[(size_t) target] = table;
    publishedRouteIndex.store (target);
    routesPublishedAtBlock = blocksStarted.load();
}

void VeskEngine::setSlotTable (int, const juce::String&) {}
} // namespace vesk
