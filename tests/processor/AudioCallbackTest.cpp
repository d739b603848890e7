// The audio callback's frame: output gain ramp, cleaning, peak meter, scope ring and host tempo.
#include "support/AllocationGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xmmintrin.h>

namespace
{
// Play head whose answer each test step sets: no position at all, or a position that carries a
// tempo only when bpm holds one.
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;
    bool hasPosition = true;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        return info;
    }
};

// Reads the SSE control and status register, which holds the rounding and denormal flags a
// callback could leave changed.
unsigned int floatingPointMode() { return _mm_getcsr(); }

// Fills the engine's output with a constant so the output stage can be observed.
void fillBuffer (juce::AudioBuffer<float>& buffer, float value)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
}
} // namespace

TEST (AudioCallback, RampLengthFollowsTheSampleRate)
{
    // Each length is 20 ms of samples: 44100 × 0.02 = 882, 48000 × 0.02 = 960, and 11025 × 0.02 =
    // 220.5 gives 220.
    for (auto [rate, length] : { std::pair { 44100.0, 882 }, { 48000.0, 960 }, { 11025.0, 220 } })
    {
        SCOPED_TRACE (rate);
        vesk::test::ProcessorHarness harness (rate, 512, false);
        EXPECT_EQ (harness.processor->outputGain.rampLength, length);
    }
}

TEST (AudioCallback, GainStartsAtTheCurrentValueWithoutARamp)
{
    // Gain is 10^(dB/20): -60 dB gives 10^-3 and 12 dB gives 10^0.6, about 3.98.
    for (auto [db, gain] :
         { std::pair { -60.0f, std::pow (10.0f, -3.0f) }, { 0.0f, 1.0f }, { 12.0f, std::pow (10.0f, 0.6f) } })
    {
        SCOPED_TRACE (db);
        VeskAudioProcessor processor;
        processor.parameterTree.getParameter ("outGain")->setValueNotifyingHost (
            processor.parameterTree.getParameter ("outGain")->convertTo0to1 (db));
        // Preparing must set the smoother straight to the parameter's gain, so playback does not
        // open with a ramp from a default value.
        processor.prepareToPlay (48000.0, 512);
        EXPECT_FLOAT_EQ (processor.outputGain.current, gain);
        EXPECT_EQ (processor.outputGain.samplesLeft, 0);
    }
}

TEST (AudioCallback, SmootherReachesItsTargetLinearlyInExactlyTheRampLength)
{
    VeskAudioProcessor::LinearSmoother smoother;
    smoother.rampLength = 960;
    smoother.jumpTo (1.0f);
    smoother.setTarget (0.5f);
    float value = 1.0f;
    // Each step adds -0.5/960; sample i should be 1 - 0.5·i/960, and the last sample must equal
    // the target exactly rather than a value left by summed float errors.
    for (int i = 1; i <= 960; ++i)
    {
        value = smoother.next();
        if (i < 960)
        {
            ASSERT_NEAR (value, 1.0f - 0.5f * (float) i / 960.0f, 1.0e-5f) << i;
        }
    }
    EXPECT_EQ (value, 0.5f);
    EXPECT_EQ (smoother.next(), 0.5f);

    // A new target in the middle of a ramp starts a fresh full-length ramp from where it is.
    smoother.setTarget (1.0f);
    // Halfway through the 0.5 → 1.0 ramp the value is about 0.75, so the retarget to 0 should give
    // a step of about -0.75/960 over a full 960 samples.
    for (int i = 0; i < 480; ++i)
        value = smoother.next();
    smoother.setTarget (0.0f);
    EXPECT_EQ (smoother.samplesLeft, 960);
    EXPECT_NEAR (smoother.step, -value / 960.0f, 1.0e-7f);

    // Without a ramp length the value jumps.
    VeskAudioProcessor::LinearSmoother unprepared;
    unprepared.setTarget (0.25f);
    EXPECT_EQ (unprepared.next(), 0.25f);
}

TEST (AudioCallback, OutputIsSilentUntilPrepared)
{
    VeskAudioProcessor processor;
    juce::AudioBuffer<float> buffer (2, 256);
    fillBuffer (buffer, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Before prepareToPlay the block is zeroed and the meter stays at its -100 dB floor, but the
    // scope count still advances by the block's 256 samples.
    processor.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (processor.peakDb.load(), -100.0f);
    EXPECT_EQ (processor.engine.scopeWriteCount.load(), 256u);
}

TEST (AudioCallback, TempoIsTakenOnlyWithinItsRange)
{
    vesk::test::ProcessorHarness harness (48000.0, 64, false);
    FixedPlayHead head;
    harness.processor->setPlayHead (&head);

    struct Step
    {
        std::optional<double> offered;
        double expected;
    };
    // Accepted tempos run from 20 to 999 inclusive. Traced: 19.99 is refused, so the starting 120
    // stays; 999.5 is refused and 20 stays; 0, NaN and an absent tempo each keep 999.
    const Step steps[] = { { 19.99, 120.0 }, { 20.0, 20.0 },           { 999.5, 20.0 },         { 999.0, 999.0 },
                           { 0.0, 999.0 },   { std::nan (""), 999.0 }, { std::nullopt, 999.0 }, { 140.0, 140.0 } };
    for (const auto& step : steps)
    {
        head.bpm = step.offered;
        harness.render (64);
        EXPECT_EQ (harness.processor->hostBpm, step.expected);
    }
    // Neither a missing position nor a missing play head clears the last accepted tempo.
    head.hasPosition = false;
    harness.render (64);
    EXPECT_EQ (harness.processor->hostBpm, 140.0);
    harness.processor->setPlayHead (nullptr);
    harness.render (64);
    EXPECT_EQ (harness.processor->hostBpm, 140.0);
}

TEST (AudioCallback, ScopeRingHoldsTheLastSamplesAndCountsThem)
{
    vesk::test::ProcessorHarness harness (48000.0, 512, false);
    auto& engine = harness.processor->engine;
    // A zero-length block writes nothing to the ring and leaves the meter at its floor.
    harness.render (0);
    EXPECT_EQ (engine.scopeWriteCount.load(), 0u);
    EXPECT_EQ (harness.processor->peakDb.load(), -100.0f);

    for (int i = 0; i < 9; ++i)
        harness.render (512);
    // 9 × 512 = 4608, so the count keeps rising past the ring's 4096 slots.
    EXPECT_EQ (engine.scopeWriteCount.load(), 9u * 512u);
}

TEST (AudioCallback, MonoBufferStaysSilentAndFeedsTheRing)
{
    vesk::test::ProcessorHarness harness (48000.0, 128, false);
    juce::AudioBuffer<float> mono (1, 128);
    fillBuffer (mono, 0.25f);
    juce::MidiBuffer midi;
    harness.processor->processBlock (mono, midi);
    EXPECT_EQ (mono.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (harness.processor->engine.scopeWriteCount.load(), 128u);
}

TEST (AudioCallback, CallbackNeitherAllocatesNorChangesTheFloatingPointMode)
{
    vesk::test::ProcessorHarness harness (48000.0, 512, true);
    juce::MidiBuffer midi;
    for (int note = 40; note < 80; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), note);
    // Runs the first block before the guard, so one-time setup is not counted as an allocation in
    // the callback.
    harness.render (512, midi); // first block may touch lazily built state

    const auto modeBefore = floatingPointMode();
    vesk::test::AllocationGuard guard;
    for (int b = 0; b < 20; ++b)
    {
        juce::MidiBuffer blockMidi;
        blockMidi.addEvent (juce::MidiMessage::noteOff (1, 40 + b), b);
        blockMidi.addEvent (juce::MidiMessage::controllerEvent (1, 1, b), 3);
        // Resetting to the same size with avoidReallocating set clears nothing and must not
        // allocate inside the guard.
        harness.buffer.setSize (2, 512, false, false, true);
        harness.processor->processBlock (harness.buffer, blockMidi);
    }
    EXPECT_TRUE (guard.clean()) << guard.allocations() << " allocations, " << guard.frees() << " frees";
    EXPECT_EQ (floatingPointMode(), modeBefore);
}

TEST (OutputStage, CleansNonFiniteSamplesAndMetersThePeak)
{
    vesk::test::ProcessorHarness harness (48000.0, 8, false);
    auto& processor = *harness.processor;
    juce::AudioBuffer<float> buffer (2, 8);
    fillBuffer (buffer, 0.0f);
    // NaN and infinity must become 0; the peak is |-1| = 0 dB, and the ring's mono mix gives (-1 +
    // 0)/2 = -0.5 at slot 3 and (0 + 0.5)/2 = 0.25 at slot 4.
    buffer.setSample (0, 1, std::nanf (""));
    buffer.setSample (1, 2, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 3, -1.0f);
    buffer.setSample (1, 4, 0.5f);
    processor.applyOutputStage (buffer);
    EXPECT_EQ (buffer.getSample (0, 1), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 2), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 3), -1.0f);
    EXPECT_EQ (processor.peakDb.load(), 0.0f);
    // Mono mix into the ring: (L + R) / 2.
    EXPECT_EQ (processor.engine.scopeRing[3].load(), -0.5f);
    EXPECT_EQ (processor.engine.scopeRing[4].load(), 0.25f);

    // 0.00001 is exactly -100 dB; 0.000001 is -120 dB, which the meter clamps to its -100 floor;
    // 0.1 is -20 dB.
    for (auto [sample, db] : { std::pair { 0.00001f, -100.0f }, { 0.000001f, -100.0f }, { 0.1f, -20.0f } })
    {
        fillBuffer (buffer, sample);
        processor.applyOutputStage (buffer);
        EXPECT_NEAR (processor.peakDb.load(), db, 1.0e-4f);
    }
}

TEST (OutputStage, GainAtFloorIsExactlySilentAndZeroDbPassesUnchanged)
{
    vesk::test::ProcessorHarness harness (48000.0, 1024, false);
    auto& processor = *harness.processor;
    juce::AudioBuffer<float> buffer (2, 1024);

    harness.setParameter ("outGain", 0.0f);
    // Jumping to a gain of 1 removes any ramp, so the samples should pass through exactly.
    processor.outputGain.jumpTo (1.0f);
    fillBuffer (buffer, 0.3f);
    processor.applyOutputStage (buffer);
    EXPECT_EQ (buffer.getSample (1, 1023), 0.3f);

    // Below the parameter's range the gain law still has its floor: -100 dB or less is silence.
    processor.outGainValue->store (-100.0f);
    // Starting the ramp at 0 makes any nonzero output come from the gain law, not from ramp
    // leftovers; a NaN gain must also give silence.
    processor.outputGain.jumpTo (0.0f);
    fillBuffer (buffer, 0.3f);
    processor.applyOutputStage (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
    processor.outGainValue->store (std::nanf (""));
    fillBuffer (buffer, 0.3f);
    processor.applyOutputStage (buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 1024), 0.0f);
}

TEST (OutputStage, LongBlockKeepsItsLastSamplesInTheRing)
{
    vesk::test::ProcessorHarness harness (48000.0, 5000, false);
    auto& processor = *harness.processor;
    processor.outputGain.jumpTo (1.0f);
    juce::AudioBuffer<float> buffer (1, 5000);
    // i/8192 is exact in float. With a 4096-slot ring, sample 4096 overwrites slot 0 and 4999
    // lands in slot 903, while slot 904 still holds sample 904 from the first pass.
    for (int i = 0; i < 5000; ++i)
        buffer.setSample (0, i, (float) i / 8192.0f);
    processor.applyOutputStage (buffer);
    EXPECT_EQ (processor.engine.scopeWriteCount.load(), 5000u);
    // Mono buffers feed channel 0 unchanged; sample k lives at k mod 4096.
    for (int k : { 904, 4095, 4096, 4999 })
        EXPECT_EQ (processor.engine.scopeRing[(size_t) (k % 4096)].load(), (float) k / 8192.0f) << k;
}
