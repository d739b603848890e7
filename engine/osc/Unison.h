// Where each unison voice of an oscillator sits: position, detune, gains and spread, for every engine.
#pragma once

#include <array>
#include <cstdint>

namespace vesk
{
struct Unison
{
    static constexpr int maxVoices = 16;

    enum SpreadMode
    {
        stereoSpread = 0,
        phaseSpread = 1,
        tableSpread = 2,
        formantSpread = 3
    };

    // The per-chunk unison settings of one oscillator.
    struct Settings
    {
        int count = 1;
        float detune = 0.0f; // cents at position ±1
        int curve = 0;       // 0 Linear, 1 Exponential, 2 Custom (as Exponential)
        float spread = 0.0f;
        float blend = 1.0f;
        int spreadMode = stereoSpread;
        int stack = 0; // 0 Unison, 1 Octave, 2 Fifth
        float level = 1.0f;
    };

    // The unison part of an oscillator's chunk settings, under the voice's names.
    struct Params
    {
        int uniCount = 1;
        float uniDetune = 0.0f; // cents
        int uniCurve = 0;
        float uniSpread = 0.0f;
        float uniBlend = 1.0f;
        int uniSpreadMode = 0;
        int uniStack = 0;

        Settings at (float level) const noexcept
        {
            return { uniCount, uniDetune, uniCurve, uniSpread, uniBlend, uniSpreadMode, uniStack, level };
        }
    };

    struct Voice
    {
        double ratio; // increment factor 2^(cents / 1200)
        float gainLeft, gainRight;
        float phaseOffset; // cycles, Phase spread
        float tableOffset; // frame position, Table spread
        float formant;     // depth of the Formant spread's phase bend
    };

    using Voices = std::array<Voice, maxVoices>;

    /** The last layout of an oscillator, redone only when its settings change: most chunks repeat them. */
    class Cache
    {
    public:
        /** The voices for these settings; count gets their number. */
        const Voices& layout (const Settings& settings, bool stereoOnly, int& count) noexcept
        {
            if (! isValid || ! sameSettings (settings) || stereoOnly != lastStereoOnly)
            {
                lastCount = Unison::layout (settings, voices, stereoOnly);
                last = settings;
                lastStereoOnly = stereoOnly;
                isValid = true;
            }
            count = lastCount;
            return voices;
        }

    private:
        bool sameSettings (const Settings& s) const noexcept
        {
            return s.count == last.count && s.detune == last.detune && s.curve == last.curve &&
                   s.spread == last.spread && s.blend == last.blend && s.spreadMode == last.spreadMode &&
                   s.stack == last.stack && s.level == last.level;
        }

        Voices voices;
        Settings last;
        int lastCount = 0;
        bool lastStereoOnly = false;
        bool isValid = false;
    };

    /** The voice count: 1..16. */
    static int count (int uniCount) noexcept
    {
        return uniCount < 1 ? 1 : (uniCount > maxVoices ? maxVoices : uniCount);
    }

    /** Position -1..1 of voice i of n: 0 for the first, then alternately above and below in widening steps;
        an even count leaves one voice at +1 without a partner. */
    static float position (int i, int n) noexcept;

    /** Detune of voice i in cents, octave or fifth stacking included. */
    static double cents (int i, int n, const Settings& settings) noexcept;

    /** Lays out the voices and returns their count. With stereoOnly (the sample engine) the Phase, Table and
        Formant spreads leave the voices centred and in step. */
    static int layout (const Settings& settings, Voices& voices, bool stereoOnly) noexcept;

    /** Start phases of a note by retrigger mode: 0 Free keeps them, 1 Retrig zeroes them, 2 Random draws
        each from seed. Every engine draws alike, so a slot's engines start alike. */
    static void startPhases (std::array<double, maxVoices>& phases, int mode, std::uint64_t seed) noexcept;
};
} // namespace vesk
