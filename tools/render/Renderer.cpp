// The render loop of the headless tool: MIDI in, blocks through the processor, audio out as it is made.
#include "tools/render/Renderer.h"
#include "processor/VeskAudioProcessor.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace vesk::render
{
// The held buffer takes one full quiet window plus one more block. For example, a 3 s window at
// 48000 Hz (144000 samples) with 512-sample blocks gives 144512 samples per channel. A negative
// last event counts as 0, and the window and block are each at least 1.
TailTrimmer::TailTrimmer (AudioSink& output, std::int64_t lastEvent, int window, int maxBlock, float level)
    : sink (output)
    , keepUntil (std::max<std::int64_t> (lastEvent, 0))
    , quietWindow (std::max (window, 1))
    , quietLevel (level)
    , pending (2, std::max (window, 1) + std::max (maxBlock, 1))
{
}

bool TailTrimmer::write (const juce::AudioBuffer<float>& audio, int numSamples)
{
    if (numSamples <= 0)
        return true;
    // A caller that goes on after the end, or a block above the maximum, flushes what waits first.
    if ((position - written) + numSamples > pending.getNumSamples() && ! flushUpTo (position))
        return false;
    // A block larger than the whole buffer cannot be held, so it goes to the sink at once and
    // counts as loud to its end. The flush above has already emptied the buffer, so sample order
    // is kept.
    if (numSamples > pending.getNumSamples())
    {
        lastLoudEnd = position + numSamples;
        position += numSamples;
        written = position;
        return sink.write (audio, 0, numSamples);
    }

    // Finds the highest index at or above the quiet level in either channel, or -1 when all is
    // quiet. Each channel is scanned backwards, and the second stops at the first channel's find.
    int lastLoud = -1;
    for (int c = 0; c < 2; ++c)
    {
        const auto* x = audio.getReadPointer (c);
        for (int i = numSamples; --i > lastLoud;)
            if (std::abs (x[i]) >= quietLevel)
            {
                lastLoud = i;
                break;
            }
    }
    const auto offset = (int) (position - written);
    for (int c = 0; c < 2; ++c)
        pending.copyFrom (c, offset, audio, c, 0, numSamples);
    if (lastLoud >= 0)
        lastLoudEnd = position + lastLoud + 1;
    position += numSamples;
    // Everything before the last event or the last loud sample is written now. Only the quiet
    // stretch after it stays held, to be written if sound returns, or dropped once hasEnded() is
    // true.
    return flushUpTo (keepFrom());
}

// Once the sound has died away, the held quiet part is dropped; otherwise all of it is written.
bool TailTrimmer::finish() { return hasEnded() || flushUpTo (position); }

bool TailTrimmer::flushUpTo (std::int64_t end)
{
    end = std::min (end, position);
    if (end <= written)
        return true;
    const auto count = (int) (end - written);
    if (! sink.write (pending, 0, count))
        return false;
    // On a failed write nothing moves and `written` stays put. Otherwise what stays held is moved
    // to the front, and the ranges overlap, hence memmove.
    const auto remaining = (int) (position - end);
    for (int c = 0; c < 2; ++c)
    {
        auto* x = pending.getWritePointer (c);
        std::memmove (x, x + count, (size_t) remaining * sizeof (float));
    }
    written = end;
    return true;
}

std::int64_t lastEventSample (const juce::MidiMessageSequence& events, double rate)
{
    // Starting at 0 makes an empty sequence give 0 and clamps times before zero. For example, 1.5
    // s at 48000 Hz gives 72000.
    std::int64_t last = 0;
    for (const auto* event : events)
        last = std::max (last, (std::int64_t) std::llround (event->message.getTimeStamp() * rate));
    return last;
}

namespace
{
// Audio of a render with a fixed length passes straight through.
class CountingSink : public AudioSink
{
public:
    explicit CountingSink (AudioSink& output)
        : sink (output)
    {
    }
    bool write (const juce::AudioBuffer<float>& audio, int start, int numSamples) override
    {
        count += numSamples;
        return sink.write (audio, start, numSamples);
    }
    AudioSink& sink;
    std::int64_t count = 0;
};
} // namespace

RenderReport render (VeskAudioProcessor& processor, const juce::MidiMessageSequence& events, const RenderPlan& plan,
                     AudioSink& sink, const Progress& progress, const std::atomic<bool>* stop)
{
    RenderReport report;
    processor.setPlayConfigDetails (0, 2, plan.rate, plan.block);
    processor.setNonRealtime (plan.offline);
    processor.prepareToPlay (plan.rate, plan.block);

    const auto lastEvent = lastEventSample (events, plan.rate);
    const auto isOpen = ! plan.length.has_value();
    // An open render plans up to 60 s past the last event, and the trimmer usually stops it
    // sooner. For example, a last event at 2 s at 48000 Hz gives 96000 + 2880000 = 2976000
    // samples. A negative fixed length renders nothing.
    const auto planned = isOpen ? lastEvent + (std::int64_t) std::llround (RenderPlan::tailLimitSeconds * plan.rate)
                                : std::max<std::int64_t> (*plan.length, 0);
    CountingSink direct (sink);
    TailTrimmer trimmer (direct, lastEvent, (int) std::llround (RenderPlan::quietSeconds * plan.rate), plan.block,
                         RenderPlan::quietLevel);

    juce::AudioBuffer<float> block (2, plan.block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    int nextEvent = 0;
    std::int64_t done = 0;
    const auto cpuStart = std::clock();
    while (done < planned)
    {
        if (stop != nullptr && stop->load())
        {
            report.interrupted = true;
            break;
        }
        // The last block is cut to what remains: planned 1000 with blocks of 512 gives 512, then
        // 488.
        const auto n = (int) std::min<std::int64_t> (plan.block, planned - done);
        midi.clear();
        // nextEvent carries over between blocks, and the scan stops at the first event at or past
        // the block's end, so `events` must be in time order. An event earlier than the block
        // lands on its first sample.
        for (; nextEvent < events.getNumEvents(); ++nextEvent)
        {
            const auto& message = events.getEventPointer (nextEvent)->message;
            const auto position = (std::int64_t) std::llround (message.getTimeStamp() * plan.rate);
            if (position >= done + n)
                break;
            // Meta events (tempo, track names, end of track) belong to the file, not to the wire.
            if (! message.isMetaEvent())
                midi.addEvent (message, (int) std::max<std::int64_t> (0, position - done));
        }
        block.setSize (2, n, false, false, true);
        // The level in force when the block starts sets its quality and voice limit.
        if (processor.engine.governorLevel.load (std::memory_order_relaxed) > 0)
            ++report.governedBlocks;
        processor.processBlock (block, midi);
        ++report.blocks;
        done += n;
        if (! (isOpen ? trimmer.write (block, n) : direct.write (block, 0, n)))
        {
            report.sinkFailed = true;
            break;
        }
        if (progress)
            progress (done, isOpen ? 0 : planned);
        if (isOpen && trimmer.hasEnded())
            break;
    }
    report.cpuSeconds = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    // Only an open render that ran to its end is finished here. reachedTailLimit means the planned
    // span ran out before the sound died away. An interrupted render leaves held audio unwritten.
    if (isOpen && ! report.sinkFailed && ! report.interrupted)
    {
        report.reachedTailLimit = ! trimmer.hasEnded();
        report.sinkFailed = ! trimmer.finish();
    }
    // Counted at the sink the trimmer also writes through, so both modes report samples handed on.
    report.samples = direct.count;
    processor.releaseResources();
    return report;
}
} // namespace vesk::render
