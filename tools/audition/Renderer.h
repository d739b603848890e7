// The audition's renderer: presets played offline the way the plug-in plays them, each take from a cleared state.
#pragma once

#include "tools/audition/Measures.h"
#include "tools/audition/Phrases.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

class VeskAudioProcessor;

namespace vesk::audition
{
/** How one render is made. */
struct Take
{
    std::array<float, 4> macros {}; // set after the preset
    bool isDry = false;             // the effects, the clipper and the soft clip off: the voices alone
    bool isLive = false;            // at the sound's own quality as played live (governor off), not as bounced
};

/** Renders presets the way the plug-in plays them offline, in blocks of 512 samples at 48 kHz, each take from the
    silent state of a new instrument, so a result depends on nothing rendered before. One renderer keeps one
    instrument, since building one costs more than most renders. */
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
} // namespace vesk::audition
