// Processor object, fixed plug-in answers and the audio callback.
#include "processor/VeskAudioProcessor.h"
#include "ui/art/ArtFolder.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

#include <cmath>
#include <limits>

// The initialisers run in member declaration order. undoManager is declared before parameterTree
// and keyboardState before keyboardBridge, so each reference passed here is to an already-built
// member.
VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , parameterTree (*this, &undoManager, "PARAMETERS", createLayout())
    , keyboardBridge (keyboardState)
    , outGainValue (parameterTree.getRawParameterValue ("outGain"))
{
    // The audio thread dereferences outGainValue without a check, so "outGain" must exist in
    // createLayout.
    jassert (outGainValue != nullptr);
    engine.bind (parameterTree);
    // The two A/B slots start as separate deep copies of the initial parameter state.
    slotA = parameterTree.copyState().createCopy();
    slotB = parameterTree.copyState().createCopy();
    // Searched once per process, early, so the editor finds the result ready.
    vesk::ui::art::resolved();
}

VeskAudioProcessor::~VeskAudioProcessor() = default;

const juce::String VeskAudioProcessor::getName() const { return "Vesk Synthesizer"; }
double VeskAudioProcessor::getTailLengthSeconds() const { return 0.1; }
bool VeskAudioProcessor::acceptsMidi() const { return true; }
bool VeskAudioProcessor::producesMidi() const { return false; }
bool VeskAudioProcessor::isMidiEffect() const { return false; }
bool VeskAudioProcessor::hasEditor() const { return true; }
// There is a single fixed program, so the program calls below change nothing.
int VeskAudioProcessor::getNumPrograms() { return 1; }
int VeskAudioProcessor::getCurrentProgram() { return 0; }
void VeskAudioProcessor::setCurrentProgram (int) {}
const juce::String VeskAudioProcessor::getProgramName (int) { return "Default"; }
void VeskAudioProcessor::changeProgramName (int, const juce::String&) {}
void VeskAudioProcessor::releaseResources() {}

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor() { return new VeskAudioProcessorEditor (*this); }

// Only a stereo main output is accepted; a layout with no output bus is rejected before it is
// read.
bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

// Converts decibels to a linear gain: 0 dB gives 1, -6 dB gives about 0.501, and -100 dB or less
// gives exact silence.
float VeskAudioProcessor::gainForDb (float db) noexcept
{
    // NaN fails the comparison and gives silence too.
    if (db > -100.0f)
        return std::pow (10.0f, 0.05f * db);
    return 0.0f;
}

void VeskAudioProcessor::LinearSmoother::jumpTo (float value) noexcept
{
    current = target = value;
    samplesLeft = 0;
}

// Targets within float epsilon of the current target, relative to their size, are ignored, so an
// unchanged setting never restarts the ramp. Non-finite values only match exactly. With no ramp
// length yet (before prepareToPlay) the gain jumps. Otherwise it ramps, for example at 48 kHz from
// 1.0 to 0.5 in 960 steps of -0.5/960.
void VeskAudioProcessor::LinearSmoother::setTarget (float newTarget) noexcept
{
    const auto approximatelyEqual = [] (float a, float b)
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    };
    if (approximatelyEqual (newTarget, target))
        return;
    if (rampLength <= 0)
    {
        jumpTo (newTarget);
        return;
    }
    target = newTarget;
    samplesLeft = rampLength;
    step = (target - current) / (float) rampLength;
}

float VeskAudioProcessor::LinearSmoother::next() noexcept
{
    if (samplesLeft <= 0)
        return target;
    --samplesLeft;
    // The last frame of a ramp lands exactly on the target, so rounding in the summed steps cannot
    // leave the gain slightly off.
    if (samplesLeft == 0)
        current = target;
    else
        current += step;
    return current;
}

void VeskAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);
    keyboardBridge.reserveMerged();
    // 0.02 s of frames, rounded down: 882 at 44.1 kHz.
    outputGain.rampLength = (int) std::floor (0.02 * sampleRate);
    // Starting on the current setting avoids a fade-in from zero gain in the first block.
    outputGain.jumpTo (gainForDb (outGainValue->load (std::memory_order_relaxed)));
}

void VeskAudioProcessor::resetSoundState() noexcept
{
    engine.reset();
    outputGain.jumpTo (gainForDb (outGainValue->load (std::memory_order_relaxed)));
}

// Keeps the last accepted tempo (120 at first) when the host gives no play head, no position, no
// tempo, or a tempo outside 20..999 BPM.
void VeskAudioProcessor::readHostTempo() noexcept
{
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position.hasValue())
        return;
    const auto bpm = position->getBpm();
    if (bpm.hasValue() && *bpm >= 20.0 && *bpm <= 999.0)
        hostBpm = *bpm;
}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Flush-to-zero and denormals-are-zero for the block; the previous mode is restored on exit.
    juce::ScopedNoDenormals noDenormals;

    // The keyboard's notes are merged with the host's MIDI before the engine reads the merged
    // buffer.
    keyboardBridge.mergeBlock (midi);
    readHostTempo();
    engine.process (buffer, keyboardBridge.merged, hostBpm, isNonRealtime());
    applyOutputStage (buffer);
}

// One gain value per frame is applied to every channel. Samples that are non-finite after the gain
// are written as zero and count as 0 for the peak. The meter stores 20·log10 of the block's peak,
// floored at -100: a peak of 0.5 gives about -6.02 dB.
void VeskAudioProcessor::applyOutputStage (juce::AudioBuffer<float>& buffer) noexcept
{
    outputGain.setTarget (gainForDb (outGainValue->load (std::memory_order_relaxed)));

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    float peak = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto gain = outputGain.next();
        for (int c = 0; c < numChannels; ++c)
        {
            auto y = channels[c][i] * gain;
            if (! std::isfinite (y))
                y = 0.0f;
            channels[c][i] = y;
            peak = std::max (peak, std::abs (y));
        }
    }
    peakDb.store (peak > 0.0f ? std::max (20.0f * std::log10 (peak), -100.0f) : -100.0f, std::memory_order_relaxed);

    // The claim count is raised to the new end before any sample is written, and the write count
    // only after all of them. A reader comparing the two can tell which positions may be
    // mid-overwrite. The ring takes the mid of left and right; a mono buffer uses channel 0 for
    // both, and indices wrap modulo the ring's size.
    if (numChannels > 0)
    {
        const auto* left = channels[0];
        const auto* right = channels[numChannels > 1 ? 1 : 0];
        const auto written = engine.scopeWriteCount.load (std::memory_order_relaxed);
        const auto end = written + (std::uint64_t) numSamples;
        engine.scopeClaimCount.store (end, std::memory_order_relaxed);
        for (int i = 0; i < numSamples; ++i)
            engine.scopeRing[(size_t) ((written + (std::uint64_t) i) % engine.scopeRing.size())].store (
                (left[i] + right[i]) * 0.5f, std::memory_order_release);
        engine.scopeWriteCount.store (end, std::memory_order_release);
    }
}
