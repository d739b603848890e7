// One of the 64 voices: oscillators, sub and noise, filters, drive, envelopes, LFOs and modulation.
#pragma once

#include "engine/BassDrive.h"
#include "engine/FilterSlot.h"
#include "engine/VoiceSnapshot.h"
#include "engine/mod/Envelope.h"
#include "engine/mod/Lfo.h"
#include "engine/mod/ModMatrix.h"
#include "engine/osc/AnalogOsc.h"
#include "engine/osc/SamplePlayback.h"
#include "engine/osc/SubNoise.h"
#include "engine/osc/WavetableOsc.h"

#include <array>
#include <cstdint>

namespace vesk
{
class Voice
{
public:
    using Snapshot = VoiceSnapshot;

    // Normaliser of the timed glide curve: 1 - e^-4.
    static constexpr double shapeNorm = 0.98168436111126583;

    // Modulation, LFOs, glide, drift and filter coefficients hold for a control chunk of this many samples.
    static constexpr int chunkLength = 32;

    // The longest drive tail after the amplitude envelope ended, and the level that ends it earlier.
    static constexpr double driveTailSeconds = 0.2;
    static constexpr float driveTailFloor = 0.00001f;

    Voice();

    /** Message thread (engine prepare): sample rate and the engine's default tables. */
    void prepare (double newSampleRate, const Wavetable* initSaw, const AnalogTables* analogTables);

    /** Starts a note; see the voice manager for the meaning of each argument. Audio thread. */
    void noteOn (int noteNumber, float noteVelocity, std::uint64_t counter, int voiceIndex, std::uint64_t seed,
                 bool retrigger, const Snapshot& snapshot, int midiChannel, bool keepState) noexcept;

    /** Adds n samples of the voice into the two outputs. Audio thread. */
    void render (float* left, float* right, int n, const Snapshot& snapshot) noexcept;

    /** True while the amplitude envelope runs or the drive's tail still sounds. */
    bool isActive() const noexcept { return ! env[0].isIdle() || driveTail; }

    /** Every envelope that runs enters its release from its current level. */
    void release() noexcept;

    /** Silent and free at once: envelopes idle at 0, no note, no fade, no tail. */
    void kill() noexcept;

    /** Back to a newly prepared voice: killed, and nothing a note left behind remains (free-running
        oscillator phases, noise and drift streams, filter, drive and envelope memories, LFOs, glide,
        expression). Keeps the sample rate and the tables. No allocation. */
    void reset() noexcept;

    /** The note's retuning in semitones against 12-tone equal temperament: the published local table's
        entry for the note, 0 without a tuning or table. */
    static double tuningOffset (const Tuning* tuning, int noteNumber, int midiChannel) noexcept;

    /** The modulation source values the matrix reads in the current chunk. */
    void fillSources (const Snapshot& snapshot, ModMatrix::Sources& sources) const noexcept;

    double sampleRate = 48000.0;
    std::array<WavetableOsc, 3> wavetableOsc {};
    std::array<AnalogOsc, 3> analogOsc {};
    std::array<SamplePlayback, 3> sampleState {};
    const AnalogTables* subTables = nullptr;
    double subPhase = 0.0;
    std::uint64_t noiseRng = 1;
    float noiseLow = 0.0f;
    float noisePrev = 0.0f;
    NoiseFilter noiseFilter;
    std::array<FilterSlot, 2> filter {};
    std::array<Envelope, 4> env {};
    std::array<Lfo, 4> lfo {};
    float randomValue = 0.0f;
    std::uint64_t driftRng = 1;
    float driftOffset = 0.0f;
    float driftWalk = 0.0f;
    float driftTarget = 0.0f;
    int driftCountdown = 0;
    std::array<float, 2> filterFm { 1.0f, 1.0f };
    BassDrive drive;
    double pitchEnvTime = 1.0e9;
    double noteTime = 1.0e9;
    bool stealFading = false;
    bool driveTail = false;
    std::int32_t displayId = 0;
    std::uint8_t displayNote = 0;
    bool chordGlided = false;
    bool isPristine = true; // no note since construction or the last reset: reset has nothing to clear
    bool noteStarted = false;
    float shownPitch = 60.0f;
    float glideShownFrom = 60.0f;
    float ampVelScale = 1.0f;
    float drivePeak = 0.0f;
    double driveEnergyIn = 0.0;
    double driveEnergyOut = 0.0;
    int tailCountdown = 0;
    float fadeGain = 1.0f;
    float fadeStep = 0.0f;
    double glideSeconds = 0.0;
    int timedGlide = 0;
    double glideStartPitch = 60.0;
    double glideElapsed = 0.0;
    double glideDuration = 1.0;
    int note = -1;
    int channel = 1;
    float velocity = 0.8f;
    float releaseVelocity = 0.5f;
    float polyPressure = 0.0f;
    float mpePressure = 0.0f;
    float slide = 0.0f;
    float lift = 0.0f;
    float noteBend = 0.0f;
    std::uint64_t startCounter = 0;
    bool sustained = false;
    bool sostenutoHeld = false;
    std::array<float, 2> smoothCutoff { -1.0f, -1.0f };
    std::array<float, 2> smoothReso { -1.0f, -1.0f };
    double pitch = 60.0;
    double targetPitch = 60.0;
    double glideRate = 0.0;

private:
    // The chunk's stereo buses and each oscillator's mono output, on the stack of render.
    struct Buses
    {
        std::array<float, chunkLength> filter1Left {}, filter1Right {}, filter2Left {}, filter2Right {}, directLeft {},
            directRight {};
        std::array<std::array<float, chunkLength>, 3> oscMono {};
    };

    bool renderChunk (float* left, float* right, int len, const Snapshot& snapshot) noexcept;
    void glideStep (const Snapshot& snapshot) noexcept;
    void driftStep() noexcept;
    double pitchEnvelopeOffset (const Snapshot& snapshot, const ModMatrix::Sums& sums) const noexcept;
    void updateFilters (const Snapshot& snapshot, const ModMatrix::Sums& sums, double dc, double noteHz,
                        std::array<FilterSlot::Settings, 2>& settings) noexcept;
    void renderSources (const Snapshot& snapshot, const ModMatrix::Sums& sums, double voicePitch, double noteHz,
                        double dc, Buses& buses, int len) noexcept;
    void renderOscillators (const Snapshot& snapshot, const ModMatrix::Sums& sums, double voicePitch, double dc,
                            Buses& buses, int len) noexcept;
    void filterBuses (const Snapshot& snapshot, const std::array<FilterSlot::Settings, 2>& settings, Buses& buses,
                      int len) noexcept;
    float output (const Snapshot& snapshot, const ModMatrix::Sums& sums, float* voiceLeft, float* voiceRight,
                  float* left, float* right, int len) noexcept;
    void finish() noexcept;
};
} // namespace vesk
