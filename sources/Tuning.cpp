// Local tuning: the 128-key table from a scale and key map, its lock-free publication, and MTS-ESP.
#include "sources/Tuning.h"

#include <algorithm>
#include <cmath>

namespace vesk
{
namespace
{
    // File names kept in LocalInfo are cut to this many characters.
    constexpr int maxNameLength = 256;

    // Rounds toward negative infinity, unlike the "/" operator, which truncates: -1 / 12 gives -1,
    // -12 / 12 gives -1 and 13 / 12 gives 1. b must be non-zero.
    std::int64_t floorDivide (std::int64_t a, std::int64_t b) noexcept
    {
        const auto q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    // Out-of-range notes read the edge entries: -5 reads key 0 and 200 reads key 127.
    int clampKey (int key) noexcept { return std::clamp (key, 0, 127); }

    // Pitches of scale degrees and keys in cents above the scale's root.
    struct Pitches
    {
        // Both are references, so a Pitches must not outlive the scale and map it was made from.
        const scala::Scale& scale;
        const scala::KeyMap& keyMap;

        // Needs a non-empty scale. In 12-TET, degree -1 gives octaves -1 and step 11, so -1200 +
        // 1100 = -100 cents; degree 12 gives octaves 1 and step 0, so 1200.
        double degreeCents (std::int64_t degree) const noexcept
        {
            const auto count = (std::int64_t) scale.cents.size();
            const auto octaves = floorDivide (degree, count);
            const auto step = degree - octaves * count;
            return (double) octaves * scale.cents.back() + (step == 0 ? 0.0 : scale.cents[(size_t) step - 1]);
        }

        // False for a key the mapping leaves unmapped.
        bool keyCents (int key, double& cents) const noexcept
        {
            const std::int64_t fromMiddle = key - keyMap.middleNote;
            if (keyMap.mapSize == 0)
            {
                cents = degreeCents (fromMiddle);
                return true;
            }
            // Floor division keeps the index in 0..mapSize-1. For example, with map size 7 and
            // middle note 60, key 58 gives repeats -1 and index 5, so its pitch is entry 5's pitch
            // minus one octave-degree shift.
            const auto repeats = floorDivide (fromMiddle, keyMap.mapSize);
            const auto entry = keyMap.mapping[(size_t) (fromMiddle - repeats * keyMap.mapSize)];
            if (entry == scala::kUnmappedKey)
                return false;
            // With an octave degree of 0, degreeCents (0) is 0, so every repetition of the mapping
            // plays the same pitches.
            cents = degreeCents (entry) + (double) repeats * degreeCents (keyMap.octaveDegree);
            return true;
        }
    };
} // namespace

Tuning::Tuning() = default;

// The client pointer is cleared before its owner is freed, so no reader can load a pointer to a
// freed client.
Tuning::~Tuning()
{
    // Runs with the engine's destruction, when no block can be running.
    mtsClient.store (nullptr);
    mtsOwner.reset();
    table.store (nullptr);
}

// Needs a non-empty scale and exactly mapSize mapping entries. Each key gets its offset in
// semitones from the 12-TET A440 pitch of that same key.
bool Tuning::buildTable (const scala::Scale& scale, const scala::KeyMap& keyMap, Published& built, juce::String& error)
{
    jassert (!scale.cents.empty() && (int) keyMap.mapping.size() == keyMap.mapSize);
    const Pitches pitches{ scale, keyMap };
    double referenceCents = 0.0;
    // The reference key is resolved even when it lies outside first..last, and it must be mapped.
    if (!pitches.keyCents (keyMap.referenceNote, referenceCents))
    {
        error = "the reference key is unmapped";
        return false;
    }
    for (int key = 0; key < 128; ++key)
    {
        auto& offset = built.semitones[(size_t) key];
        auto& mapped = built.mapped[(size_t) key];
        double cents = 0.0;
        // Keys outside the mapped range play untuned: their offset is 0 and they count as playing.
        if (key < keyMap.firstNote || key > keyMap.lastNote)
        {
            offset = 0.0;
            mapped = 1;
        }
        else if (!pitches.keyCents (key, cents))
        {
            offset = 0.0;
            mapped = 0;
        }
        else
        {
            // For example, the default key map with 12-TET places key 69 at 900 cents above
            // reference key 60 (261.6255653 Hz); that is about 440 Hz, so the offset is about 0.
            const double hz = keyMap.referenceFrequency * std::exp2 ((cents - referenceCents) / 1200.0);
            const double semitones = 12.0 * std::log2 (hz / (440.0 * std::exp2 ((key - 69) / 12.0)));
            if (!std::isfinite (semitones))
            {
                error = "the tuning produces a non-finite pitch";
                return false;
            }
            // The clamp limits an extreme tuning to 127 semitones either way.
            offset = std::clamp (semitones, -127.0, 127.0);
            mapped = 1;
        }
    }
    return true;
}

bool Tuning::setLocal (const juce::String& sclText, const juce::String& sclName, const juce::String& kbmText,
                       const juce::String& kbmName, juce::String& error)
{
    // Two empty texts are not an error: they remove the local tuning.
    if (sclText.isEmpty() && kbmText.isEmpty())
    {
        clearLocal();
        return true;
    }

    // Everything is parsed and built before the lock is taken: a refused text changes nothing.
    auto scale = scala::defaultScale();
    juce::String message;
    // An empty scale text keeps 12-TET, and an empty map text keeps the default linear map with
    // reference key 60 at 261.6255653 Hz.
    if (sclText.isNotEmpty() && !scala::parseScl (sclText, scale, message))
    {
        error = ".scl: " + message;
        return false;
    }
    scala::KeyMap keyMap;
    if (kbmText.isNotEmpty() && !scala::parseKbm (kbmText, keyMap, message))
    {
        error = ".kbm: " + message;
        return false;
    }
    auto next = std::make_unique<Published>();
    // A scale and map can each be valid yet be refused together, for example when the reference
    // key is unmapped.
    if (!buildTable (scale, keyMap, *next, message))
    {
        error = message;
        return false;
    }

    LocalInfo info;
    info.sclText = sclText;
    info.sclName = sclText.isNotEmpty() ? sclName.substring (0, maxNameLength) : juce::String();
    info.kbmText = kbmText;
    info.kbmName = kbmText.isNotEmpty() ? kbmName.substring (0, maxNameLength) : juce::String();
    info.description = sclText.isNotEmpty() ? scale.description : juce::String ("12-TET");
    info.noteCount = (int) scale.cents.size();

    // The lock is held only for the swap, so the info and the table always change together.
    const juce::ScopedLock hold (lock);
    localInfo = std::move (info);
    publish (std::move (next));
    return true;
}

void Tuning::clearLocal()
{
    const juce::ScopedLock hold (lock);
    localInfo = LocalInfo();
    // A null table makes every key play with an offset of 0 unless an MTS master is connected.
    publish (nullptr);
}

// The caller holds the lock. A retired table is freed only during a later publish, once the
// completed count has reached its tag; until then retiredCount includes it. With the counters
// unset, the tag is 0 and the table is kept until destruction.
void Tuning::publish (std::unique_ptr<Published> next)
{
    auto previous = std::move (current);
    current = std::move (next);
    // Sequentially consistent, like the engine's block counter: a block that the tag below does not
    // count is ordered after this exchange and loads the new table.
    table.exchange (current.get(), std::memory_order_seq_cst);
    if (previous != nullptr)
    {
        // For example, a table retired when started reads 10 is kept until completed is at least
        // 10, because a block up to that one may still be reading it.
        const auto tag = counters.isSet() ? counters.started->load (std::memory_order_seq_cst) : 0;
        retired.push_back ({ std::move (previous), tag });
    }
    if (counters.isSet())
    {
        const auto completed = counters.completed->load (std::memory_order_seq_cst);
        retired.erase (std::remove_if (retired.begin(), retired.end(),
                                       [completed] (const Retired& r) { return r.tag <= completed; }),
                       retired.end());
    }
}

Tuning::LocalInfo Tuning::local() const
{
    const juce::ScopedLock hold (lock);
    return localInfo;
}

bool Tuning::hasLocal() const
{
    const juce::ScopedLock hold (lock);
    return current != nullptr;
}

std::size_t Tuning::retiredCount() const
{
    const juce::ScopedLock hold (lock);
    return retired.size();
}

// Only the first successful connection counts; later calls do nothing, even with another library.
// If connect returns null, a later call tries again. A default-constructed File selects the
// connect overload that takes no library.
void Tuning::registerMtsClient (const juce::File& library)
{
    const juce::ScopedLock hold (lock);
    if (mtsOwner != nullptr)
        return;
    mtsOwner = library == juce::File() ? MtsClient::connect() : MtsClient::connect (library);
    mtsClient.store (mtsOwner.get());
}

bool Tuning::hasMtsMaster() const noexcept
{
    const auto* client = mtsClient.load();
    return client != nullptr && client->hasMaster();
}

// With no local table every key plays. A key the local map leaves unmapped still plays while an
// MTS master is connected.
bool Tuning::keyPlays (int key) const noexcept
{
    const auto* local = published();
    if (local == nullptr || local->mapped[(size_t) clampKey (key)] == 1)
        return true;
    return hasMtsMaster();
}

// A connected MTS master takes precedence over the local table.
double Tuning::noteOffsetSemitones (int note, int midiChannel) const noexcept
{
    const auto* client = mtsClient.load();
    if (client != nullptr && client->hasMaster())
        return client->retuningSemitones (note, midiChannel);
    const auto* local = published();
    return local != nullptr ? local->semitones[(size_t) clampKey (note)] : 0.0;
}

// Without a client this is the 12-TET A440 frequency of the clamped note, for example 440 Hz for
// note 69 and 880 Hz for note 81; with a client the note is passed on unclamped.
double Tuning::mtsNoteFrequencyHz (int note, int midiChannel) const noexcept
{
    const auto* client = mtsClient.load();
    return client != nullptr ? client->noteFrequencyHz (note, midiChannel)
                             : 440.0 * std::exp2 ((clampKey (note) - 69) / 12.0);
}

bool Tuning::mtsShouldFilterNote (int note, int midiChannel) const noexcept
{
    const auto* client = mtsClient.load();
    return client != nullptr && client->shouldFilterNote (note, midiChannel);
}
} // namespace vesk
