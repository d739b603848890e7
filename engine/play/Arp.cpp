// Arpeggiator: held and latched keys replayed as a tempo-synced pattern; other events pass through.
#include "engine/play/Arp.h"
#include "engine/mod/Lfo.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
void Arp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
    events.ensureSize (8192);
}

void Arp::reset() noexcept
{
    seed = 1;
    heldCount = latchedCount = keysDown = 0;
    step = countdown = soundingCount = 0;
    active = false;
    keysPlayedDirectly.fill (false);
    events.clear();
}

std::uint64_t Arp::draw (std::uint64_t salt) const noexcept
{
    // One SplitMix64 output from the hashed step: the same step always draws the same value.
    return SplitMix64 { hashSeed (seed, salt, (std::uint64_t) (std::int64_t) step) }.next();
}

Arp::Held Arp::sortedAt (int position, int count, int octaves, const Held* notes, bool descending) noexcept
{
    if (count <= 0 || notes == nullptr)
        return {};
    count = std::min (count, maxKeys);
    octaves = std::max (octaves, 1);

    // Stable insertion sort of at most 16 keys: equal notes keep their press order.
    std::array<Held, maxKeys> sorted {};
    std::copy (notes, notes + count, sorted.begin());
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && sorted[(size_t) j - 1].note > sorted[(size_t) j].note; --j)
            std::swap (sorted[(size_t) j - 1], sorted[(size_t) j]);

    const auto octave = position / count;
    const auto index = position % count;
    auto found = descending ? sorted[(size_t) (count - 1 - index)] : sorted[(size_t) index];
    found.note += 12 * (descending ? octaves - 1 - octave : octave);
    return found;
}

void Arp::addNoteOff (int note, int position) noexcept
{
    const std::uint8_t bytes[] = { 0x80, (std::uint8_t) note, 0 };
    events.addEvent (bytes, 3, position);
}

void Arp::startNote (int note, float velocity, int position, int gateSamples) noexcept
{
    // Notes shifted above the MIDI range are skipped; the step still counts. A note whose release
    // could not be tracked would hang, so with the sounding list full the note is skipped too: that
    // happens only when the steps become shorter (rate or tempo) while long swung notes still sound.
    if (note < 0 || note > 127 || soundingCount >= maxSounding)
        return;
    const auto velocityByte = std::clamp ((int) std::lround (velocity * 127.0f), 0, 127);
    const std::uint8_t bytes[] = { 0x90, (std::uint8_t) note, (std::uint8_t) velocityByte };
    events.addEvent (bytes, 3, position);
    sounding[(size_t) soundingCount++] = { note, gateSamples };
}

void Arp::releaseDue (int position) noexcept
{
    for (int s = soundingCount - 1; s >= 0; --s)
        if (sounding[(size_t) s].remaining <= 0)
        {
            addNoteOff (sounding[(size_t) s].note, position);
            sounding[(size_t) s] = sounding[(size_t) --soundingCount];
        }
}

void Arp::trackKeyPlayedDirectly (const juce::MidiMessageMetadata& event) noexcept
{
    const auto* data = event.data;
    if (data == nullptr || event.numBytes < 3 || data[1] > 127)
        return;
    const auto kind = data[0] & 0xF0;
    if (kind == 0x90 || kind == 0x80)
        keysPlayedDirectly[data[1]] = kind == 0x90 && data[2] > 0;
}

void Arp::passOrCollect (const juce::MidiMessageMetadata& event, const Settings& settings) noexcept
{
    const auto* data = event.data;
    const auto size = data != nullptr ? event.numBytes : 0;
    const int status = size > 0 ? data[0] : 0;
    const auto kind = status & 0xF0;
    // Only complete note messages are notes; anything else, cut short or not, passes through.
    const auto isNote = size >= 3 && (kind == 0x80 || kind == 0x90);
    if (! isNote)
    {
        if (size > 0)
            events.addEvent (data, size, event.samplePosition);
        return;
    }

    const int note = data[1];
    const int velocity = data[2];
    const auto isNoteOn = kind == 0x90 && velocity > 0;
    if (note < 128 && keysPlayedDirectly[(size_t) note])
    {
        // A key pressed before the arpeggiator was switched on started its own voice: its release goes
        // through to the voices, or that note would hang.
        keysPlayedDirectly[(size_t) note] = false;
        if (! isNoteOn)
            events.addEvent (data, size, event.samplePosition);
    }
    if (isNoteOn)
    {
        // The first key after all were released starts a new latched chord.
        if (settings.latch && keysDown == 0)
            latchedCount = 0;
        ++keysDown;
        const Held key { note, (float) velocity * (1.0f / 127.0f) };
        if (settings.latch && latchedCount < maxKeys)
            latched[(size_t) latchedCount++] = key;
        if (heldCount < maxKeys)
            held[(size_t) heldCount++] = key;
        return;
    }

    keysDown = std::max (keysDown - 1, 0);
    const auto end = held.begin() + heldCount;
    const auto found = std::find_if (held.begin(), end, [note] (const Held& h) { return h.note == note; });
    if (found != end)
    {
        std::copy (found + 1, end, found);
        --heldCount;
    }
}

void Arp::playStep (int position, int gateSamples, int octaves, const Settings& settings) noexcept
{
    const auto& source = settings.latch ? latched : held;
    const auto count = settings.latch ? latchedCount : heldCount;
    const auto length = octaves * count;

    switch (settings.mode)
    {
    case 0:
    case 1:
    {
        const auto key = sortedAt (step % length, count, octaves, source.data(), settings.mode == 1);
        startNote (key.note, key.velocity, position, gateSamples);
        return;
    }
    case 2:
    {
        // Up, then down without repeating either end.
        const auto period = length < 2 ? 1 : 2 * length - 2;
        const auto j = step % period;
        const auto key = sortedAt (j < length ? j : period - j, count, octaves, source.data(), false);
        startNote (key.note, key.velocity, position, gateSamples);
        return;
    }
    case 3:
    case 4:
    {
        const auto i = settings.mode == 3 ? step % length : (int) (draw (randomModeSalt) % (std::uint64_t) length);
        const auto& key = source[(size_t) (i % count)];
        startNote (key.note + 12 * (i / count), key.velocity, position, gateSamples);
        return;
    }
    default:
        for (int k = 0; k < count; ++k)
            startNote (source[(size_t) k].note, source[(size_t) k].velocity, position, gateSamples);
        return;
    }
}

void Arp::run (const juce::MidiBuffer& input, int n, double bpm, const Settings& settings) noexcept
{
    events.clear();

    if (! settings.on)
    {
        if (active)
        {
            for (int s = 0; s < soundingCount; ++s)
                addNoteOff (sounding[(size_t) s].note, 0);
            heldCount = latchedCount = keysDown = 0;
            step = countdown = soundingCount = 0;
            active = false;
        }
        // Events outside the block are dropped: the engine applies only offsets 0 <= t < n.
        for (const auto metadata : input)
            if (metadata.samplePosition >= 0 && metadata.samplePosition < n)
            {
                events.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
                trackKeyPlayedDirectly (metadata);
            }
        return;
    }

    active = true;
    // The keys are updated from the whole block before any of its steps: a step early in the block
    // already plays a key pressed later in it.
    for (const auto metadata : input)
        passOrCollect (metadata, settings);

    const auto count = settings.latch ? latchedCount : heldCount;
    if (count == 0 && soundingCount == 0)
        return; // the step clock waits for a key

    const auto rate = std::clamp (settings.rateSync, 0, 15);
    const auto stepSamples = sampleRate * 60.0 / std::max (bpm, 20.0) * Lfo::divBeats[(size_t) rate];
    const auto gateSamples = std::max (16, (int) ((double) settings.gate * stepSamples));
    const auto octaves = std::clamp (settings.octaves, 1, 4);

    int position = 0;
    do
    {
        releaseDue (position);
        if (countdown <= 0)
        {
            if (count > 0 && (settings.probability >= 0.999f ||
                              SplitMix64::toUniform (draw (probabilitySalt)) <= settings.probability))
                playStep (position, gateSamples, octaves, settings);

            // Swing lengthens even steps and shortens odd ones by the same amount.
            auto distance = stepSamples;
            if (settings.swing != 0.0f)
                distance *= (step % 2 == 0) ? 1.0 + (double) settings.swing / 2.0 : 1.0 - (double) settings.swing / 2.0;
            // At least one sample, so a degenerate rate can never stall the block.
            countdown = std::max (1, (int) distance);
            ++step;
        }
        const auto advance = std::min (n - position, countdown);
        countdown -= advance;
        for (int s = 0; s < soundingCount; ++s)
            sounding[(size_t) s].remaining -= advance;
        position += advance;
    } while (position < n);

    for (int s = soundingCount - 1; s >= 0; --s)
        if (sounding[(size_t) s].remaining <= 0)
        {
            addNoteOff (sounding[(size_t) s].note, n <= 1 ? 0 : n - 1);
            sounding[(size_t) s] = sounding[(size_t) --soundingCount];
        }
}
} // namespace vesk
