// Filter slot: model adoption, per-chunk coefficients, processing and the model-change fade.
#include "engine/FilterSlot.h"
#include "sources/SeedHash.h"

#include "engine/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// FNV-1a 64 over the 24 little-endian bytes of three words: the same hash every per-note random
// stream of a voice is derived with.
// Salt of the shimmer phases: the bytes 55 1A 09, least significant first.
constexpr std::uint64_t shimmerSalt = 0x091A55;

constexpr int modelIndex (FilterSlot::Model model) { return static_cast<int> (model); }
} // namespace

void FilterSlot::prepare()
{
    combLeft.allocate();
    combRight.allocate();
    reset (0);
}

void FilterSlot::clearModels() noexcept
{
    svfLeft.clear();
    svfRight.clear();
    ladderLeft.clear();
    ladderRight.clear();
    combLeft.clear();
    combRight.clear();
    formantLeft.clear();
    formantRight.clear();
    resonator.clear();
}

void FilterSlot::reset (std::uint64_t seed) noexcept
{
    clearModels();
    resonator.seedPhases (hashSeed (seed, shimmerSalt, 0));
    currentModel = noModel;
    fadeRemaining = 0;
    lastLeft = lastRight = 0.0f;
}

void FilterSlot::update (const Settings& settings, double noteHz, double noteNumber, double sampleRate) noexcept
{
    if (currentModel != noModel && settings.model != currentModel)
    {
        // A model change restarts the filter from silence. The output would jump from the old
        // model's last value to the new model's first, so that value is held and faded out over a
        // few milliseconds while the new model starts.
        clearModels();
        resonator.seedPhases (hashSeed (0, shimmerSalt, 0));
        heldLeft = lastLeft;
        heldRight = lastRight;
        fadeLength = std::max (1, static_cast<int> (std::lround (modelChangeFadeSeconds * sampleRate)));
        fadeRemaining = fadeLength;
    }
    currentModel = settings.model;
    mix = settings.mix;

    const float cutoff = keytrackedCutoff (settings.cutoff, settings.keytrack, noteNumber);
    switch (currentModel)
    {
    case modelIndex (Model::svf):
    {
        const float g = prewarpedGain (cutoff, 0.49, sampleRate);
        // Q from 0.5 at resonance 0 to about 19.7 at 1.
        const float k = 1.0f / (0.5f * std::exp2 (5.3f * clampUnit (settings.reso)));
        const float morph = clampUnit (settings.morph);
        svfLeft.setCoefficients (g, k, morph, settings.slope);
        svfRight.setCoefficients (g, k, morph, settings.slope);
        break;
    }
    case modelIndex (Model::ladder):
        ladderLeft.setCoefficients (cutoff, settings.reso, settings.drive, settings.modern, sampleRate);
        ladderRight.setCoefficients (cutoff, settings.reso, settings.drive, settings.modern, sampleRate);
        break;
    case modelIndex (Model::comb):
    {
        const float pitch = cutoff >= 25.0f ? std::fmin (static_cast<float> (0.45 * sampleRate), cutoff) : 25.0f;
        const float delay = std::clamp (static_cast<float> (sampleRate / pitch), 2.0f, 8188.0f);
        const float feedback = std::clamp (0.98f * clampUnit (settings.reso), 0.0f, 0.98f);
        combLeft.setCoefficients (delay, feedback);
        combRight.setCoefficients (delay, feedback);
        break;
    }
    case modelIndex (Model::formant):
        formantLeft.setCoefficients (cutoff, settings.reso, settings.morph, sampleRate);
        formantRight.setCoefficients (cutoff, settings.reso, settings.morph, sampleRate);
        break;
    case modelIndex (Model::glass):
    {
        GlassResonator::Parameters parameters;
        parameters.modes = settings.glassModes;
        parameters.material = settings.glassMaterial;
        parameters.size = settings.glassSize;
        parameters.position = settings.glassPos;
        parameters.damping = settings.glassDamp;
        parameters.shimmer = settings.glassShimmer;
        parameters.followsNote = settings.glassKeytrack;
        parameters.mix = settings.glassMix;
        resonator.setCoefficients (parameters, noteHz, sampleRate);
        break;
    }
    default:
        break;
    }
}

template <typename Filter>
void FilterSlot::runPair (Filter& leftFilter, Filter& rightFilter, float* left, float* right, int numSamples) noexcept
{
    // Local copies: the buffer stores could alias every state and pin it in memory each sample.
    Filter l = leftFilter, r = rightFilter;
    const float wet = mix;
    if (right == nullptr)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = left[i];
            left[i] = x + (l.processSample (x) - x) * wet;
        }
        leftFilter = l;
        return;
    }
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = left[i], y = right[i];
        left[i] = x + (l.processSample (x) - x) * wet;
        right[i] = y + (r.processSample (y) - y) * wet;
    }
    leftFilter = l;
    rightFilter = r;
}

void FilterSlot::runModel (float* left, float* right, int numSamples) noexcept
{
    switch (currentModel)
    {
    case modelIndex (Model::svf):
        runPair (svfLeft, svfRight, left, right, numSamples);
        break;
    case modelIndex (Model::ladder):
        runPair (ladderLeft, ladderRight, left, right, numSamples);
        break;
    case modelIndex (Model::comb):
        combLeft.process (left, numSamples, mix);
        if (right != nullptr)
            combRight.process (right, numSamples, mix);
        break;
    case modelIndex (Model::formant):
        runPair (formantLeft, formantRight, left, right, numSamples);
        break;
    case modelIndex (Model::glass):
        resonator.process (left, right, numSamples);
        break;
    default:
        break;
    }
}

void FilterSlot::fadeFromHeldOutput (float* left, float* right, int numSamples) noexcept
{
    const float perSample = 1.0f / static_cast<float> (fadeLength);
    const int count = std::min (numSamples, fadeRemaining);
    for (int i = 0; i < count; ++i)
    {
        const float held = static_cast<float> (fadeRemaining - i) * perSample;
        left[i] += (heldLeft - left[i]) * held;
        if (right != nullptr)
            right[i] += (heldRight - right[i]) * held;
    }
    fadeRemaining -= count;
}

void FilterSlot::processBlock (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (numSamples <= 0)
        return;
    if (settings.on)
    {
        runModel (left, right, numSamples);
        if (fadeRemaining > 0)
            fadeFromHeldOutput (left, right, numSamples);
    }
    else
    {
        // The bus passes unchanged; a fade that was due belongs to a filter that is not heard.
        fadeRemaining = 0;
    }
    lastLeft = left[numSamples - 1];
    if (right != nullptr)
        lastRight = right[numSamples - 1];
}
} // namespace vesk
