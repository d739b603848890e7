// Envelope start, release and the click-free positive curve.
#include "engine/Envelope.h"

namespace vesk
{
// time is kept, so shortening a running segment below the time already spent ends it on the next
// sample, with progress clamped to 1.
void Envelope::setSettings (const VoiceSnapshot::EnvSettings& settings) noexcept
{
    delay = settings.delay;
    attack = settings.attack;
    hold = settings.hold;
    decay = settings.decay;
    sustain = settings.sustain;
    release = settings.release;
    attCurve = settings.attCurve;
    decCurve = settings.decCurve;
    relCurve = settings.relCurve;
    loop = settings.loop;
}

void Envelope::start() noexcept
{
    gate = true;
    // A retrigger continues from the level it finds, so a sounding voice does not jump to 0.
    attackFrom = value;
    // Progress restarts at 0 while the level starts at attackFrom; with curve 0, a retrigger at
    // 0.4 rises linearly from 0.4 to 1.
    time = 0.0;
    // The delay stage leaves value untouched, so a delayed retrigger holds the old level until the
    // attack begins.
    stage = delay > 0.0f ? Stage::delay : Stage::attack;
}

void Envelope::noteOff() noexcept
{
    if (stage == Stage::idle)
        return;
    gate = false;
    releaseFrom = value;
    stage = Stage::release;
    time = 0.0;
}

// Block-rate counterpart of processSample: time advances once per sample, but the level is worked
// out only on the last sample, or where a loop restart needs it as the next attack's start.
void Envelope::advance (int n) noexcept
{
    const auto dt = 1.0 / sampleRate;
    for (int j = 0; j < n; ++j)
    {
        const auto last = j == n - 1;
        switch (stage)
        {
        case Stage::idle:
            return;
        case Stage::delay:
            time += dt;
            if (time >= (double) delay)
                enter (Stage::attack);
            break;
        case Stage::attack:
        {
            time += dt;
            const auto length = std::max (attack, minAttackSeconds);
            if (last)
                value = attackValue (length);
            if (time >= (double) length)
                enter (hold > 0.0f ? Stage::hold : Stage::decay);
            break;
        }
        case Stage::hold:
            value = 1.0f;
            time += dt;
            if (time >= (double) hold)
                enter (Stage::decay);
            break;
        case Stage::decay:
        {
            time += dt;
            const auto length = std::max (decay, minDecaySeconds);
            const auto ends = time >= (double) length;
            // The level is computed at a restart even mid-block, because the new attack starts
            // from it.
            const auto restarts = ends && loop && gate;
            if (last || restarts)
                value = decayValue (length);
            if (restarts)
            {
                attackFrom = value;
                enter (Stage::attack);
            }
            else if (ends)
                enter (Stage::sustain);
            break;
        }
        case Stage::sustain:
            value = sustain;
            // A sustain level is constant and its time does not advance, so the rest of the block
            // would change nothing.
            return;
        case Stage::release:
        {
            time += dt;
            const auto length = std::max (release, minReleaseSeconds);
            // The release only falls, so a level below the floor at the end was below it wherever
            // processSample would have ended it.
            const auto level = time >= (double) length ? 0.0f : (last ? releaseValue (length) : 1.0f);
            if (level < releaseFloor)
            {
                stage = Stage::idle;
                value = 0.0f;
                return;
            }
            if (last)
                value = level;
            break;
        }
        default:
            return;
        }
    }
}
} // namespace vesk
