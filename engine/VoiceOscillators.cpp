// Voice: the three oscillators of one chunk: their modulated settings, FM, ring modulation, hard sync, the mono
// outputs the other oscillators and the filters read, and the routing to the filter buses.
#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
double semitonesToHz (double semitones) noexcept { return 440.0 * std::exp2 ((semitones - 69.0) / 12.0); }

Unison::Params unisonParams (const Voice::Snapshot::OscSettings& o, int count) noexcept
{
    return { count, o.uniDetune, o.uniCurve, o.uniSpread, o.uniBlend, o.uniSpreadMode, o.uniStack };
}

WavetableOsc::Settings wavetableSettings (const Voice::Snapshot::OscSettings& o, int count, bool eco) noexcept
{
    WavetableOsc::Settings s { unisonParams (o, count) };
    s.wtPos = o.wtPos;
    s.phase = o.phase;
    s.wtWarpMode = o.wtWarpMode;
    s.wtWarpAmt = o.wtWarpAmt;
    s.level = o.level;
    s.pan = o.pan;
    s.eco = eco;
    return s;
}

AnalogOsc::Settings analogSettings (const Voice::Snapshot::OscSettings& o, int count, float pulseWidth,
                                    bool ultra) noexcept
{
    AnalogOsc::Settings s { unisonParams (o, count) };
    s.phase = o.phase;
    s.level = o.level;
    s.anaShape = o.anaShape;
    s.pulseWidth = pulseWidth;
    s.anaSync = o.anaSync;
    s.ultra = ultra;
    return s;
}

SamplePlayback::Settings sampleSettings (const Voice::Snapshot::OscSettings& o, int count) noexcept
{
    SamplePlayback::Settings s;
    s.uniCount = count;
    s.uniDetune = o.uniDetune;
    s.uniCurve = o.uniCurve;
    s.uniSpread = o.uniSpread;
    s.uniBlend = o.uniBlend;
    s.uniStack = o.uniStack;
    s.level = o.level;
    s.reverse = o.smpReverse;
    s.loopMode = o.smpLoop;
    s.crossfade = o.smpXfade;
    return s;
}
} // namespace

void Voice::renderOscillators (const Snapshot& snapshot, const ModMatrix::Sums& sums, double voicePitch, double dc,
                               Buses& buses, int len) noexcept
{
    const auto eco = snapshot.quality == 0;
    const auto ultra = snapshot.quality >= 2;

    // All three first: hard sync reads the next oscillator's pitch, and oscillator 3 follows oscillator 1.
    std::array<Snapshot::OscSettings, 3> osc;
    for (int k = 0; k < 3; ++k)
        osc[(size_t) k] = ModMatrix::oscSettings (snapshot.osc[(size_t) k], sums, k, snapshot.engine10Legacy);

    // Oscillator k may use the outputs of the higher-numbered ones, so they render first.
    for (int k = 2; k >= 0; --k)
    {
        const auto index = (size_t) k;
        const auto& o = osc[index];
        if (! o.on || o.level <= 0.0001f)
            continue;

        std::array<float, chunkLength> oscLeft {}, oscRight {};
        const auto oscHz = semitonesToHz ((double) o.pitch + voicePitch);
        const auto increment = oscHz / sampleRate;
        const auto count = eco ? std::max (1, (o.uniCount + 1) / 2) : o.uniCount;

        // A source must have a higher number than its target: it has rendered already in this chunk.
        const auto source = o.fmSource - 1;
        const auto hasSource = o.fmSource >= 1 && o.fmSource <= 3 && source > k;
        OscLinks links;
        if (hasSource && o.fmAmt > 0.0001f && osc[(size_t) source].on)
        {
            links.fm = buses.oscMono[(size_t) source].data();
            links.fmIndex = 2.0f * o.fmAmt * o.fmAmt;
        }
        if (o.syncOn)
        {
            // The master's own pitch without its unison detune, whether it sounds or not.
            const auto& master = osc[(size_t) ((k + 1) % 3)];
            links.syncIncrement = semitonesToHz ((double) master.pitch + voicePitch) / sampleRate;
        }
        if (k < 2)
            links.sibling = buses.oscMono[index + 1].data();

        if (o.engine == 0)
        {
            auto& wavetable = wavetableOsc[index];
            if (o.table != nullptr)
                wavetable.table = o.table;
            wavetable.render (oscLeft.data(), oscRight.data(), len, increment, wavetableSettings (o, count, eco), links,
                              snapshot.engine10Legacy);
        }
        else if (o.engine == 1)
        {
            const auto pulseWidth = std::clamp (o.anaPw + (float) (dc * 0.002) * snapshot.drift, 0.01f, 0.99f);
            analogOsc[index].render (oscLeft.data(), oscRight.data(), len, increment,
                                     analogSettings (o, count, pulseWidth, ultra), links);
        }
        else if (o.engine == 2)
            sampleState[index].render (oscLeft.data(), oscRight.data(), len, o.sample, oscHz, sampleRate,
                                       sampleSettings (o, count));

        // Ring modulation needs only a valid source: a source that is off or silent silences the target.
        if (o.ringOn && hasSource)
        {
            const auto& sourceMono = buses.oscMono[(size_t) source];
            for (int j = 0; j < len; ++j)
            {
                oscLeft[(size_t) j] *= sourceMono[(size_t) j];
                oscRight[(size_t) j] *= sourceMono[(size_t) j];
            }
        }

        auto& mono = buses.oscMono[index];
        for (int j = 0; j < len; ++j)
            mono[(size_t) j] = (oscLeft[(size_t) j] + oscRight[(size_t) j]) * 0.5f;

        // Full level on the near side, 1 - |pan| on the far one.
        const auto gainLeft = o.pan > 0.0f ? 1.0f - o.pan : 1.0f;
        const auto gainRight = o.pan < 0.0f ? 1.0f + o.pan : 1.0f;
        const auto addInto = [&] (std::array<float, chunkLength>& busLeft, std::array<float, chunkLength>& busRight)
        {
            for (int j = 0; j < len; ++j)
            {
                busLeft[(size_t) j] += oscLeft[(size_t) j] * gainLeft;
                busRight[(size_t) j] += oscRight[(size_t) j] * gainRight;
            }
        };
        switch (o.route)
        {
        case 1:
            addInto (buses.filter2Left, buses.filter2Right);
            break;
        case 2:
            addInto (buses.filter1Left, buses.filter1Right);
            addInto (buses.filter2Left, buses.filter2Right);
            break;
        case 3:
            addInto (buses.directLeft, buses.directRight);
            break;
        default:
            addInto (buses.filter1Left, buses.filter1Right);
            break;
        }
    }
}
} // namespace vesk
