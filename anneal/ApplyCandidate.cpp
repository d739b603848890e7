// Applying a sound-matching candidate to the live instrument.
#include "anneal/ApplyCandidate.h"
#include "anneal/AnnealEngine.h"
#include "processor/VeskAudioProcessor.h"

namespace vesk::anneal
{
void applyCandidate (VeskAudioProcessor& live, const std::vector<float>& genes)
{
    const auto& parameters = live.getParameters();
    // The parameter tree writes parameter values into its state, where the undo manager records them, on a timer;
    // copying the state writes them at once. Changes still pending stay in the transaction they belong to.
    live.parameterTree.copyState();
    live.undoManager.beginNewTransaction ("Apply candidate");
    for (auto* parameter : parameters)
        parameter->beginChangeGesture();

    live.loadBlankInit();
    Genome genome;
    genome.genes = genes;
    AnnealEngine::apply (live, genome);
    live.parameterTree.copyState();

    for (auto* parameter : parameters)
        parameter->endChangeGesture();
}
} // namespace vesk::anneal
