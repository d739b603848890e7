// Voice manager: reset, voice allocation with stealing, fresh starts and the shared glide set-up.
#include "engine/play/VoiceManager.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
// The rate is set before the reset because the strum window and the steal fade are derived from
// it.
void VoiceManager::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    reset();
}

void VoiceManager::reset() noexcept
{
    for (auto& voice : voices)
        voice.kill();
    clock = 0;
    newCount = lateCount = oldCount = 0;
    gathering = false;
    heldCount = 0;
    sustainDown = false;
    bendSemis = 0.0f;
    releaseStamp.fill (0);
    gatherStart = 0;
    strikeCount.fill (0);
    oldSustained.fill (false);
    oldChordHeld = false;
    // With no last note, the next fresh start does not glide; 60 is only the stored value.
    lastNote = 60.0;
    hasLastNote = false;
}

void VoiceManager::resetAll() noexcept
{
    // Reset runs first, then each voice is reset as well and the state reset keeps is cleared.
    reset();
    for (auto& voice : voices)
        voice.reset();
    heldKeys = {};
    pitchWheel = modWheel = aftertouch = 0.0f;
    rpnMsb = rpnLsb = -1;
    mpeDetected = false;
    noteCounter = 0;
    releasePitch = {};
    oldPitch = {};
    oldVoice = {};
    oldUsed = {};
    newNote = {};
    newChannel = {};
    newVelocity = {};
    matchOld = {};
    glideFrom = {};
    gatherGlobals = {};
    lateNote = {};
    lateFrom = {};
    gatherLastNote = 60.0;
    gatherHasLastNote = false;
    chordGlideTime = 0.0;
}

void VoiceManager::resetGlide (Voice& voice, double start) noexcept
{
    voice.chordGlided = false;
    voice.timedGlide = 0;
    // Pitch and target are equal, so no glide motion remains.
    voice.targetPitch = voice.pitch = start;
    voice.glideRate = 0.0;
    voice.glideSeconds = 0.0;
}

void VoiceManager::setLinearGlide (Voice& voice, int note, double origin, double glideSeconds, int glideMode) noexcept
{
    const auto target = (double) note;
    // In Rate mode the time scales with the interval per 12 semitones. Example: 0.2 s over 60 to
    // 67 gives 7 × 0.2 / 12 ≈ 0.117 s.
    const auto seconds = glideMode == 1 ? std::abs (target - origin) * glideSeconds / 12.0 : glideSeconds;
    voice.chordGlided = false;
    voice.timedGlide = 0;
    // A zero time, or a zero interval in Rate mode, lands on the note at once.
    if (glideSeconds <= 0.0 || seconds <= 0.0)
    {
        voice.targetPitch = voice.pitch = target;
        voice.glideRate = 0.0;
        voice.glideSeconds = 0.0;
        return;
    }
    // The glide starts from the voice's current pitch; the origin only sets the duration in Rate
    // mode.
    voice.glideShownFrom = (float) voice.pitch;
    voice.targetPitch = target;
    // The voice adds the rate once per 32-sample control chunk.
    voice.glideRate = (target - voice.pitch) / (voice.sampleRate * seconds * 0.03125);
    voice.glideSeconds = seconds;
}

void VoiceManager::startFade (Voice& voice) const noexcept
{
    voice.stealFading = true;
    voice.fadeGain = 1.0f;
    // The steal fade lasts 5 ms: at 48 kHz that is 240 samples, each lowering the gain by 1/240.
    voice.fadeStep = (float) (1.0 / (sampleRate * 0.005));
}

Voice& VoiceManager::allocate (const Globals& globals) noexcept
{
    // Example: a polyMax of 0 gives 1, and 100 gives 64.
    const auto limit = std::clamp (globals.polyMax, 1, numVoices);
    const auto level = [this] (int i) { return voices[(size_t) i].env[0].value; };

    // The quietest voice among those the test admits; ties go to the lower index.
    const auto quietest = [&] (int count, auto&& admits)
    {
        int chosen = -1;
        for (int i = 0; i < count; ++i)
            if (admits (voices[(size_t) i]) && (chosen < 0 || level (i) < level (chosen)))
                chosen = i;
        return chosen;
    };
    const auto newestStart = [&] (int count, auto&& admits)
    {
        std::uint64_t newest = 0;
        for (int i = 0; i < count; ++i)
            if (admits (voices[(size_t) i]))
                newest = std::max (newest, voices[(size_t) i].startCounter);
        return newest;
    };

    if (! globals.fadeSteal)
    {
        // Older sounds: only the first `limit` voices play; voices above it ring out on their own.
        for (int i = 0; i < limit; ++i)
            if (isIdle (voices[(size_t) i]))
                return voices[(size_t) i];

        // Fading, drive-tail or releasing voices are stolen first. Only after that is the quietest
        // active voice taken, never the newest one.
        auto victim = quietest (limit, [] (const Voice& v) { return v.stealFading || v.driveTail || isReleasing (v); });
        if (victim < 0)
        {
            const auto newest = newestStart (limit, [] (const Voice& v) { return v.isActive(); });
            victim = quietest (limit, [newest] (const Voice& v) { return v.isActive() && v.startCounter != newest; });
        }
        // No candidate, as with a limit of 1 holding only the newest note, falls back to voice 0.
        victim = std::max (victim, 0);
        releaseStamp[(size_t) victim] = 0;
        voices[(size_t) victim].kill();
        return voices[(size_t) victim];
    }

    // The first idle voice across all 64 is found, and live voices are counted without fading or
    // drive-tail ones.
    int freeVoice = -1, liveCount = 0;
    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = voices[(size_t) i];
        if (freeVoice < 0 && isIdle (v))
            freeVoice = i;
        if (isLive (v))
            ++liveCount;
    }
    if (freeVoice >= 0 && liveCount < limit)
        return voices[(size_t) freeVoice];

    auto victim = quietest (numVoices, [] (const Voice& v) { return isReleasing (v); });
    if (victim < 0)
    {
        // The most recently started note is never taken while another live one exists.
        const auto newest = newestStart (numVoices, isLive);
        victim = quietest (numVoices, [newest] (const Voice& v) { return isLive (v) && v.startCounter != newest; });
    }
    if (victim < 0 && liveCount >= limit)
    {
        // The limit is reached by the newest note alone (a limit of 1): it gives way, so that no more
        // voices than the limit play past the steal fade.
        victim = quietest (numVoices, isLive);
    }
    // A result of -1 remains only when no voice is live; voice 0 is then used.
    victim = std::max (victim, 0);

    auto& chosen = voices[(size_t) victim];
    releaseStamp[(size_t) victim] = 0;
    // When an idle voice exists, the victim fades out over 5 ms while the new note takes the idle
    // voice; otherwise the victim is killed and reused.
    if (freeVoice >= 0)
    {
        startFade (chosen);
        return voices[(size_t) freeVoice];
    }
    chosen.kill();
    return chosen;
}

void VoiceManager::startFresh (int note, float velocity, int channel, const Globals& globals,
                               const Voice::Snapshot& snapshot, double from, bool hasFrom) noexcept
{
    auto& voice = allocate (globals);
    const auto index = indexOf (voice);
    releaseStamp[(size_t) index] = 0;

    // A glide needs an earlier note and "glide legato" off.
    const auto glide = hasFrom && ! globals.glideLegato;
    // The voice is first placed at the origin so the glide then runs from there.
    resetGlide (voice, glide ? from : (double) note);
    ++noteCounter;
    voice.noteOn (note, velocity, noteCounter, index, seed, true, snapshot, channel, false);
    if (glide)
        setLinearGlide (voice, note, from, (double) globals.glideTime, globals.glideMode);
}
} // namespace vesk
