// The MTS-ESP client: run-time loading of the tuning library, registration and lock-free note lookups.
#include "sources/MtsClient.h"

#include <algorithm>
#include <cmath>
#include <dlfcn.h>

namespace vesk
{
// The library's C interface as this client uses it. Notes and channels travel as char; channel -1
// asks for the tuning that applies to every channel.
struct MtsClient::Library
{
    using Action = void (*)();
    using Query = bool (*)();
    using ChannelQuery = bool (*) (char channel);
    using NoteQuery = bool (*) (char note, char channel);
    using NoteValue = double (*) (char note, char channel);

    void* handle = nullptr;
    // Set only for a library opened by path; the standard one is never closed, so it stays loaded
    // until the process ends.
    bool closeWhenDone = false;
    Action registerClient = nullptr;
    Action deregisterClient = nullptr;
    Query hasMaster = nullptr;
    NoteValue noteToFrequency = nullptr;
    NoteValue retuningInSemitones = nullptr;      // optional: derived from the frequency when absent
    NoteQuery shouldFilterNote = nullptr;         // optional: nothing is filtered when absent
    ChannelQuery useMultiChannelTuning = nullptr; // optional: one tuning for every channel when absent

    ~Library()
    {
        if (closeWhenDone && handle != nullptr)
            dlclose (handle);
    }

    // Null unless the library loads and offers every function the client cannot do without.
    static std::shared_ptr<Library> open (const juce::String& path, bool closeWhenDone)
    {
        // RTLD_NOW resolves all of the library's symbols at load, so missing dependencies fail
        // here rather than on a later call. RTLD_LOCAL keeps its symbols out of the global
        // namespace.
        void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return {};
        auto library = std::make_shared<Library>();
        library->handle = handle;
        library->closeWhenDone = closeWhenDone;
        // Stores each dlsym result cast to the member's own pointer type; an absent symbol leaves
        // it null.
        const auto find = [handle] (auto& function, const char* name)
        { function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (handle, name)); };
        find (library->registerClient, "MTS_RegisterClient");
        find (library->deregisterClient, "MTS_DeregisterClient");
        find (library->hasMaster, "MTS_HasMaster");
        find (library->noteToFrequency, "MTS_NoteToFrequency");
        find (library->retuningInSemitones, "MTS_RetuningInSemitones");
        find (library->shouldFilterNote, "MTS_ShouldFilterNote");
        find (library->useMultiChannelTuning, "MTS_UseMultiChannelTuning");
        // When a required function is missing, the returned empty pointer drops the only
        // reference, and the destructor closes the handle if closeWhenDone is set.
        if (library->registerClient == nullptr || library->deregisterClient == nullptr ||
            library->hasMaster == nullptr || library->noteToFrequency == nullptr)
            return {};
        return library;
    }

    // A channel is sent on only when the library has the query, the channel is in 0..15, and the
    // master asks for per-channel tuning. Otherwise it is -1, so channel 16 becomes -1.
    char channelFor (int midiChannel) const noexcept
    {
        if (useMultiChannelTuning != nullptr && midiChannel >= 0 && midiChannel < 16 &&
            useMultiChannelTuning ((char) midiChannel))
            return (char) midiChannel;
        return -1;
    }
};

namespace
{
    // Keeps notes in 0..127, which every char holds, before they are cast.
    int clampNote (int note) noexcept { return std::clamp (note, 0, 127); }

    // A4 = 440 Hz equal temperament: note 69 gives 440, note 81 gives 880, and note 60 gives about
    // 261.63.
    double equalTemperedHz (int note) noexcept { return 440.0 * std::exp2 ((note - 69) / 12.0); }

    std::shared_ptr<const MtsClient::Library> standardLibrary()
    {
        // Looked for once per process; a library found stays loaded until the process ends.
        static const auto library = []
        {
#if JUCE_MAC
            const char* const places[] = { "/Library/Application Support/MTS-ESP/libMTS.dylib",
                                           "/usr/local/lib/libMTS.so" };
#else
            const char* const places[] = { "/usr/local/lib/libMTS.so" };
#endif
            for (const char* place : places)
                if (auto found = MtsClient::Library::open (place, false))
                    return std::shared_ptr<const MtsClient::Library> (std::move (found));
            return std::shared_ptr<const MtsClient::Library>();
        }();
        return library;
    }
} // namespace

// Registration happens only with a library, matching the deregistration in the destructor.
MtsClient::MtsClient (std::shared_ptr<const Library> loaded)
    : library (std::move (loaded))
{
    if (library != nullptr)
        library->registerClient();
}

MtsClient::~MtsClient()
{
    if (library != nullptr)
        library->deregisterClient();
}

// Always returns a client, even when no library was found.
std::unique_ptr<MtsClient> MtsClient::connect()
{
    return std::unique_ptr<MtsClient> (new MtsClient (standardLibrary()));
}

std::unique_ptr<MtsClient> MtsClient::connect (const juce::File& file)
{
    return std::unique_ptr<MtsClient> (new MtsClient (Library::open (file.getFullPathName(), true)));
}

bool MtsClient::isLibraryLoaded() const noexcept { return library != nullptr; }

bool MtsClient::hasMaster() const noexcept { return library != nullptr && library->hasMaster(); }

double MtsClient::noteFrequencyHz (int note, int midiChannel) const noexcept
{
    note = clampNote (note);
    if (hasMaster())
    {
        const double hz = library->noteToFrequency ((char) note, library->channelFor (midiChannel));
        // The master's answer is used only when it is finite and positive; otherwise the note
        // falls back to equal temperament.
        if (std::isfinite (hz) && hz > 0.0)
            return hz;
    }
    return equalTemperedHz (note);
}

double MtsClient::retuningSemitones (int note, int midiChannel) const noexcept
{
    note = clampNote (note);
    if (!hasMaster())
        return 0.0;
    if (library->retuningInSemitones != nullptr)
    {
        const double semitones = library->retuningInSemitones ((char) note, library->channelFor (midiChannel));
        return std::isfinite (semitones) ? semitones : 0.0;
    }
    // Without the library's own retuning query, the value comes from the frequency ratio: 445 Hz
    // for note 69 gives 12·log2(445/440) ≈ 0.196. An unusable master frequency falls back to equal
    // temperament and so gives 0.
    return 12.0 * std::log2 (noteFrequencyHz (note, midiChannel) / equalTemperedHz (note));
}

bool MtsClient::shouldFilterNote (int note, int midiChannel) const noexcept
{
    // Nothing is filtered unless the library, its filter query and a master are all present.
    if (library == nullptr || library->shouldFilterNote == nullptr || !library->hasMaster())
        return false;
    return library->shouldFilterNote ((char) clampNote (note), library->channelFor (midiChannel));
}
} // namespace vesk
