// The search thread with real renders: the genes reach the parameters, every candidate renders from a cleared
// state, the test note's timing, cancelling at any point, publication, and a live instance that a running search
// never touches.
#include "anneal/AnnealEngine.h"
#include "processor/VeskAudioProcessor.h"
#include "support/AllocationGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if JUCE_LINUX
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// The engines here search at normal priority (idlePriority off) but in the test of the priority itself: at the
// lowest priority a search that runs for thousands of blocks would wait as long as every busy core keeps it.
namespace
{
using vesk::anneal::AnnealEngine;
using vesk::anneal::Genome;

Genome genomeOf (float everyGene, std::initializer_list<std::pair<const char*, float>> genes = {})
{
    Genome genome;
    genome.genes.assign (vesk::anneal::geneIds().size(), everyGene);
    for (auto [id, value] : genes)
        genome.genes[(size_t) vesk::anneal::geneIndex (id)] = value;
    return genome;
}

float rawValue (VeskAudioProcessor& processor, const juce::String& id)
{
    return processor.parameterTree.getRawParameterValue (id)->load();
}

// Features of a target that the search can work towards: a plain render of the first hand seed.
vesk::analysis::Features someTarget()
{
    AnnealEngine engine;
    engine.idlePriority = false;
    auto processor = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*processor, genomeOf (0.3f, { { "env1Attack", 0.1f } }));
    std::vector<float> scratch;
    return engine.renderAndAnalyze (*processor, scratch);
}

TEST (AnnealEngine, EveryGeneAndFixedValueIsAParameter)
{
    VeskAudioProcessor processor;
    for (const auto& id : vesk::anneal::geneIds())
        EXPECT_NE (processor.parameterTree.getParameter (id), nullptr) << id;
    for (const auto& [id, value] : vesk::anneal::fixedValues())
        EXPECT_NE (processor.parameterTree.getParameter (id), nullptr) << id;
}

TEST (AnnealEngine, ApplySetsTheGenesAndTheFixedValues)
{
    struct Case
    {
        const char* name;
        size_t geneCount;
    } cases[] = { { "whole", 33 }, { "short", 10 }, { "long", 40 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VeskAudioProcessor processor;
        processor.loadBlankInit();
        processor.parameterTree.getParameter ("osc1On")->setValueNotifyingHost (0.0f);
        processor.parameterTree.getParameter ("flt1On")->setValueNotifyingHost (0.0f);
        Genome genome;
        for (size_t i = 0; i < c.geneCount; ++i)
            genome.genes.push_back ((float) ((i * 37) % 100) / 99.0f);
        AnnealEngine::apply (processor, genome);

        const auto& ids = vesk::anneal::geneIds();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            auto* parameter = processor.parameterTree.getParameter (ids[i]);
            const auto expected = i < c.geneCount ? parameter->convertFrom0to1 (genome.genes[i])
                                                  : parameter->convertFrom0to1 (parameter->getDefaultValue());
            // The tree's copy of the plain value may differ from the parameter's conversion in the last bits.
            EXPECT_NEAR (rawValue (processor, ids[i]), expected, 1.0e-6f * std::max (1.0f, std::abs (expected)))
                << ids[i];
        }
        EXPECT_EQ (rawValue (processor, "osc1On"), 1.0f);
        EXPECT_EQ (rawValue (processor, "osc1FmSource"), 2.0f); // "Osc 2"
        EXPECT_EQ (rawValue (processor, "flt1On"), 1.0f);
    }
}

TEST (AnnealEngine, EqualGenesRenderEqualFeaturesWhateverCameBefore)
{
    // Noise, drift, unison, a second oscillator and the resonator all keep state from note to note; the glass
    // filter's tail and the noise stream would carry over into the next candidate without the reset.
    const auto stateful = genomeOf (0.7f, { { "osc1Engine", 0.5f },
                                            { "env1Attack", 0.0f },
                                            { "env1Release", 0.8f },
                                            { "flt1Model", 1.0f },
                                            { "flt1Reso", 0.9f } });
    const auto other = genomeOf (0.2f, { { "noiseOn", 1.0f }, { "noiseLevel", 1.0f }, { "env1Attack", 0.0f } });

    AnnealEngine engine;
    engine.idlePriority = false;
    std::vector<float> scratch;
    auto first = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*first, stateful);
    const auto fresh = engine.renderAndAnalyze (*first, scratch);
    const auto freshAudio = scratch;
    ASSERT_TRUE (fresh.valid);
    AnnealEngine::apply (*first, other);
    const auto between = engine.renderAndAnalyze (*first, scratch);
    EXPECT_NE (between.values, fresh.values);
    AnnealEngine::apply (*first, stateful);
    const auto again = engine.renderAndAnalyze (*first, scratch);
    EXPECT_EQ (again.values, fresh.values);
    EXPECT_EQ (scratch, freshAudio);

    auto second = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*second, stateful);
    EXPECT_EQ (engine.renderAndAnalyze (*second, scratch).values, fresh.values);
}

TEST (AnnealEngine, TestNoteHoldsForFourHundredMilliseconds)
{
    // A full-level note that stops within a millisecond of its release: loud up to sample 19,200, then silent.
    const auto genome = genomeOf (0.5f, { { "osc1UniCount", 0.0f },
                                          { "osc2On", 0.0f },
                                          { "flt1Morph", 0.0f },
                                          { "flt1Reso", 0.0f },
                                          { "subOn", 0.0f },
                                          { "noiseOn", 0.0f },
                                          { "flt1Model", 0.0f },
                                          { "flt1Cutoff", 1.0f },
                                          { "env1Attack", 0.0f },
                                          { "env1Sustain", 1.0f },
                                          { "env1Release", 0.0f },
                                          { "drift", 0.0f } });
    AnnealEngine engine;
    engine.idlePriority = false;
    auto processor = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*processor, genome);
    std::vector<float> audio;
    engine.renderAndAnalyze (*processor, audio);
    ASSERT_EQ (audio.size(), 26400u);

    const auto rms = [&audio] (int from, int to)
    {
        double sum = 0.0;
        for (int i = from; i < to; ++i)
            sum += (double) audio[(size_t) i] * audio[(size_t) i];
        return std::sqrt (sum / (to - from));
    };
    const auto held = rms (10000, 12000);
    EXPECT_GT (held, 0.01);
    // Just before the release the note still sounds fully (a note-off a block early would have faded it) ...
    EXPECT_NEAR (rms (19000, 19200), held, 0.1 * held);
    // ... and 5 ms after it, it is gone.
    EXPECT_LT (rms (19440, 26400), 1.0e-3 * held);
}

struct BlockLog
{
    std::mutex lock;
    std::vector<std::pair<int, int>> blocks;

    void add (int candidate, int block)
    {
        const std::scoped_lock hold (lock);
        blocks.emplace_back (candidate, block);
    }
};

TEST (AnnealEngine, CancelStopsWithinOneBlockAnywhere)
{
    const auto target = someTarget();
    struct Case
    {
        int candidate, block;
        float progress;
    } cases[] = { { 1, 0, 0.0f },   { 1, 25, 0.0f }, { 3, 51, 0.0f },
                  { 32, 51, 0.0f }, { 33, 0, 0.0f }, { 61, 4, 1.0f / 40.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("candidate " + juce::String (c.candidate) + " block " + juce::String (c.block));
        AnnealEngine engine;
        engine.idlePriority = false;
        engine.instanceCount = 1; // one renderer, so the blocks before the cancel can be counted exactly
        BlockLog log;
        engine.afterBlock = [&] (int candidate, int block)
        {
            log.add (candidate, block);
            if (candidate == c.candidate && block == c.block)
                engine.cancel.store (true);
        };
        engine.start (target, 20260811);
        ASSERT_TRUE (engine.waitForThreadToExit (-1));

        ASSERT_FALSE (log.blocks.empty());
        EXPECT_EQ (log.blocks.back(), std::make_pair (c.candidate, c.block));
        EXPECT_EQ ((int) log.blocks.size(), (c.candidate - 1) * 52 + c.block + 1);
        EXPECT_FALSE (engine.done.load());
        EXPECT_TRUE (engine.copyResults().empty());
        EXPECT_EQ (engine.progress.load(), c.progress);

        // The owner deletes the private processor once the thread has ended.
        EXPECT_NE (engine.processor, nullptr);
        engine.releaseProcessor();
        EXPECT_EQ (engine.processor, nullptr);
    }
}

TEST (AnnealEngine, SeveralInstancesGiveTheCostsOfOne)
{
    const auto target = someTarget();
    vesk::anneal::SearchRandom random (20260811);
    auto population = vesk::anneal::initialPopulation (random);
    population.resize (12);

    std::vector<std::vector<float>> costs;
    for (int instances : { 1, 3, 5 })
    {
        SCOPED_TRACE (instances);
        AnnealEngine engine;
        engine.idlePriority = false;
        engine.instanceCount = instances;
        engine.prepare (target, 20260811);
        std::mutex lock;
        std::set<std::thread::id> renderers;
        engine.afterBlock = [&] (int, int)
        {
            const std::scoped_lock hold (lock);
            renderers.insert (std::this_thread::get_id());
        };
        auto evaluated = population;
        ASSERT_TRUE (engine.evaluate (evaluated, 2));
        EXPECT_EQ ((int) renderers.size(), instances);
        std::vector<float> these;
        for (size_t i = 0; i < evaluated.size(); ++i)
        {
            EXPECT_EQ (evaluated[i].genes, population[i].genes);
            these.push_back (evaluated[i].cost);
        }
        EXPECT_EQ (these[0], 1.0e9f); // before `from`: untouched
        EXPECT_LT (these[2], 1.0e9f);
        costs.push_back (these);
    }
    EXPECT_EQ (costs[1], costs[0]);
    EXPECT_EQ (costs[2], costs[0]);
}

#if JUCE_LINUX
// A search beside a playing host takes only time nothing else wants: every thread that renders candidates runs in
// the idle scheduling class (or, where that is refused, at the weakest nice value).
TEST (AnnealEngine, EveryRendererRunsAtTheLowestPriority)
{
    AnnealEngine engine;
    engine.instanceCount = 3;
    std::mutex lock;
    std::map<std::thread::id, bool> idle;
    engine.afterBlock = [&] (int, int)
    {
        const auto lowest =
            sched_getscheduler (0) == SCHED_IDLE || getpriority (PRIO_PROCESS, (id_t) syscall (SYS_gettid)) == 19;
        const std::scoped_lock hold (lock);
        idle.emplace (std::this_thread::get_id(), lowest);
        if (idle.size() == 3)
            engine.cancel.store (true);
    };
    engine.start (someTarget(), 20260811);
    ASSERT_TRUE (engine.waitForThreadToExit (-1));
    EXPECT_EQ (idle.size(), 3u);
    for (const auto& [thread, lowest] : idle)
        EXPECT_TRUE (lowest);
    // The thread that started the search keeps its own priority.
    EXPECT_NE (sched_getscheduler (0), SCHED_IDLE);
}
#endif

TEST (AnnealEngine, StopAndDestructionJoinARunningSearch)
{
    const auto target = someTarget();
    for (bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "destroyed" : "stopped");
        auto engine = std::make_unique<AnnealEngine>();
        engine->idlePriority = false;
        juce::WaitableEvent rendering;
        engine->afterBlock = [&] (int candidate, int)
        {
            if (candidate == 2)
                rendering.signal();
        };
        engine->start (target, 7);
        ASSERT_TRUE (rendering.wait (-1));
        if (destroy)
        {
            engine.reset();
            continue;
        }
        engine->stop();
        EXPECT_FALSE (engine->isThreadRunning());
        EXPECT_EQ (engine->processor, nullptr);
        EXPECT_FALSE (engine->done.load());
    }
}

TEST (AnnealEngine, FinishPublishesTheFourCheapest)
{
    AnnealEngine engine;
    engine.idlePriority = false;
    std::vector<Genome> population;
    for (float cost : { 0.5f, 0.0f, 1.0e9f, 0.25f, 0.1f, 0.3f })
    {
        population.push_back (genomeOf (cost / 10.0f));
        population.back().cost = cost;
    }
    engine.finish (population);
    const auto results = engine.copyResults();
    ASSERT_EQ (results.size(), 4u);
    const float costs[] = { 0.0f, 0.1f, 0.25f, 0.3f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (results[i].cost, costs[i]);
        EXPECT_EQ (results[i].genes, genomeOf (costs[i] / 10.0f).genes);
        EXPECT_EQ (results[i].match, vesk::anneal::matchForCost (costs[i]));
    }
    EXPECT_EQ (results[0].match, 0.99f);
    EXPECT_EQ (engine.progress.load(), 1.0f);
    EXPECT_TRUE (engine.done.load());

    // Nothing valid: four results at 0 %; a smaller population publishes what it has.
    std::vector<Genome> invalid (32, genomeOf (0.5f));
    engine.finish (invalid);
    ASSERT_EQ (engine.copyResults().size(), 4u);
    for (const auto& result : engine.copyResults())
        EXPECT_EQ (result.match, 0.0f);
    std::vector<Genome> pair (2, genomeOf (0.5f));
    engine.finish (pair);
    EXPECT_EQ (engine.copyResults().size(), 2u);
}

// Forty blocks of a note on the live instance, as its audio thread plays them.
std::vector<float> playPhrase (vesk::test::ProcessorHarness& live, int fromBlock, int toBlock)
{
    std::vector<float> out;
    juce::MidiBuffer midi;
    midi.ensureSize (256);
    auto& buffer = live.buffer;
    buffer.setSize (2, 512);
    for (int b = fromBlock; b < toBlock; ++b)
    {
        midi.clear();
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (b == 30)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 100);
        {
            vesk::test::AllocationGuard guard;
            live.processor->processBlock (buffer, midi);
            EXPECT_TRUE (guard.clean()) << b;
        }
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 512);
    }
    return out;
}

TEST (AnnealEngine, LiveInstanceIsUntouchedAndNeverWaitsWhileSearching)
{
    vesk::test::ProcessorHarness reference;
    auto expected = playPhrase (reference, 0, 40);

    vesk::test::ProcessorHarness live;
    AnnealEngine engine;
    engine.idlePriority = false;
    juce::WaitableEvent paused, resume;
    engine.afterBlock = [&] (int candidate, int block)
    {
        if (candidate == 2 && block == 20)
        {
            paused.signal();
            resume.wait (-1);
        }
    };
    engine.start (someTarget(), 20260811);

    // The search thread is frozen in the middle of a render, holding whatever it holds: the live instance
    // renders all the same (a lock shared with the search would hang here).
    ASSERT_TRUE (paused.wait (-1));
    auto heard = playPhrase (live, 0, 20);
    resume.signal();
    // And while the search renders at the same time.
    const auto rest = playPhrase (live, 20, 40);
    heard.insert (heard.end(), rest.begin(), rest.end());
    EXPECT_TRUE (engine.isThreadRunning());
    engine.stop();

    EXPECT_EQ (heard, expected);
}
} // namespace
