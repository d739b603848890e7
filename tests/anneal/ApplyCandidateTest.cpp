// Applying a candidate to the live instrument: the blank init sound plus the genes, inside host gestures, as one
// undo step, and then the instrument sounds as the search heard the candidate.
#include "anneal/ApplyCandidate.h"
#include "anneal/AnnealEngine.h"
#include "anneal/TargetAudio.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/match/MatchTool.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using vesk::anneal::AnnealEngine;

// Counts the host's view: gesture starts and ends, and value changes inside and outside a gesture.
struct HostView : juce::AudioProcessorListener
{
    std::map<int, int> open;
    int begins = 0, ends = 0, changesOutsideGesture = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (open[index] == 0)
            ++changesOutsideGesture;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        ++open[index];
        ++begins;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        --open[index];
        ++ends;
    }
};

std::vector<float> someGenes()
{
    std::vector<float> genes;
    for (size_t i = 0; i < vesk::anneal::geneIds().size(); ++i)
        genes.push_back ((float) ((i * 53) % 97) / 96.0f);
    return genes;
}

TEST (ApplyCandidate, IsTheBlankInitSoundWithTheGenesInsideGestures)
{
    auto live = vesk::match::makeLiveInstance(); // the start sound, with routes, tables and effects of its own
    live->setModRoute (0, "lfo1", "flt1Cutoff", 0.5f, true);
    live->parameterTree.getParameter ("fxRevOn")->setValueNotifyingHost (1.0f);
    HostView host;
    live->addListener (&host);
    const auto genes = someGenes();
    vesk::anneal::applyCandidate (*live, genes);
    live->removeListener (&host);

    const auto parameterCount = (int) live->getParameters().size();
    EXPECT_EQ (host.begins, parameterCount);
    EXPECT_EQ (host.ends, parameterCount);
    EXPECT_EQ (host.changesOutsideGesture, 0);

    // Every parameter as on a private instance given the same genome.
    auto reference = AnnealEngine::makePrivateProcessor();
    vesk::anneal::Genome genome;
    genome.genes = genes;
    AnnealEngine::apply (*reference, genome);
    for (auto* parameter : live->getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (parameter->getValue(), reference->parameterTree.getParameter (id)->getValue()) << id;
    }
    EXPECT_FALSE (live->parameterTree.state.getChildWithName ("MODROUTES").isValid() &&
                  live->parameterTree.state.getChildWithName ("MODROUTES").getNumChildren() > 0);
    EXPECT_EQ (live->parameterTree.state.getProperty ("patchName").toString(), "Init");
}

TEST (ApplyCandidate, IsOneUndoStep)
{
    auto live = vesk::match::makeLiveInstance();
    live->undoManager.clearUndoHistory();
    // Plain values: a switch set from a gene keeps its normalised value (0.93 is on), and undoing it to on
    // leaves that.
    const auto plain = [&live] (juce::AudioProcessorParameter* parameter)
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        return std::make_pair (id, live->parameterTree.getRawParameterValue (id)->load());
    };
    std::map<juce::String, float> before;
    for (auto* parameter : live->getParameters())
        before.insert (plain (parameter));

    vesk::anneal::applyCandidate (*live, someGenes());
    EXPECT_EQ (live->undoManager.getUndoDescription(), "Apply candidate");
    ASSERT_TRUE (live->undoManager.undo());
    EXPECT_FALSE (live->undoManager.canUndo());
    for (auto* parameter : live->getParameters())
    {
        const auto [id, value] = plain (parameter);
        EXPECT_FLOAT_EQ (value, before[id]) << id;
    }
}

TEST (ApplyCandidate, LiveInstanceSoundsAsTheSearchHeardIt)
{
    // The search scores the candidate on its private instance; after APPLY the live instance's own audio callback
    // plays the same note sample for sample (the output gain is at 0 dB, so it changes nothing).
    const auto genes = someGenes();
    AnnealEngine engine;
    auto privateInstance = AnnealEngine::makePrivateProcessor();
    vesk::anneal::Genome genome;
    genome.genes = genes;
    AnnealEngine::apply (*privateInstance, genome);
    std::vector<float> heard;
    const auto scored = engine.renderAndAnalyze (*privateInstance, heard);

    auto live = vesk::match::makeLiveInstance();
    // The live instance has played something else first.
    vesk::match::playTestNote (*live);
    vesk::anneal::applyCandidate (*live, genes);
    const auto played = vesk::match::playTestNote (*live);
    std::vector<float> mono;
    for (int i = 0; i < played.getNumSamples(); ++i)
        mono.push_back ((played.getSample (0, i) + played.getSample (1, i)) * 0.5f);
    EXPECT_EQ (mono, heard);
    EXPECT_EQ (vesk::anneal::targetFeatures (played, 48000.0).values, scored.values);
}
} // namespace
