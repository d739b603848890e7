// Auditioning a preset: phrases per sound type, the offline render and its loudness and spectrum.
#include "tools/audition/Audition.h"
#include "processor/VeskAudioProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vesk::audition
{
namespace
{
bool parameterOn (const juce::XmlElement& preset, const char* id)
{
    for (const auto* child : preset.getChildWithTagNameIterator ("P"))
        if (child->getStringAttribute ("id") == id)
            return child->getDoubleAttribute ("v") > 0.5;
    return false;
}

// Collects notes into one phrase. With isMpe each note gets its own member channel, with pressure
// and slide, while otherwise every note plays on channel 1.
struct PhraseBuilder
{
    Phrase phrase;
    bool isMpe = false;
    // The next MPE member channel. It cycles 2, 3 … 15 and back to 2, so the fifteenth note of a
    // phrase reuses channel 2.
    int nextChannel = 2;

    void note (int key, double on, double off, int velocity = 100)
    {
        const auto channel = isMpe ? nextChannel : 1;
        // The counter advances on every note, MPE or not, but only MPE notes read it.
        nextChannel = nextChannel >= 15 ? 2 : nextChannel + 1;
        phrase.events.addEvent (juce::MidiMessage::noteOn (channel, key, (juce::uint8) velocity), on);
        if (isMpe)
            for (double t = on; t < off; t += 0.05) // pressure swells, slide rises over the note
            {
                // x runs from 0 at the note-on toward 1, and the 0.05 floor keeps a zero-length
                // note from dividing by zero. For a note from 0.0 to 0.4 s, the step at 0.2 s
                // gives x = 0.5, pressure 70 and controller 74 at 94. The loop stops before the
                // note-off, so both values stay below 120 and 124.
                const auto x = (t - on) / std::max (0.05, off - on);
                phrase.events.addEvent (juce::MidiMessage::channelPressureChange (channel, (int) (20 + 100 * x)), t);
                phrase.events.addEvent (juce::MidiMessage::controllerEvent (channel, 74, (int) (64 + 60 * x)), t);
            }
        // The note-off goes in after the ramp. Across notes the events are not in time order until
        // phraseFor sorts them.
        phrase.events.addEvent (juce::MidiMessage::noteOff (channel, key), off);
    }

    // Each key starts strumSeconds after the one before, and all end together at off. The second
    // glide chord, from 0.62 s with 0.012 s, starts its keys at 0.62, 0.632, 0.644 and 0.656 s.
    void chord (std::initializer_list<int> keys, double on, double off, double strumSeconds = 0.0)
    {
        auto at = on;
        for (auto key : keys)
        {
            note (key, at, off);
            at += strumSeconds;
        }
    }
};
} // namespace

Phrase phraseFor (const juce::String& type, const juce::XmlElement& preset)
{
    PhraseBuilder b;
    // Any nonzero "mpe" attribute switches to member channels, and a missing attribute reads as 0.
    b.isMpe = preset.getIntAttribute ("mpe") != 0;
    if (b.isMpe)
    {
        // The zone announcement: RPN 6 on the manager channel with 15 member channels.
        for (const auto& [controller, value] : { std::pair { 101, 0 }, std::pair { 100, 6 }, std::pair { 6, 15 } })
            b.phrase.events.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0.0);
    }

    // The order of the checks decides. A preset with both polyGlide and arpOn gets the glide
    // phrase, and either switch takes precedence over the type's own phrase.
    if (parameterOn (preset, "polyGlide"))
    {
        b.chord ({ 48, 55, 60, 64 }, 0.0, 0.6);
        b.chord ({ 50, 57, 62, 65 }, 0.62, 1.3, 0.012);
        b.phrase.seconds = 1.6;
    }
    else if (parameterOn (preset, "arpOn"))
    {
        // Root, fifth and octave held for the arpeggiator, starting an octave lower for Bass and
        // 808 than for other types.
        const auto low = type == "Bass" || type == "808" ? 36 : 48;
        b.chord ({ low, low + 7, low + 12 }, 0.0, 1.0);
        b.phrase.seconds = 1.25;
    }
    else if (type == "Bass")
    {
        b.note (36, 0.0, 0.4);
        b.note (43, 0.35, 0.7);
        b.phrase.seconds = 0.9;
    }
    else if (type == "808")
    {
        b.note (36, 0.0, 0.8);
        b.phrase.seconds = 1.0;
    }
    else if (type == "Lead")
    {
        b.note (60, 0.0, 0.5);
        b.note (67, 0.45, 0.85);
        b.phrase.seconds = 1.1;
    }
    else if (type == "Pad")
    {
        b.chord ({ 48, 55, 60, 64 }, 0.0, 1.4);
        b.phrase.seconds = 1.8;
    }
    else if (type == "Keys")
    {
        b.chord ({ 60, 64, 67 }, 0.0, 0.6);
        b.phrase.seconds = 1.0;
    }
    else if (type == "Pluck")
    {
        b.note (60, 0.0, 0.15);
        b.note (67, 0.35, 0.5);
        b.phrase.seconds = 0.8;
    }
    else
    {
        // Any type not named above, FX included, plays one long note at key 60.
        b.note (60, 0.0, 1.0);
        b.phrase.seconds = 1.3;
    }
    // Sorting puts the interleaved per-note events into time order. Matching pairs links each
    // note-on to its note-off, which shortPhrase then reads through noteOffObject.
    b.phrase.events.sort();
    b.phrase.events.updateMatchedPairs();
    return b.phrase;
}

Renderer::Renderer()
    : processor (static_cast<VeskAudioProcessor*> (createPluginFilter()))
{
    // No inputs and two outputs at the fixed 48 kHz and 512-sample blocks. The loudness and
    // spectrum measures assume this rate as well.
    processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
    processor->setNonRealtime (true);
}

Renderer::~Renderer() = default;

juce::AudioBuffer<float> Renderer::render (const juce::XmlElement& preset, const Phrase& phrase, const Take& take)
{
    auto& p = *processor;
    // The preset loads first, so the dry switches and macros set below override the values it
    // stored.
    p.applyPresetElement (preset, {});
    // A dry take turns each listed switch off after the preset has loaded. An id the processor
    // does not have is skipped.
    if (take.isDry)
        for (const auto* effect : { "fxEqOn", "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn", "fxFlgOn", "fxDlyOn",
                                    "fxRevOn", "fxUtlOn", "clipOn", "softClipOn" })
            if (auto* parameter = p.parameterTree.getParameter (effect))
                parameter->setValueNotifyingHost (0.0f);
    // Macro values are given in each parameter's own range and converted to 0..1. With the default
    // Take all four go to 0, whatever the preset held.
    for (int n = 0; n < 4; ++n)
        if (auto* macro = p.parameterTree.getParameter ("macro" + juce::String (n + 1)))
            macro->setValueNotifyingHost (macro->convertTo0to1 (take.macros[(size_t) n]));

    // A fresh take clears every effect and ends every voice; a follow-up take only ends the voices, which is
    // enough for a dry render. Either way the engine's note counter, MPE detection and random walk start as in a
    // new instrument. Free-running oscillator phases still carry over from earlier takes.
    if (take.isFresh)
        p.prepareToPlay (sampleRate, blockSize);
    else
        p.engine.voiceManager.reset();
    p.engine.voiceManager.noteCounter = 0;
    p.engine.voiceManager.mpeDetected = false;
    p.engine.chaosCountdown = 0;
    p.engine.samplePosition = 0;

    // The length rounds to whole samples. For example, 1.1 s gives 52800 samples: 103 full blocks
    // and a last block of 64.
    const auto total = (int) std::lround (phrase.seconds * sampleRate);
    juce::AudioBuffer<float> output (2, total);
    output.clear();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int next = 0;
    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        midi.clear();
        // next carries over between blocks, so each event is sent once. An event lands in the
        // first block whose end passes its rounded sample position, and one at or past the
        // render's end is never sent.
        while (next < phrase.events.getNumEvents())
        {
            const auto& message = phrase.events.getEventPointer (next)->message;
            const auto position = (int) std::lround (message.getTimeStamp() * sampleRate);
            if (position >= start + length)
                break;
            // Clamping puts an event timed before the block's start on the block's first sample.
            midi.addEvent (message, std::max (0, position - start));
            ++next;
        }
        // The last block shrinks to the remaining length while keeping its memory, so the copy
        // below never reads past the render.
        block.setSize (2, length, false, false, true);
        p.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }
    return output;
}

Phrase shortPhrase (const juce::String& type, const juce::XmlElement& preset)
{
    auto phrase = phraseFor (type, preset);
    Phrase cut;
    for (const auto* event : phrase.events)
    {
        auto message = event->message;
        // Every event up to and including 0.3 s stays, whether it is a note-on, a note-off or an
        // MPE controller move. Later events are dropped.
        if (message.getTimeStamp() > 0.3)
            continue;
        cut.events.addEvent (message);
    }
    // Every note still held at 0.3 s ends there; the rest of the take is its release.
    for (const auto* event : phrase.events)
        if (event->message.isNoteOn() && event->message.getTimeStamp() <= 0.3 &&
            (event->noteOffObject == nullptr || event->noteOffObject->message.getTimeStamp() > 0.3))
            cut.events.addEvent (
                juce::MidiMessage::noteOff (event->message.getChannel(), event->message.getNoteNumber()), 0.3);
    // Sorting and matching again pairs the added note-offs with their note-ons.
    cut.events.sort();
    cut.events.updateMatchedPairs();
    // This is 0.3 s held plus the release. For a Bass, key 36 now ends at 0.3 s instead of 0.4 s,
    // and key 43, due at 0.35 s, never starts.
    cut.seconds = 0.55;
    return cut;
}

double integratedLoudness (const juce::AudioBuffer<float>& audio)
{
    // K-weighting at 48 kHz: the head shelf, then the high-pass.
    struct Biquad
    {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        double process (double x)
        {
            // Transposed direct form II: z1 and z2 carry the filter's state from one sample to the
            // next.
            const auto y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    };
    const auto samples = audio.getNumSamples();
    std::vector<double> power ((size_t) samples, 0.0);
    // Only the first two channels count, and their filtered powers add per sample rather than
    // being averaged.
    for (int c = 0; c < std::min (2, audio.getNumChannels()); ++c)
    {
        // Fresh filters for each channel keep one channel's state out of the next. The
        // coefficients hold only for audio at 48 kHz.
        Biquad shelf { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        Biquad highPass { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
        const auto* x = audio.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            const auto y = highPass.process (shelf.process (x[i]));
            power[(size_t) i] += y * y;
        }
    }
    // Blocks are 19200 samples long and start every 4800 samples. A 1.0 s render has blocks
    // starting at 0, 4800 … 28800, seven in all, while a render shorter than 0.4 s has none and
    // reads -120.
    const auto blockLength = (int) (0.4 * sampleRate), hop = blockLength / 4;
    std::vector<double> blocks;
    for (int start = 0; start + blockLength <= samples; start += hop)
    {
        double sum = 0.0;
        for (int i = start; i < start + blockLength; ++i)
            sum += power[(size_t) i];
        blocks.push_back (sum / blockLength);
    }
    // Converts a mean square to LUFS. The 1e-30 floor keeps log10 finite for a silent block.
    const auto lufs = [] (double meanSquare) { return -0.691 + 10.0 * std::log10 (std::max (meanSquare, 1e-30)); };
    const auto gatedMean = [&] (double gateLufs)
    {
        double sum = 0.0;
        int count = 0;
        for (auto z : blocks)
            if (lufs (z) > gateLufs)
            {
                sum += z;
                ++count;
            }
        // When no block passes the gate the result is 0, which the code below turns into -120.
        return count > 0 ? sum / count : 0.0;
    };
    const auto absolute = gatedMean (-70.0);
    if (absolute <= 0.0)
        return -120.0;
    // The relative gate sits 10 LU below the loudness of the blocks that passed the absolute gate.
    // Blocks at or below it drop out of the final mean.
    const auto relative = gatedMean (lufs (absolute) - 10.0);
    return relative > 0.0 ? lufs (relative) : -120.0;
}

Measures measure (const juce::AudioBuffer<float>& audio)
{
    Measures m;
    const auto samples = audio.getNumSamples();
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* x = audio.getReadPointer (c);
        for (int i = 0; i < samples; ++i)
        {
            // A single non-finite sample marks the whole render, and the peak covers only the
            // finite samples of every channel.
            if (! std::isfinite (x[i]))
                m.isFinite = false;
            else
                m.peak = std::max (m.peak, std::abs (x[i]));
        }
    }
    // With a non-finite sample, loudness stays at -120 and the spectrum stays all zeros rather
    // than at the floor.
    if (! m.isFinite)
        return m;
    m.loudnessLufs = integratedLoudness (audio);

    // Band energies of Hann-windowed 2048-sample frames side by side, summed per time slice.
    constexpr int order = 11, size = 1 << order, hop = size;
    // The hop equals the frame size, so frames sit side by side without overlap.
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) size), frame ((size_t) size * 2);
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = 0.5f - 0.5f * std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size);
    std::array<int, bandCount + 1> edges {};
    for (int k = 0; k <= bandCount; ++k)
        edges[(size_t) k] = (int) std::lround (40.0 * std::pow (2.0, k / 3.0) * size / sampleRate);
    std::array<double, (size_t) (bandCount * segmentCount)> energy {};
    // Only whole frames are taken and the remainder is skipped: 48000 samples give 23 frames and
    // leave 896 samples out. A render shorter than one frame still gets one zero-padded frame.
    const auto frames = std::max (1, (samples - size) / hop + 1);
    for (int f = 0; f < frames; ++f)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size && f * hop + i < samples; ++i)
        {
            const auto at = f * hop + i;
            // Channels 0 and 1 are averaged to mono, so the buffer must have at least two
            // channels.
            frame[(size_t) i] = window[(size_t) i] * 0.5f * (audio.getSample (0, at) + audio.getSample (1, at));
        }
        // With negative frequencies ignored, the first half of frame holds the magnitudes. The
        // buffer is twice the frame size because the transform works in place.
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        // Frames are dealt to time slices by index. Of 23 frames, the slices get 6, 6, 6 and 5.
        const auto segment = std::min (segmentCount - 1, f * segmentCount / frames);
        for (int k = 0; k < bandCount; ++k)
        {
            // A band narrower than a bin takes the bin it falls in.
            const auto first = edges[(size_t) k], last = std::max (edges[(size_t) k + 1], first + 1);
            // Bins at or above 1024, the Nyquist bin, are left out.
            for (int bin = first; bin < last && bin < size / 2; ++bin)
                energy[(size_t) (segment * bandCount + k)] += (double) frame[(size_t) bin] * frame[(size_t) bin];
        }
    }
    double total = 0.0;
    for (auto e : energy)
        total += e;
    // Each entry is its share of the render's total energy in dB, so in linear terms the entries
    // sum to 1. The 1e-12 keeps an empty band finite before the -50 dB floor applies, and a silent
    // render reads the floor throughout.
    for (size_t i = 0; i < energy.size(); ++i)
        m.spectrum[i] = total > 0.0
                            ? std::max (spectrumFloorDb, (float) (10.0 * std::log10 (energy[i] / total + 1e-12)))
                            : spectrumFloorDb;
    return m;
}

double spectralDistance (const Spectrum& a, const Spectrum& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
    // This is the RMS over all 104 band-slices. One entry 10 dB apart with the rest equal gives
    // sqrt(100 / 104), about 0.98 dB.
    return std::sqrt (sum / (double) a.size());
}
} // namespace vesk::audition
