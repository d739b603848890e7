// One filter of a voice: SVF, ladder, comb, formant or glass resonator.
#pragma once

#include "engine/filters/CombLine.h"
#include "engine/filters/FormantFilter.h"
#include "engine/filters/GlassResonator.h"
#include "engine/filters/Ladder.h"
#include "engine/filters/SvfSection.h"

#include <cstdint>

namespace vesk
{
class FilterSlot
{
public:
    // Plain per-block copy of one filter's parameters.
    struct Settings
    {
        bool on = true;
        int model = 0; // 0 SVF, 1 Ladder, 2 Comb, 3 Formant, 4 Glass
        float cutoff = 20000.0f;
        float reso = 0.15f;
        float drive = 0.0f;
        float morph = 0.0f;
        bool slope = true; // true: 24 dB
        float keytrack = 0.0f;
        float mix = 1.0f;
        int oscFmSource = 0; // 0 None, 1..3 oscillator, 4 Sub
        float oscFmAmt = 0.0f;
        int glassModes = 24;
        float glassMaterial = 0.2f;
        float glassSize = 0.5f;
        float glassPos = 0.3f;
        float glassDamp = 0.4f;
        float glassShimmer = 0.15f;
        bool glassKeytrack = true;
        float glassMix = 1.0f;
        bool modern = false;
    };

    enum class Model
    {
        svf,
        ladder,
        comb,
        formant,
        glass
    };

    // The length of the fade that hides the jump of the output when a model change restarts the filter.
    static constexpr double modelChangeFadeSeconds = 0.005;

    /** Message thread: sizes both comb delay lines (8192 zeroed floats per side), then resets with
        seed 0. A slot that was never prepared runs the comb model as a pass-through. */
    void prepare();

    /** Clears every model's state, seeds the glass shimmer phases from seed and leaves the slot
        without a current model. No allocation. */
    void reset (std::uint64_t seed) noexcept;

    /** Once per block of at most 32 samples, even when the slot is off or the block is shorter:
        adopts the settings' model (a change from a running model clears the slot first), computes
        that model's coefficients and advances the glass shimmer by one 32-sample step.
        noteHz is the voice's sounding frequency (glass key tracking); noteNumber the (glided) note
        that key tracking follows, 60 leaving the cutoff unchanged. */
    void update (const Settings& settings, double noteHz, double noteNumber, double sampleRate) noexcept;

    /** Filters both buffers in place with the coefficients of the last update; reads only `on` of the
        settings (off passes the buffers unchanged). numSamples 0..32. A null `right` filters the left
        channel alone, exactly as it would be filtered beside a right one (the response view measures
        one channel). */
    void processBlock (float* left, float* right, int numSamples, const Settings& settings) noexcept;

private:
    void clearModels() noexcept;
    void runModel (float* left, float* right, int numSamples) noexcept;
    template <typename Filter>
    void runPair (Filter& leftFilter, Filter& rightFilter, float* left, float* right, int numSamples) noexcept;
    void fadeFromHeldOutput (float* left, float* right, int numSamples) noexcept;

    SvfSection svfLeft, svfRight;
    Ladder ladderLeft, ladderRight;
    CombLine combLeft, combRight;
    FormantFilter formantLeft, formantRight;
    GlassResonator resonator;

    static constexpr int noModel = -1;
    int currentModel = noModel;
    float mix = 1.0f;

    // The last output of each side and, after a model change, what is left of the fade from it.
    float lastLeft = 0.0f, lastRight = 0.0f;
    float heldLeft = 0.0f, heldRight = 0.0f;
    int fadeLength = 240, fadeRemaining = 0;
};
} // namespace vesk
