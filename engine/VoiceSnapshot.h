// The per-block voice settings: every parameter a voice needs, copied once per block by the engine.
#pragma once

#include "engine/BassDrive.h"
#include "engine/FilterSlot.h"
#include "engine/mod/RouteTable.h"

#include <array>
#include <cstdint>

namespace vesk
{
// Declared only: the snapshot holds pointers to these and never their contents.
struct Wavetable;
struct SampleData;
class Tuning;

struct VoiceSnapshot
{
    struct OscSettings
    {
        bool on = false;
        // Other values match no branch in renderOscillators, so that oscillator renders nothing.
        int engine = 0; // 0 Wavetable, 1 Analog, 2 Sample
        float level = 0.75f;
        float pan = 0.0f;
        // For example, octave −1, semitone 7 and fine 50 cents give −12 + 7 + 0.5 = −4.5.
        float pitch = 0.0f; // semitones: octave × 12 + semitone + fine cents / 100
        int retrig = 0;     // 0 Free, 1 Retrig, 2 Random
        int uniCount = 1;
        float uniDetune = 12.0f;
        int uniCurve = 0;
        float uniSpread = 0.6f;
        float uniBlend = 0.7f;
        int uniSpreadMode = 0;
        int uniStack = 0;
        float wtPos = 0.0f;
        float phase = 0.0f;
        int wtWarpMode = 0;
        float wtWarpAmt = 0.0f;
        bool syncOn = false;
        float anaShape = 0.66f;
        float anaPw = 0.5f;
        float anaSync = 0.0f;
        float smpStart = 0.0f;
        bool smpReverse = false;
        int smpLoop = 0;
        float smpXfade = 0.1f;
        // One-based: 1..3 name an oscillator, and 0 means none. FM and ring modulation take only a
        // higher-numbered source than the target.
        int fmSource = 0;
        float fmAmt = 0.0f;
        bool ringOn = false;
        int route = 0; // 0 Filter 1, 1 Filter 2, 2 Both, 3 Direct
        // When null, the wavetable oscillator keeps whatever table it had.
        const Wavetable* table = nullptr;
        const SampleData* sample = nullptr;
    };

    struct EnvSettings
    {
        float delay = 0.0f;
        float attack = 0.005f;
        float hold = 0.0f;
        float decay = 0.6f;
        float sustain = 0.75f;
        float release = 0.12f;
        float attCurve = 0.0f;
        float decCurve = 0.0f;
        float relCurve = 0.0f;
        bool loop = false;
    };

    struct LfoSettings
    {
        float rateHz = 2.0f;
        bool sync = false;
        int rateSync = 8;
        float phase = 0.0f;
        int shape = 0;
        bool oneShot = false;
        bool perVoice = true;
        float smooth = 0.0f;
        float stereoPhase = 0.0f;
        float smoothCoef = -1.0f; // per-step smoothing coefficient; -1 uses the uncorrected rule
    };

    std::array<OscSettings, 3> osc {};
    bool subOn = false;
    float subLevel = 0.6f;
    int subWave = 0;
    // renderSources treats 2 or more as two octaves and anything lower as one.
    int subOct = 1; // octaves below the note
    bool noiseOn = false;
    float noiseLevel = 0.4f;
    float noiseColor = 0.0f;
    int noiseFiltType = 0;
    // Used by the noise filter unless noiseKeytrack sets eight times the note frequency instead.
    float noiseFiltFreq = 20000.0f;
    bool noiseKeytrack = false;
    std::array<FilterSlot::Settings, 2> filter {};
    int fltRouting = 0;
    float fltBalance = 0.0f;
    std::array<EnvSettings, 4> env {};
    // Velocity sensitivity of each envelope as a source. With 0.35, velocity 0 leaves 65% of the
    // envelope.
    std::array<float, 4> envVel { 0.35f, 0.35f, 0.35f, 0.35f };
    std::array<LfoSettings, 4> lfo {};
    std::uint64_t sampleTime = 0;
    float drift = 0.1f;
    float driftVariance = 0.15f;
    float masterTune = 0.0f;
    float bendSemis = 0.0f;
    double bpm = 120.0;
    // 0 is eco (halved unison and linear wavetable reads), and 2 or more turns on the analog
    // oscillators' ultra setting.
    int quality = 1;
    const RouteTable* routes = nullptr;
    std::array<float, numModSlots> modDepth {};
    std::array<float, 4> macro {};
    float chaos = 0.0f;
    float modWheel = 0.0f;
    float pitchWheel = 0.0f;
    float aftertouch = 0.0f;
    // Read as the gate-count source at 1/8 per key.
    int heldKeys = 0;
    const Tuning* tuning = nullptr;
    BassDrive::Settings drive {};
    float pEnvAmt = 0.0f;
    float pEnvDecay = 0.04f;
    float pEnvCurve = 0.6f;
    bool pEnvLegato = false;
    int glideCurve = 0;
    bool monoClean = false;
    bool engine10Legacy = false;
    // LFO fade-in time per LFO, over which fillSources ramps the LFO from 0 to full depth; 0 or
    // less means no fade.
    std::array<float, 4> lfoFade {};
};
} // namespace vesk
