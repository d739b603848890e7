// A client of the MTS-ESP tuning library, loaded at run time: absent library or functions mean no master.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vesk
{
class MtsClient
{
public:
    /** Message thread: registers a client with the library at its standard place, which is looked
        for once per process. Always returns a client; without the library every call is skipped. */
    static std::unique_ptr<MtsClient> connect();

    /** Message thread: registers a client with the library at this path (used by tests). */
    static std::unique_ptr<MtsClient> connect (const juce::File& library);

    /** Deregisters the client. */
    ~MtsClient();

    bool isLibraryLoaded() const noexcept;

    /** Any thread, no lock: whether a tuning master is connected. */
    bool hasMaster() const noexcept;

    /** Any thread, no lock: the frequency of MIDI note 0..127 (clamped) on channel 0..15 (or -1 for
        any) from the master; 12-tone equal temperament (A4 = 440 Hz) when no master is connected or
        the master answers with no usable frequency. */
    double noteFrequencyHz (int note, int midiChannel) const noexcept;

    /** Any thread, no lock: the master's tuning of the note relative to 12-tone equal temperament. */
    double retuningSemitones (int note, int midiChannel) const noexcept;

    /** Any thread, no lock: whether the master asks that the note should not sound. */
    bool shouldFilterNote (int note, int midiChannel) const noexcept;

    struct Library;

    MtsClient (const MtsClient&) = delete;
    MtsClient& operator= (const MtsClient&) = delete;

private:
    explicit MtsClient (std::shared_ptr<const Library> loaded);

    std::shared_ptr<const Library> library; // null when no usable library was found
};
} // namespace vesk
