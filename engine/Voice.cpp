// Voice: note start and render loop (the sound-producing body arrives with the voice issue 5).
#include "engine/Voice.h"

namespace vesk
{
Voice::Voice() = default;

void Voice::prepare (double newSampleRate, const Wavetable*, const AnalogTables*) { sampleRate = newSampleRate; }

void Voice::noteOn (int noteNumber, float noteVelocity, std::uint64_t, int, std::uint64_t, bool, const Snapshot&,
                    int midiChannel, bool) noexcept
{
    note = noteNumber;
    velocity = noteVelocity;
    channel = midiChannel;
}

void Voice::render (float*, float*, int, const Snapshot&) noexcept {}
} // namespace vesk
