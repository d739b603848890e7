// Envelope start, release and the click-free positive curve.
#include "engine/mod/Envelope.h"

namespace vesk
{
void Envelope::start() noexcept
{
    gate = true;
    // A retrigger continues from the level it finds, so a sounding voice does not jump to 0.
    attackFrom = value;
    time = 0.0;
    stage = settings.delay > 0.0f ? Stage::delay : Stage::attack;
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

void Envelope::advance (int n) noexcept
{
    const auto dt = 1.0 / sampleRate;
    int j = 0;

    // Steps time sample by sample until the segment's end or the chunk's; true when the segment ended.
    const auto run = [&] (double length)
    {
        while (j < n)
        {
            time += dt;
            ++j;
            if (time >= length)
                return true;
        }
        return false;
    };

    while (j < n)
    {
        switch (stage)
        {
        case Stage::idle:
            return;
        case Stage::delay:
            if (run ((double) settings.delay))
                enter (Stage::attack);
            break;
        case Stage::attack:
        {
            const auto length = std::max (settings.attack, minAttackSeconds);
            const auto ended = run ((double) length);
            if (j == n)
                value = attackValue (length);
            if (ended)
                enter (settings.hold > 0.0f ? Stage::hold : Stage::decay);
            break;
        }
        case Stage::hold:
            value = 1.0f;
            if (run ((double) settings.hold))
                enter (Stage::decay);
            break;
        case Stage::decay:
        {
            const auto length = std::max (settings.decay, minDecaySeconds);
            const auto ended = run ((double) length);
            const auto restarts = ended && settings.loop && gate;
            if (j == n || restarts)
                value = decayValue (length);
            if (restarts)
            {
                attackFrom = value;
                enter (Stage::attack);
            }
            else if (ended)
                enter (Stage::sustain);
            break;
        }
        case Stage::sustain:
            value = settings.sustain;
            return;
        case Stage::release:
        {
            const auto length = std::max (settings.release, minReleaseSeconds);
            // The release only falls, so a level below the floor at the chunk's end was below it
            // wherever sample steps would have ended it.
            const auto level = run ((double) length) ? 0.0f : releaseValue (length);
            if (level < releaseFloor)
            {
                stage = Stage::idle;
                value = 0.0f;
                return;
            }
            value = level;
            break;
        }
        default:
            return;
        }
    }
}
} // namespace vesk
