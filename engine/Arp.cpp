// Arpeggiator (the pattern itself arrives with the playing issue 8; off, it passes the block's events).
#include "engine/Arp.h"

namespace vesk
{
void Arp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
    events.ensureSize (8192);
}

void Arp::reset() noexcept { events.clear(); }

void Arp::run (const juce::MidiBuffer& input, int n, double, const Settings&) noexcept
{
    events.clear();
    // Events outside the block are dropped: the engine applies only offsets 0 <= t < n.
    for (const auto metadata : input)
        if (metadata.samplePosition >= 0 && metadata.samplePosition < n)
            events.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);
}
} // namespace vesk
