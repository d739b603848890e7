// The wavetable recipes: additive laws, phase bends, phase modulation, vowels, random partials, sweeps
// and the four generated families.
#include "sources/WavetableFactory.h"

#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
constexpr int frameLength = Wavetable::frameLength;
constexpr int phaseMask = frameLength - 1;
constexpr int quarterCycle = frameLength / 4; // cos (x) is sin (x + π/2)
constexpr double twoPi = 6.283185307179586;

// First words of the two seed hashes: each random frame's seed is hashSeed (salt, recipe, frame).
constexpr std::uint64_t partialsSalt = 0x5EED5;
constexpr std::uint64_t generatedSalt = 0xFAC7;

// Frame position from 0 at the first frame to 1 at the last.
int frameSpan (int frameCount) { return frameCount >= 3 ? frameCount - 1 : 1; }
double framePosition (int frame, int frameCount) { return (double) frame / frameSpan (frameCount); }

double phaseCycles (int i) { return i * 0x1.0p-11; }
double phaseRadians (int i) { return (i * twoPi) * 0.00048828125; }

double sineOfHarmonic (int harmonic, int i) { return Wavetable::cycleSine()[(size_t) ((harmonic * i) & phaseMask)]; }

double cosineOfHarmonic (int harmonic, int i)
{
    return Wavetable::cycleSine()[(size_t) ((harmonic * i + quarterCycle) & phaseMask)];
}

struct Rotation
{
    double sine, cosine;
};

// Sine and cosine of an angle of at most 0.4 rad by their Taylor series to the 13th and 14th power:
// the first omitted terms are below 1e-18, under the rounding of the sum itself.
Rotation smallAngleRotation (double angle)
{
    static constexpr double sineTerms[] = {
        1.0, -1.0 / 6.0, 1.0 / 120.0, -1.0 / 5040.0, 1.0 / 362880.0, -1.0 / 39916800.0, 1.0 / 6227020800.0
    };
    static constexpr double cosineTerms[] = {
        1.0,           -1.0 / 2.0,       1.0 / 24.0,        -1.0 / 720.0,
        1.0 / 40320.0, -1.0 / 3628800.0, 1.0 / 479001600.0, -1.0 / 87178291200.0
    };
    const double squared = angle * angle;
    double sine = 0.0, cosine = 0.0;
    for (auto term = std::rbegin (sineTerms); term != std::rend (sineTerms); ++term)
        sine = sine * squared + *term;
    for (auto term = std::rbegin (cosineTerms); term != std::rend (cosineTerms); ++term)
        cosine = cosine * squared + *term;
    return { angle * sine, cosine };
}

// A sum of harmonics in sine phase with fixed gains: gains[n] for harmonic n, zero gains skipped.
template <size_t size> void renderSineSum (float* out, const std::array<double, size>& gains)
{
    std::array<int, size> harmonics {};
    std::array<double, size> weights {};
    size_t used = 0;
    for (size_t n = 1; n < size; ++n)
        if (gains[n] != 0.0)
        {
            harmonics[used] = (int) n;
            weights[used++] = gains[n];
        }

    for (int i = 0; i < frameLength; ++i)
    {
        double sum = 0.0;
        for (size_t h = 0; h < used; ++h)
            sum += sineOfHarmonic (harmonics[h], i) * weights[h];
        out[i] = (float) sum;
    }
}

//==================================================================================================
// Additive: 96 harmonics after a law, darkened towards the last frame by a spectral tilt.
using Law = double (*) (int harmonic, float position);

void renderAdditive (float* out, int frame, int frameCount, Law law)
{
    const float position = (float) frame / (float) frameSpan (frameCount);
    const double tilt = 1.0 - 0.75 * position;
    std::array<double, 97> gains {};
    for (int n = 1; n <= 96; ++n)
        gains[(size_t) n] = law (n, position) * std::pow (tilt, 0.12 * (n - 1));
    renderSineSum (out, gains);
}

// Phase bend: sin (2π x^p), p moving from 1 at the first frame to the last frame's exponent.
void renderBend (float* out, int frame, int frameCount, double lastExponent)
{
    const double exponent = 1.0 + frame * (lastExponent - 1.0) / frameSpan (frameCount);
    for (int i = 0; i < frameLength; ++i)
        out[i] = (float) std::sin (twoPi * std::pow (phaseCycles (i), exponent));
}

// Phase modulation; the depth divides by the frame count, so the first frame is already modulated.
void renderPhaseModulation (float* out, int frame, int frameCount, double ratio, double index)
{
    const double depth = (frame + 1) * index / frameCount;
    for (int i = 0; i < frameLength; ++i)
    {
        const double theta = phaseRadians (i);
        out[i] = (float) std::sin (theta + depth * std::sin (ratio * theta));
    }
}

// Vowel: two Gaussian formants over 48 harmonics, both rising by up to 60 % across the frames.
void renderVowel (float* out, int frame, int frameCount, double firstFormant, double secondFormant)
{
    const double shift = 1.0 + 0.6 * frame / frameCount;
    const double c1 = firstFormant * shift;
    const double c2 = secondFormant * shift;
    std::array<double, 49> gains {};
    for (int h = 1; h <= 48; ++h)
    {
        const double envelope =
            std::exp (-0.18 * (h - c1) * (h - c1)) + 0.7 * std::exp (-0.1 * (h - c2) * (h - c2)) + 0.03;
        gains[(size_t) h] = envelope / h;
    }
    renderSineSum (out, gains);
}

// Random partials: each frame its own seeded spectrum of 64 harmonics at random phases.
void renderRandomPartials (float* out, int frame, int recipeIndex)
{
    const float density = recipeIndex < 4 ? 0.35f : 0.6f;
    SplitMix64 stream { hashSeed (partialsSalt, (std::uint64_t) recipeIndex, (std::uint64_t) frame) };

    // sin (nθ + φ) = sin (nθ) cos φ + cos (nθ) sin φ: the phases cost two sines per harmonic, not per sample.
    std::array<double, 65> sineWeights {}, cosineWeights {};
    for (int n = 1; n <= 64; ++n)
    {
        double amplitude = 0.0;
        if (stream.nextUniform() < density)
            amplitude = std::pow ((double) stream.nextUniform(), 1.5) / n;
        const double phase = (double) stream.nextUniform() * twoPi;
        sineWeights[(size_t) n] = amplitude * std::cos (phase);
        cosineWeights[(size_t) n] = amplitude * std::sin (phase);
    }

    for (int i = 0; i < frameLength; ++i)
    {
        double sum = 0.0;
        for (int n = 1; n <= 64; ++n)
            sum +=
                sineOfHarmonic (n, i) * sineWeights[(size_t) n] + cosineOfHarmonic (n, i) * cosineWeights[(size_t) n];
        out[i] = (float) sum;
    }
}

enum class Sweep
{
    pulseWidth,
    sync,
    sawStack,
    octavePump
};

double fraction (double y) { return y - std::trunc (y); }
double stackedSaw (double y) { return (2.0 * fraction (y) - 1.0) / 3.0; }

void renderSweep (float* out, int frame, int frameCount, Sweep sweep)
{
    const double t = framePosition (frame, frameCount);
    for (int i = 0; i < frameLength; ++i)
    {
        const double x = phaseCycles (i);
        double sample = 0.0;
        switch (sweep)
        {
        case Sweep::pulseWidth:
            sample = x < 0.5 - 0.45 * t ? 1.0 : -1.0;
            break;
        case Sweep::sync:
            sample = (1.0 - x) * std::sin ((x * twoPi) * (1.0 + 5.0 * t));
            break;
        case Sweep::sawStack:
        {
            const double detune = 0.01 * t + 0.005;
            sample = stackedSaw (x) + stackedSaw (x * (1.0 + detune)) + stackedSaw (x * (1.0 + 2.0 * detune));
            break;
        }
        case Sweep::octavePump:
            sample = (2.0 * fraction (x) - 1.0) * (1.0 - t) + (2.0 * fraction (2.0 * x) - 1.0) * t;
            break;
        }
        out[i] = (float) sample;
    }
}

// Generated families: a power-law spectrum shaped per family, with per-harmonic phase jitter that
// grows towards the last frame. The jitter draws run sample by sample, harmonic by harmonic.
void renderGenerated (float* out, int frame, int frameCount, int recipeNumber)
{
    enum
    {
        ember,
        anneal,
        crucible,
        tolmar
    };
    const int family = recipeNumber % 4;
    const int harmonicCount = (7 * recipeNumber) % 52 + 12;
    const double slope = 0.8 + 0.125 * family;
    const double t = framePosition (frame, frameCount);

    std::array<double, 64> gains {};
    for (int n = 1; n <= harmonicCount; ++n)
    {
        double a = 1.0 / std::pow ((double) n, slope);
        if (family == anneal && n % 3 == 0)
            a *= 0.2;
        if (family == crucible && n % 2 == 0)
            a *= 0.5 * t + 0.35;
        if (family == tolmar)
            a *= 0.5 * std::sin ((0.4 + t) * n) + 0.5;
        gains[(size_t) n] = a;
    }

    // Without jitter (Ember, or any family at its first frame) the draws cannot change a sample,
    // and the stream belongs to this frame alone, so they are skipped.
    if (family == ember || t == 0.0)
    {
        renderSineSum (out, gains);
        return;
    }

    // sin (nθ + φ) = sin (nθ) cos φ + cos (nθ) sin φ, with nθ from the cycle table and the small φ
    // from its series: a fresh φ per harmonic and sample would otherwise cost a full sine each.
    SplitMix64 stream { hashSeed (generatedSalt, (std::uint64_t) recipeNumber, (std::uint64_t) frame) };
    for (int i = 0; i < frameLength; ++i)
    {
        double sum = 0.0;
        for (int n = 1; n <= harmonicCount; ++n)
        {
            const double phase = (double) stream.nextUniform() * 0.4 * t;
            const auto rotation = smallAngleRotation (phase);
            sum +=
                (sineOfHarmonic (n, i) * rotation.cosine + cosineOfHarmonic (n, i) * rotation.sine) * gains[(size_t) n];
        }
        out[i] = (float) sum;
    }
}

const WavetableFactory::Recipe* findRecipe (const juce::String& name)
{
    for (const auto& recipe : WavetableFactory::recipes())
        if (name == recipe.name)
            return &recipe;
    return nullptr;
}
} // namespace

std::vector<WavetableFactory::Recipe> WavetableFactory::build()
{
    std::vector<Recipe> list;
    list.reserve (80);

    // A renderer given no frame count would divide by zero; one frame is the least a table has.
    auto add = [&list] (const char* name, int frames, auto render)
    {
        list.push_back ({ name, frames, [render] (float* out, int frame, int frameCount) {
                             render (out, frame, std::max (1, frameCount));
                         } });
    };

    auto additive = [&add] (const char* name, Law law)
    { add (name, 8, [law] (float* out, int frame, int frameCount) { renderAdditive (out, frame, frameCount, law); }); };

    // The laws take the frame position too; none of these uses it (the tilt darkens them all alike).
    additive ("Init Saw", [] (int n, float) { return 1.0 / n; });
    additive ("Warm Saw", [] (int n, float) { return (1.0 / n) / (1.0 + 0.06 * n); });
    additive ("Bright Saw", [] (int n, float) { return n >= 9 ? 1.0 / n * 1.6 : 1.0 / n; });
    additive ("Square Law", [] (int n, float) { return n % 2 == 1 ? 1.0 / n : 0.0; });
    additive ("Hollow", [] (int n, float) { return n % 2 == 1 ? 8.0 / (n * n) : 0.0; });
    additive ("Even Keel", [] (int n, float) { return n == 1 ? 1.0 : (n % 2 == 1 ? 0.0 : 0.8 / n); });
    additive ("Fifth Stack",
              [] (int n, float) { return n == 1 || n == 3 || n == 6 || n == 12 ? 1.0 / std::sqrt (n) : 0.0; });
    additive ("Organ Flue", [] (int n, float) { return n == 1 || n == 2 || n == 4 || n == 8 ? 1.0 : 0.0; });
    additive ("Comb Teeth", [] (int n, float) { return n % 5 == 1 ? 1.2 / std::sqrt (n) : 0.05 / n; });
    additive ("Tine", [] (int n, float) { return n == 1 ? 1.0 : (n == 4 ? 0.5 : (n == 10 ? 0.25 : 0.0)); });

    auto bend = [&add] (const char* name, double lastExponent)
    {
        add (name, 8,
             [lastExponent] (float* out, int frame, int frameCount)
             { renderBend (out, frame, frameCount, lastExponent); });
    };
    bend ("Bend Low", 2.4);
    bend ("Bend High", 0.42);
    bend ("S-Fold", 3.4);
    bend ("Knee", 1.7);

    auto phaseModulation = [&add] (const char* name, double ratio, double index)
    {
        add (name, 8,
             [ratio, index] (float* out, int frame, int frameCount)
             { renderPhaseModulation (out, frame, frameCount, ratio, index); });
    };
    phaseModulation ("FM Glass", 3.51, 2.2);
    phaseModulation ("FM Bell", 2.0, 3.4);
    phaseModulation ("FM Reed", 1.0, 1.8);
    phaseModulation ("FM Growl", 0.5, 4.6);
    phaseModulation ("FM Chime", 5.19, 1.6);
    phaseModulation ("FM Wire", 7.0, 2.8);

    auto vowel = [&add] (const char* name, double firstFormant, double secondFormant)
    {
        add (name, 8,
             [firstFormant, secondFormant] (float* out, int frame, int frameCount)
             { renderVowel (out, frame, frameCount, firstFormant, secondFormant); });
    };
    vowel ("Vowel Ah", 6.0, 9.0);
    vowel ("Vowel Oh", 4.0, 7.0);
    vowel ("Vowel Eh", 5.0, 13.0);
    vowel ("Vowel Ee", 3.0, 17.0);

    int partialsIndex = 0;
    for (const char* name : { "Shard 1", "Shard 2", "Shard 3", "Shard 4", "Grit 1", "Grit 2", "Grit 3", "Grit 4" })
    {
        add (name, 4, [k = partialsIndex++] (float* out, int frame, int) { renderRandomPartials (out, frame, k); });
    }

    auto sweep = [&add] (const char* name, Sweep kind)
    { add (name, 8, [kind] (float* out, int frame, int frameCount) { renderSweep (out, frame, frameCount, kind); }); };
    sweep ("PWM Sweep", Sweep::pulseWidth);
    sweep ("Sync Sweep", Sweep::sync);
    sweep ("Saw Stack", Sweep::sawStack);
    sweep ("Octave Pump", Sweep::octavePump);

    static const std::array<juce::String, 44> generated = []
    {
        static constexpr const char* fam[] = { "Ember", "Anneal", "Crucible", "Tolmar" };
        std::array<juce::String, 44> generatedNames;
        for (int j = 0; j < 44; ++j)
            generatedNames[(size_t) j] = juce::String (fam[j % 4]) + " " + juce::String (j / 4 + 1);
        return generatedNames;
    }();
    for (int j = 0; j < 44; ++j)
    {
        add (generated[(size_t) j].toRawUTF8(), 4,
             [j] (float* out, int frame, int frameCount) { renderGenerated (out, frame, frameCount, j); });
    }

    return list;
}

const std::vector<WavetableFactory::Recipe>& WavetableFactory::recipes()
{
    static const std::vector<Recipe> catalogue = build();
    return catalogue;
}

bool WavetableFactory::has (const juce::String& name) { return findRecipe (name) != nullptr; }

bool WavetableFactory::removesDc (const juce::String& name)
{
    for (const char* listed : { "PWM Sweep", "Sync Sweep", "Bend Low", "Bend High", "S-Fold", "Knee" })
        if (name == listed)
            return true;
    return false;
}

Wavetable WavetableFactory::make (const juce::String& name, bool removeDc)
{
    const auto* recipe = findRecipe (name);
    if (recipe == nullptr)
        return Wavetable::createInitSaw();

    std::vector<float> samples ((size_t) recipe->frames * frameLength, 0.0f);
    for (int frame = 0; frame < recipe->frames; ++frame)
        recipe->render (samples.data() + (size_t) frame * frameLength, frame, recipe->frames);

    // One gain for all frames: the loudest peaks at 1 and the others keep their level relative to it.
    float peak = 1.0e-9f;
    for (float sample : samples)
        peak = std::max (peak, std::abs (sample));
    for (float& sample : samples)
        sample /= peak;

    return Wavetable::fromFrames (samples.data(), recipe->frames, name, removeDc && removesDc (name));
}

const juce::StringArray& WavetableFactory::names()
{
    static const juce::StringArray list = []
    {
        juce::StringArray all;
        for (const auto& recipe : recipes())
            all.add (recipe.name);
        return all;
    }();
    return list;
}
} // namespace vesk
