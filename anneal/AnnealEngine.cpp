// The sound-matching search's thread: the private processor, the test note and the publication of results.
#include "anneal/AnnealEngine.h"
#include "anneal/IdlePriority.h"
#include "processor/VeskAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vesk::anneal
{
AnnealEngine::AnnealEngine()
    : juce::Thread ("Vesk Anneal")
{
}

AnnealEngine::~AnnealEngine()
{
    cancel.store (true);
    signalThreadShouldExit();
    stopThread (-1);
    helpers.clear();
    processor.reset();
}

void AnnealEngine::apply (VeskAudioProcessor& instance, const Genome& genome)
{
    const auto& ids = geneIds();
    for (size_t i = 0; i < genome.genes.size() && i < ids.size(); ++i)
        if (auto* parameter = instance.parameterTree.getParameter (ids[i]))
            parameter->setValueNotifyingHost (genome.genes[i]);
    for (const auto& [id, value] : fixedValues())
        if (auto* parameter = instance.parameterTree.getParameter (id))
            parameter->setValueNotifyingHost (value);
}

analysis::Features AnnealEngine::renderAndAnalyze (VeskAudioProcessor& instance, std::vector<float>& mono)
{
    return render (instance, mono, 0);
}

analysis::Features AnnealEngine::render (VeskAudioProcessor& instance, std::vector<float>& mono, int candidate)
{
    // Every candidate starts from the silence of a new instance: with nothing carried over from the previous
    // render (voices, phases, effect tails), equal genes give equal features whatever was rendered before.
    instance.resetSoundState();
    mono.assign ((size_t) TestNote::length, 0.0f);

    juce::AudioBuffer<float> block (2, TestNote::blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < TestNote::blockCount; ++b)
    {
        if (shouldStop())
            return {};
        const int start = b * TestNote::blockSize;
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, TestNote::note, (juce::uint8) TestNote::velocity), 0);
        if (TestNote::noteOffSample >= start && TestNote::noteOffSample < start + TestNote::blockSize)
            midi.addEvent (juce::MidiMessage::noteOff (1, TestNote::note, (juce::uint8) 0),
                           TestNote::noteOffSample - start);
        instance.engine.process (block, midi, 120.0, false);

        const int count = std::min (TestNote::blockSize, TestNote::length - start);
        const auto* left = block.getReadPointer (0);
        const auto* right = block.getReadPointer (1);
        for (int i = 0; i < count; ++i)
        {
            const auto sample = (left[i] + right[i]) * 0.5f;
            // The processor's output stage would silence a non-finite sample; the analysis must never see one.
            mono[(size_t) (start + i)] = std::isfinite (sample) ? sample : 0.0f;
        }
        if (afterBlock)
            afterBlock (candidate, b);
    }
    return analysis::computeFeatures (mono.data(), TestNote::length, TestNote::sampleRate);
}

bool AnnealEngine::evaluate (std::vector<Genome>& population, int from)
{
    if (processor == nullptr)
        return false;
    const int count = (int) population.size();
    std::atomic<int> next { from };
    std::atomic<bool> stopped { false };
    const auto firstCandidate = candidatesEvaluated + 1 - from;
    // Each instance takes the next genome not yet taken; only that instance writes its cost.
    const auto work = [&] (VeskAudioProcessor& instance, std::vector<float>& mono)
    {
        for (int i = next++; i < count; i = next++)
        {
            if (shouldStop())
            {
                stopped.store (true);
                return;
            }
            auto& genome = population[(size_t) i];
            apply (instance, genome);
            genome.cost = featureCost (target, render (instance, mono, firstCandidate + i));
        }
    };

    scratch.resize (helpers.size() + 1);
    std::vector<std::thread> helping;
    try
    {
        for (size_t h = 0; h < helpers.size() && (int) h + 1 < count - from; ++h)
            helping.emplace_back (
                [&, h]
                {
                    juce::Thread::setCurrentThreadName ("Vesk Anneal");
                    if (idlePriority)
                        lowerToIdlePriority();
                    work (*helpers[h], scratch[h + 1]);
                });
    }
    catch (...)
    {
        // A helper that cannot start leaves its share to the others.
    }
    work (*processor, scratch[0]);
    for (auto& thread : helping)
        thread.join();

    candidatesEvaluated += count - from;
    return ! stopped.load() && ! shouldStop();
}

void AnnealEngine::finish (std::vector<Genome>& population)
{
    sortByCost (population);
    {
        const juce::ScopedLock lock (resultsLock);
        results.clear();
        for (size_t i = 0; i < population.size() && i < (size_t) publishedCount; ++i)
            results.push_back ({ population[i].genes, population[i].cost, matchForCost (population[i].cost) });
    }
    // A reader that sees done finds the complete list.
    progress.store (1.0f);
    done.store (true);
}

void AnnealEngine::run()
{
    // Every renderer of a search runs at the lowest priority, so the host's audio never waits for it; where the
    // platform refuses, the search still runs, only at the normal priority.
    if (idlePriority)
        lowerToIdlePriority();
    candidatesEvaluated = 0;
    if (processor == nullptr)
        return;
    auto population = runSearch (
        seed, [this] (std::vector<Genome>& members, int from) { return evaluate (members, from); },
        [this] (int generationsDone) { progress.store ((float) generationsDone / (float) generationCount); });
    if (! population || shouldStop())
        return;
    finish (*population);
}

std::unique_ptr<VeskAudioProcessor> AnnealEngine::makePrivateProcessor()
{
    auto made = std::make_unique<VeskAudioProcessor>();
    made->loadBlankInit();
    made->engine.clockSeconds = []() noexcept { return 0.0; };
    made->engine.prepare (TestNote::sampleRate, TestNote::blockSize);
    return made;
}

int AnnealEngine::defaultInstanceCount() { return std::clamp ((int) std::thread::hardware_concurrency() / 2, 1, 4); }

void AnnealEngine::prepare (const analysis::Features& targetFeatures, std::uint64_t searchSeed)
{
    stop();
    processor = makePrivateProcessor();
    for (int h = 1; h < instanceCount; ++h)
        helpers.push_back (makePrivateProcessor());
    candidatesEvaluated = 0;
    target = targetFeatures;
    seed = searchSeed;
    progress.store (0.0f);
    cancel.store (false);
    done.store (false);
    {
        const juce::ScopedLock lock (resultsLock);
        results.clear();
    }
}

void AnnealEngine::start (const analysis::Features& targetFeatures, std::uint64_t searchSeed)
{
    prepare (targetFeatures, searchSeed);
    startThread();
}

void AnnealEngine::stop()
{
    cancel.store (true);
    // Only a running thread is told to exit: the flag would stay set until the next start.
    if (isThreadRunning())
    {
        signalThreadShouldExit();
        stopThread (-1);
    }
    helpers.clear();
    processor.reset();
}

void AnnealEngine::releaseProcessor()
{
    if (isThreadRunning())
        return;
    helpers.clear();
    processor.reset();
}

std::vector<AnnealEngine::Result> AnnealEngine::copyResults() const
{
    const juce::ScopedLock lock (resultsLock);
    return results;
}
} // namespace vesk::anneal
