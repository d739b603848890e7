// The sample store: slot descriptions, publication and retirement, state restore and file import.
#include "sources/SampleStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vesk
{
namespace
{
    // Appended to the status of a slot whose sample could not be embedded.
    const char* const linkNotice = "linked, not embedded (patch sample budget is 16 MB)";
    // Stored loop points are parsed within 0..maxFrames; loopFits then checks them against the
    // actual audio.
    constexpr std::int64_t maxLoopFrame = sampleio::maxFrames;
    constexpr int maxBase64Characters = 22369640;

    // Every entry point checks the index with this before touching the per-slot arrays.
    bool isSlot (int slot) noexcept { return slot >= 0 && slot < SampleStore::slotCount; }

    // Splits the frames into overviewColumns equal spans and stores the lowest and highest sample
    // across all channels for each span. Both start at 0, so each column includes the zero line.
    // Example: 1000 frames over 4 columns give spans 0..250, 250..500 and so on.
    void computeOverview (const SampleData& data, SampleStore::SlotInfo& info)
    {
        const int columns = SampleStore::overviewColumns;
        const std::int64_t length = data.lengthFrames();
        info.overviewMin.assign ((size_t) columns, 0.0f);
        info.overviewMax.assign ((size_t) columns, 0.0f);
        for (int col = 0; col < columns; ++col)
        {
            const auto from = col * length / columns;
            // Each column covers at least one frame. With fewer frames than columns, neighbouring
            // columns repeat the same frame: with 10 frames and 20 columns, columns 0 and 1 both
            // show frame 0.
            const auto to = std::min (std::max ((col + 1) * length / columns, from + 1), length);
            float low = 0.0f, high = 0.0f;
            for (int c = 0; c < data.channelCount(); ++c)
            {
                const float* samples = data.channel (c);
                for (auto i = from; i < to; ++i)
                {
                    low = std::min (low, samples[i]);
                    high = std::max (high, samples[i]);
                }
            }
            info.overviewMin[(size_t) col] = low;
            info.overviewMax[(size_t) col] = high;
        }
    }

    // The standard alphabet only. Every other character, including '=' and the URL-safe '-' and
    // '_', gives -1.
    int base64Value (char c) noexcept
    {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    }

    // Standard Base64 only (RFC 4648 alphabet, "=" fill at the very end, whole groups of four): anything
    // else is refused rather than decoded into a different block.
    bool decodeBase64 (const juce::String& text, juce::MemoryBlock& out)
    {
        // Surrounding whitespace is trimmed, but whitespace inside the text is an invalid
        // character and refuses the whole block. Example: "TWE=" has count 4 and one fill
        // character, so the block gets 4 / 4 · 3 - 1 = 2 bytes.
        const auto trimmed = text.trim();
        const char* chars = trimmed.toRawUTF8();
        const size_t count = std::strlen (chars);
        if (count == 0 || count % 4 != 0)
            return false;
        size_t padding = 0;
        // Only the last two characters can count as fill; an '=' anywhere else reaches base64Value
        // and fails.
        if (chars[count - 1] == '=')
            padding = chars[count - 2] == '=' ? 2 : 1;

        // On refusal, out keeps this size with partial contents; readEmbedded then discards it.
        out.setSize (count / 4 * 3 - padding);
        auto* bytes = static_cast<std::uint8_t*> (out.getData());
        size_t written = 0;
        for (size_t i = 0; i < count; i += 4)
        {
            const bool lastGroup = i + 4 == count;
            int values[4];
            for (size_t k = 0; k < 4; ++k)
            {
                const bool isFill = lastGroup && k >= 4 - padding;
                values[k] = isFill ? 0 : base64Value (chars[i + k]);
                if (values[k] < 0)
                    return false;
            }
            // Four 6-bit values make 24 bits, which are written from the high byte down. The last
            // group writes only 3 - padding of them.
            const std::uint32_t group =
                (std::uint32_t) (values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3]);
            const size_t groupBytes = lastGroup ? 3 - padding : 3;
            for (size_t k = 0; k < groupBytes; ++k)
                bytes[written++] = (std::uint8_t) (group >> (16 - 8 * k));
        }
        return true;
    }

    // Takes an exclusive end. The loop must not start at frame 0, must be at least 17 frames long,
    // and must end 3 or more frames before the end of the audio. Example: with 1000 frames the end
    // may be at most 997.
    bool loopFits (std::int64_t start, std::int64_t end, int frames) noexcept
    {
        return start > 0 && end - start > 16 && end <= frames - 3;
    }

    // What readEmbedded yields: null data when the state has no usable embedded sample. Otherwise
    // it holds the decoded audio with the gain already applied, plus the Base64 text and byte
    // count kept for saving again.
    struct EmbeddedCopy
    {
        std::unique_ptr<SampleData> data;
        juce::String text;
        std::uint64_t bytes = 0;
        double gain = 1.0;
    };

    // The first child named EMBEDDED, in any case, is used. It must say format "flac" and give a
    // byte count of 1 byte to 16 MiB that the decoded block matches exactly, and the gain must lie
    // in 1..64, the range importFile produces. Any failure gives an empty copy, and restoreSlot
    // then tries the path.
    EmbeddedCopy readEmbedded (const juce::XmlElement& sample)
    {
        const juce::XmlElement* embedded = nullptr;
        for (auto* child : sample.getChildIterator())
            if (child->getTagName().equalsIgnoreCase ("EMBEDDED"))
            {
                embedded = child;
                break;
            }
        if (embedded == nullptr)
            return {};

        std::int64_t bytes = 0;
        const bool bytesValid = SampleStore::intAttr (*embedded, "bytes", 1, sampleio::maxEmbeddedBytes, bytes);
        const double gain = sample.getDoubleAttribute ("gain", 1.0);
        auto text = embedded->getAllSubText();
        if (embedded->getStringAttribute ("format") != "flac" || !bytesValid || text.length() > maxBase64Characters ||
            !std::isfinite (gain) || gain < 1.0 || gain > 64.0)
            return {};

        juce::MemoryBlock flac;
        if (!decodeBase64 (text, flac) || flac.getSize() != (size_t) bytes)
            return {};
        auto decoded = sampleio::decodeEmbedded (flac);
        if (decoded.data == nullptr)
            return {};
        // The sample was stored at 1 / gain, so multiplying by the gain brings back the imported
        // level.
        if (gain > 1.0)
            decoded.data->buffer.applyGain ((float) gain);
        return { std::move (decoded.data), std::move (text), (std::uint64_t) bytes, gain };
    }
} // namespace

SampleStore::SampleStore() = default;

SampleStore::~SampleStore()
{
    // The engine is destroyed with its store: no block can be running, so everything goes now.
    for (auto& pointer : published)
        pointer.store (nullptr);
}

// The SlotInfo fields that describe the audio are filled from the data itself. The new pointer is
// published, and the old data is retired rather than freed, because a block on the audio thread
// may still be reading it. Text and byte count are kept only when the info says embedded.
void SampleStore::install (int slot, std::unique_ptr<SampleData> data, SlotInfo info, juce::String text,
                           std::uint64_t bytes)
{
    jassert (isSlot (slot));
    if (!isSlot (slot))
        return;
    const auto index = (size_t) slot;

    // The overview is built before the lock is taken, so the lock is held only for moves and swaps.
    if (data != nullptr)
    {
        info.sampleRate = data->sampleRate;
        info.length = data->lengthFrames();
        info.channels = data->channelCount();
        computeOverview (*data, info);
    }

    {
        const juce::ScopedLock hold (lock);
        slots[index] = std::move (info);
        const bool isEmbedded = slots[index].embedded;
        embeddedText[index] = isEmbedded ? std::move (text) : juce::String();
        embeddedBytes[index] = isEmbedded ? bytes : 0;

        // The old data joins the retired list, tagged with the number of blocks started so far. It
        // is freed only once the completed count reaches that tag, so every block that could have
        // loaded it has finished.
        auto previous = std::move (owned[index]);
        owned[index] = std::move (data);
        // Sequentially consistent on both sides: a block whose start the tag below does not count
        // is ordered after this exchange and so loads the new pointer.
        published[index].exchange (owned[index].get(), std::memory_order_seq_cst);
        if (previous != nullptr)
        {
            const auto tag = counters.isSet() ? counters.started->load (std::memory_order_seq_cst) : 0;
            retired.push_back ({ std::move (previous), tag });
        }
    }
    // The revision changes after the new state is visible, and the retired entries are then swept
    // under the lock again.
    ++revisionCounter;
    const juce::ScopedLock hold (lock);
    sweepRetired();
}

// Called from install with the lock held. Example: an entry tagged 7 is freed once 7 blocks have
// completed. With no counters attached nothing is freed here, and retired data waits for the
// store's destruction.
void SampleStore::sweepRetired()
{
    if (!counters.isSet())
        return;
    const auto completed = counters.completed->load (std::memory_order_seq_cst);
    retired.erase (
        std::remove_if (retired.begin(), retired.end(), [completed] (const Retired& r) { return r.tag <= completed; }),
        retired.end());
}

// Rebuilds one slot from saved XML. The description comes from the attributes, with bounded
// lengths and the root defaulting to note 60. The audio comes from the embedded FLAC first, and
// otherwise from an absolute or home-relative path. A slot with no audio is still installed,
// marked missing, with its name in the status.
void SampleStore::restoreSlot (int slot, const juce::XmlElement& sample)
{
    if (!isSlot (slot))
        return;

    SlotInfo description;
    description.name = sample.getStringAttribute ("name").substring (0, 512);
    if (description.name.isEmpty())
        description.name = "Sample";
    description.path = sample.getStringAttribute ("path").substring (0, 4096);

    std::int64_t value = 0;
    description.root = intAttr (sample, "root", 0, 127, value) ? (int) value : 60;
    std::int64_t loopStart = 0, loopEnd = 0;
    // Both loop points must parse and be in order. Otherwise the description keeps no loop and the
    // decoded sample's own loop remains.
    if (intAttr (sample, "loopStart", 0, maxLoopFrame, loopStart) &&
        intAttr (sample, "loopEnd", 0, maxLoopFrame, loopEnd) && loopStart < loopEnd)
    {
        description.loopStart = (int) loopStart;
        description.loopEnd = (int) loopEnd;
    }

    auto embedded = readEmbedded (sample);
    auto data = std::move (embedded.data);
    if (data != nullptr)
    {
        description.embedded = true;
        description.gain = (float) embedded.gain;
    }
    else if (description.path.startsWith ("~") || description.path.startsWith ("/"))
    {
        auto loaded = sampleio::loadFile (juce::File (description.path));
        data = std::move (loaded.data);
        if (data != nullptr)
            description.status = "restored from the file on disk";
    }

    if (data == nullptr)
    {
        description.missing = true;
        description.status = "sample missing: " + description.name;
        install (slot, nullptr, std::move (description), {}, 0);
        return;
    }

    // The stored root wins over the file's; the stored loop only when it fits this audio.
    data->setRootNote (description.root);
    if (loopFits (description.loopStart, description.loopEnd, data->lengthFrames()))
    {
        data->loopStart = description.loopStart;
        data->loopEnd = description.loopEnd;
    }
    // The description then mirrors what plays: the stored loop when it fitted, otherwise the loop
    // read from the file.
    description.loopStart = data->loopStart;
    description.loopEnd = data->loopEnd;

    const bool isEmbedded = description.embedded;
    install (slot, std::move (data), std::move (description), isEmbedded ? std::move (embedded.text) : juce::String(),
             isEmbedded ? embedded.bytes : 0);
}

// Installing null with a default description retires the current data the same way a replacement
// does.
void SampleStore::clear (int slot)
{
    if (isSlot (slot))
        install (slot, nullptr, SlotInfo(), {}, 0);
}

// Returns a copy taken under the lock; a slot out of range gives a default SlotInfo.
SampleStore::SlotInfo SampleStore::info (int slot) const
{
    const juce::ScopedLock hold (lock);
    return isSlot (slot) ? slots[(size_t) slot] : SlotInfo();
}

SampleStore::SavedSlot SampleStore::saved (int slot) const
{
    const juce::ScopedLock hold (lock);
    if (!isSlot (slot))
        return {};
    const auto index = (size_t) slot;
    return { slots[index], embeddedText[index], embeddedBytes[index] };
}

// Decodes the file, then tries to embed it. It encodes FLAC (scaled down when louder than 1),
// checks the patch budget, and decodes the FLAC again so the slot plays the round trip. If any
// step fails, the slot keeps the directly decoded audio and is linked by path only.
SampleStore::ImportOutcome SampleStore::importFile (int slot, const juce::File& file)
{
    if (!isSlot (slot))
        return {};

    auto decoded = sampleio::loadFile (file);
    if (decoded.data == nullptr)
    {
        setStatus (slot, decoded.error);
        return { false, false, decoded.error };
    }
    auto data = std::move (decoded.data);

    SlotInfo description;
    description.name = file.getFileName();
    description.path = file.getFullPathName();
    description.root = data->rootNote;
    description.loopStart = data->loopStart;
    description.loopEnd = data->loopEnd;
    description.status = decoded.note;

    // Encoded samples must lie within -1..1: a louder sample is encoded at 1 / gain and stored with
    // that gain, which the restore multiplies back.
    const float peak = data->buffer.getMagnitude (0, data->lengthFrames());
    const float gain = std::max (peak, 1.0f);
    juce::MemoryBlock flac;
    bool encoded = false;
    if (peak <= 1.0f)
    {
        encoded = sampleio::encodeFlac (data->buffer, data->sampleRate, flac);
    }
    else
    {
        juce::AudioBuffer<float> scaled (data->buffer);
        scaled.applyGain (1.0f / gain);
        encoded = sampleio::encodeFlac (scaled, data->sampleRate, flac);
    }

    std::unique_ptr<SampleData> verified;
    if (encoded)
    {
        // The budget counts this FLAC plus the embedded bytes of every other slot. The slot's own
        // previous embedding is left out because it is about to be replaced.
        std::uint64_t total = flac.getSize();
        {
            const juce::ScopedLock hold (lock);
            for (int other = 0; other < slotCount; ++other)
                if (other != slot && slots[(size_t) other].embedded)
                    total += embeddedBytes[(size_t) other];
        }
        if (total <= embedBudgetBytes)
            verified = sampleio::decodeEmbedded (flac).data;
    }

    juce::String text;
    std::uint64_t bytes = 0;
    if (verified != nullptr)
    {
        // The slot plays exactly what a later state restore decodes.
        verified->setRootNote (description.root);
        verified->loopStart = description.loopStart;
        verified->loopEnd = description.loopEnd;
        if (peak > 1.0f)
            verified->buffer.applyGain (gain);
        data = std::move (verified);
        description.embedded = true;
        description.gain = gain;
        text = juce::Base64::toBase64 (flac.getData(), flac.getSize());
        bytes = flac.getSize();
    }
    else
    {
        // A linked sample gets the notice appended to any decode note, separated by " / ".
        description.status =
            description.status.isNotEmpty() ? description.status + " / " + linkNotice : juce::String (linkNotice);
    }

    const bool isEmbedded = description.embedded;
    install (slot, std::move (data), std::move (description), std::move (text), bytes);
    return { true, isEmbedded, {} };
}

// Changes only the status text and bumps the revision, which happens outside the lock.
void SampleStore::setStatus (int slot, const juce::String& status)
{
    if (!isSlot (slot))
        return;
    {
        const juce::ScopedLock hold (lock);
        slots[(size_t) slot].status = status;
    }
    ++revisionCounter;
}

// The number of retired data blocks still waiting for their blocks to complete.
std::size_t SampleStore::retiredCount() const
{
    const juce::ScopedLock hold (lock);
    return retired.size();
}

// Accepts an optional leading '-' followed by 1 to 12 digits, with no '+', inner spaces or
// decimals, and then applies the inclusive range. out is written only on success. Example: " -5 "
// with range 0..127 is refused, while "0012" gives 12.
bool SampleStore::intAttr (const juce::XmlElement& element, const juce::String& name, std::int64_t minimum,
                           std::int64_t maximum, std::int64_t& out)
{
    if (!element.hasAttribute (name))
        return false;
    auto text = element.getStringAttribute (name).trim();
    const bool negative = text.startsWithChar ('-');
    if (negative)
        text = text.substring (1);
    if (text.isEmpty() || text.length() > 12 || !text.containsOnly ("0123456789"))
        return false;
    const auto magnitude = text.getLargeIntValue();
    const auto value = negative ? -magnitude : magnitude;
    if (value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}
} // namespace vesk
