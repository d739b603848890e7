// The voice's delay-attack-hold-decay-sustain-release envelope with curved segments and looping.
#pragma once

#include "engine/VoiceSnapshot.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
class Envelope
{
public:
    struct Stage
    {
        static constexpr int idle = 0, delay = 1, attack = 2, hold = 3, decay = 4, sustain = 5, release = 6;
    };

    // Shortest segments, so that a zero setting never divides by zero.
    static constexpr float minAttackSeconds = 0.0002f;
    static constexpr float minDecaySeconds = 0.001f;
    static constexpr float minReleaseSeconds = 0.001f;

    // A release ends once the level is this far down (-100 dB).
    static constexpr float releaseFloor = 0.00001f;

    double sampleRate = 48000.0;
    float delay = 0.0f;
    float attack = 0.005f;
    float hold = 0.0f;
    float decay = 0.6f;
    float sustain = 0.75f;
    float release = 0.12f;
    float attCurve = 0.0f;
    float decCurve = 0.0f;
    float relCurve = 0.0f;
    bool loop = false;
    int stage = Stage::idle;
    double time = 0.0;
    float value = 0.0f;
    float attackFrom = 0.0f;
    float releaseFrom = 0.0f;
    bool gate = false;

    /** Copies the settings (times in seconds, curves -1..1); the running segment follows them at once. */
    void setSettings (const VoiceSnapshot::EnvSettings& settings) noexcept;

    /** Opens the gate and starts from the current level: delay when there is one, else attack. */
    void start() noexcept;

    /** Closes the gate and releases from the current level; an idle envelope stays idle. */
    void noteOff() noexcept;

    /** Idle at level 0 at once (end of a steal fade). */
    void kill() noexcept
    {
        stage = Stage::idle;
        value = 0.0f;
    }

    bool isIdle() const noexcept { return stage == Stage::idle; }

    /** Advances one sample and returns the new level 0..1 (0 when idle). */
    float processSample() noexcept
    {
        const auto dt = 1.0 / sampleRate;
        switch (stage)
        {
        case Stage::idle:
            return 0.0f;
        case Stage::delay:
            time += dt;
            if (time >= (double) delay)
                enter (Stage::attack);
            return value;
        case Stage::attack:
        {
            time += dt;
            const auto length = std::max (attack, minAttackSeconds);
            value = attackFrom + (1.0f - attackFrom) * shape (progress (length), attCurve, length);
            if (time >= (double) length)
                enter (hold > 0.0f ? Stage::hold : Stage::decay);
            return value;
        }
        case Stage::hold:
            value = 1.0f;
            time += dt;
            if (time >= (double) hold)
                enter (Stage::decay);
            return value;
        case Stage::decay:
        {
            time += dt;
            const auto length = std::max (decay, minDecaySeconds);
            value = 1.0f + (sustain - 1.0f) * shape (progress (length), decCurve, length);
            if (time >= (double) length)
            {
                if (loop && gate)
                {
                    attackFrom = value;
                    enter (Stage::attack);
                }
                else
                    enter (Stage::sustain);
            }
            return value;
        }
        case Stage::sustain:
            value = sustain;
            return value;
        case Stage::release:
        {
            time += dt;
            const auto length = std::max (release, minReleaseSeconds);
            value = releaseFrom * (1.0f - shape (progress (length), relCurve, length));
            if (time >= (double) length || value < releaseFloor)
            {
                stage = Stage::idle;
                value = 0.0f;
            }
            return value;
        }
        default:
            return value;
        }
    }

    /** Segment shape at progress x 0..1 for curve -1..1 over a segment of length seconds: a negative curve
        starts slowly (x^(2^-2c)), a positive one fast (curvedShape). */
    static float shape (float x, float curve, double length) noexcept
    {
        if (curve == 0.0f)
            return x;
        if (curve < 0.0f)
            return std::pow (x, std::exp2 (-2.0f * curve));
        return curvedShape (x, curve, length);
    }

    /** x^p with p = 2^(-2 curve) for a positive curve, its start replaced over the first 2 ms (or the whole
        segment when it is shorter) by a polynomial u³(c0 + c1 u + c2 u²) that meets x^p with equal value,
        slope and curvature: the infinite initial slope of x^p would click. */
    static float curvedShape (float x, float curve, double length) noexcept;

private:
    float progress (float length) const noexcept { return std::min ((float) (time / (double) length), 1.0f); }

    void enter (int next) noexcept
    {
        stage = next;
        time = 0.0;
    }
};
} // namespace vesk
