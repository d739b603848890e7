// One side of the state-variable filter: one or two trapezoidal stages with a low/band/high morph.
#pragma once

namespace vesk
{
class SvfSection
{
public:
    // g = prewarped gain, k = damping (1/Q); morph 0 low-pass, 0.5 band-pass, 1 high-pass.
    void setCoefficients (float newG, float newK, float morph, bool useSecondStage) noexcept
    {
        g = newG;
        k = newK;
        h = 1.0f / ((g + k) * g + 1.0f);
        // The morph is a linear cross-fade low -> band over 0..0.5 and band -> high over 0.5..1,
        // folded into one weight per output so the per-sample path has no branch.
        if (morph <= 0.5f)
        {
            lowWeight = 1.0f - 2.0f * morph;
            bandWeight = 2.0f * morph;
            highWeight = 0.0f;
        }
        else
        {
            lowWeight = 0.0f;
            highWeight = (morph - 0.5f) * 2.0f;
            bandWeight = 1.0f - highWeight;
        }
        twoStages = useSecondStage;
    }

    void clear() noexcept { s1a = s2a = s1b = s2b = 0.0f; }

    float processSample (float x) noexcept
    {
        float y = stage (x, s1a, s2a);
        if (twoStages)
            y = stage (y, s1b, s2b);
        return y;
    }

    // The first stage's band-pass alone (the formant bands).
    float processBandPass (float x) noexcept
    {
        const float bp = (g * (x - s2a) + s1a) * h;
        const float lp = g * bp + s2a;
        s1a = 2.0f * bp - s1a;
        s2a = 2.0f * lp - s2a;
        return bp;
    }

private:
    float stage (float x, float& s1, float& s2) const noexcept
    {
        const float bp = (g * (x - s2) + s1) * h;
        const float lp = g * bp + s2;
        s1 = 2.0f * bp - s1;
        s2 = 2.0f * lp - s2;
        const float hp = x - k * bp - lp;
        return lowWeight * lp + bandWeight * bp + highWeight * hp;
    }

    float g = 0.0f, k = 1.0f, h = 1.0f;
    float lowWeight = 1.0f, bandWeight = 0.0f, highWeight = 0.0f;
    bool twoStages = false;
    float s1a = 0.0f, s2a = 0.0f, s1b = 0.0f, s2b = 0.0f;
};
} // namespace vesk
