// Engine object, block processing and the per-block settings.
#include "engine/VeskEngine.h"
#include "sources/SeedHash.h"
#include "sources/WavetableFactory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vesk
{
namespace
{
// A relaxed load: each parameter is read on its own, with no ordering against the other
// parameters.
float copyOf (ParameterValue value) noexcept { return value->load (std::memory_order_relaxed); }
// Parameters that hold an index.
int indexOf (ParameterValue value) noexcept
{
    // Truncation toward zero; a value outside int range cannot come from the parameter layout.
    return (int) copyOf (value);
}
// A switch counts as on above half way.
bool switchOf (ParameterValue value) noexcept { return copyOf (value) > 0.5f; }

// Where the chaos walk starts after preparation: its generator state and its first target.
constexpr std::uint64_t chaosStartState = 0x1BB1F79DA4D5A6FAull;
// prepare and reset both restore this target together with chaosStartState, so the walk runs the
// same course after each of them.
constexpr float chaosFirstTarget = 0.8466707f;

// Monotonic seconds, used to time each block for the governor.
double steadySeconds() noexcept
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// The sample store shares the block counters that publishRoutes also uses.
VeskEngine::VeskEngine()
{
    sampleStore.counters = { &blocksStarted, &blocksCompleted };
    // The clock is held as a function value, so process and the governor read time through
    // clockSeconds.
    clockSeconds = steadySeconds;
}

VeskEngine::~VeskEngine() = default;

// Until bind succeeds, process returns silence.
void VeskEngine::bind (juce::AudioProcessorValueTreeState& tree)
{
    // The tuning object gets the same started and completed block counters as the sample store.
    tuning.counters = { &blocksStarted, &blocksCompleted };
    // A parameter tree without every id leaves the engine unbound and silent rather than reading
    // through a missing address.
    bound = parameters.bind (tree);
}

// Voices get their rate and shared tables before the voice manager is prepared.
void VeskEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = maximumBlockSize;

    for (auto& voice : voiceManager.voices)
        voice.prepare (sampleRate, &initSaw, &analogTables);
    voiceManager.prepare (sampleRate);

    // The walk restarts towards a fixed first target; its countdown carries over.
    chaosState = chaosStartState;
    // The chaos countdown is not reset here, unlike in reset.
    chaosValue = 0.0f;
    chaosTarget = chaosFirstTarget;

    // Once per engine; the tuning deregisters the client when it is destroyed.
    tuning.registerMtsClient();
    arp.prepare (sampleRate);
    // Effects are sized for the host's largest block; runEffects still splits any larger buffer
    // into chunks.
    fx.prepare (sampleRate, blockSize);
    samplePosition = 0;
    // process stays silent until this is set.
    prepared = true;
}

// Returns every voice, the arp, the chaos walk, the governor and the effects to their starting
// state; the walk also restarts its countdown, so a new target is drawn on the next block.
void VeskEngine::reset() noexcept
{
    voiceManager.resetAll();
    arp.reset();
    chaosState = chaosStartState;
    chaosValue = 0.0f;
    chaosTarget = chaosFirstTarget;
    chaosCountdown = 0;
    samplePosition = 0;
    governorLevel.store (0, std::memory_order_relaxed);
    smoothedLoad = 0.0f;
    calmBlocks = 0;
    peakVoiceLevel.store (0.0f, std::memory_order_relaxed);
    fx.reset();
}

// The countdown runs in samples, and a new target is drawn every 2 seconds. Each block then moves
// the value by k = 8n / (countdown + n) of the remaining distance. Example: at 48 kHz with
// 512-sample blocks, the first block after a draw uses 4096 / 96512 ≈ 0.042. k reaches 1, landing
// on the target, once the countdown falls to 7n or less.
void VeskEngine::advanceChaos (int n) noexcept
{
    chaosCountdown -= n;
    if (chaosCountdown <= 0)
    {
        chaosCountdown = (int) (2.0 * sampleRate);
        // One SplitMix64 step; its uniform draw uses only the top 24 bits.
        SplitMix64 walk { chaosState };
        // The uniform draw u is mapped to a target of 2u - 1.
        chaosTarget = 2.0f * walk.nextUniform() - 1.0f;
        chaosState = walk.state;
    }
    const auto k = std::min (1.0f, 8.0f * (float) n / (float) (chaosCountdown + n));
    chaosValue += k * (chaosTarget - chaosValue);
}

// Copies every voice parameter once per block, so all voices and all segments of a block see the
// same values.
void VeskEngine::fillVoiceSnapshot (Voice::Snapshot& s) const noexcept
{
    const auto& p = parameters;
    for (size_t n = 0; n < 3; ++n)
    {
        const auto& op = p.osc[n];
        auto& o = s.osc[n];
        o.on = switchOf (op.on);
        o.engine = indexOf (op.engine);
        o.level = copyOf (op.level);
        o.pan = copyOf (op.pan);
        // Pitch offset in semitones. Example: oct 1, semi -2 and fine 50 give 12 - 2 + 0.5 = 10.5.
        o.pitch = copyOf (op.oct) * 12.0f + copyOf (op.semi) + copyOf (op.fine) * 0.01f;
        o.retrig = indexOf (op.retrig);
        o.uniCount = indexOf (op.uniCount);
        o.uniDetune = copyOf (op.uniDetune);
        o.uniCurve = indexOf (op.uniCurve);
        o.uniSpread = copyOf (op.uniSpread);
        o.uniBlend = copyOf (op.uniBlend);
        o.uniSpreadMode = indexOf (op.uniSpreadMode);
        o.uniStack = indexOf (op.uniStack);
        o.wtPos = copyOf (op.wtPos);
        o.phase = copyOf (op.phase);
        o.wtWarpMode = indexOf (op.wtWarpMode);
        o.wtWarpAmt = copyOf (op.wtWarpAmt);
        o.syncOn = switchOf (op.syncOn);
        o.anaShape = copyOf (op.anaShape);
        o.anaPw = copyOf (op.anaPw);
        o.anaSync = copyOf (op.anaSync);
        o.smpStart = copyOf (op.smpStart);
        o.smpReverse = switchOf (op.smpReverse);
        o.smpLoop = indexOf (op.smpLoop);
        o.smpXfade = copyOf (op.smpXfade);
        o.fmSource = indexOf (op.fmSource);
        o.fmAmt = copyOf (op.fmAmt);
        o.ringOn = switchOf (op.ringOn);
        o.route = indexOf (op.route);
        // The acquire load pairs with the release store in setSlotTable, so a published table's
        // contents are fully visible to the voices.
        o.table = slotTables[n].load (std::memory_order_acquire);
        o.sample = sampleStore.sample ((int) n);
    }

    s.subOn = switchOf (p.subOn);
    s.subLevel = copyOf (p.subLevel);
    s.subWave = indexOf (p.subWave);
    // The stored index is offset by one.
    s.subOct = indexOf (p.subOct) + 1;
    s.noiseOn = switchOf (p.noiseOn);
    s.noiseLevel = copyOf (p.noiseLevel);
    s.noiseColor = copyOf (p.noiseColor);
    s.noiseFiltType = indexOf (p.noiseFiltType);
    s.noiseFiltFreq = copyOf (p.noiseFiltFreq);
    s.noiseKeytrack = switchOf (p.noiseKeytrack);

    // The filters use the inverse of the legacy flag.
    const auto modern = ! engineLegacy.load (std::memory_order_relaxed);
    for (size_t n = 0; n < 2; ++n)
    {
        const auto& fp = p.filter[n];
        auto& f = s.filter[n];
        f.on = switchOf (fp.on);
        f.model = indexOf (fp.model);
        f.cutoff = copyOf (fp.cutoff);
        f.reso = copyOf (fp.reso);
        f.drive = copyOf (fp.drive);
        f.morph = copyOf (fp.morph);
        f.slope = switchOf (fp.slope);
        f.keytrack = copyOf (fp.keytrack);
        f.mix = copyOf (fp.mix);
        f.oscFmSource = indexOf (fp.oscFmSource);
        f.oscFmAmt = copyOf (fp.oscFmAmt);
        f.glassModes = indexOf (fp.glassModes);
        f.glassMaterial = copyOf (fp.glassMaterial);
        f.glassSize = copyOf (fp.glassSize);
        f.glassPos = copyOf (fp.glassPos);
        f.glassDamp = copyOf (fp.glassDamp);
        f.glassShimmer = copyOf (fp.glassShimmer);
        f.glassKeytrack = switchOf (fp.glassKeytrack);
        f.modern = modern;
        // The resonator mix is the filter mix; no separate parameter is read.
        f.glassMix = f.mix;
    }
    s.fltRouting = indexOf (p.fltRouting);
    s.fltBalance = copyOf (p.fltBalance);

    for (size_t n = 0; n < 4; ++n)
    {
        const auto& ep = p.env[n];
        auto& e = s.env[n];
        e.delay = copyOf (ep.delay);
        e.attack = copyOf (ep.attack);
        e.hold = copyOf (ep.hold);
        e.decay = copyOf (ep.decay);
        e.sustain = copyOf (ep.sustain);
        e.release = copyOf (ep.release);
        e.attCurve = copyOf (ep.attCurve);
        e.decCurve = copyOf (ep.decCurve);
        e.relCurve = copyOf (ep.relCurve);
        e.loop = switchOf (ep.loop);
        s.envVel[n] = copyOf (ep.vel);
    }

    // At 48 kHz, or for sounds marked engine10Legacy, the coefficient -1 is passed instead of a
    // computed one.
    const auto legacySmoothing = engine10Legacy.load (std::memory_order_relaxed) || sampleRate == 48000.0;
    for (size_t n = 0; n < 4; ++n)
    {
        const auto& lp = p.lfo[n];
        auto& l = s.lfo[n];
        l.rateHz = copyOf (lp.rateHz);
        l.sync = switchOf (lp.sync);
        l.rateSync = indexOf (lp.rateSync);
        l.phase = copyOf (lp.phase);
        l.shape = indexOf (lp.shape);
        l.oneShot = switchOf (lp.oneShot);
        l.perVoice = switchOf (lp.perVoice);
        l.smooth = copyOf (lp.smooth);
        l.stereoPhase = copyOf (lp.stereoPhase);
        // The smoothing decays as fast per second at every sample rate as it does at 48 kHz.
        const auto limited = std::clamp ((double) l.smooth, 0.0, 0.95);
        // 1 - smooth^(48000 / rate) keeps the decay per second the same as one step at 48 kHz.
        // Example: smooth 0.5 at 96 kHz gives 1 - 0.5^0.5 ≈ 0.293, and two such steps keep 0.5 of
        // the gap, as one step at 48 kHz does. The clamp at 0.95 keeps the smoothing from
        // freezing.
        l.smoothCoef = legacySmoothing ? -1.0f : (float) (1.0 - std::pow (limited, 48000.0 / sampleRate));
    }

    s.drift = copyOf (p.drift);
    s.driftVariance = copyOf (p.driftVariance);
    s.masterTune = copyOf (p.masterTune);
    // Voices read whichever of the two route copies publishRoutes last made current.
    s.routes = &routeTables[(size_t) (publishedRouteIndex.load() & 1)];
    for (size_t n = 0; n < s.modDepth.size(); ++n)
        s.modDepth[n] = copyOf (p.modDepth[n]);
    for (size_t n = 0; n < 4; ++n)
        s.macro[n] = copyOf (p.macro[n]);
    // The value advanceChaos set at the start of this block.
    s.chaos = chaosValue;
    s.tuning = &tuning;

    s.drive.on = switchOf (p.drvOn);
    s.drive.type = indexOf (p.drvType);
    s.drive.drive = copyOf (p.drvDrive);
    s.drive.bias = copyOf (p.drvBias);
    s.drive.tone = copyOf (p.drvTone);
    s.drive.lowKeep = copyOf (p.drvLowKeep);
    s.drive.mix = copyOf (p.drvMix);
    s.drive.outGain = copyOf (p.drvOutGain);
    s.pEnvAmt = copyOf (p.pEnvAmt);
    s.pEnvDecay = copyOf (p.pEnvDecay);
    s.pEnvCurve = copyOf (p.pEnvCurve);
    s.pEnvLegato = switchOf (p.pEnvLegato);
    s.glideCurve = indexOf (p.glideCurve);
    s.monoClean = switchOf (p.monoClean);
    s.engine10Legacy = engine10Legacy.load (std::memory_order_relaxed);
    for (size_t n = 0; n < 4; ++n)
        s.lfoFade[n] = copyOf (p.lfoFade[n]);
}

// Settings for note dispatch rather than sound: polyphony, glide, bend and MPE.
void VeskEngine::fillGlobals (VoiceManager::Globals& g) const noexcept
{
    const auto& p = parameters;
    g.polyMax = indexOf (p.polyMax);
    g.voiceMode = indexOf (p.voiceMode);
    g.glideTime = copyOf (p.glideTime);
    g.glideMode = indexOf (p.glideMode);
    g.glideLegato = switchOf (p.glideLegato);
    g.bendRange = copyOf (p.bendRange);
    g.mpeMode = indexOf (p.mpeEnable);
    g.polyGlide = switchOf (p.polyGlide);
    // Fade stealing and the chord glide version follow the legacy flags rather than parameters.
    g.fadeSteal = ! engineLegacy.load (std::memory_order_relaxed);
    g.chordGlideVersion = chordGlideLegacy.load (std::memory_order_relaxed) ? 0 : 1;
}

// A negative stored order leaves that order entry as the Settings default.
void VeskEngine::fillFxSettings (FxRack::Settings& r, int quality, double bpm) const noexcept
{
    const auto& p = parameters;
    for (size_t k = 0; k < 9; ++k)
    {
        r.enabled[k] = switchOf (p.fxOn[k]);
        const auto stored = fxOrder[k].load (std::memory_order_relaxed);
        if (stored >= 0)
            r.order[k] = stored;
    }
    r.softClip = switchOf (p.softClipOn);
    r.bpm = bpm;
    r.revSize = copyOf (p.revSize);
    r.revDecay = copyOf (p.revDecay);
    r.revDamp = copyOf (p.revDamp);
    r.revPreDelay = copyOf (p.revPreDelay);
    r.revShimmer = copyOf (p.revShimmer);
    r.revShimmerInt = indexOf (p.revShimmerInt);
    r.revWidth = copyOf (p.revWidth);
    r.revMix = copyOf (p.revMix);
    r.dlyTimeL = copyOf (p.dlyTimeL);
    r.dlyTimeR = copyOf (p.dlyTimeR);
    r.dlySync = switchOf (p.dlySync);
    r.dlyDivL = indexOf (p.dlyDivL);
    r.dlyDivR = indexOf (p.dlyDivR);
    r.dlyFeedback = copyOf (p.dlyFeedback);
    r.dlyPingPong = copyOf (p.dlyPingPong);
    r.dlyWow = copyOf (p.dlyWow);
    r.dlyDiffuse = copyOf (p.dlyDiffuse);
    r.dlyHp = copyOf (p.dlyHp);
    r.dlyLp = copyOf (p.dlyLp);
    r.dlyMix = copyOf (p.dlyMix);
    r.cmpMode = indexOf (p.cmpMode);
    r.cmpThreshold = copyOf (p.cmpThreshold);
    r.cmpRatio = copyOf (p.cmpRatio);
    r.cmpAttack = copyOf (p.cmpAttack);
    r.cmpRelease = copyOf (p.cmpRelease);
    r.cmpUpAmt = copyOf (p.cmpUpAmt);
    r.cmpDownAmt = copyOf (p.cmpDownAmt);
    r.cmpMix = copyOf (p.cmpMix);
    r.eqLowGain = copyOf (p.eqLowGain);
    r.eqMidGain = copyOf (p.eqMidGain);
    r.eqMidFreq = copyOf (p.eqMidFreq);
    r.eqHighGain = copyOf (p.eqHighGain);
    r.eqTilt = copyOf (p.eqTilt);
    r.satType = indexOf (p.satType);
    r.satDrive = copyOf (p.satDrive);
    r.satTone = copyOf (p.satTone);
    r.satMix = copyOf (p.satMix);
    r.choRate = copyOf (p.choRate);
    r.choDepth = copyOf (p.choDepth);
    r.choVoices = indexOf (p.choVoices);
    r.choMix = copyOf (p.choMix);
    r.phsRate = copyOf (p.phsRate);
    r.phsDepth = copyOf (p.phsDepth);
    r.phsStages = indexOf (p.phsStages);
    r.phsFeedback = copyOf (p.phsFeedback);
    r.phsMix = copyOf (p.phsMix);
    r.flgRate = copyOf (p.flgRate);
    r.flgDepth = copyOf (p.flgDepth);
    r.flgFeedback = copyOf (p.flgFeedback);
    r.flgMix = copyOf (p.flgMix);
    r.utlWidth = copyOf (p.utlWidth);
    r.utlPan = copyOf (p.utlPan);
    r.utlGain = copyOf (p.utlGain);
    r.utlDc = switchOf (p.utlDc);
    r.bassMonoHz = copyOf (p.bassMonoHz);
    r.clipOn = switchOf (p.clipOn);
    r.clipDrive = copyOf (p.clipDrive);
    r.clipSoft = copyOf (p.clipSoft);
    r.modern = ! engineLegacy.load (std::memory_order_relaxed);
    r.satMixLegacy = satMixLegacy.load (std::memory_order_relaxed);
    r.engine10Legacy = engine10Legacy.load (std::memory_order_relaxed);
    // Only 0 and 2 pass through; any other quality becomes 1.
    r.quality = (quality == 0 || quality == 2) ? quality : 1;
}

// Read once per block and handed to arp.run.
Arp::Settings VeskEngine::readArpSettings() const noexcept
{
    const auto& p = parameters;
    Arp::Settings a;
    a.on = switchOf (p.arpOn);
    a.mode = indexOf (p.arpMode);
    a.octaves = indexOf (p.arpOctaves);
    a.rateSync = indexOf (p.arpRateSync);
    a.gate = copyOf (p.arpGate);
    a.swing = copyOf (p.arpSwing);
    a.latch = switchOf (p.arpLatch);
    a.probability = copyOf (p.arpProb);
    return a;
}

// Offline rendering always gets the top quality. Governor level 1 caps quality at 1, and levels 2
// and 3 force 0.
int VeskEngine::effectiveQuality (bool isOffline) const noexcept
{
    if (isOffline)
        return 2;
    const auto q = indexOf (parameters.quality);
    const auto level = governorLevel.load (std::memory_order_relaxed);
    if (level <= 0)
        return q;
    if (level == 1)
        return std::min (q, 1);
    return 0;
}

// Only governor level 3 trims the voice count, to three quarters with a floor of 4. Example: 16
// gives 12, 5 gives max (4, 3) = 4, and 4 or fewer are left alone.
int VeskEngine::voiceLimit (int polyMax, bool isOffline) const noexcept
{
    if (isOffline || governorLevel.load (std::memory_order_relaxed) < 3 || polyMax <= 4)
        return polyMax;
    return std::max (4, 3 * polyMax / 4);
}

// Load is processing time over the block's playing time. Example: 8 ms for 512 samples at 48 kHz
// (10.67 ms) is 0.75. Above 0.85 smoothed load the level rises one step per block, up to 3. Below
// 0.5 it falls one step only after 3 seconds' worth of calm blocks, 281 at that block size.
// Anything in between restarts the calm count.
void VeskEngine::updateGovernor (double elapsedSeconds, int n, bool isOffline) noexcept
{
    if (isOffline || ! switchOf (parameters.governorOn))
    {
        governorLevel.store (0, std::memory_order_relaxed);
        return;
    }
    // An empty block says nothing about the load.
    if (n <= 0)
        return;

    const auto load = (float) (elapsedSeconds / std::max ((double) n / sampleRate, 1.0e-6));
    smoothedLoad = 0.9f * smoothedLoad + 0.1f * load;
    auto level = governorLevel.load (std::memory_order_relaxed);
    if (smoothedLoad > 0.85f && level < 3)
    {
        governorLevel.store (level + 1, std::memory_order_relaxed);
        calmBlocks = 0;
    }
    else if (smoothedLoad < 0.5f && level > 0)
    {
        if (calmBlocks >= (int) (3.0 * sampleRate / std::max (n, 1)))
        {
            governorLevel.store (level - 1, std::memory_order_relaxed);
            calmBlocks = 0;
        }
        else
            ++calmBlocks;
    }
    else
        calmBlocks = 0;
}

// A pending chord is committed before the controller values are copied, and every active voice
// adds its output into this slice of the buffer.
void VeskEngine::renderSegment (Voice::Snapshot& snapshot, juce::AudioBuffer<float>& buffer, int start,
                                int end) noexcept
{
    snapshot.sampleTime = samplePosition + (std::uint64_t) start;
    if (voiceManager.gathering)
        voiceManager.commitChord (snapshot);
    snapshot.bendSemis = voiceManager.bendSemis;
    snapshot.modWheel = voiceManager.modWheel;
    snapshot.pitchWheel = voiceManager.pitchWheel;
    snapshot.aftertouch = voiceManager.aftertouch;
    snapshot.heldKeys = voiceManager.heldCount;

    auto* left = buffer.getWritePointer (0) + start;
    auto* right = buffer.getWritePointer (1) + start;
    for (auto& voice : voiceManager.voices)
        if (voice.isActive())
            voice.render (left, right, end - start, snapshot);
    // The voice manager's clock advances by the segment length.
    voiceManager.clock += (std::uint64_t) (end - start);
}

// The effects never see more samples at once than their prepared maximum.
void VeskEngine::runEffects (juce::AudioBuffer<float>& buffer, const FxRack::Settings& settings) noexcept
{
    forEachChunk (buffer.getNumSamples(), fx.getMaximumBlockSize(),
                  [&] (int start, int length)
                  {
                      // A view onto the output buffer: no allocation, the data stays the host's.
                      chunkView.setDataToReferTo (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                                  length);
                      fx.processChunk (chunkView, settings);
                  });
}

// Clearing first means every early return outputs silence, and voices can add into the buffer.
void VeskEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, double bpm,
                          bool isOffline) noexcept
{
    buffer.clear();
    if (! prepared || ! bound || buffer.getNumChannels() < 2)
        return;
    // Resonators and envelopes decaying towards silence would otherwise fall into denormals.
    juce::ScopedNoDenormals noDenormals;

    const auto started = clockSeconds();
    // The index from this increment pairs with the blocksCompleted store at the end; publishRoutes
    // compares the two counters.
    const auto blockIndex = blocksStarted.fetch_add (1);
    const auto n = buffer.getNumSamples();
    // Runs before the snapshot so that s.chaos carries this block's value.
    advanceChaos (n);

    Voice::Snapshot snapshot;
    fillVoiceSnapshot (snapshot);
    snapshot.bpm = bpm;
    VoiceManager::Globals globals;
    fillGlobals (globals);
    // Quality and the voice limit use the governor level left by earlier blocks.
    snapshot.quality = effectiveQuality (isOffline);
    globals.polyMax = voiceLimit (globals.polyMax, isOffline);

    arp.run (midi, n, bpm, readArpSettings());

    int cursor = 0;
    for (const auto event : arp.events)
    {
        // Each event renders audio up to its clamped position, then is dispatched there. An event
        // at or before the cursor renders nothing first.
        const auto position = event.samplePosition < 0 ? 0 : std::min (event.samplePosition, n);
        if (position > cursor)
        {
            renderSegment (snapshot, buffer, cursor, position);
            cursor = position;
        }
        // Dispatch sees the event's own sample time rather than the start of the last segment.
        snapshot.sampleTime = samplePosition + (std::uint64_t) position;
        voiceManager.dispatch (event, globals, snapshot);
    }
    if (cursor < n)
        renderSegment (snapshot, buffer, cursor, n);
    // Advanced after the voices, so the next block continues the same timeline.
    samplePosition += (std::uint64_t) n;

    FxRack::Settings rack;
    // The effects use the same quality the voices rendered with.
    fillFxSettings (rack, snapshot.quality, bpm);
    runEffects (buffer, rack);

    publishDisplay (snapshot);
    // The timed span covers voices, effects and the display, not only the voices.
    updateGovernor (clockSeconds() - started, n, isOffline);
    // Stored last, so a block counts as completed only after it has stopped reading the route
    // tables.
    blocksCompleted.store (blockIndex + 1);
}

// Fills the next display frame with a rising sequence number, then publishes it.
void VeskEngine::publishDisplay (const Voice::Snapshot& snapshot) noexcept
{
    auto& frame = voiceDisplay.writeFrame();
    frame.sequence = ++displaySequence;
    frame.activeCount = 0;

    // Oscillator 1's unison of this block, the same in every entry.
    const auto unison = std::clamp (snapshot.osc[0].uniCount, 1, 255);
    // Detune is shown as 0 when there is only one unison voice.
    const auto unisonDetune = unison >= 2 ? snapshot.osc[0].uniDetune : 0.0f;

    float peak = 0.0f;
    for (size_t i = 0; i < voiceManager.voices.size(); ++i)
    {
        auto& voice = voiceManager.voices[i];
        auto& entry = frame.voices[i];
        entry.displayId = voice.displayId;
        entry.active = voice.isActive() ? 1 : 0;
        entry.displayNote = voice.displayNote;
        entry.chordGlided = voice.chordGlided ? 1 : 0;
        entry.noteStarted = voice.noteStarted ? 1 : 0;
        entry.pitch = voice.shownPitch;
        // While a voice is still gliding (target and pitch differ by more than 1e-6), the display
        // shows where the glide came from.
        entry.originPitch =
            std::abs (voice.targetPitch - voice.pitch) > 1.0e-6 ? voice.glideShownFrom : voice.shownPitch;
        entry.level = std::clamp (voice.env[0].value * voice.ampVelScale, 0.0f, 1.0f);
        // Ratio of drive output energy to input energy in decibels. Example: twice the energy
        // gives about +3.01 dB; an input energy of 1e-20 or less gives 0.
        entry.driveChangeDb = voice.driveEnergyIn > 1.0e-20
                                  ? (float) (10.0 * std::log10 ((voice.driveEnergyOut + 1.0e-30) / voice.driveEnergyIn))
                                  : 0.0f;
        entry.unison = (std::uint8_t) unison;
        entry.unisonDetune = unisonDetune;
        frame.activeCount += entry.active;

        // Peaks and energies are cleared after reading, so each frame covers one block only.
        peak = std::max (peak, voice.drivePeak);
        voice.drivePeak = 0.0f;
        voice.driveEnergyIn = voice.driveEnergyOut = 0.0;
        voice.noteStarted = false;
    }
    voiceDisplay.publish();
    peakVoiceLevel.store (peak, std::memory_order_relaxed);
}

// Two route copies alternate, so the audio thread never reads a copy while it is being filled.
// Example: if 100 blocks had started at the last publish, this waits until blocksCompleted reaches
// 100, that is until block 99 has finished.
void VeskEngine::publishRoutes (const RouteTable& table)
{
    // Every block that started before the last publish may still read the copy we are about to
    // refill; blocks complete in order on the one audio thread, so wait until the last of them did.
    while (blocksCompleted.load() < routesPublishedAtBlock)
        std::this_thread::yield();

    // The copy not currently published.
    const auto target = 1 - publishedRouteIndex.load();
    routeTables[(size_t) target] = table;
    // The index flips only after the copy is complete.
    publishedRouteIndex.store (target);
    routesPublishedAtBlock = blocksStarted.load();
}

// Slots 1..3 map to the table pointers 0..2; other slot numbers are ignored.
void VeskEngine::setSlotTable (int slot, const juce::String& tableName)
{
    if (slot < 1 || slot > 3)
        return;
    auto& published = slotTables[(size_t) slot - 1];

    if (WavetableFactory::has (tableName))
    {
        // Older sounds were made with the offset kept.
        const auto removeDc = WavetableFactory::removesDc (tableName) && ! engine10Legacy.load();
        // Cache lookup by name and offset handling, so each combination is built only once.
        // unique_ptr keeps each table's address stable when the vector grows, so a pointer already
        // handed to the voices stays valid.
        for (const auto& table : tableCache)
            if (table->name == tableName && table->dcRemoved == removeDc)
            {
                published.store (table.get(), std::memory_order_release);
                return;
            }
        tableCache.push_back (std::make_unique<Wavetable> (WavetableFactory::make (tableName, removeDc)));
        published.store (tableCache.back().get(), std::memory_order_release);
        return;
    }

    // An unknown name reuses the one fallback table, built from the first unknown name seen and
    // always with the offset kept.
    if (fallbackTable == nullptr)
        fallbackTable = std::make_unique<Wavetable> (WavetableFactory::make (tableName, false));
    published.store (fallbackTable.get(), std::memory_order_release);
}
} // namespace vesk
