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
    VoiceSnapshot::EnvSettings settings; // times in seconds, curves -1..1
    int stage = Stage::idle;
    double time = 0.0;
    float value = 0.0f;
    float attackFrom = 0.0f;
    float releaseFrom = 0.0f;
    bool gate = false;

    /** Copies the settings (times in seconds, curves -1..1); the running segment follows them at once. */
    void setSettings (const VoiceSnapshot::EnvSettings& newSettings) noexcept { settings = newSettings; }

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
            if (time >= (double) settings.delay)
                enter (Stage::attack);
            return value;
        case Stage::attack:
        {
            time += dt;
            const auto length = std::max (settings.attack, minAttackSeconds);
            value = attackValue (length);
            if (time >= (double) length)
                enter (settings.hold > 0.0f ? Stage::hold : Stage::decay);
            return value;
        }
        case Stage::hold:
            value = 1.0f;
            time += dt;
            if (time >= (double) settings.hold)
                enter (Stage::decay);
            return value;
        case Stage::decay:
        {
            time += dt;
            const auto length = std::max (settings.decay, minDecaySeconds);
            value = decayValue (length);
            if (time >= (double) length)
            {
                if (settings.loop && gate)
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
            value = settings.sustain;
            return value;
        case Stage::release:
        {
            time += dt;
            const auto length = std::max (settings.release, minReleaseSeconds);
            value = releaseValue (length);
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

    /** Advances n samples as n calls of processSample would, computing the level only where a step needs
        it (the last sample, a loop restart): envelopes whose level is read once per chunk cost little more
        than their timing. */
    void advance (int n) noexcept;

    /** Segment shape at progress x 0..1 for curve -1..1 over a segment of length seconds: a negative curve
        starts slowly (x^(2^-2c)), a positive one fast (curvedShape). */
    static float shape (float x, float curve, double length) noexcept
    {
        SegmentShape segment;
        return segment (x, curve, length);
    }

    /** x^p with p = 2^(-2 curve) for a positive curve, its start replaced over the first 2 ms (or the whole
        segment when it is shorter) by a polynomial u³(c0 + c1 u + c2 u²) that meets x^p with equal value,
        slope and curvature: the infinite initial slope of x^p would click. */
    static float curvedShape (float x, float curve, double length) noexcept { return shape (x, curve, length); }

private:
    // The shape law of one segment with its coefficients kept until the curve or the length changes, so
    // a sample costs one power at most.
    class SegmentShape
    {
    public:
        float operator() (float x, float curve, double length) noexcept
        {
            if (curve == 0.0f)
                return x;
            if (curve != lastCurve || length != lastLength)
                prepare (curve, length);
            if (curve < 0.0f || x >= join)
                return std::pow (x, power);
            const auto u = x / join;
            return joinValue * u * u * u * (c0 + a * u + b * u * u);
        }

    private:
        void prepare (float curve, double length) noexcept
        {
            lastCurve = curve;
            lastLength = length;
            power = std::exp2 (-2.0f * curve);
            join = std::min ((float) (0.002 / length), 1.0f);
            joinValue = std::pow (join, power);
            // Matching value, first and second derivative of x^p at the join fixes the coefficients.
            a = (5.0f - power) * (power - 3.0f);
            b = 0.5f * (power - 3.0f) * (power - 4.0f);
            c0 = 1.0f - a - b;
        }

        float lastCurve = 0.0f;
        double lastLength = -1.0;
        float power = 1.0f, join = 1.0f, joinValue = 1.0f, c0 = 1.0f, a = 0.0f, b = 0.0f;
    };

    float progress (float length) const noexcept { return std::min ((float) (time / (double) length), 1.0f); }

    float attackValue (float length) noexcept
    {
        return attackFrom + (1.0f - attackFrom) * attackShape (progress (length), settings.attCurve, length);
    }
    float decayValue (float length) noexcept
    {
        return 1.0f + (settings.sustain - 1.0f) * decayShape (progress (length), settings.decCurve, length);
    }
    float releaseValue (float length) noexcept
    {
        return releaseFrom * (1.0f - releaseShape (progress (length), settings.relCurve, length));
    }

    void enter (int next) noexcept
    {
        stage = next;
        time = 0.0;
    }

    SegmentShape attackShape, decayShape, releaseShape;
};
} // namespace vesk
