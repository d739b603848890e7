// The sound-matching search: a genetic search over 33 parameters, each candidate rendered on a private
// processor and scored by its audio features against a target's.
#pragma once

#include "anneal/Features.h"
#include "anneal/GeneticSearch.h"
#include "anneal/Genome.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::anneal
{
/** The test note every candidate plays: note 57 at velocity 108 for 0.4 s, heard for 0.55 s at 48 kHz in
    512-sample blocks. */
struct TestNote
{
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static constexpr int length = 26400;        // 0.55 s
    static constexpr int blockCount = 52;       // 26,624 samples: the last block gives 288 of them
    static constexpr int noteOffSample = 19200; // 0.4 s
    static constexpr int note = 57;
    static constexpr int velocity = 108;
};

/** The search's thread, "Vesk Anneal". The owner (the sound-matching panel, the match tool) prepares it with
    `start` while it is not running, watches `progress` and `done`, may set `cancel`, and copies `results` under
    `resultsLock` once `done` is set. The search never touches any processor but its private one. */
class AnnealEngine : public juce::Thread
{
public:
    struct Result
    {
        std::vector<float> genes;
        float cost = unevaluatedCost;
        float match = 0.0f; // 0 .. 0.99
    };

    AnnealEngine();

    /** Cancels and joins the search, then deletes the private processor. */
    ~AnnealEngine() override;

    /** Sets the genes (normalised, with host notification) and the fixed values on the processor's parameters;
        ids without a parameter are skipped. On the search thread for the private processor, on the message thread
        for the live one. */
    static void apply (VeskAudioProcessor& instance, const Genome& genome);

    /** Renders the test note on the processor's engine from a cleared sound state, with the governor held, into
        `scratch` (mono, reused across calls) and returns its features; invalid when the search was asked to stop
        before a block. */
    analysis::Features renderAndAnalyze (VeskAudioProcessor& instance, std::vector<float>& mono);

    /** Publishes the four cheapest genomes with their match, then progress 1 and done. */
    void finish (std::vector<Genome>& population);

    void run() override;

    /** Message thread, while the thread is not running: replaces the private processor (and the helpers' ones) by
        new ones on the blank init sound, prepared at 48 kHz for 512-sample blocks with their governor held; takes
        the target's features and the seed; clears progress, cancel, done and the results. */
    void prepare (const analysis::Features& targetFeatures, std::uint64_t searchSeed);

    /** `prepare`, then starts the thread. */
    void start (const analysis::Features& targetFeatures, std::uint64_t searchSeed);

    /** Sets the costs of population[from...], sharing the genomes among the private processors; false when the
        search must stop. Each cost depends on its genes alone, so the costs are the same for any number of
        processors. On the search thread (or, for tests, on a prepared engine whose thread is not running). */
    bool evaluate (std::vector<Genome>& population, int from);

    /** Message thread: cancels the search, waits for the thread without a time limit and deletes the private
        processors. */
    void stop();

    /** Message thread, while the thread is not running: deletes the private processors. */
    void releaseProcessor();

    /** How many private processors render candidates at once (the search thread and helpers it starts for each
        generation); set while the thread is not running. */
    int instanceCount = defaultInstanceCount();

    /** Whether the search thread and its helpers lower themselves to the lowest priority the platform gives, so a
        host playing beside them never waits. On by default; a test that waits for a search to go a long way turns
        it off, so that how long it waits does not depend on what else the machine runs. */
    bool idlePriority = true;

    /** Half the machine's cores, at least 1 and at most 4. */
    static int defaultInstanceCount();

    /** A new processor as every candidate hears it: the blank init sound, prepared for the test note, its CPU
        governor held at full quality so that the machine's load never changes a render. Message thread. */
    static std::unique_ptr<VeskAudioProcessor> makePrivateProcessor();

    /** A copy of the published results. */
    std::vector<Result> copyResults() const;

    std::unique_ptr<VeskAudioProcessor> processor;
    analysis::Features target;
    std::uint64_t seed = 1;
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> cancel { false };
    std::atomic<bool> done { false };
    juce::CriticalSection resultsLock;
    std::vector<Result> results;

    /** Test seam, set while the thread is not running: called on the rendering thread after every block of a
        candidate, with the candidate's number in the order of evaluation (from 1; 0 outside a search) and the
        block index. */
    std::function<void (int candidate, int block)> afterBlock;

private:
    bool shouldStop() const { return threadShouldExit() || cancel.load(); }
    analysis::Features render (VeskAudioProcessor& instance, std::vector<float>& mono, int candidate);

    std::vector<std::unique_ptr<VeskAudioProcessor>> helpers; // the private processors beyond the first
    std::vector<std::vector<float>> scratch;                  // one per private processor
    int candidatesEvaluated = 0;

    JUCE_DECLARE_NON_COPYABLE (AnnealEngine)
};
} // namespace vesk::anneal
