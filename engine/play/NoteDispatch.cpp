// The event dispatch: what each MIDI event does to the voices and to the controller state.
#include "engine/play/VoiceManager.h"
#include "sources/Tuning.h"

#include <algorithm>

namespace vesk
{
namespace
{
// Note velocities are the data byte times the float nearest 1/127; controllers are the byte divided by 127.
constexpr float velocityScale = 1.0f / 127.0f;
// Example: a byte of 64 gives about 0.504 and a byte of 127 gives exactly 1.0.
float controllerValue (int byte) noexcept { return (float) byte / 127.0f; }

// Channel messages with one data byte; the others carry two.
int lengthOf (int kind) noexcept { return kind == 0xC0 || kind == 0xD0 ? 2 : 3; }
} // namespace

// Every event, including a malformed or non-channel one, first gives a pending chord gather the
// chance to commit. Only after that are channel messages decoded and routed to note-on, note-off,
// controller, pressure or bend handling.
void VoiceManager::dispatch (const juce::MidiMessageMetadata& event, const Globals& globals,
                             const Voice::Snapshot& snapshot) noexcept
{
    const auto* data = event.data;
    // A null data pointer counts as zero bytes, so status becomes 0 and nothing below reads the
    // data.
    const auto size = data != nullptr ? event.numBytes : 0;
    const int status = size > 0 ? data[0] : 0;
    // The high nibble is the message kind and the low nibble is the channel; for example, 0x93
    // gives kind 0x90 on channel nibble 3.
    const auto kind = status & 0xF0;

    // A message cut short of its data bytes is malformed: it is read no further and changes nothing.
    const auto isChannelMessage = status >= 0x80 && status < 0xF0 && size >= lengthOf (kind);
    const int first = isChannelMessage ? data[1] : 0;
    // Program change and channel pressure carry a single data byte, so their second byte stays 0.
    const int second = isChannelMessage && lengthOf (kind) == 3 ? data[2] : 0;
    // A note-on with velocity 0 is treated as a note-off; it releases with velocity 0 on the
    // note-off path below.
    const auto isNoteOn = isChannelMessage && kind == 0x90 && second > 0;
    const auto isNoteOff = isChannelMessage && (kind == 0x80 || (kind == 0x90 && second == 0));

    // While a chord is being gathered, each further note-on joins it, and any other event commits
    // it. The commit runs before this event is applied, so a gathered key released at once is
    // first started and then released.
    if (gathering && ! isNoteOn)
    {
        // Under the current rule a release of some other key does not end the chord: a hand playing
        // legato lifts the old keys while the new ones go down.
        auto commits = true;
        if (isNoteOff && gatherGlobals.chordGlideVersion == 1)
            commits = std::find (newNote.begin(), newNote.begin() + newCount, first) != newNote.begin() + newCount;
        if (commits)
            commitChord (snapshot);
    }
    if (! isChannelMessage)
        return;

    // The channel numbers run from 1 to 16, so status 0x90 is channel 1.
    const auto channel = (status & 0x0F) + 1;
    // In mode 0 (Auto), MPE follows the configuration message seen by controller 6. Mode 2 never
    // enables it.
    const auto mpeActive = globals.mpeMode == 1 || (globals.mpeMode == 0 && mpeDetected);
    // Channel 1 stays the master channel. Channels 2 to 16 apply pressure, bend and controller 74
    // to their own voices.
    const auto memberChannel = mpeActive && channel >= 2;

    if (isNoteOn)
    {
        // Example: a velocity byte of 100 gives about 0.787.
        noteOn (first, (float) second * velocityScale, channel, globals, snapshot);
        return;
    }
    if (isNoteOff)
    {
        // Only a true 0x80 note-off carries a release velocity.
        noteOff (first, kind == 0x80 ? (float) second * velocityScale : 0.0f, globals, snapshot);
        return;
    }

    switch (kind)
    {
    case 0xB0:
        controller (first, second, channel, memberChannel);
        break;
    case 0xA0:
        // Poly pressure reaches every active voice on that note, whatever its channel.
        for (auto& voice : voices)
            if (voice.isActive() && voice.note == first)
                voice.polyPressure = controllerValue (second);
        break;
    case 0xD0:
        // Channel pressure is a two-byte message, so its value is in the first data byte.
        if (memberChannel)
        {
            for (auto& voice : voices)
                if (voice.isActive() && voice.channel == channel)
                    voice.mpePressure = controllerValue (first);
        }
        else
            aftertouch = controllerValue (first);
        break;
    case 0xE0:
    {
        // The 14-bit bend value is sent low byte first, and 8192 is centre. Bytes 0x00, 0x40 give
        // 8192 and a bend of 0. Bytes 0x7F, 0x7F give 8191/8192, just under 1.
        const auto bend = (float) ((second * 128 + first) - 8192) / 8192.0f;
        if (memberChannel)
        {
            // Member channels bend their own notes over a fixed ±48 semitones.
            for (auto& voice : voices)
                if (voice.isActive() && voice.channel == channel)
                    voice.noteBend = bend * 48.0f;
        }
        else
        {
            pitchWheel = bend;
            // Example: a bend of 0.5 with a bend range of 2 gives 1 semitone.
            bendSemis = bend * globals.bendRange;
        }
        break;
    }
    default:
        break;
    }
}

// The registered-parameter pair 101/100 selects a parameter, and data entry (6) is only checked
// for the MPE configuration message. The other numbers act at once.
void VoiceManager::controller (int number, int value, int channel, bool memberChannel) noexcept
{
    switch (number)
    {
    case 101:
        // The selection persists across messages; reset keeps it and only resetAll clears it back
        // to -1.
        rpnMsb = value;
        return;
    case 100:
        rpnLsb = value;
        return;
    case 6:
        // Registered parameter 6 is the MPE configuration message.
        if (rpnMsb == 0 && rpnLsb == 6 && value != 0)
            mpeDetected = true;
        return;
    case 74:
        if (memberChannel)
            for (auto& voice : voices)
                if (voice.isActive() && voice.channel == channel)
                    voice.slide = (float) value / 63.5f - 1.0f;
        return;
    case 1:
        modWheel = controllerValue (value);
        return;
    case 64:
        // Values 64 and above mean the pedal is down; 63 means it is up.
        if (value >= 64)
        {
            sustainDown = true;
            return;
        }
        sustainDown = false;
        // Only voices whose keys were released while the pedal was down are marked sustained. They
        // all release with the fixed velocity 0.5.
        for (auto& voice : voices)
            if (voice.sustained)
                releaseWith (voice, 0.5f);
        return;
    case 66:
        // Sostenuto latches only the voices sounding and not yet releasing when the pedal goes
        // down; notes started later are not caught.
        if (value >= 64)
        {
            for (auto& voice : voices)
                if (isLive (voice) && ! isReleasing (voice))
                    voice.sostenutoHeld = true;
            return;
        }
        // On sostenuto release, a latched voice whose key is still down keeps sounding until its
        // own note-off. Any other latched voice passes to the sustain pedal if that is down, or
        // releases.
        for (auto& voice : voices)
        {
            if (! voice.sostenutoHeld)
                continue;
            voice.sostenutoHeld = false;
            if (isHeld (voice.note))
                continue;
            if (sustainDown)
                voice.sustained = true;
            else
                releaseWith (voice, 0.5f);
        }
        return;
    case 120:
    case 123:
        // All sound off and all notes off both run the full reset, which silences every voice and
        // clears held keys and the pedal.
        reset();
        return;
    default:
        return;
    }
}

void VoiceManager::releaseWith (Voice& voice, float velocity) noexcept
{
    // Clearing the sustained flag stops a later pedal-up from releasing the same voice again.
    voice.sustained = false;
    voice.releaseVelocity = voice.lift = velocity;
    voice.release();
}

// Only the first match is removed, and later keys shift down one place so press order is kept.
// Example: {60, 64, 67} without 64 becomes {60, 67}. A note that is not held changes nothing.
void VoiceManager::removeHeldKey (int note) noexcept
{
    const auto end = heldKeys.begin() + heldCount;
    const auto found = std::find (heldKeys.begin(), end, note);
    if (found == end)
        return;
    std::copy (found + 1, end, found);
    --heldCount;
}

bool VoiceManager::isHeld (int note) const noexcept
{
    return std::find (heldKeys.begin(), heldKeys.begin() + heldCount, note) != heldKeys.begin() + heldCount;
}

// The held-key list is updated before the voice starts, so Mono and Legato can return to it on
// release.
void VoiceManager::noteOn (int note, float velocity, int channel, const Globals& globals,
                           const Voice::Snapshot& snapshot) noexcept
{
    // Keys the loaded keyboard map leaves unmapped are silent while no MTS-ESP master retunes them.
    if (snapshot.tuning != nullptr && ! snapshot.tuning->keyPlays (std::min (note, 127)))
        return;

    // Once 32 keys are held, further keys are not recorded but still sound.
    if (heldCount < maxHeldKeys)
        heldKeys[(size_t) heldCount++] = note;

    // Voice mode 0 is Poly; modes 1 and 2 both take the single-voice path.
    if (globals.voiceMode == 0)
        polyNoteOn (note, velocity, channel, globals, snapshot);
    else
        monoNoteOn (note, velocity, channel, globals, snapshot);
}

void VoiceManager::appendGathered (int note, float velocity, int channel) noexcept
{
    // Notes beyond the 32-note capacity are dropped from the chord without sounding.
    if (newCount >= maxChordNotes)
        return;
    newNote[(size_t) newCount] = note;
    newVelocity[(size_t) newCount] = velocity;
    newChannel[(size_t) newCount] = channel;
    ++newCount;
}

void VoiceManager::beginGathering (int note, float velocity, int channel, const Globals& globals) noexcept
{
    gathering = true;
    // The count is cleared before the first append, so the opening note is always entry 0.
    newCount = 0;
    appendGathered (note, velocity, channel);
    gatherGlobals = globals;
    lastNote = note;
    hasLastNote = true;
}

void VoiceManager::polyNoteOn (int note, float velocity, int channel, const Globals& globals,
                               const Voice::Snapshot& snapshot) noexcept
{
    const auto gatherable = globals.glideTime > 0.0f && globals.polyGlide;
    const auto now = clock + 1;
    // The 30 ms strum window is 1440 samples at 48 kHz.
    const auto window = (std::uint64_t) (0.03 * sampleRate);
    // A gather start of 0 means there was no gather since the last reset.
    const auto late = gatherStart != 0 && now - gatherStart <= window;

    if (gatherable && globals.chordGlideVersion == 1)
    {
        if (gathering)
        {
            appendGathered (note, velocity, channel);
            gatherGlobals = globals;
            return;
        }
        // A note inside the window of a started chord strums into it. With no old chord to draw
        // from, it starts fresh and glides from the last note.
        if (late)
        {
            if (oldCount > 0)
                strumNote (note, velocity, channel, globals, snapshot);
            else
                startFresh (note, velocity, channel, globals, snapshot, lastNote, hasLastNote);
            lastNote = note;
            hasLastNote = true;
            return;
        }
        gatherStart = now;
        lateCount = 0;
        oldCount = 0;
        // The last-note state before this chord is kept for use when the chord commits.
        gatherLastNote = lastNote;
        gatherHasLastNote = hasLastNote;
        beginGathering (note, velocity, channel, globals);
        return;
    }

    if (gatherable)
    {
        if (gathering)
        {
            appendGathered (note, velocity, channel);
            gatherGlobals = globals;
            return;
        }
        // Under the legacy rule, a late note with no old chord falls through to a fresh start.
        if (late && oldCount > 0)
        {
            strumNote (note, velocity, channel, globals, snapshot);
            lastNote = note;
            hasLastNote = true;
            return;
        }
        if (! late)
        {
            gatherStart = now;
            newCount = 0;
            lateCount = 0;
            // The legacy rule looks for the old chord at the first note; when it finds none, the
            // note just starts fresh.
            oldUsed.fill (false);
            oldCount = 0;
            findOldChordLegacy();
            if (oldCount > 0)
            {
                beginGathering (note, velocity, channel, globals);
                return;
            }
        }
    }

    startFresh (note, velocity, channel, globals, snapshot, lastNote, hasLastNote);
    lastNote = note;
    hasLastNote = true;
}

void VoiceManager::monoNoteOn (int note, float velocity, int channel, const Globals& globals,
                               const Voice::Snapshot& snapshot) noexcept
{
    // Mono and Legato play on voice 0 only.
    auto& voice = voices[0];
    const auto continuing = isLive (voice) && ! isReleasing (voice);
    // Mono (1) always retriggers the envelopes; Legato (2) retriggers only when no note is still
    // sounding.
    const auto retrigger = ! continuing || globals.voiceMode == 1;
    // The glide origin is the voice's pitch whenever any earlier note exists; only the first note
    // after a reset starts at its own pitch.
    const auto from = continuing || hasLastNote ? voice.pitch : (double) note;

    // A silent voice starts at its own pitch; a releasing or fading one glides on from where it is.
    if (voice.env[0].isIdle() || voice.driveTail)
        resetGlide (voice, (double) note);

    ++noteCounter;
    voice.noteOn (note, velocity, noteCounter, 0, seed, retrigger, snapshot, channel, false);
    // With "glide legato" on, a detached note jumps straight to its pitch, while a note played
    // over a sounding one glides.
    if (globals.glideTime > 0.0f && (continuing || ! globals.glideLegato))
        setLinearGlide (voice, note, from, (double) globals.glideTime, globals.glideMode);
    else
        resetGlide (voice, (double) note);
    lastNote = note;
    hasLastNote = true;
}

void VoiceManager::noteOff (int note, float velocity, const Globals& globals, const Voice::Snapshot& snapshot) noexcept
{
    // The key is removed first, so the last remaining entry is the key to return to.
    removeHeldKey (note);

    // Releases a voice the key holds, or hands it to the sustain pedal.
    const auto releaseKey = [&] (Voice& voice)
    {
        if (sustainDown)
            voice.sustained = true;
        else
            releaseWith (voice, velocity);
    };

    if (globals.voiceMode != 0)
    {
        // Voices other than voice 0 sound here only when they were started in Poly before the mode
        // changed; their keys still release them, or they would hang.
        for (size_t i = 1; i < voices.size(); ++i)
            if (voices[i].note == note && isLive (voices[i]) && ! isReleasing (voices[i]) && ! voices[i].sostenutoHeld)
                releaseKey (voices[i]);

        auto& voice = voices[0];
        // Releasing a key other than the sounding one only takes it off the held list.
        if (voice.note != note)
            return;
        if (heldCount == 0)
        {
            releaseKey (voice);
            return;
        }
        // Back to the most recently pressed key still down.
        const auto key = heldKeys[(size_t) heldCount - 1];
        ++noteCounter;
        // The return retriggers only in Mono, with the fixed velocity 0.8 and channel 1. Example:
        // press 60, 64, 67, then release 67, and voice 0 goes back to 64.
        voice.noteOn (key, 0.8f, noteCounter, 0, seed, globals.voiceMode == 1, snapshot, 1, false);
        if (globals.glideTime > 0.0f)
            setLinearGlide (voice, key, voice.pitch, (double) globals.glideTime, globals.glideMode);
        else
            resetGlide (voice, (double) key);
        return;
    }

    // Each pending count swallows exactly one note-off for that key. The bound guards the
    // 128-entry array.
    if (note < 128 && strikeCount[(size_t) note] > 0)
    {
        // The key's voice was taken over by a chord glide; its release must not stop the new note.
        --strikeCount[(size_t) note];
        return;
    }

    const auto stamp = clock + 1;
    for (size_t i = 0; i < voices.size(); ++i)
    {
        auto& voice = voices[i];
        // Voices already releasing, fading from a steal, in their drive tail or latched by
        // sostenuto are left alone.
        if (voice.note != note || ! isLive (voice) || isReleasing (voice) || voice.sostenutoHeld)
            continue;
        releaseKey (voice);
        // Under the legacy rule, keys held by the sustain pedal are not stamped as released. Under
        // the current rule they are stamped even while the pedal is down.
        if (! sustainDown || globals.chordGlideVersion != 0)
        {
            releaseStamp[i] = stamp;
            releasePitch[i] = note;
        }
    }
}
} // namespace vesk
