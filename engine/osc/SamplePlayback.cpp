// Sample playback: loop bounds and crossfade, and each unison voice's cubic read with loop, reverse and end.
#include "engine/osc/SamplePlayback.h"
#include "engine/osc/Unison.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// A Catmull-Rom cubic between samples i and i + 1: it gives y0 at t = 0 and y1 at t = 1. Indices
// are clamped into the data, so reads past either end repeat the end sample.
float cubicAt (const float* data, int length, int i, float t) noexcept
{
    const auto at = [&] (int k) { return data[(size_t) std::clamp (k, 0, length - 1)]; };
    const auto ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return y0 + t * (c1 + t * (c2 + t * c3));
}

// The per-chunk constants that one unison voice needs. b refers to the bounds that render
// computed, so a VoiceRun must not outlive that call.
struct VoiceRun
{
    const SamplePlayback::Bounds& b;
    const float* first;
    const float* second; // null for a mono sample
    int loopMode;
    float gainLeft, gainRight;

    // Plays one unison voice from pos on; returns its position afterwards (finished at the end of a one-shot).
    double play (double pos, double increment, float* left, float* right, int n) const noexcept
    {
        const auto reverse = increment < 0.0;
        const auto length = (double) b.loopLength();
        const auto fadeStart = b.loopEnd - b.crossfade;
        for (int j = 0; j < n; ++j)
        {
            // A one-shot ends at last going forward or below 1 in reverse. The voice's remaining
            // samples in this chunk add nothing.
            if (loopMode == 0)
            {
                if (pos >= b.last || pos < 1.0)
                    return SamplePlayback::finished;
            }
            else if (! reverse)
            {
                // The position moves back by whole loop lengths: with loop 100..200, 200.5 becomes
                // 100.5. The tiny epsilon makes a position exactly at loopEnd move back one length
                // rather than none.
                if (pos >= b.loopEnd)
                    pos -= length * std::ceil ((pos - b.loopEnd + 1.0e-9) / length);
                // A position still before frame 1 jumps into the loop.
                if (pos < 1.0)
                    pos = b.loopStart;
            }
            else
            {
                // Reverse mirrors this: with loop 100..200, 99.5 becomes 199.5. A position at or
                // past last restarts just below loopEnd.
                if (pos < b.loopStart)
                    pos += length * std::ceil ((b.loopStart - pos) / length);
                if (pos >= b.last)
                    pos = b.loopEnd - 1;
            }

            const auto i = (int) std::floor (pos);
            const auto t = (float) (pos - i);
            auto l = cubicAt (first, b.frames, i, t);
            auto r = second != nullptr ? cubicAt (second, b.frames, i, t) : l;
            // Toward the loop end the read fades into the matching point before the loop start, which it
            // reaches exactly where the position wraps there: the seam is continuous.
            if (b.crossfade > 0 && ! reverse && i >= fadeStart && i > b.loopLength())
            {
                // With loop 100..200 and crossfade 20, the fade starts at frame 180; at 190 it is
                // half done, blending against frame 90. The condition i > loopLength keeps that
                // early index at 1 or above.
                const auto fade = (float) ((pos - fadeStart) / b.crossfade);
                const auto early = i - b.loopLength();
                const auto earlyLeft = cubicAt (first, b.frames, early, t);
                l += (earlyLeft - l) * fade;
                r += ((second != nullptr ? cubicAt (second, b.frames, early, t) : earlyLeft) - r) * fade;
            }
            left[j] += l * gainLeft;
            right[j] += r * gainRight;
            pos += increment;
        }
        return pos;
    }
};
} // namespace

SamplePlayback::Bounds SamplePlayback::bounds (const SampleData& sample, int loopMode, float crossfade) noexcept
{
    Bounds b;
    b.frames = sample.lengthFrames();
    b.last = b.frames - 3;
    b.loopEnd = sample.loopEnd > 0 ? std::min (sample.loopEnd, b.last) : b.last;
    // A set start stays at least 16 frames below the loop end and at frame 1 or later; an unset
    // start is frame 1.
    b.loopStart = sample.loopStart > 0 ? std::min (sample.loopStart, std::max (b.loopEnd, 17) - 16) : 1;
    // A loop still shorter than 16 frames falls back to the range 1 .. last.
    if (b.loopEnd - b.loopStart < 16)
    {
        b.loopEnd = b.last;
        b.loopStart = 1;
    }

    if (loopMode == 2)
    {
        const auto length = b.loopLength();
        const auto wanted = (int) std::floor ((double) length * (double) crossfade);
        // A fade is at least 16 frames long and at most half the loop, or 16 if that is larger. A
        // loop of 999 frames at amount 0.1 gives 99.
        auto fade = wanted < 16 ? 16 : std::min (std::max (length / 2, 16), wanted);
        // The fade reads as far before the loop start as it is long, so a start too near the sample's beginning
        // moves later; the loop is then shorter.
        if (b.loopStart <= fade)
            b.loopStart = std::max (1, std::min (b.loopEnd - 16, fade + 1));
        // Capped at loopStart − 1, so the earliest fade read, loopStart − crossfade, is frame 1 or
        // later.
        b.crossfade = std::max (0, std::min (fade, b.loopStart - 1));
    }
    return b;
}

void SamplePlayback::render (float* left, float* right, int n, const SampleData* sample, double noteHz,
                             double sampleRate, const Settings& settings) noexcept
{
    if (sample == nullptr || ! active || sample->lengthFrames() < 16 || ! (sample->rootHz > 0.0) ||
        sample->channelCount() < 1)
        return;

    // Frames per output sample. An 880 Hz note on a 440 Hz root, recorded at 44100 and played at
    // 48000, steps 2 × 0.91875 = 1.8375.
    const auto increment = (noteHz / sample->rootHz) * (sample->sampleRate / sampleRate);
    if (! std::isfinite (increment))
        return;

    const auto b = bounds (*sample, settings.loopMode, settings.crossfade);
    int count = 0;
    const auto& voices = unison.layout ({ settings.uniCount, settings.uniDetune, settings.uniCurve, settings.uniSpread,
                                          settings.uniBlend, Unison::stereoSpread, settings.uniStack, settings.level },
                                        true, count);
    const auto* first = sample->channel (0);
    const auto* second = sample->channelCount() >= 2 ? sample->channel (1) : nullptr;
    const auto frames = (double) b.frames;
    for (int i = 0; i < count; ++i)
    {
        auto& pos = position[(size_t) i];
        const auto& v = voices[(size_t) i];
        // Reverse negates the step, and each unison voice scales it by its detune ratio.
        const auto step = (settings.reverse ? -increment : increment) * v.ratio;
        // A finished one-shot voice stays silent until start() sets it back to notStarted.
        if (pos == finished || ! std::isfinite (step))
            continue;
        // On the first render, forward starts at 1 + fraction × (frames − 5) and reverse at frames
        // − 4, less the same span. Fraction 0 plays the whole sample either way.
        if (pos == notStarted)
            pos = settings.reverse ? (frames - 4.0) - startFraction * (frames - 5.0)
                                   : 1.0 + startFraction * (frames - 5.0);
        const VoiceRun run { b, first, second, settings.loopMode, v.gainLeft, v.gainRight };
        // play returns the new position, or finished, which is kept for the next chunk.
        pos = run.play (pos, step, left, right, n);
    }
}
} // namespace vesk
