// Voice: the work inside one control chunk: modulation sources, oscillators, sub and noise, filters and output.
#include "engine/FilterRouting.h"
#include "engine/Voice.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace mt = modtarget;

void Voice::fillSources (const Snapshot& snapshot, ModMatrix::Sources& s) const noexcept
{
    s[(size_t) ModSource::none] = 0.0f;
    for (size_t n = 0; n < 4; ++n)
    {
        // Velocity scales the envelope's depth by the slot's sensitivity. With velocity 0.5 and
        // envVel 0.35, the factor is 1 − 0.5·0.35 = 0.825.
        s[(size_t) ModSource::env1 + n] = env[n].value * (1.0f - (1.0f - velocity) * snapshot.envVel[n]);
        const auto fadeSeconds = snapshot.lfoFade[n];
        // Linear fade-in over lfoFade. With a fade of 0.5 and a noteTime of 0.25, the LFO runs at
        // half depth; it reaches full depth at 0.5 and stays there. A fade of 0 or less means no
        // fade.
        const auto fade = fadeSeconds > 0.0f ? std::min (1.0f, (float) (noteTime / (double) fadeSeconds)) : 1.0f;
        s[(size_t) ModSource::lfo1 + n] = lfo[n].value * fade;
        s[(size_t) ModSource::macro1 + n] = snapshot.macro[n];
    }
    s[(size_t) ModSource::random] = randomValue;
    s[(size_t) ModSource::chaos] = snapshot.chaos;
    s[(size_t) ModSource::velocity] = velocity;
    s[(size_t) ModSource::relVelocity] = releaseVelocity;
    // Note 60 gives 0, 96 gives 1 and 24 gives −1. Notes outside that range are clamped.
    s[(size_t) ModSource::note] = std::clamp ((float) (note - 60) / 36.0f, -1.0f, 1.0f);
    s[(size_t) ModSource::modWheel] = snapshot.modWheel;
    s[(size_t) ModSource::pitchWheel] = snapshot.pitchWheel;
    // The larger of this voice's poly pressure and channel aftertouch.
    s[(size_t) ModSource::aftertouch] = std::max (polyPressure, snapshot.aftertouch);
    s[(size_t) ModSource::mpePressure] = mpePressure;
    s[(size_t) ModSource::mpeSlide] = slide;
    s[(size_t) ModSource::mpeLift] = lift;
    // Each held key adds 1/8. For example, 4 keys give 0.5, and 8 or more give 1.
    s[(size_t) ModSource::gateCount] = std::clamp ((float) snapshot.heldKeys * 0.125f, 0.0f, 1.0f);
}

void Voice::updateFilters (const Snapshot& snapshot, const ModMatrix::Sums& sums, double dc, double noteHz,
                           std::array<FilterSlot::Settings, 2>& settings) noexcept
{
    // Equals 2^(drift·dc/400). For example, drift 0.1 and dc 10 give 2^0.0025 ≈ 1.0017.
    const auto driftFactor = (float) std::exp2 ((double) snapshot.drift * dc * 0.3 / 1200.0 * 10.0);
    for (size_t i = 0; i < 2; ++i)
    {
        auto& s = settings[i];
        s = ModMatrix::filterSettings (snapshot.filter[i], sums, (int) i, snapshot.engine10Legacy);

        // Per-chunk steps in cutoff and resonance would zipper; note start writes -1 to jump to the target.
        auto& cutoff = smoothCutoff[i];
        auto& reso = smoothReso[i];
        // One-pole glide a quarter of the way per chunk. From 1000 toward 2000, the steps are
        // 1250, then 1437.5. A negative stored value jumps straight to the target.
        cutoff = cutoff < 0.0f ? s.cutoff : cutoff + (s.cutoff - cutoff) * 0.25f;
        reso = reso < 0.0f ? s.reso : reso + (s.reso - reso) * 0.25f;
        // Drift and filter FM multiply after the smoothing, so they act at once, unsmoothed.
        // filterFm holds the factor filterBuses stored.
        s.cutoff = cutoff * driftFactor * filterFm[i];
        s.reso = reso;

        // The current glided pitch goes in with the note frequency, so the filter follows the
        // voice's present pitch.
        filter[i].update (s, noteHz, pitch, sampleRate);
    }
}

void Voice::renderSources (const Snapshot& snapshot, const ModMatrix::Sums& sums, double voicePitch, double noteHz,
                           double dc, Buses& buses, int len) noexcept
{
    // Oscillators first. Sub and noise then add onto the filter 1 bus only, whatever the
    // oscillators' routes.
    renderOscillators (snapshot, sums, voicePitch, dc, buses, len);

    if (snapshot.subOn)
    {
        const auto level = std::clamp (snapshot.subLevel + sums[mt::subLevel], 0.0f, 1.0f);
        if (level > 0.0001f)
        {
            // subOct 2 or more divides the note increment by 4, two octaves down. Anything lower
            // divides it by 2, one octave down.
            const auto increment = (noteHz / sampleRate) / (snapshot.subOct >= 2 ? 4.0 : 2.0);
            SubNoise::renderSub (subPhase, subTables, snapshot.subWave, increment, level, buses.filter1Left.data(),
                                 buses.filter1Right.data(), len);
        }
    }

    if (snapshot.noiseOn)
    {
        const auto level = std::clamp (snapshot.noiseLevel + sums[mt::noiseLevel], 0.0f, 1.0f);
        const auto colour = std::clamp (snapshot.noiseColor + sums[mt::noiseColor], -1.0f, 1.0f);
        if (level > 0.0001f)
        {
            // Coefficients are set only for a nonzero filter type. With keytrack, the frequency is
            // eight times the note, so 110 Hz gives 880 Hz.
            const auto filtered = snapshot.noiseFiltType != 0;
            if (filtered)
                noiseFilter.setCoefficients (snapshot.noiseFiltType,
                                             snapshot.noiseKeytrack ? 8.0 * noteHz : (double) snapshot.noiseFiltFreq,
                                             sampleRate);
            SubNoise::renderNoise (noiseRng, noiseLow, noisePrev, noiseFilter, filtered, colour, level,
                                   buses.filter1Left.data(), buses.filter1Right.data(), len);
        }
    }
}

void Voice::filterBuses (const Snapshot& snapshot, const std::array<FilterSlot::Settings, 2>& settings, Buses& buses,
                         int len) noexcept
{
    // Filter FM follows the source oscillator's mean output of this chunk, one chunk late.
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& slot = snapshot.filter[i];
        float mean = 0.0f;
        // Source 0 or an out-of-range value leaves the mean at 0, and FilterRouting::fmFactor gets
        // that 0.
        if (slot.oscFmSource >= 1 && slot.oscFmSource <= 3)
        {
            const auto& mono = buses.oscMono[(size_t) slot.oscFmSource - 1];
            float sum = 0.0f;
            for (int j = 0; j < len; ++j)
                sum += mono[(size_t) j];
            mean = sum / (float) len;
        }
        filterFm[i] = FilterRouting::fmFactor (slot.oscFmSource, slot.oscFmAmt, mean);
    }

    // The direct bus is both an input and the output: the filtered buses are added onto it in place.
    const FilterRouting::Buses routed {
        buses.filter1Left.data(),  buses.filter1Right.data(), buses.filter2Left.data(),
        buses.filter2Right.data(), buses.directLeft.data(),   buses.directRight.data()
    };
    // The routing writes its result onto the direct bus, which the caller then takes as the voice
    // output.
    FilterRouting::process (snapshot.fltRouting, snapshot.fltBalance, filter[0], settings[0], filter[1], settings[1],
                            routed, buses.directLeft.data(), buses.directRight.data(), len);
}

float Voice::output (const Snapshot& snapshot, const ModMatrix::Sums& sums, float* voiceLeft, float* voiceRight,
                     float* left, float* right, int len) noexcept
{
    // Returns the gain before stepping it down, and never below 0. With fadeGain 1 and fadeStep
    // 0.25, the samples get 1, 0.75, 0.5, 0.25, then 0 from there on. Outside a steal fade it
    // returns 1 and leaves fadeGain alone.
    const auto fadeGainStep = [this]
    {
        if (! stealFading)
            return 1.0f;
        const auto g = std::max (fadeGain, 0.0f);
        fadeGain -= fadeStep;
        return g;
    };

    // Without drive, envelope and fade gain go straight onto the mix. No peak is measured, so 0 is
    // returned.
    if (! snapshot.drive.on)
    {
        for (int j = 0; j < len; ++j)
        {
            const auto e = env[0].processSample() * ampVelScale;
            const auto g = e * fadeGainStep();
            left[j] += voiceLeft[j] * g;
            right[j] += voiceRight[j] * g;
        }
        return 0.0f;
    }

    // The drive hears the note's actual level, so the envelope goes in before it.
    double energyIn = 0.0;
    // drivePeak only grows here: it keeps the largest input sample level across chunks.
    auto peakIn = drivePeak;
    for (int j = 0; j < len; ++j)
    {
        const auto e = env[0].processSample() * ampVelScale;
        voiceLeft[j] *= e;
        voiceRight[j] *= e;
        peakIn = std::max ({ peakIn, std::abs (voiceLeft[j]), std::abs (voiceRight[j]) });
        energyIn += (double) voiceLeft[j] * voiceLeft[j] + (double) voiceRight[j] * voiceRight[j];
    }
    drivePeak = peakIn;
    // Input and output energies accumulate separately across chunks, before and after the drive,
    // so both cover the same samples.
    driveEnergyIn += energyIn;

    const auto settings = ModMatrix::driveSettings (snapshot.drive, sums);
    drive.process (voiceLeft, voiceRight, len, settings, snapshot.quality);

    double energyOut = 0.0;
    for (int j = 0; j < len; ++j)
        energyOut += (double) voiceLeft[j] * voiceLeft[j] + (double) voiceRight[j] * voiceRight[j];
    driveEnergyOut += energyOut;

    float peak = 0.0f;
    // Only during a steal fade or a drive tail is the output peak measured and returned, and the
    // fade gain applied.
    if (stealFading || driveTail)
    {
        for (int j = 0; j < len; ++j)
        {
            peak = std::max ({ peak, std::abs (voiceLeft[j]), std::abs (voiceRight[j]) });
            const auto g = fadeGainStep();
            left[j] += voiceLeft[j] * g;
            right[j] += voiceRight[j] * g;
        }
        return peak;
    }

    // The normal path adds at full gain and returns the peak still at 0.
    for (int j = 0; j < len; ++j)
    {
        left[j] += voiceLeft[j];
        right[j] += voiceRight[j];
    }
    return peak;
}
} // namespace vesk
