// The frame clock's own arithmetic: thinning display callbacks into frames, and the window's warm state.
#pragma once

#include "engine/VoiceDisplay.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vesk::ui::frameclock
{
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
