// Voice manager. The dispatch here is the simple path (first idle voice, plain release) that the full
// allocation, stealing, pedals and glide replace.
#include "engine/VoiceManager.h"

namespace vesk
{
// Stores the rate, then resets, so every voice is killed and every controller is at rest before
// the first render.
void VoiceManager::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void VoiceManager::reset() noexcept
{
    // Kill, not release: every voice goes silent and free at once, with no release or drive tail
    // left.
    for (auto& voice : voices)
        voice.kill();
    bendSemis = pitchWheel = modWheel = aftertouch = 0.0f;
    heldCount = 0;
    gathering = false;
    clock = 0;
}

// Only clears the gathering flag; the snapshot is not read.
void VoiceManager::commitChord (const Voice::Snapshot&) noexcept { gathering = false; }

void VoiceManager::dispatch (const juce::MidiMessageMetadata& event, const Globals&,
                             const Voice::Snapshot& snapshot) noexcept
{
    // Only as many bytes as the event carries are read.
    if (event.numBytes < 3 || event.data == nullptr)
        return;
    // Status is the high nibble and the channel is the low nibble plus one. For example, byte 0x93
    // gives status 0x90 on channel 4.
    const auto status = event.data[0] & 0xF0;
    const auto midiChannel = (event.data[0] & 0x0F) + 1;
    const auto noteNumber = event.data[1] & 0x7F;
    const auto velocity = event.data[2] & 0x7F;

    // A note-on with velocity 0 skips this branch and is handled as a note-off below.
    if (status == 0x90 && velocity > 0)
    {
        // The first inactive voice wins. If every voice is active, the one with the smallest
        // startCounter, the earliest start, is stolen.
        size_t chosen = 0;
        for (size_t i = 0; i < voices.size(); ++i)
            if (!voices[i].isActive())
            {
                chosen = i;
                break;
            }
            else if (voices[i].startCounter < voices[chosen].startCounter)
                chosen = i;

        auto& voice = voices[chosen];
        if (voice.isActive())
            voice.kill();
        voice.chordGlided = false;
        voice.timedGlide = 0;
        voice.glideRate = 0.0;
        voice.glideSeconds = 0.0;
        // Pitch equals target and the glide fields were cleared above, so the new note starts with
        // no glide.
        voice.pitch = voice.targetPitch = noteNumber;
        ++noteCounter;
        voice.noteOn (noteNumber, (float) velocity / 127.0f, noteCounter, (int) chosen, seed, true, snapshot,
                      midiChannel, false);
        return;
    }

    // Releases every sounding voice on this note that is not already in its release or drive tail.
    if (status == 0x80 || status == 0x90)
        for (auto& voice : voices)
            if (voice.note == noteNumber && voice.isActive() && !voice.driveTail &&
                voice.env[0].stage != Envelope::Stage::release)
            {
                // Note-off velocity scaled to 0..1 sets both the release velocity and lift. A
                // note-on with velocity 0 sets both to 0.
                voice.releaseVelocity = voice.lift = status == 0x80 ? (float) velocity / 127.0f : 0.0f;
                voice.release();
            }
}
} // namespace vesk
