// Voice: note start, the control-chunk loop, glide, drift, pitch and the end of a voice.
#include "engine/Voice.h"
#include "sources/SeedHash.h"
#include "sources/Tuning.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
// Salts of the note's random streams: their bytes, least significant first, form the middle hash word.
constexpr std::uint64_t randomSalt = 0x5A4D;  // 4D 5A
constexpr std::uint64_t driftSalt = 0x0D21F7; // F7 21 0D
constexpr std::uint64_t noiseSalt = 0x04015E; // 5E 01 04
constexpr std::uint64_t lfoSalt = 0x01F0;     // F0 01, and F0+i 01 for LFO i
constexpr std::uint64_t filter2Salt = 0x02;   // 02

// Every random stream of a note is seeded by hashing the note's hash with its own salt, so the
// streams differ from one another while the same voice, note and seed give the same streams on
// every note-on.
std::uint64_t derive (std::uint64_t x, std::uint64_t salt) noexcept { return hashSeed (x, salt, 0); }

// Takes only the first draw of a fresh generator; noteOn uses it for randomValue, scaling it by 2
// and subtracting 1.
float firstUniform (std::uint64_t seed) noexcept { return SplitMix64 { seed }.nextUniform(); }
} // namespace

Voice::Voice() = default;

// Must run before any note, since renderChunk divides by sampleRate. Every wavetable oscillator
// starts on the shared saw, and the analog oscillators and the sub share the analog tables; reset
// keeps these pointers and each envelope's rate.
void Voice::prepare (double newSampleRate, const Wavetable* initSaw, const AnalogTables* analogTables)
{
    sampleRate = newSampleRate;
    for (auto& e : env)
        e.sampleRate = newSampleRate;
    for (auto& osc : wavetableOsc)
        osc.table = initSaw;
    for (auto& osc : analogOsc)
        osc.tables = analogTables;
    AnalogOsc::prepareKernel();
    subTables = analogTables;
    for (auto& slot : filter)
        slot.prepare();
    drive.prepare (newSampleRate);
}

// A note continues the running sound when the amp envelope is still busy and either keepState or
// monoClean is set. Oscillator phases, drift, LFOs and the sub phase then carry over, while the
// random value and the noise stream are redrawn on every call. Only retrigger restarts the
// envelopes and the note clock.
void Voice::noteOn (int noteNumber, float noteVelocity, std::uint64_t counter, int voiceIndex, std::uint64_t seed,
                    bool retrigger, const Snapshot& snapshot, int midiChannel, bool keepState) noexcept
{
    isPristine = false;
    note = noteNumber;
    channel = midiChannel;
    velocity = noteVelocity;
    releaseVelocity = 0.5f;
    polyPressure = mpePressure = slide = lift = noteBend = 0.0f;
    startCounter = counter;
    sustained = sostenutoHeld = stealFading = false;
    const auto wasInTail = driveTail;
    driveTail = false;
    fadeGain = 1.0f;

    const auto active = ! env[0].isIdle();
    const auto continuing = active && (keepState || snapshot.monoClean);

    // The display id changes only for a voice that was silent, so a legato or kept note stays the
    // same entry; the counter is cut to 32 bits.
    if (! active && ! keepState)
        displayId = (std::int32_t) (std::uint32_t) counter;
    displayNote = (std::uint8_t) std::clamp (note, 0, 127);
    if (retrigger)
        noteStarted = true;

    // A tail blends into the new note, so only a silent voice starts its drive from rest.
    if (! active && ! wasInTail)
        drive.reset();

    // Without retrigger, the pitch sweep replays only when pEnvLegato is set.
    if (retrigger || snapshot.pEnvLegato)
        pitchEnvTime = 0.0;
    if (retrigger)
        noteTime = 0.0;

    // Voice index, note and seed together pick the streams, so two voices playing the same note
    // still differ.
    const auto h = hashSeed ((std::uint64_t) (std::int64_t) voiceIndex, (std::uint64_t) (std::int64_t) note, seed);
    randomValue = 2.0f * firstUniform (derive (h, randomSalt)) - 1.0f;
    if (! continuing)
    {
        SplitMix64 drift { derive (h, driftSalt) };
        // The fixed offset falls within ±3; it is later scaled by driftVariance and divided by
        // 100, so it acts in cents.
        driftOffset = (2.0f * drift.nextUniform() - 1.0f) * 3.0f;
        driftRng = drift.state;
        driftWalk = driftTarget = 0.0f;
        // The walk draws its first target in the note's first chunk, as on a fresh voice, so a note starts
        // the same whatever the previous note on this voice left behind.
        driftCountdown = 0;
        for (size_t k = 0; k < 3; ++k)
        {
            const auto& osc = snapshot.osc[k];
            // The wavetable and analog oscillators of slot k get the same seed, derived with salt
            // k.
            wavetableOsc[k].noteOn (osc.retrig, derive (h, k));
            analogOsc[k].noteOn (osc.retrig, derive (h, k));
            sampleState[k].start ((double) osc.smpStart);
        }
        subPhase = 0.0;
    }

    noiseRng = derive (h, noiseSalt);
    noiseLow = 0.0f;
    noisePrev = 0.0f;
    noiseFilter.s1 = noiseFilter.s2 = 0.0f;

    if (! continuing)
    {
        const auto seconds = (double) snapshot.sampleTime / sampleRate;
        for (size_t i = 0; i < lfo.size(); ++i)
            lfo[i].start (snapshot.lfo[i], snapshot.bpm, seconds, derive (derive (h, lfoSalt + i), lfoSalt));
    }

    if (retrigger)
    {
        for (size_t e = 0; e < env.size(); ++e)
        {
            env[e].setSettings (snapshot.env[e]);
            env[e].start();
        }
        if (! continuing)
        {
            filter[0].reset (h);
            // The second filter gets its own derived seed, so the two slots never start from the
            // same stream.
            filter[1].reset (derive (h, filter2Salt));
            smoothCutoff = { -1.0f, -1.0f };
            smoothReso = { -1.0f, -1.0f };
            // The previous note's filter FM would otherwise bend the first chunk of this one.
            filterFm = { 1.0f, 1.0f };
        }
    }
}

// Only starts each envelope's release; the voice keeps rendering until renderChunk finds the amp
// envelope idle.
void Voice::release() noexcept
{
    for (auto& e : env)
        e.noteOff();
}

// Ends the voice at once, with no drive tail and no fade.
void Voice::kill() noexcept
{
    for (auto& e : env)
        e.kill();
    note = -1;
    stealFading = false;
    driveTail = false;
    fadeGain = 1.0f;
}

// Restores a fresh voice without needing prepare again. noteOn clears isPristine, so after the
// first reset this is a no-op until the voice plays.
void Voice::reset() noexcept
{
    // Clearing a voice touches its comb lines, 64 KiB; most voices of an instrument never played.
    if (isPristine)
        return;
    isPristine = true;
    for (auto& osc : wavetableOsc)
    {
        const auto* table = osc.table;
        osc = WavetableOsc {};
        osc.table = table;
    }
    for (auto& osc : analogOsc)
    {
        const auto* tables = osc.tables;
        osc = AnalogOsc {};
        osc.tables = tables;
    }
    sampleState = {};
    subPhase = 0.0;
    noiseRng = 1;
    noiseLow = noisePrev = 0.0f;
    noiseFilter = {};
    for (auto& slot : filter)
        slot.reset (0);
    for (auto& e : env)
    {
        const auto rate = e.sampleRate;
        e = Envelope {};
        e.sampleRate = rate;
    }
    lfo = {};
    randomValue = 0.0f;
    driftRng = 1;
    driftOffset = driftWalk = driftTarget = 0.0f;
    driftCountdown = 0;
    filterFm = { 1.0f, 1.0f };
    drive.reset();
    // These times lie far past any decay, so pitchEnvelopeOffset returns 0 until a retrigger sets
    // them back to 0.
    pitchEnvTime = noteTime = 1.0e9;
    stealFading = driveTail = false;
    displayId = 0;
    displayNote = 0;
    chordGlided = noteStarted = false;
    shownPitch = glideShownFrom = 60.0f;
    ampVelScale = 1.0f;
    drivePeak = 0.0f;
    driveEnergyIn = driveEnergyOut = 0.0;
    tailCountdown = 0;
    fadeGain = 1.0f;
    fadeStep = 0.0f;
    glideSeconds = 0.0;
    timedGlide = 0;
    glideStartPitch = 60.0;
    glideElapsed = 0.0;
    glideDuration = 1.0;
    note = -1;
    channel = 1;
    velocity = 0.8f;
    releaseVelocity = 0.5f;
    polyPressure = mpePressure = slide = lift = noteBend = 0.0f;
    startCounter = 0;
    sustained = sostenutoHeld = false;
    smoothCutoff = { -1.0f, -1.0f };
    smoothReso = { -1.0f, -1.0f };
    pitch = targetPitch = 60.0;
    glideRate = 0.0;
}

// Unlike kill, leaves the envelopes as they are.
void Voice::finish() noexcept
{
    note = -1;
    driveTail = false;
}

double Voice::tuningOffset (const Tuning* tuning, int noteNumber, int midiChannel) noexcept
{
    // A connected MTS-ESP master's retuning of the note (on its 0-based channel) wins over the local
    // table; without either the offset is 0.
    return tuning != nullptr ? tuning->noteOffsetSemitones (noteNumber, midiChannel - 1) : 0.0;
}

// Modulation, glide and drift are computed once per chunk of chunkLength samples. If a chunk ends
// the voice, the rest of the buffer is not written.
void Voice::render (float* left, float* right, int n, const Snapshot& snapshot) noexcept
{
    if (n < 1 || ! isActive())
        return;

    // A tail only rings through the drive: with the drive switched off there is nothing left to hear.
    if (driveTail && ! snapshot.drive.on)
    {
        finish();
        return;
    }

    for (size_t e = 0; e < env.size(); ++e)
        env[e].setSettings (snapshot.env[e]);
    // A velocity of 1 keeps full level. At velocity 0.5 with envVel 1 the scale is 0.5; with
    // envVel 0 velocity has no effect.
    ampVelScale = 1.0f - (1.0f - velocity) * snapshot.envVel[0];

    for (int start = 0; start < n; start += chunkLength)
        if (! renderChunk (left + start, right + start, std::min (chunkLength, n - start), snapshot))
            return;
}

bool Voice::renderChunk (float* left, float* right, int len, const Snapshot& snapshot) noexcept
{
    // Glide and drift move one step per chunk, so their speeds are set per chunk and not per
    // sample.
    glideStep (snapshot);
    driftStep();

    // Envelopes 2 to 4 step per sample to keep their timing; the matrix sees their end-of-chunk values.
    for (size_t e = 1; e < env.size(); ++e)
        env[e].advance (len);

    ModMatrix::Sources sources;
    fillSources (snapshot, sources);
    ModMatrix::Sums sums;
    ModMatrix::evaluate (snapshot.routes, snapshot.modDepth, sources, sums);

    for (size_t i = 0; i < lfo.size(); ++i)
        lfo[i].step (snapshot.lfo[i], snapshot.bpm, sums[modtarget::lfoRateBase + (int) i], len, sampleRate);

    const auto driftAmount = std::clamp (snapshot.drift + sums[modtarget::drift], 0.0f, 1.0f);
    // The result is in cents: the fixed offset scaled by variance, plus the walk scaled by amount.
    // With variance 1, offset 2, amount 0.5 and walk 4 it is 2 + 2 = 4 cents.
    const auto dc = (double) snapshot.driftVariance * driftOffset + (double) driftAmount * driftWalk;

    // This replaces the unmodulated settings that render applied, now with this chunk's
    // modulation.
    for (size_t e = 0; e < env.size(); ++e)
        env[e].setSettings (ModMatrix::envSettings (snapshot.env[e], sums, (int) e));

    const auto pitchEnvelope = pitchEnvelopeOffset (snapshot, sums);
    const auto seconds = (double) len / sampleRate;
    pitchEnvTime += seconds;
    noteTime += seconds;

    // The result is in semitones, and masterTune plus drift are in cents, hence the division by
    // 100. A pitch of 69 with every other term 0 gives 440 Hz at 429.
    const auto voicePitch = (double) noteBend + (pitch + pitchEnvelope + (double) snapshot.bendSemis) +
                            tuningOffset (snapshot.tuning, note, channel) + ((double) snapshot.masterTune + dc) / 100.0;
    const auto noteHz = 440.0 * std::exp2 ((voicePitch - 69.0) / 12.0);
    shownPitch = (float) voicePitch;

    std::array<FilterSlot::Settings, 2> filterSettings;
    updateFilters (snapshot, sums, dc, noteHz, filterSettings);

    Buses buses;
    renderSources (snapshot, sums, voicePitch, noteHz, dc, buses, len);
    filterBuses (snapshot, filterSettings, buses, len);
    const auto peak = output (snapshot, sums, buses.directLeft.data(), buses.directRight.data(), left, right, len);

    if (snapshot.drive.on && driveTail)
    {
        tailCountdown -= len;
        // A tail ends once the voice's output peak drops below the floor or its time runs out.
        if (peak < driveTailFloor || tailCountdown <= 0)
        {
            finish();
            return false;
        }
    }

    if (stealFading && fadeGain <= 0.0f)
    {
        kill();
        return false;
    }

    if (! env[0].isIdle())
        return true;

    // When the amp envelope ends with the drive on, the voice rings on as a tail for
    // driveTailSeconds. Its note is cleared while it rings.
    if (snapshot.drive.on && ! stealFading && ! driveTail)
    {
        driveTail = true;
        tailCountdown = (int) (sampleRate * driveTailSeconds);
        note = -1;
        return true;
    }
    if (snapshot.drive.on && driveTail)
        return true;

    finish();
    return false;
}

// There are three glide modes, tried in order: a timed glide, a curved glide when glideCurve is 1,
// and a linear glide by glideRate per chunk.
void Voice::glideStep (const Snapshot& snapshot) noexcept
{
    if (timedGlide != 0)
    {
        // A timed glide counts whole chunks, whatever the length of this one.
        glideElapsed += (double) chunkLength / sampleRate;
        const auto x = glideElapsed / glideDuration;
        if (x >= 1.0)
        {
            pitch = targetPitch;
            timedGlide = 0;
        }
        else
        {
            // The shape rises as 1 − e^(−4x). At half the duration, x = 0.5 gives s ≈ 0.865.
            const auto s = x < 0.0 ? 0.0 : 1.0 - std::exp (-4.0 * std::min (x, 1.0));
            pitch = glideStartPitch + (targetPitch - glideStartPitch) * s / shapeNorm;
        }
    }
    else if (snapshot.glideCurve == 1 && glideSeconds > 0.0 && std::abs (targetPitch - pitch) > 1.0e-9)
    {
        // e^-4 per glide time, as the timed glide, in one step per chunk: 128 = 4 × 32.
        const auto k = std::exp (-128.0 / (glideSeconds * sampleRate));
        // At 48 kHz with a 0.1 s glide, k = e^(−0.0267) ≈ 0.974, so each chunk closes about 2.6%
        // of the remaining gap. The pitch snaps to the target once it is within 0.001 semitone.
        const auto q = pitch + (targetPitch - pitch) * (1.0 - k);
        pitch = std::abs (targetPitch - q) < 0.001 ? targetPitch : q;
        // Zeroing the rate keeps the linear mode from taking over later with a stale step.
        glideRate = 0.0;
    }
    else if (glideRate != 0.0)
    {
        pitch += glideRate;
        // The comparison follows the glide's direction, so an overshoot lands exactly on the
        // target.
        if ((glideRate > 0.0 && pitch >= targetPitch) || (glideRate < 0.0 && pitch <= targetPitch))
        {
            pitch = targetPitch;
            glideRate = 0.0;
        }
    }
}

void Voice::driftStep() noexcept
{
    // The check reads the count before it is decremented. A new note sets it to 0, so the first
    // chunk draws at once. At 48 kHz the count resets to 136, giving a new draw every 136 chunks;
    // with 32-sample chunks that is 4352 samples, about 90.7 ms.
    if (driftCountdown-- < 2)
    {
        // A new target about every 90 ms.
        driftCountdown = (int) ((double) (float) (sampleRate * 0.03125) * 0.09) + 1;
        SplitMix64 generator { driftRng };
        // Targets fall within ±6 cents before driftAmount scales them.
        driftTarget = (2.0f * generator.nextUniform() - 1.0f) * 6.0f;
        driftRng = generator.state;
    }
    // The walk moves 2% of the way to its target each chunk, so it glides between targets instead
    // of jumping.
    driftWalk += (driftTarget - driftWalk) * 0.02f;
}

double Voice::pitchEnvelopeOffset (const Snapshot& snapshot, const ModMatrix::Sums& sums) const noexcept
{
    // The amount is in semitones: a full modulation sum adds 48.
    const auto amount = (double) snapshot.pEnvAmt + 48.0 * (double) sums[modtarget::pEnvAmt];
    if (amount == 0.0 || pitchEnvTime >= (double) snapshot.pEnvDecay)
        return 0.0;
    const auto x = pitchEnvTime / std::max ((double) snapshot.pEnvDecay, 0.0001);
    // The sweep falls from the full amount to 0 at pEnvDecay. With curve 0 it is linear, so 12
    // semitones at the halfway point gives 6. With curve 1 the exponent is 7, giving 12 × 0.5⁷ ≈
    // 0.094.
    return amount * std::pow (1.0 - x, 6.0 * (double) snapshot.pEnvCurve + 1.0);
}
} // namespace vesk
