// Voice manager (allocation, stealing and the event dispatch arrive with the playing issue 8).
#include "engine/VoiceManager.h"

namespace vesk
{
void VoiceManager::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void VoiceManager::reset() noexcept
{
    bendSemis = pitchWheel = modWheel = aftertouch = 0.0f;
    heldCount = 0;
    gathering = false;
    clock = 0;
}

void VoiceManager::commitChord (const Voice::Snapshot&) noexcept { gathering = false; }

void VoiceManager::dispatch (const juce::MidiMessageMetadata&, const Globals&, const Voice::Snapshot&) noexcept {}
} // namespace vesk
