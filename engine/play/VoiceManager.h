// The 64 voices with allocation, stealing, glide and chord bookkeeping, and the note and controller
// state of the event dispatch.
#pragma once

#include "engine/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace vesk
{
class VoiceManager
{
public:
    static constexpr int numVoices = 64;
    static constexpr int maxHeldKeys = 32;
    static constexpr int maxChordNotes = 32; // old chord, gathered chord and late notes each

    // Voice-allocation and glide settings of one block.
    struct Globals
    {
        int polyMax = 16;
        int voiceMode = 0; // 0 Poly, 1 Mono, 2 Legato
        float glideTime = 0.0f;
        int glideMode = 0; // 0 Time, 1 Rate
        bool glideLegato = true;
        float bendRange = 2.0f;
        int mpeMode = 0; // 0 Auto, 1 On, 2 Off
        bool polyGlide = false;
        bool fadeSteal = false;
        int chordGlideVersion = 0; // 1 current chord-glide rule, 0 legacy rule
    };

    std::array<Voice, numVoices> voices;

    // Note and controller state of the event dispatch; the controllers are copied into the snapshot
    // before every render segment.
    std::array<std::int32_t, maxHeldKeys> heldKeys {}; // keys now held, in press order
    int heldCount = 0;
    bool sustainDown = false;
    float bendSemis = 0.0f;
    float pitchWheel = 0.0f; // -1..1
    float modWheel = 0.0f;
    float aftertouch = 0.0f;
    int rpnMsb = -1;
    int rpnLsb = -1;
    bool mpeDetected = false; // an MPE configuration message was seen; stays set for the instance

    std::uint64_t noteCounter = 0; // voice starts so far; never reset
    std::uint64_t seed = 1;        // handed to every voice start; never changed
    double lastNote = 60.0;
    bool hasLastNote = false;

    // Chord-glide bookkeeping. Times are samples of `clock`; a stamp is clock + 1 so that 0 means none.
    std::array<std::uint64_t, numVoices> releaseStamp {};
    std::array<double, numVoices> releasePitch {};
    std::array<double, maxChordNotes> oldPitch {}; // the old chord, ascending
    std::array<std::int32_t, maxChordNotes> oldVoice {};
    std::array<bool, maxChordNotes> oldUsed {};
    int oldCount = 0;
    std::array<std::int32_t, maxChordNotes> newNote {}; // the gathered chord, in arrival order
    std::array<std::int32_t, maxChordNotes> newChannel {};
    std::array<float, maxChordNotes> newVelocity {};
    std::array<std::int32_t, maxChordNotes> matchOld {}; // per gathered note: its old-chord entry
    std::array<double, maxChordNotes> glideFrom {};      // per gathered note: the paired old pitch
    int newCount = 0;
    bool gathering = false; // a chord is being gathered and commits before the next render
    Globals gatherGlobals;
    std::array<std::int32_t, maxChordNotes> lateNote {};
    std::array<double, maxChordNotes> lateFrom {};
    int lateCount = 0;
    std::uint64_t gatherStart = 0;
    std::array<std::uint8_t, 128> strikeCount {}; // per note: note-offs still to be swallowed
    std::array<bool, maxChordNotes> oldSustained {};
    bool oldChordHeld = false;
    double gatherLastNote = 60.0;
    bool gatherHasLastNote = false;
    double chordGlideTime = 0.0; // seconds, at least 0.005 once set

    std::uint64_t clock = 0; // samples rendered since the last reset
    double sampleRate = 48000.0;

    // Voice states as allocation and the dispatch see them.
    static bool isIdle (const Voice& v) noexcept { return ! v.isActive(); }
    static bool isLive (const Voice& v) noexcept { return v.isActive() && ! v.stealFading && ! v.driveTail; }
    static bool isReleasing (const Voice& v) noexcept
    {
        return isLive (v) && v.env[0].stage == Envelope::Stage::release;
    }

    /** Glide reset: the voice stands at `start` with no glide under way. */
    static void resetGlide (Voice& voice, double start) noexcept;

    /** Linear glide towards note after its start; in Rate mode (1) glideSeconds is per octave of the interval
        from origin. A zero time lands on the note at once. */
    static void setLinearGlide (Voice& voice, int note, double origin, double glideSeconds, int glideMode) noexcept;

    /** Message thread (engine prepare): the sample rate; then reset. */
    void prepare (double newSampleRate);

    /** Every voice silent at once; held keys, pedal, bend offset and chord bookkeeping cleared. The wheels,
        pressure, registered-parameter state, MPE detection, note counter and seed stay. */
    void reset() noexcept;

    /** Everything reset leaves as well: every voice as newly prepared, the wheels and pressure, the
        registered-parameter state, MPE detection, the note counter and the chord-glide memory. The manager
        then plays as in a new instrument. No allocation. */
    void resetAll() noexcept;

    /** The voice for a new note under the polyphony limit, stealing one when needed. */
    Voice& allocate (const Globals& globals) noexcept;

    /** Allocates a voice and starts the note, gliding from `from` only when "Glide Legato Only" is off. */
    void startFresh (int note, float velocity, int channel, const Globals& globals, const Voice::Snapshot& snapshot,
                     double from, bool hasFrom) noexcept;

    /** Legacy chord glide: starts the note on the voice with a linear glide from `from` (from the voice's
        own pitch when legato, which also keeps its oscillators running). */
    void startGlide (Voice& voice, int note, float velocity, int channel, double from, bool legato,
                     const Globals& globals, const Voice::Snapshot& snapshot) noexcept;

    /** Current chord glide: starts the note on the voice with the timed glide of about glideSeconds. */
    void startGlideV2 (Voice& voice, int note, float velocity, int channel, double from, bool legato,
                       double glideSeconds, const Globals& globals, const Voice::Snapshot& snapshot) noexcept;

    /** Starts a note that arrives shortly after a chord was started, between its neighbours' sources. */
    void strumNote (int note, float velocity, int channel, const Globals& globals,
                    const Voice::Snapshot& snapshot) noexcept;

    /** Starts the gathered chord. Audio thread, before any sample after the chord is rendered. */
    void commitChord (const Voice::Snapshot& snapshot) noexcept;

    /** Pairs the gathered notes with the old chord in pitch order at the least total distance. */
    void matchChord() noexcept;

    /** Applies one MIDI event at its sample offset. Reads only the bytes the event carries. Audio thread. */
    void dispatch (const juce::MidiMessageMetadata& event, const Globals& globals,
                   const Voice::Snapshot& snapshot) noexcept;

    int indexOf (const Voice& voice) const noexcept { return (int) (&voice - voices.data()); }

private:
    void noteOn (int note, float velocity, int channel, const Globals& globals,
                 const Voice::Snapshot& snapshot) noexcept;
    void polyNoteOn (int note, float velocity, int channel, const Globals& globals,
                     const Voice::Snapshot& snapshot) noexcept;
    void monoNoteOn (int note, float velocity, int channel, const Globals& globals,
                     const Voice::Snapshot& snapshot) noexcept;
    void noteOff (int note, float releaseVelocity, const Globals& globals, const Voice::Snapshot& snapshot) noexcept;
    void controller (int number, int value, int channel, bool memberChannel) noexcept;
    void beginGathering (int note, float velocity, int channel, const Globals& globals) noexcept;
    void appendGathered (int note, float velocity, int channel) noexcept;
    void findOldChord() noexcept;
    void findOldChordLegacy() noexcept;
    void sortOldChord (int count) noexcept;
    bool reusable (const Voice& voice, int chordGlideVersion) const noexcept;
    void releaseWith (Voice& voice, float velocity) noexcept;
    void removeHeldKey (int note) noexcept;
    bool isHeld (int note) const noexcept;
    void startFade (Voice& voice) const noexcept;
};
} // namespace vesk
