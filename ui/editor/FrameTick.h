// The frame clock's arithmetic: thinning display callbacks into frames, key glows and mouth tiles from the
// engine's voice records, the start-up sweep, the output meter's ballistics and the window's warm state.
// Written over the fields of the state they advance, so the editor applies them to the key bed's and the
// output cheek's own state and tests to plain records.
#pragma once

#include "engine/VoiceDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace vesk::ui::frameclock
{
constexpr int lowestKey = 36;
constexpr int keyCount = 61;

// Display callbacks in seconds of the frame clock in, frames with their elapsed milliseconds out.
struct DisplayPacing
{
    double minInterval = 0.0125; // faster displays are thinned to at most 80 frames a second
    double lastAccepted = -1.0;
    double lastFrame = -1.0;

    // The elapsed time of the frame this callback makes, or nothing when it comes too soon after the last.
    std::optional<float> accept (double now) noexcept
    {
        if (lastAccepted >= 0.0 && now - lastAccepted < minInterval)
            return std::nullopt;
        lastAccepted = now;
        // The first frame advances by one nominal 60 Hz frame; a long stall advances at most 100 ms.
        const auto elapsed = lastFrame < 0.0 ? 16.7f : (float) std::clamp ((now - lastFrame) * 1000.0, 0.0, 100.0);
        lastFrame = now;
        return elapsed;
    }
};

// How bright a sounding voice lights its key: a driven voice up to 35 % more, by its drive change in dB.
inline float voiceBrightness (const VoiceDisplay::Entry& voice) noexcept
{
    const auto level = std::sqrt (std::min (1.0f, voice.level));
    const auto drive = voice.driveChangeDb < 0.0f ? 0.0f : std::min (1.0f, voice.driveChangeDb / 18.0f);
    return (0.65f + 0.35f * drive) * level;
}

inline int keyIndex (int note) noexcept { return std::clamp (note, lowestKey, lowestKey + keyCount - 1) - lowestKey; }

// Round half to even, as the frame's layout rounds.
inline int roundEven (float x) noexcept { return (int) std::nearbyint (x); }

// One frame of key light. `Art` has the key bed art's fields: lastSequence, staleMs, glow, keyDown, tiles
// (with push_back of {pitch, level} and clear), tileSignature, sweepMs, sweepLevel, baseDirty, compositeDirty.
// `record` is the newest voice record or null; `isDown` says whether the keyboard state holds a note. True
// when the key bed must be repainted.
template <typename Art>
bool advanceKeys (Art& art, const VoiceDisplay* record, const std::function<bool (int note)>& isDown, float dt)
{
    std::array<float, keyCount> target {};
    art.tiles.clear();
    auto use = false;
    if (record != nullptr)
    {
        if (record->sequence == art.lastSequence)
        {
            art.staleMs += dt;
            // A host that stops processing publishes nothing: the last voices fade out after 400 ms.
            use = art.staleMs < 400.0f;
        }
        else
        {
            art.lastSequence = record->sequence;
            art.staleMs = 0.0f;
            use = true;
        }
    }
    if (use)
        for (const auto& voice : record->voices)
        {
            if (voice.active == 0 || voice.level <= 0.002f)
                continue;
            const auto bright = voiceBrightness (voice);
            const auto note = (float) voice.displayNote;
            auto& noteTarget = target[(size_t) keyIndex (voice.displayNote)];
            const auto from = voice.originPitch, now = voice.pitch;
            if (std::abs (from - note) > 0.05f && std::abs (from - now) > 0.02f)
            {
                const auto progress = std::clamp (1.0f - (now - note) / (from - note), 0.0f, 1.0f);
                noteTarget = std::max (noteTarget, bright * progress);
                const auto fromKey = roundEven (from);
                if (fromKey >= lowestKey && fromKey < lowestKey + keyCount)
                {
                    auto& fromTarget = target[(size_t) (fromKey - lowestKey)];
                    fromTarget = std::max (fromTarget, bright * (1.0f - progress));
                }
            }
            else
                noteTarget = std::max (noteTarget, bright);
            art.tiles.push_back ({ std::clamp (now, 35.5f, 96.5f), bright });
        }

    auto changed = false;
    if (art.sweepMs < 400.0f)
    {
        art.sweepMs += dt;
        const auto level =
            std::max (0.0f, std::sin (3.14159265358979f * std::min (1.0f, art.sweepMs / 400.0f)) * 0.12f);
        changed = std::abs (level - art.sweepLevel) > 0.002f;
        art.sweepLevel = level;
    }
    else if (art.sweepLevel != 0.0f)
    {
        changed = std::abs (art.sweepLevel) > 0.002f;
        art.sweepLevel = 0.0f;
    }

    for (int i = 0; i < keyCount; ++i)
    {
        auto& glow = art.glow[(size_t) i];
        const auto before = glow;
        const auto goal = target[(size_t) i];
        // Keys light quickly (25 ms) and fade slowly (90 ms), like a lamp filament.
        const auto tau = goal > glow ? 25.0f : 90.0f;
        glow += (goal - glow) * (1.0f - std::exp (-dt / tau));
        if (glow < 0.002f && goal <= 0.0f)
            glow = 0.0f;
        const auto down = isDown ? isDown (lowestKey + i) : false;
        if (down != (bool) art.keyDown[(size_t) i])
        {
            art.keyDown[(size_t) i] = down;
            art.baseDirty = true;
            changed = true;
        }
        else if (std::abs (glow - before) > 0.002f)
            changed = true;
    }

    auto signature = 0.0f;
    for (const auto& tile : art.tiles)
        signature += tile.pitch * 13.0f + tile.level * 997.0f;
    if (std::abs (signature - art.tileSignature) > 0.05f)
    {
        art.tileSignature = signature;
        changed = true;
    }
    if (changed)
        art.compositeDirty = true;
    return changed;
}

// The output meter's state as the output cheek keeps it: level, hold and hold time, and the heights drawn.
struct MeterBallistics
{
    static constexpr float travelPixels = 88.0f;

    // One frame towards the published peak. True when a drawn height changed by a pixel.
    template <typename Meter> static bool advance (Meter& meter, float peakDb, float dt) noexcept
    {
        const auto step = std::max (dt, 0.0f);
        const auto target = std::clamp ((peakDb + 48.0f) / 48.0f, 0.0f, 1.0f);
        if (dt > 0.0f)
        {
            // Fast attack (10 ms), slow release (300 ms), as meters are read by eye.
            const auto tau = target > meter.level ? 10.0f : 300.0f;
            meter.level += (target - meter.level) * (1.0f - std::exp (-step / tau));
        }
        else
            meter.level = target;
        if (meter.level >= meter.hold)
        {
            meter.hold = meter.level;
            meter.holdMs = 1000.0f;
        }
        else if (meter.holdMs > 0.0f)
            meter.holdMs -= step;
        else
            meter.hold = std::max (meter.hold - step / 1500.0f, meter.level);

        const auto levelHeight = roundEven (meter.level * travelPixels);
        const auto holdHeight = roundEven (meter.hold * travelPixels);
        if (levelHeight == meter.drawnLevel && holdHeight == meter.drawnHold)
            return false;
        meter.drawnLevel = levelHeight;
        meter.drawnHold = holdHeight;
        return true;
    }
};

// Whether any voice sounds now or sounded within the last 1.5 s.
struct WarmState
{
    bool warm = true;
    bool voiceSeen = false;
    float quietMs = 1.0e9f; // so the first frame turns a fresh window cold unless a voice already sounds

    // One frame with the number of active voices; true when the warm state changed.
    bool advance (int activeVoices, float dt) noexcept
    {
        if (activeVoices > 0)
        {
            quietMs = 0.0f;
            voiceSeen = true;
        }
        else
            quietMs += dt;
        const auto now = activeVoices > 0 || (voiceSeen && quietMs < 1500.0f);
        if (now == warm)
            return false;
        warm = now;
        return true;
    }
};

inline int activeVoices (const VoiceDisplay& record) noexcept
{
    int count = 0;
    for (const auto& voice : record.voices)
        count += voice.active != 0 ? 1 : 0;
    return count;
}
} // namespace vesk::ui::frameclock
