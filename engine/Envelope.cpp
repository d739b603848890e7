// Envelope start, release and the click-free positive curve.
#include "engine/Envelope.h"

namespace vesk
{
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
    time = 0.0;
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

float Envelope::curvedShape (float x, float curve, double length) noexcept
{
    const auto p = std::exp2 (-2.0f * curve);
    const auto k = std::min ((float) (0.002 / length), 1.0f);
    if (x >= k)
        return std::pow (x, p);

    // Matching value, first and second derivative of x^p at u = 1 fixes the three coefficients.
    const auto u = x / k;
    const auto a = (5.0f - p) * (p - 3.0f);
    const auto b = 0.5f * (p - 3.0f) * (p - 4.0f);
    return std::pow (k, p) * u * u * u * ((1.0f - a - b) + a * u + b * u * u);
}
} // namespace vesk
