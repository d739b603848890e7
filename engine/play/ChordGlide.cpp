// Chord glide and strum: pairing a new chord with the one just released, and the glides that follow.
#include "engine/play/VoiceManager.h"
#include "sources/SeedHash.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
constexpr double memorySeconds = 1.5;  // a released chord is remembered this long
constexpr double spreadSeconds = 0.08; // releases this close to the latest one belong to its chord
// The floor on every chord glide time, in seconds.
constexpr double shortestChordGlide = 0.005;
constexpr double noBound = 1.0e9;
// Pitches closer than this count as equal.
constexpr double pitchTolerance = 1.0e-9;

// Truncates; for example, 1.5 s at 48 kHz is 72000 samples and 0.08 s is 3840.
std::uint64_t samplesOf (double seconds, double sampleRate) noexcept { return (std::uint64_t) (seconds * sampleRate); }

double chordGlideSeconds (const VoiceManager::Globals& globals, double span) noexcept
{
    auto seconds = 0.0;
    if (globals.glideTime > 0.0f)
        seconds = (double) globals.glideTime * (globals.glideMode == 1 ? span / 12.0 : 1.0);
    return std::max (seconds, shortestChordGlide);
}
} // namespace

// Sorts oldPitch and oldVoice together and sets oldCount. Breaking equal pitches by voice index
// makes the order the same on every run.
void VoiceManager::sortOldChord (int count) noexcept
{
    // At most 32 entries: an insertion sort by pitch, then voice index.
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0; --j)
        {
            const auto a = (size_t) j - 1, b = (size_t) j;
            const auto inOrder =
                oldPitch[a] < oldPitch[b] || (oldPitch[a] == oldPitch[b] && oldVoice[a] <= oldVoice[b]);
            // The entries before j are already sorted, so the inner loop can stop at the first
            // pair in order.
            if (inOrder)
                break;
            std::swap (oldPitch[a], oldPitch[b]);
            std::swap (oldVoice[a], oldVoice[b]);
        }
    oldCount = count;
}

void VoiceManager::findOldChord() noexcept
{
    const auto now = clock + 1;
    const auto memory = samplesOf (memorySeconds, sampleRate);
    const auto spread = samplesOf (spreadSeconds, sampleRate);

    // A voice the sustain pedal still holds is remembered however long ago its key went up.
    const auto eligible = [&] (size_t i)
    {
        const auto& v = voices[i];
        // A release stamp of 0 marks a voice with no pending release.
        return releaseStamp[i] != 0 && ((isLive (v) && v.sustained) || now - releaseStamp[i] <= memory);
    };

    std::uint64_t latest = 0;
    for (size_t i = 0; i < voices.size(); ++i)
        if (eligible (i))
            latest = std::max (latest, releaseStamp[i]);

    // Only releases within the spread before the latest one form the chord. At 48 kHz the spread
    // is 3840 samples, so with the latest stamp at 12000 a stamp at 10000 joins and one at 7000
    // does not.
    int taken = 0;
    if (latest != 0)
    {
        for (size_t i = 0; i < voices.size(); ++i)
        {
            // Because latest is the largest eligible stamp, latest − stamp cannot wrap for the
            // voices that pass eligible.
            if (! eligible (i) || latest - releaseStamp[i] > spread)
                continue;
            if (taken < maxChordNotes)
            {
                oldPitch[(size_t) taken] = releasePitch[i];
                oldVoice[(size_t) taken] = (std::int32_t) i;
                ++taken;
            }
            // Every voice taken into the chord has its stamp cleared, even past maxChordNotes, so
            // the same release is never paired twice.
            releaseStamp[i] = 0;
        }
        sortOldChord (taken);
        return;
    }

    // Nothing was released lately: a chord played over keys still down glides from those keys.
    if (newCount < 2)
        return;
    for (size_t i = 0; i < voices.size() && taken < maxChordNotes; ++i)
    {
        const auto& v = voices[i];
        if (isLive (v) && ! isReleasing (v) && ! v.sustained && v.note >= 0 && isHeld (v.note))
        {
            oldPitch[(size_t) taken] = v.note;
            oldVoice[(size_t) taken] = (std::int32_t) i;
            ++taken;
        }
    }
    if (taken < 2)
        return;
    // A held old chord changes which voices reusable hands over, and startGlideV2 then does not
    // retrigger them.
    oldChordHeld = true;
    sortOldChord (taken);
}

void VoiceManager::findOldChordLegacy() noexcept
{
    const auto now = clock + 1;
    const auto memory = samplesOf (memorySeconds, sampleRate);
    const auto spread = samplesOf (spreadSeconds, sampleRate);

    std::uint64_t latest = 0;
    for (const auto stamp : releaseStamp)
        if (stamp != 0 && now - stamp <= memory)
            latest = std::max (latest, stamp);
    if (latest == 0)
        return;

    int taken = 0;
    for (size_t i = 0; i < voices.size(); ++i)
    {
        // The legacy search has no pedal exception and no held-key fallback. It takes any nonzero
        // stamp at or before the latest and within the spread of it.
        if (releaseStamp[i] == 0 || releaseStamp[i] > latest || latest - releaseStamp[i] > spread)
            continue;
        if (taken < maxChordNotes)
        {
            oldPitch[(size_t) taken] = releasePitch[i];
            oldVoice[(size_t) taken] = (std::int32_t) i;
            ++taken;
        }
        releaseStamp[i] = 0;
    }
    sortOldChord (taken);
}

void VoiceManager::matchChord() noexcept
{
    const auto count = std::clamp (newCount, 0, maxChordNotes);
    const auto olds = std::clamp (oldCount, 0, maxChordNotes);
    if (count == 0 || olds == 0)
        return;

    // The gathered notes by pitch; equal notes keep their arrival order. An insertion sort of at most
    // 32 entries: a stable library sort may take a heap buffer.
    std::array<int, maxChordNotes> order {};
    // order lists the new notes' indices by pitch, with equal pitches kept in arrival order.
    for (int k = 0; k < count; ++k)
    {
        auto j = k;
        for (; j > 0 && newNote[(size_t) order[(size_t) j - 1]] > newNote[(size_t) k]; --j)
            order[(size_t) j] = order[(size_t) j - 1];
        order[(size_t) j] = k;
    }

    constexpr double unreachable = 1.0e18;
    constexpr auto size = (size_t) maxChordNotes + 1;
    std::array<std::array<double, size>, size> cost;
    std::array<std::array<int, size>, size> back;
    for (auto& row : cost)
        row.fill (unreachable);
    for (auto& row : back)
        row.fill (0);

    const auto dist = [&] (int i, int j)
    { return std::abs ((double) newNote[(size_t) order[(size_t) i - 1]] - oldPitch[(size_t) j - 1]); };

    // cost[i][j] is the least total semitone distance for pairing the i lowest new notes in order
    // with the i-th on old note j; back[i][j] is the old note chosen for note i − 1.
    for (int j = 1; j <= olds; ++j)
        cost[1][(size_t) j] = dist (1, j);

    // With no more new notes than old ones each old note serves one new note; otherwise neighbouring
    // new notes may share one. Pitch order is kept either way.
    const auto distinct = count <= olds;
    // When each old note must serve at most one new note (distinct), note i's old index must
    // exceed note i − 1's. Cells that cannot be reached keep the huge cost.
    for (int i = 2; i <= count; ++i)
        for (int j = distinct ? 2 : 1; j <= olds; ++j)
        {
            // The smallest k wins equal sums.
            auto bestK = 1;
            const auto lastK = distinct ? j - 1 : j;
            for (int k = 2; k <= lastK; ++k)
                if (cost[(size_t) i - 1][(size_t) k] < cost[(size_t) i - 1][(size_t) bestK])
                    bestK = k;
            const auto best = cost[(size_t) i - 1][(size_t) bestK];
            cost[(size_t) i][(size_t) j] = dist (i, j) + best;
            back[(size_t) i][(size_t) j] = bestK;
        }

    // This finds the cheapest end, with the lowest old note winning ties. For example, new 60, 64,
    // 67 against old 59, 62, 65, 69 ends as 59, 65, 69 at a cost of 4 semitones.
    auto j = 1;
    for (int c = 2; c <= olds; ++c)
        if (cost[(size_t) count][(size_t) c] < cost[(size_t) count][(size_t) j])
            j = c;

    // The backtrack walks from the highest new note down, writing each note's old index and glide
    // source through order.
    for (int i = count; i >= 1; --i)
    {
        const auto k = (size_t) order[(size_t) i - 1];
        matchOld[k] = j - 1;
        glideFrom[k] = oldPitch[(size_t) j - 1];
        if (i > 1)
            j = std::max (back[(size_t) i][(size_t) j], 1);
    }
}

bool VoiceManager::reusable (const Voice& voice, int chordGlideVersion) const noexcept
{
    if (! isLive (voice))
        return false;
    // Chord glide version 0 only reuses voices already releasing.
    if (chordGlideVersion == 0)
        return isReleasing (voice);
    // A held old chord hands over voices still playing their keys; a released one, voices on their way out.
    if (oldChordHeld)
        return ! isReleasing (voice) && ! voice.sustained;
    return isReleasing (voice) || voice.sustained;
}

void VoiceManager::commitChord (const Voice::Snapshot& snapshot) noexcept
{
    gathering = false;
    if (newCount == 0)
        return;
    const auto globals = gatherGlobals;
    // Only version 1 looks for the old chord here; version 0 uses the oldCount and old notes as
    // they stand.
    const auto current = globals.chordGlideVersion == 1;

    if (current)
    {
        oldUsed.fill (false);
        oldSustained.fill (false);
        oldChordHeld = false;
        oldCount = 0;
        findOldChord();
        for (int k = 0; k < oldCount; ++k)
        {
            const auto& v = voices[(size_t) oldVoice[(size_t) k]];
            // A voice is marked pedal-held only for a released old chord whose voice is still
            // active and sustained.
            oldSustained[(size_t) k] = ! oldChordHeld && v.isActive() && v.sustained;
        }
    }

    if (oldCount == 0)
    {
        // With no old chord, each new note glides from the note before it, and the first from the
        // last note played, when there was one.
        for (int k = 0; k < newCount; ++k)
        {
            const auto from = k == 0 ? gatherLastNote : (double) newNote[(size_t) k - 1];
            startFresh (newNote[(size_t) k], newVelocity[(size_t) k], newChannel[(size_t) k], globals, snapshot, from,
                        k == 0 ? gatherHasLastNote : true);
        }
        return;
    }

    matchChord();

    if (current)
    {
        auto span = 0.0;
        for (int k = 0; k < newCount; ++k)
            span = std::max (span, std::abs ((double) newNote[(size_t) k] - glideFrom[(size_t) k]));
        // The glide time follows the widest glide in the chord, so every voice in it shares one
        // time.
        chordGlideTime = chordGlideSeconds (globals, span);
    }

    // Each old note paired with new ones is claimed by the nearest of them; the earlier arrival wins a tie.
    std::array<int, maxChordNotes> claim {};
    claim.fill (-1);
    for (int k = 0; k < newCount; ++k)
    {
        const auto j = (size_t) matchOld[(size_t) k];
        oldUsed[j] = true;
        const auto distance = std::abs ((double) newNote[(size_t) k] - glideFrom[(size_t) k]);
        if (claim[j] < 0 || distance < std::abs ((double) newNote[(size_t) claim[j]] - glideFrom[(size_t) claim[j]]))
            claim[j] = k;
    }

    std::array<bool, maxChordNotes> started {};
    for (int k = 0; k < newCount; ++k)
    {
        const auto j = (size_t) matchOld[(size_t) k];
        auto& voice = voices[(size_t) oldVoice[j]];
        // A new note that lost the claim, or whose old voice cannot be reused, starts on a fresh
        // voice without legato in the next loop.
        if (claim[j] != k || ! reusable (voice, globals.chordGlideVersion))
            continue;
        if (current)
            startGlideV2 (voice, newNote[(size_t) k], newVelocity[(size_t) k], newChannel[(size_t) k],
                          glideFrom[(size_t) k], true, chordGlideTime, globals, snapshot);
        else
            startGlide (voice, newNote[(size_t) k], newVelocity[(size_t) k], newChannel[(size_t) k],
                        glideFrom[(size_t) k], true, globals, snapshot);
        started[(size_t) k] = true;
    }

    for (int k = 0; k < newCount; ++k)
    {
        if (started[(size_t) k])
            continue;
        auto& voice = allocate (globals);
        if (current)
            startGlideV2 (voice, newNote[(size_t) k], newVelocity[(size_t) k], newChannel[(size_t) k],
                          glideFrom[(size_t) k], false, chordGlideTime, globals, snapshot);
        else
            startGlide (voice, newNote[(size_t) k], newVelocity[(size_t) k], newChannel[(size_t) k],
                        glideFrom[(size_t) k], false, globals, snapshot);
    }

    // The legacy version leaves pedal-held notes sounding.
    if (! current)
        return;
    // Pedal-held notes that no new note took over stop as the new chord starts.
    for (int j = 0; j < oldCount; ++j)
    {
        auto& voice = voices[(size_t) oldVoice[(size_t) j]];
        if (oldSustained[(size_t) j] && ! oldUsed[(size_t) j] && isLive (voice) && voice.sustained &&
            ! isReleasing (voice))
            releaseWith (voice, 0.5f);
    }
}

void VoiceManager::strumNote (int note, float velocity, int channel, const Globals& globals,
                              const Voice::Snapshot& snapshot) noexcept
{
    // The sources of the chord's notes below and above this one bound where it may glide from.
    auto lo = -noBound, hi = noBound;
    const auto bound = [&] (int other, double source)
    {
        if (other < note)
            lo = std::max (lo, source);
        else if (other > note)
            hi = std::min (hi, source);
    };
    for (int k = 0; k < newCount; ++k)
        bound (newNote[(size_t) k], glideFrom[(size_t) k]);
    for (int k = 0; k < lateCount; ++k)
        bound (lateNote[(size_t) k], lateFrom[(size_t) k]);

    // The note is clamped into [lo, hi], so the strum cannot cross the sources of its neighbours.
    // For example, note 64 with a lower neighbour gliding from 65 starts from 65.
    auto source = note < lo ? lo : std::min (hi, (double) note);
    Voice* reused = nullptr;

    if (oldCount > 0)
    {
        // These flags are true when only one bound is closed; a tie then leans towards the open
        // side.
        const auto onlyUpper = lo == -noBound && hi < noBound;
        const auto onlyLower = lo > -noBound && hi == noBound;
        const auto better = [&] (int candidate, int best)
        {
            if (best < 0)
                return true;
            const auto p = oldPitch[(size_t) candidate], q = oldPitch[(size_t) best];
            const auto d = std::abs (p - note), e = std::abs (q - note);
            if (d < e - pitchTolerance)
                return true;
            if (d > e + pitchTolerance)
                return false;
            // A tie leans towards the side the one bound leaves open.
            return (onlyUpper && p > q) || (onlyLower && p < q);
        };

        int bestFree = -1, bestUsed = -1;
        for (int j = 0; j < oldCount; ++j)
        {
            const auto p = oldPitch[(size_t) j];
            // Old notes outside the bounds would break pitch order and are skipped.
            if (p < lo - pitchTolerance || p > hi + pitchTolerance)
                continue;
            // An old note no new note has taken is preferred. A taken one can only lend its pitch,
            // not its voice.
            auto& best = oldUsed[(size_t) j] ? bestUsed : bestFree;
            if (better (j, best))
                best = j;
        }

        if (bestFree >= 0)
        {
            source = oldPitch[(size_t) bestFree];
            oldUsed[(size_t) bestFree] = true;
            auto& voice = voices[(size_t) oldVoice[(size_t) bestFree]];
            if (reusable (voice, globals.chordGlideVersion))
                reused = &voice;
        }
        else if (bestUsed >= 0)
            source = oldPitch[(size_t) bestUsed];
    }

    // Once the late list is full, later strummed notes no longer bound the ones after them.
    if (lateCount < maxChordNotes)
    {
        lateNote[(size_t) lateCount] = note;
        lateFrom[(size_t) lateCount] = source;
        ++lateCount;
    }

    auto& voice = reused != nullptr ? *reused : allocate (globals);
    // Version 1 times each strummed glide from that note's own interval.
    if (globals.chordGlideVersion == 1)
        startGlideV2 (voice, note, velocity, channel, source, reused != nullptr,
                      chordGlideSeconds (globals, std::abs ((double) note - source)), globals, snapshot);
    else
        startGlide (voice, note, velocity, channel, source, reused != nullptr, globals, snapshot);
}

void VoiceManager::startGlide (Voice& voice, int note, float velocity, int channel, double from, bool legato,
                               const Globals& globals, const Voice::Snapshot& snapshot) noexcept
{
    const auto index = indexOf (voice);
    // Clearing the stamp keeps this voice out of any later old-chord search.
    releaseStamp[(size_t) index] = 0;
    // A legato start glides from wherever the voice's pitch is now, not from the paired old pitch.
    if (legato)
        from = voice.pitch;
    resetGlide (voice, from);
    ++noteCounter;
    voice.noteOn (note, velocity, noteCounter, index, seed, true, snapshot, channel, legato);
    setLinearGlide (voice, note, from, (double) globals.glideTime, globals.glideMode);
    voice.chordGlided = true;
}

void VoiceManager::startGlideV2 (Voice& voice, int note, float velocity, int channel, double from, bool legato,
                                 double glideSeconds, const Globals&, const Voice::Snapshot& snapshot) noexcept
{
    const auto index = indexOf (voice);
    releaseStamp[(size_t) index] = 0;
    auto retrigger = true;
    if (legato)
    {
        from = voice.pitch;
        if (oldChordHeld)
        {
            // The old key is still down: its later note-off must not release the note that took its voice.
            retrigger = false;
            // The strike count stops at 255 so it never wraps.
            if (voice.note >= 0 && voice.note <= 127 && strikeCount[(size_t) voice.note] < 255)
                ++strikeCount[(size_t) voice.note];
        }
    }
    resetGlide (voice, from);
    ++noteCounter;
    voice.noteOn (note, velocity, noteCounter, index, seed, retrigger, snapshot, channel, legato);
    if (! snapshot.pEnvLegato)
        voice.pitchEnvTime = 1.0e9;

    // Each voice's glide lasts a little longer or shorter (±12 %), the same for the same start every time.
    const auto h = hashSeed ((std::uint64_t) index + 119, noteCounter, seed);
    // h % 2001 lies in 0..2000, so jitter lies in 0.88..1.12. For example, a remainder of 1500
    // gives 1.06.
    const auto jitter = 1.0 + 0.12 * ((double) (h % 2001) / 1000.0 - 1.0);

    const auto target = (double) note;
    voice.targetPitch = target;
    if (glideSeconds > 0.0)
        voice.glideShownFrom = (float) voice.pitch;
    // Both callers in this file pass at least 0.005 s, so only other callers can jump straight to
    // the target.
    if (glideSeconds <= 0.0)
    {
        voice.pitch = target;
        voice.glideRate = 0.0;
        voice.glideSeconds = 0.0;
    }
    else
    {
        voice.glideRate = (target - voice.pitch) / (voice.sampleRate * glideSeconds * 0.03125);
        voice.glideSeconds = glideSeconds;
        // A real pitch change becomes a timed glide of the jittered length, at least 1 ms, and the
        // rate and seconds are cleared. Otherwise the near-zero rate set above stays.
        if (std::abs (target - voice.pitch) >= pitchTolerance)
        {
            voice.timedGlide = 1;
            voice.glideStartPitch = voice.pitch;
            voice.glideElapsed = 0.0;
            voice.glideDuration = std::max (glideSeconds * jitter, 0.001);
            voice.glideRate = 0.0;
            voice.glideSeconds = 0.0;
        }
    }
    voice.chordGlided = true;
}
} // namespace vesk
