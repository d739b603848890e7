// Auditioning a preset: a phrase suited to its sound type, an offline render, and what is measured of it.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::audition
{
/** The notes and controller moves played to one preset, and how long the render runs. */
struct Phrase
{
    juce::MidiMessageSequence events; // time stamps in seconds
    double seconds = 1.0;
};

/** Basses low and legato, 808s one long low note, leads two legato notes, pads a long four-note chord, keys a
    short chord, plucks two short notes, FX one long note. Arpeggiated presets hold a chord for the arpeggiator,
    chord-glide presets change chords with the second one strummed, MPE presets play on member channels with
    pressure and slide. */
Phrase phraseFor (const juce::String& type, const juce::XmlElement& preset);

constexpr double sampleRate = 48000.0;
constexpr int bandCount = 26;   // third-octave bands from 40 Hz
constexpr int segmentCount = 4; // equal slices of the render in time
using Spectrum = std::array<float, (size_t) (bandCount* segmentCount)>;

struct Measures
{
    bool isFinite = true;
    float peak = 0.0f;          // largest sample magnitude of either channel
    double loudnessLufs = -120; // integrated, gated loudness of the stereo render
    Spectrum spectrum {};       // band level in dB relative to the whole render's energy, per time slice
};

/** The same phrase cut short for the macro checks: what starts in the first 0.3 s, held to 0.3 s, then 0.25 s
    of release. */
Phrase shortPhrase (const juce::String& type, const juce::XmlElement& preset);

/** How one render is made. */
struct Take
{
    std::array<float, 4> macros {}; // set after the preset
    bool isDry = false;             // the effects, the clipper and the soft clip off: the voices alone
    bool isFresh = true;            // every voice and effect cleared first; else only the voices
};

/** Renders presets the way the plug-in plays them offline, in blocks of 512 samples at 48 kHz. One renderer
    keeps one instrument, since building one costs far more than most renders. */
class Renderer
{
public:
    Renderer();
    ~Renderer();
    juce::AudioBuffer<float> render (const juce::XmlElement& preset, const Phrase& phrase, const Take& take = {});

private:
    static constexpr int blockSize = 512;
    std::unique_ptr<VeskAudioProcessor> processor;
};

Measures measure (const juce::AudioBuffer<float>& audio);

/** Integrated loudness of a stereo signal at 48 kHz: K-weighting, 400 ms blocks with 75 % overlap, the
    absolute gate at -70 LUFS and the relative gate 10 LU below the ungated mean. */
double integratedLoudness (const juce::AudioBuffer<float>& audio);

/** How far apart two sounds are: the root-mean-square difference of their relative band levels over every
    band and time slice, in dB. Level alone does not count, as each spectrum is relative to its own energy. */
double spectralDistance (const Spectrum& a, const Spectrum& b);

/** Levels below this, relative to a render's energy, count as silence in the spectrum. */
constexpr float spectrumFloorDb = -50.0f;
} // namespace vesk::audition
