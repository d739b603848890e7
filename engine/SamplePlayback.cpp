// Sample playback: loop bounds, crossfade and the cubic read of the centre voice.
#include "engine/SamplePlayback.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// Catmull-Rom cubic through samples i-1, i, i+1 and i+2, with t the fraction past i (t = 0 gives
// sample i). Each index is clamped to 0..length-1, so a read at either edge repeats the edge
// sample instead of leaving the buffer.
float cubicAt (const float* data, int length, int i, float t) noexcept
{
    const auto at = [&] (int k) { return data[(size_t) std::clamp (k, 0, length - 1)]; };
    const auto ym1 = at (i - 1), y0 = at (i), y1 = at (i + 1), y2 = at (i + 2);
    const auto c1 = 0.5f * (y1 - ym1);
    const auto c2 = ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2;
    const auto c3 = 0.5f * (y2 - ym1) + 1.5f * (y0 - y1);
    return y0 + t * (c1 + t * (c2 + t * c3));
}
} // namespace

void SamplePlayback::render (float* left, float* right, int n, const SampleData* sample, double noteHz,
                             double sampleRate, const Settings& settings) noexcept
{
    // Any of these cases adds nothing to the outputs and leaves the position untouched.
    if (sample == nullptr || ! active || sample->lengthFrames() < 16 || sample->rootHz <= 0.0 ||
        sample->channelCount() < 1)
        return;

    const auto frames = sample->lengthFrames();
    // Keeps the read at i+2 inside the data: while pos < last, i is at most frames-4, so i+2 is at
    // most frames-2.
    const auto last = frames - 3;
    auto loopEnd = sample->loopEnd > 0 ? std::min (sample->loopEnd, last) : last;
    // A loop start is held at least 16 frames before the loop end. Example: loopEnd 100 and
    // loopStart 95 give min (95, 84) = 84.
    auto loopStart = sample->loopStart > 0 ? std::min (sample->loopStart, std::max (loopEnd, 17) - 16) : 1;
    // A loop shorter than 16 frames falls back to the whole sample, from frame 1 to last.
    if (loopEnd - loopStart < 16)
    {
        loopEnd = last;
        loopStart = 1;
    }
    const auto loopLength = loopEnd - loopStart;

    int fade = 0;
    if (settings.loopMode == 2)
    {
        // Example: loopLength 1000 and crossfade 0.3 give wanted 300 and fade min (500, 300) =
        // 300. Crossfade 0.01 gives wanted 10, which is raised to 16.
        const auto wanted = (int) std::floor ((double) loopLength * (double) settings.crossfade);
        fade = wanted < 16 ? 16 : std::min (std::max (loopLength / 2, 16), wanted);
        // The fade reads one loop length earlier, so it needs fade frames before loopStart. The
        // start moves later if it can, and the fade is then cut to loopStart-1.
        if (loopStart <= fade)
            loopStart = std::max (1, std::min (loopEnd - 16, fade + 1));
        fade = std::max (0, std::min (fade, loopStart - 1));
    }

    // Frames per output sample. Example: a 440 Hz note on a 220 Hz root recorded at 44100 Hz and
    // played at 48000 Hz gives 2 × 0.91875 = 1.8375.
    auto increment = (noteHz / sample->rootHz) * (sample->sampleRate / sampleRate);
    if (! std::isfinite (increment))
        return;
    if (settings.reverse)
        increment = -increment;

    const auto* first = sample->channel (0);
    const auto* second = sample->channelCount() >= 2 ? sample->channel (1) : first;
    // Only the first stored position is read or moved here.
    auto& pos = position[0];
    if (pos == finished)
        return;
    // A fresh note starts startFraction of the way through the playable range: forward from frame
    // 1, reverse from frames-4 downwards.
    if (pos == notStarted)
        pos = settings.reverse ? (frames - 4) - startFraction * (frames - 5) : 1.0 + startFraction * (frames - 5);

    const auto length = (double) loopLength;
    for (int j = 0; j < n; ++j)
    {
        if (settings.loopMode == 0)
        {
            // One-shot playback ends for good once the position leaves [1, last); later calls
            // return at the finished check.
            if (pos >= last || pos < 1.0)
            {
                pos = finished;
                return;
            }
        }
        else if (! settings.reverse)
        {
            // Steps back by whole loop lengths, so even an increment larger than the loop lands
            // inside it. The 1e-9 makes a position exactly at loopEnd step back too. Example: loop
            // 100..1100, pos 1100.5 gives ceil (0.5 / 1000) = 1 and pos 100.5.
            if (pos >= loopEnd)
                pos -= length * std::ceil ((pos - loopEnd + 1.0e-9) / length);
            if (pos < 1.0)
                pos = loopStart;
        }
        else
        {
            // Mirror of the forward wrap: a reverse play below loopStart steps up by whole loop
            // lengths.
            if (pos < loopStart)
                pos += length * std::ceil ((loopStart - pos) / length);
            if (pos >= last)
                pos = loopEnd - 1;
        }

        const auto i = (int) std::floor (pos);
        const auto t = (float) (pos - i);
        auto l = cubicAt (first, frames, i, t);
        auto r = cubicAt (second, frames, i, t);
        // Over the last fade frames before loopEnd, the output blends toward the sample one loop
        // length earlier, from 0 at loopEnd-fade up to 1 at loopEnd. Since that matches the frames
        // just before loopStart, the jump back is seamless. i > loopLength keeps i - loopLength at
        // 1 or above.
        if (fade > 0 && ! settings.reverse && i >= loopEnd - fade && i > loopLength)
        {
            const auto blend = (float) ((pos - (loopEnd - fade)) / fade);
            l += (cubicAt (first, frames, i - loopLength, t) - l) * blend;
            r += (cubicAt (second, frames, i - loopLength, t) - r) * blend;
        }
        // Adds into the buffers, so other sources already written there are kept.
        left[j] += l * settings.level;
        right[j] += r * settings.level;
        pos += increment;
    }
}
} // namespace vesk
