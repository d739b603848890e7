// vesk-match-quality: how well the sound matching finds sounds the instrument itself made.
//
// Targets: 20 seeded random genomes and the three hand seeds, each rendered as the search renders a candidate and
// written as a 48 kHz WAV file, then loaded the way the panel loads a file. For each target: the genetic search
// (the panel's seed) and a pure random search with the same number of renders; the match of each; the wall time of
// the search, timed one search at a time so that the harness's own other searches do not slow it. Then: two searches of
// the same target and seed give the same genes bit for bit (one rendering on several private processors at once, the
// other on one), the best candidate, applied to a new instance as the panel's APPLY does, scores the match the search
// reported, and vesk-match's whole run on a target writes a preset and a render that score it too.
//
// Exit status 0 when the search beats random search on the median, every repeated search agrees, every applied
// candidate scores its reported match and the tool's run checks out; 1 otherwise. While tuning: --targets 3,10 searches
// only those targets (0-2 the hand seeds, 3-22 the random genomes), --search-only skips the random searches and the
// repeats, --diagnose prints each target's own-genes cost and the terms of the best candidate's cost.
#include "anneal/AnnealEngine.h"
#include "anneal/ApplyCandidate.h"
#include "anneal/TargetAudio.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "sources/SeedHash.h"
#include "tools/match/MatchTool.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
using vesk::anneal::AnnealEngine;
using vesk::anneal::Genome;

constexpr int randomTargets = 20;
constexpr std::uint64_t firstTargetSeed = 1000;
constexpr std::uint64_t randomSearchStream = 0x52414E44; // the random search's seeds, apart from the targets'
constexpr int repeatedTargets = 2;

struct Target
{
    juce::String name;
    Genome genome;
    juce::File file;
    vesk::analysis::Features features;
    AnnealEngine::Result searched, repeated, random;
    bool wasRepeated = false;
    double searchSeconds = 0.0;
    float appliedMatch = 0.0f;
};

std::vector<Target> makeTargets()
{
    std::vector<Target> targets;
    vesk::anneal::SearchRandom unused (1);
    const auto seeds = vesk::anneal::initialPopulation (unused);
    for (int s = 0; s < 3; ++s)
    {
        targets.emplace_back();
        targets.back().name = "hand seed " + juce::String (s + 1);
        targets.back().genome = seeds[(size_t) s];
    }
    for (int t = 0; t < randomTargets; ++t)
    {
        vesk::anneal::SearchRandom random (firstTargetSeed + (std::uint64_t) t);
        Genome genome;
        for (size_t g = 0; g < vesk::anneal::geneIds().size(); ++g)
            genome.genes.push_back (random.uniform());
        targets.emplace_back();
        targets.back().name = "random " + juce::String (firstTargetSeed + (std::uint64_t) t);
        targets.back().genome = genome;
    }
    return targets;
}

bool writeTarget (Target& target, const juce::File& folder, int index)
{
    AnnealEngine renderer;
    auto processor = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*processor, target.genome);
    std::vector<float> mono;
    renderer.renderAndAnalyze (*processor, mono);

    target.file = folder.getChildFile ("target-" + juce::String (index).paddedLeft ('0', 2) + ".wav");
    target.file.deleteFile();
    juce::AudioBuffer<float> audio (1, (int) mono.size());
    audio.copyFrom (0, 0, mono.data(), (int) mono.size());
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (
        new juce::FileOutputStream (target.file), vesk::anneal::TestNote::sampleRate, 1, 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Random search: as many uniform genomes as the genetic search renders, each rendered and scored the same way.
class RandomSearch : public juce::Thread
{
public:
    RandomSearch (const vesk::analysis::Features& targetFeatures, std::uint64_t seed)
        : juce::Thread ("Random search")
        , target (targetFeatures)
        , random (seed)
        , processor (AnnealEngine::makePrivateProcessor())
    {
    }
    ~RandomSearch() override { stopThread (-1); }

    void run() override
    {
        AnnealEngine renderer;
        std::vector<float> scratch;
        for (int r = 0; r < vesk::anneal::totalRenders && ! threadShouldExit(); ++r)
        {
            Genome genome;
            for (size_t g = 0; g < vesk::anneal::geneIds().size(); ++g)
                genome.genes.push_back (random.uniform());
            AnnealEngine::apply (*processor, genome);
            genome.cost = vesk::anneal::featureCost (target, renderer.renderAndAnalyze (*processor, scratch));
            if (genome.cost < best.cost)
                best = { genome.genes, genome.cost, vesk::anneal::matchForCost (genome.cost) };
        }
    }

    vesk::analysis::Features target;
    vesk::anneal::SearchRandom random;
    std::unique_ptr<VeskAudioProcessor> processor;
    AnnealEngine::Result best;
};

// One search of a target on its own thread; several run at once.
struct Job
{
    enum Kind
    {
        search,
        repeat,
        random
    };
    Job (Target* of, Kind what, int processors)
        : target (of)
        , kind (what)
        , instances (processors)
    {
    }

    Target* target;
    Kind kind;
    int instances;
    std::unique_ptr<AnnealEngine> engine;
    std::unique_ptr<RandomSearch> randomSearch;
    std::chrono::steady_clock::time_point started;

    void start()
    {
        started = std::chrono::steady_clock::now();
        if (kind == random)
        {
            const auto seed =
                vesk::hashSeed (randomSearchStream, (std::uint64_t) std::abs (target->name.hashCode()), 0);
            randomSearch = std::make_unique<RandomSearch> (target->features, seed);
            randomSearch->startThread();
            return;
        }
        engine = std::make_unique<AnnealEngine>();
        // The repeat renders on one processor: it must equal the search that shared the work among several.
        engine->instanceCount = kind == repeat ? 1 : instances;
        engine->start (target->features, vesk::match::panelSeed);
    }

    bool isRunning() const { return kind == random ? randomSearch->isThreadRunning() : engine->isThreadRunning(); }

    void collect()
    {
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
        if (kind == random)
        {
            target->random = randomSearch->best;
            return;
        }
        const auto results = engine->copyResults();
        auto& into = kind == search ? target->searched : target->repeated;
        if (! results.empty())
            into = results.front();
        if (kind == search)
            target->searchSeconds = seconds;
        else
            target->wasRepeated = true;
    }
};

// vesk-match on the first target, as a user runs it: its last line, its preset and its render.
bool toolRunChecksOut (const Target& target, const juce::File& folder)
{
    const auto preset = folder.getChildFile ("match.veskpreset");
    const auto render = folder.getChildFile ("match.wav");
    preset.deleteFile();
    render.deleteFile();
    vesk::match::Options options;
    options.targetFile = target.file.getFullPathName();
    options.saveFile = preset.getFullPathName();
    options.outFile = render.getFullPathName();
    std::ostringstream out, err;
    const auto status = vesk::match::runTool (options, out, err);
    const auto lastLine = juce::StringArray::fromLines (juce::String (out.str()).trimEnd()).joinIntoString ("|");
    char expected[64];
    std::snprintf (expected, sizeof (expected), "match %.3f after 40 generations in ", (double) target.searched.match);
    bool good = status == vesk::match::exitDone && lastLine.startsWith (expected);

    // The preset, loaded as a user preset, plays the note as the search heard it; so does the written render.
    auto instance = vesk::match::makeLiveInstance();
    good = good && vesk::ui::PresetStore::load (*instance, preset).wasOk();
    const auto played = vesk::match::playTestNote (*instance);
    const auto written = vesk::anneal::loadTargetFile (render);
    const auto scored = [&target] (const juce::AudioBuffer<float>& audio)
    {
        const auto features = vesk::anneal::targetFeatures (audio, vesk::anneal::TestNote::sampleRate);
        return vesk::anneal::matchForCost (vesk::anneal::featureCost (target.features, features));
    };
    good = good && written.isLoaded() && written.audio.getNumSamples() == vesk::anneal::TestNote::length &&
           scored (played) == target.searched.match && scored (written.audio) == target.searched.match;
    std::printf ("vesk-match on %s: \"%s\", exit %d, preset and render %s\n", target.file.getFileName().toRawUTF8(),
                 lastLine.toRawUTF8(), status, good ? "score the match" : "DO NOT score the match");
    return good;
}

float median (std::vector<float> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

// The cost's terms for one candidate, largest first: which features keep a search from its target.
juce::String costTerms (const vesk::analysis::Features& target, const std::vector<float>& genes)
{
    AnnealEngine renderer;
    auto processor = AnnealEngine::makePrivateProcessor();
    AnnealEngine::apply (*processor, Genome { genes, vesk::anneal::unevaluatedCost });
    std::vector<float> mono;
    const auto found = renderer.renderAndAnalyze (*processor, mono);
    const auto squared = [&] (int i)
    {
        const auto delta = target.values[(size_t) i] - found.values[(size_t) i];
        return delta * delta;
    };
    float bands[3] = {};
    for (int i = 0; i < 48; ++i)
        bands[i / 16] += 1.4f * squared (i) / 48.0f;
    const std::pair<const char*, float> terms[] = {
        { "early bands", bands[0] },         { "middle bands", bands[1] },       { "late bands", bands[2] },
        { "centroid", 1.2f * squared (48) }, { "flux", 0.5f * squared (49) },    { "periodicity", 0.8f * squared (50) },
        { "attack", 1.0f * squared (51) },   { "sustain", 0.8f * squared (52) }, { "pitch", 0.15f * squared (53) },
    };
    juce::String text;
    for (const auto& [name, value] : terms)
        text << name << " " << juce::String (value, 4) << ", ";
    text << "features target/found: ";
    for (int i = 48; i < 54; ++i)
        text << juce::String (target.values[(size_t) i], 3) << "/" << juce::String (found.values[(size_t) i], 3) << " ";
    return text;
}

std::vector<int> parseTargetList (const juce::String& list)
{
    std::vector<int> chosen;
    for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
        chosen.push_back (item.getIntValue());
    return chosen;
}

int run (const juce::File& folder, int parallel, int instances, const std::vector<int>& only, bool diagnose,
         bool searchOnly)
{
    auto targets = makeTargets();
    if (! only.empty())
    {
        std::vector<Target> chosen;
        for (const auto index : only)
            if (index >= 0 && index < (int) targets.size())
                chosen.push_back (targets[(size_t) index]);
        targets = chosen;
    }
    for (size_t i = 0; i < targets.size(); ++i)
    {
        if (! writeTarget (targets[i], folder, (int) i))
        {
            std::cerr << "vesk-match-quality: cannot write " << targets[i].file.getFullPathName() << std::endl;
            return 2;
        }
        // Through the panel's own loading and analysis.
        const auto loaded = vesk::anneal::loadTargetFile (targets[i].file);
        if (! loaded.isLoaded())
        {
            std::cerr << "vesk-match-quality: " << targets[i].file.getFullPathName() << ": " << loaded.error
                      << std::endl;
            return 2;
        }
        targets[i].features = vesk::anneal::targetFeatures (loaded.audio, loaded.sampleRate);
    }
    if (diagnose)
        for (const auto& target : targets)
        {
            // The target's own genes must score a perfect copy: otherwise the renders or the cost are at fault.
            AnnealEngine renderer;
            auto processor = AnnealEngine::makePrivateProcessor();
            AnnealEngine::apply (*processor, target.genome);
            std::vector<float> mono;
            const auto cost = vesk::anneal::featureCost (target.features, renderer.renderAndAnalyze (*processor, mono));
            std::printf ("%s: its own genes cost %.6f\n", target.name.toRawUTF8(), (double) cost);
        }

    // Engines and their processors are made and deleted on this thread, the one with the message machinery.
    int finished = 0;
    const auto runJobs = [&finished] (std::deque<Job> waiting, int atOnce, int total)
    {
        std::vector<std::unique_ptr<Job>> running;
        while (! waiting.empty() || ! running.empty())
        {
            while ((int) running.size() < atOnce && ! waiting.empty())
            {
                running.push_back (std::make_unique<Job> (std::move (waiting.front())));
                waiting.pop_front();
                running.back()->start();
            }
            juce::Thread::sleep (5);
            for (auto it = running.begin(); it != running.end();)
            {
                if ((*it)->isRunning())
                {
                    ++it;
                    continue;
                }
                (*it)->collect();
                it = running.erase (it);
                std::cerr << "vesk-match-quality: " << ++finished << " of " << total << " searches done" << std::endl;
            }
        }
    };

    // The searches one after another, each with its private processors to itself, as a user runs one: their wall
    // time is the search's own. Then the random searches and the repeats, several at once.
    std::deque<Job> searches, others;
    for (auto& target : targets)
    {
        searches.emplace_back (&target, Job::search, instances);
        if (! searchOnly)
            others.emplace_back (&target, Job::random, 1);
    }
    for (int t = 0; ! searchOnly && t < repeatedTargets && t * 7 < (int) targets.size(); ++t)
        others.emplace_back (&targets[(size_t) t * 7], Job::repeat, 1);
    const auto total = (int) (searches.size() + others.size());
    const auto started = std::chrono::steady_clock::now();
    const auto cpuStarted = std::clock();
    runJobs (std::move (searches), 1, total);
    const auto cpuPerSearch = (double) (std::clock() - cpuStarted) / CLOCKS_PER_SEC / (double) targets.size();
    runJobs (std::move (others), parallel, total);
    const auto allSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();

    // APPLY on a new instance, then the instance's own audio callback plays the test note.
    for (auto& target : targets)
    {
        auto live = vesk::match::makeLiveInstance();
        vesk::anneal::applyCandidate (*live, target.searched.genes);
        const auto note = vesk::match::playTestNote (*live);
        const auto features = vesk::anneal::targetFeatures (note, vesk::anneal::TestNote::sampleRate);
        target.appliedMatch = vesk::anneal::matchForCost (vesk::anneal::featureCost (target.features, features));
    }

    std::vector<float> searched, random, seconds;
    bool repeatsAgree = true, appliedAgree = true;
    std::printf ("%-18s %8s %8s %9s %8s\n", "target", "search", "random", "applied", "seconds");
    for (const auto& target : targets)
    {
        searched.push_back (target.searched.match);
        if (! searchOnly)
            random.push_back (target.random.match);
        seconds.push_back ((float) target.searchSeconds);
        if (target.wasRepeated &&
            (target.repeated.genes != target.searched.genes || target.repeated.cost != target.searched.cost))
            repeatsAgree = false;
        if (target.appliedMatch != target.searched.match)
            appliedAgree = false;
        std::printf ("%-18s %8.3f %8.3f %9.3f %8.1f\n", target.name.toRawUTF8(), (double) target.searched.match,
                     (double) target.random.match, (double) target.appliedMatch, target.searchSeconds);
        if (diagnose)
        {
            std::printf ("    %s\n", costTerms (target.features, target.searched.genes).toRawUTF8());
            juce::String genes;
            for (size_t g = 0; g < target.genome.genes.size() && g < target.searched.genes.size(); ++g)
                genes << juce::String (target.searched.genes[g] - target.genome.genes[g], 2) << " ";
            std::printf ("    found - target genes: %s\n", genes.toRawUTF8());
        }
    }
    const auto searchMedian = median (searched);
    const auto randomMedian = searchOnly ? 0.0f : median (random);
    std::printf ("\nself-match over %d targets: median %.3f, worst %.3f (goal: median at least 0.85: %s)\n",
                 (int) targets.size(), (double) searchMedian,
                 (double) *std::min_element (searched.begin(), searched.end()),
                 searchMedian >= 0.85f ? "met" : "not met");
    if (! searchOnly)
        std::printf ("random search with %d renders: median %.3f, worst %.3f; the search %s\n",
                     vesk::anneal::totalRenders, (double) randomMedian,
                     (double) *std::min_element (random.begin(), random.end()),
                     searchMedian > randomMedian ? "wins" : "does not win");
    std::printf ("wall time per search (one at a time, %d processors each): median %.1f s, longest %.1f s; CPU time "
                 "per search %.1f s; all %d searches %.0f s (random ones %d at once)\n",
                 instances, (double) median (seconds), (double) *std::max_element (seconds.begin(), seconds.end()),
                 cpuPerSearch, total, allSeconds, parallel);
    std::printf ("repeated searches give the same genes: %s\n", repeatsAgree ? "yes" : "NO");
    std::printf ("applied candidates score the reported match: %s\n", appliedAgree ? "yes" : "NO");
    const auto toolGood = toolRunChecksOut (targets.front(), folder);
    return searchMedian > randomMedian && repeatsAgree && appliedAgree && toolGood ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::File folder;
    int parallel = 3;
    int instances = AnnealEngine::defaultInstanceCount();
    std::vector<int> only;
    bool diagnose = false, searchOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--folder" && i + 1 < argc)
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[++i]));
        else if (argument == "--parallel" && i + 1 < argc)
            parallel = std::clamp (juce::String (argv[++i]).getIntValue(), 1, 16);
        else if (argument == "--instances" && i + 1 < argc)
            instances = std::clamp (juce::String (argv[++i]).getIntValue(), 1, 16);
        else if (argument == "--targets" && i + 1 < argc)
            only = parseTargetList (argv[++i]);
        else if (argument == "--diagnose")
            diagnose = true;
        else if (argument == "--search-only")
            searchOnly = true;
        else
        {
            std::cerr << "usage: vesk-match-quality [--folder DIR] [--parallel N] [--instances N] [--targets I,J,...] "
                         "[--diagnose] [--search-only]"
                      << std::endl;
            return 2;
        }
    }
    juce::ScopedJuceInitialiser_GUI framework;
    if (folder == juce::File())
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("vesk-match-quality", {});
    if (! folder.createDirectory())
    {
        std::cerr << "vesk-match-quality: cannot create " << folder.getFullPathName() << std::endl;
        return 2;
    }
    return run (folder, parallel, instances, only, diagnose, searchOnly);
}
