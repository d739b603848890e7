// Decoding of user samples: file checks, the format readers, the limits, metadata and root detection.
#include "sources/SampleIo.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vesk
{
namespace
{
    // Refusal sentences have static storage, so helpers such as openRegularFile and checkChunks
    // can return bare pointers to them that stay valid after the helper returns.
    const char* const resourceLimitsMessage = "The audio file exceeded safe resource limits.";
    const char* const tooLargeMessage = "The file is larger than 512 MB.";
    const char* const notRegularMessage = "That is not a regular audio file.";

    // Equal-tempered frequency with note 69 at 440 Hz: note 60 gives 440 · 2^(-9/12) ≈ 261.63 Hz,
    // the header's default rootHz.
    double noteHz (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    // A read-only stream over a file descriptor. The file is checked through the descriptor it is read
    // from, so a path that is swapped for a device, a pipe or a larger file after the first check is
    // still refused, and opening never blocks on a pipe.
    class RegularFileStream final : public juce::InputStream
    {
    public:
        // Takes ownership of the descriptor, which the destructor closes. The length is the size
        // fstat reported when the file was opened, so reads never go past it even if the file
        // grows later.
        explicit RegularFileStream (int descriptor, std::int64_t length)
            : fd (descriptor)
            , totalLength (length)
        {
        }
        ~RegularFileStream() override { ::close (fd); }

        juce::int64 getTotalLength() override { return totalLength; }
        bool isExhausted() override { return position >= totalLength; }
        juce::int64 getPosition() override { return position; }

        // Positions outside 0..length are clamped rather than refused, and the call always reports
        // success; a later read at the end simply returns 0 bytes.
        bool setPosition (juce::int64 newPosition) override
        {
            position = std::clamp<juce::int64> (newPosition, 0, totalLength);
            return true;
        }

        // pread reads at an explicit offset, so only position tracks progress and the descriptor's
        // own offset is never used. The loop reads until maxBytes or the recorded length is
        // reached, retries when a signal interrupts the call, and stops early on an error or end
        // of file (a file that shrank), returning the bytes read so far.
        int read (void* destination, int maxBytes) override
        {
            auto* bytes = static_cast<char*> (destination);
            int done = 0;
            while (done < maxBytes && position < totalLength)
            {
                // Never asks for more than remains of the recorded length: for a 100-byte file at
                // position 90, a 64-byte read requests only 10.
                const auto wanted = (size_t) std::min<juce::int64> (maxBytes - done, totalLength - position);
                const auto got = ::pread (fd, bytes + done, wanted, (off_t) position);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0)
                    break;
                done += (int) got;
                position += got;
            }
            return done;
        }

    private:
        // Owned descriptor, closed exactly once by the destructor.
        int fd;
        juce::int64 totalLength;
        // Offset of the next byte to read, always within 0..totalLength.
        juce::int64 position = 0;
    };

    // What openRegularFile yields: a stream on success, a refusal sentence when the file exists
    // but is refused, or neither when open itself failed.
    struct OpenedFile
    {
        std::unique_ptr<juce::InputStream> stream;
        const char* refusal = nullptr;
    };

    // O_NONBLOCK keeps open from waiting for a writer on a FIFO, O_NOCTTY keeps a terminal from
    // becoming the controlling one, and O_CLOEXEC keeps the descriptor out of child processes.
    // Type and size come from fstat on the same descriptor, so they describe exactly what will be
    // read.
    OpenedFile openRegularFile (const juce::String& path)
    {
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // A failed open returns no stream and no refusal; openRegularFileStream turns that case
        // into "could not be opened".
        if (fd < 0)
            return {};
        struct stat info
        {
        };
        if (::fstat (fd, &info) != 0 || !S_ISREG (info.st_mode))
        {
            ::close (fd);
            return { nullptr, notRegularMessage };
        }
        // The size limit is checked again here even after loadFile checked the path, because the
        // path may name a different file by now.
        if (info.st_size > sampleio::maxFileBytes)
        {
            ::close (fd);
            return { nullptr, tooLargeMessage };
        }
        return { std::make_unique<RegularFileStream> (fd, (std::int64_t) info.st_size), nullptr };
    }

    // FLAC may use any depth from 4 to 32 bits. WAV and AIFF take only the byte-sized depths, and
    // WAV alone also takes 64-bit float. These are the reader's reported values, checked after
    // checkChunks has checked the declared ones.
    bool bitDepthAllowed (int kind, const juce::AudioFormatReader& reader)
    {
        const auto bits = reader.bitsPerSample;
        if (kind == sampleio::detail::flac)
            return bits >= 4 && bits <= 32;
        if (bits == 8 || bits == 16 || bits == 24 || bits == 32)
            return true;
        return kind == sampleio::detail::wav && bits == 64 && reader.usesFloatingPointData;
    }

    // One format object per sniffed kind. Unknown yields null, which decodeChecked never reaches
    // because it refuses the unknown kind first.
    std::unique_ptr<juce::AudioFormat> formatFor (int kind)
    {
        switch (kind)
        {
        case sampleio::detail::wav:
            return std::make_unique<juce::WavAudioFormat>();
        case sampleio::detail::aiff:
            return std::make_unique<juce::AiffAudioFormat>();
        case sampleio::detail::flac:
            return std::make_unique<juce::FlacAudioFormat>();
        default:
            return {};
        }
    }

    const char* const unreadableMessage = "The audio file could not be read.";
    const char* const channelsMessage = "Use audio with 1 to 8 channels.";
    const char* const bitsMessage = "Use 8, 16, 24 or 32-bit audio.";
    const char* const incompleteMessage = "The audio file could not be read completely.";

    // The framework's WAV and AIFF readers allocate and parse the metadata chunks they know by their
    // declared sizes: a few bytes claiming gigabytes make them allocate that much, loop for minutes over
    // loop or cue tables, or spin at the end of the stream. Such chunks must lie inside the stream and
    // stay below 1 MiB. The walk follows the readers' own (padding, the RF64 data size from "ds64").
    constexpr std::int64_t maxMetadataChunkBytes = 1 << 20;

    // Four-byte ids are compared with memcmp, so the match is case-sensitive ("INST" and "inst"
    // are listed separately for WAV). Only chunks in these lists are held to the size limit.
    bool isParsedChunk (const char* id, int kind)
    {
        static const char* const wavChunks[] = { "bext", "smpl", "inst", "INST", "cue ",
                                                 "axml", "iXML", "LIST", "acid", "Trkn" };
        static const char* const aiffChunks[] = { "MARK", "COMT", "INST", "basc", "cate" };
        if (kind == sampleio::detail::wav)
            return std::any_of (std::begin (wavChunks), std::end (wavChunks),
                                [id] (const char* name) { return std::memcmp (id, name, 4) == 0; });
        return std::any_of (std::begin (aiffChunks), std::end (aiffChunks),
                            [id] (const char* name) { return std::memcmp (id, name, 4) == 0; });
    }

    // Byte-assembly helpers: le16 and le32 for WAV fields, be16 for AIFF. be16 returns a signed
    // value, so a count above 32767 reads as negative and fails the range checks.
    std::uint16_t le16 (const std::uint8_t* p) { return (std::uint16_t) (p[0] | (p[1] << 8)); }
    std::uint32_t le32 (const std::uint8_t* p) { return (std::uint32_t) le16 (p) | ((std::uint32_t) le16 (p + 2) << 16); }
    std::int16_t be16 (const std::uint8_t* p) { return (std::int16_t) ((p[0] << 8) | p[1]); }

    // The depths accepted from the format fields; 64 bits only when the data is floating point.
    bool isPlayableBitDepth (int bits, bool isFloat)
    {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32 || (isFloat && bits == 64);
    }

    // The WAV format chunk, checked before the framework's reader sees it: that reader builds a channel
    // layout from the declared count (numbering channels past its own enumeration for hundreds of them),
    // divides by the declared rate for odd bit depths and reads whatever the sizes claim. Only what is
    // played gets through: PCM or float, 1 to 8 channels, the bit depths the decoder takes, a block
    // alignment that matches them, and an extensible header whose speaker mask names no more channels
    // than there are and whose sub-format is PCM or float.
    const char* checkWavFormat (const std::uint8_t* body, std::int64_t length)
    {
        // The first 16 bytes hold the tag, channels, rate, byte rate, block alignment and bits.
        // The 40-byte extensible header adds valid bits, the speaker mask and the sub-format.
        if (length < 16)
            return unreadableMessage;
        const auto tag = le16 (body);
        const auto channels = le16 (body + 2);
        const auto blockAlign = le16 (body + 12);
        const auto bits = le16 (body + 14);
        if (channels < 1 || channels > 8)
            return channelsMessage;
        bool isFloat = tag == 3;
        // In an extensible header the sub-format decides the encoding. It is accepted when its
        // first field is 1 or 3 and bytes 2 to 15 match the two standard tables, or when all 16
        // bytes match the ambisonic table. The ambisonic case is then treated as integer data.
        if (tag == 0xfffe)
        {
            if (length < 40)
                return unreadableMessage;
            const auto validBits = le16 (body + 18);
            const auto mask = le32 (body + 20);
            const auto* guid = body + 24;
            static const std::uint8_t standardTail[12] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                           0x80, 0x00, 0x00, 0xaa, 0x00, 0x38 };
            static const std::uint8_t standardEnd[4] = { 0x9b, 0x71, 0, 0 };
            static const std::uint8_t ambisonic[16] = { 0x01, 0x00, 0x00, 0x00, 0x21, 0x07, 0xd3, 0x11,
                                                        0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };
            const auto subFormat = le32 (guid);
            const bool isStandard = std::memcmp (guid + 2, standardTail, 12) == 0 &&
                                    std::memcmp (guid + 14, standardEnd, 2) == 0 && (subFormat == 1 || subFormat == 3);
            if (! isStandard && std::memcmp (guid, ambisonic, 16) != 0)
                return unreadableMessage;
            isFloat = isStandard && subFormat == 3;
            // The mask may name fewer speakers than there are channels, but not more, and the
            // valid bits may not exceed the container's bits.
            if (std::bitset<32> (mask).count() > channels || validBits > bits)
                return unreadableMessage;
        }
        else if (tag != 1 && tag != 3)
            return unreadableMessage;
        if (! isPlayableBitDepth (bits, isFloat))
            return bitsMessage;
        // Example: 24-bit stereo needs a block alignment of 2 · 24 / 8 = 6 bytes, and 8-bit mono
        // needs 1.
        if (blockAlign != channels * bits / 8)
            return unreadableMessage;
        return nullptr;
    }

    // The AIFF common chunk: 1 to 8 channels, a bit depth the decoder takes, and for AIFF-C a sample
    // coding the reader knows.
    const char* checkAiffCommon (const std::uint8_t* body, std::int64_t length)
    {
        // The base common chunk is 18 bytes. A longer one is AIFF-C and carries a four-character
        // coding at offset 18, which must be one of the listed codings; lengths 19 to 21 are
        // refused.
        if (length < 18)
            return unreadableMessage;
        const auto channels = be16 (body);
        const auto bits = be16 (body + 6);
        if (channels < 1 || channels > 8)
            return channelsMessage;
        if (! isPlayableBitDepth (bits, false))
            return bitsMessage;
        if (length > 18)
        {
            if (length < 22)
                return unreadableMessage;
            const char* const codings[] = { "NONE", "twos", "sowt", "fl32", "FL32" };
            if (std::none_of (std::begin (codings), std::end (codings),
                              [body] (const char* coding) { return std::memcmp (body + 18, coding, 4) == 0; }))
                return unreadableMessage;
        }
        return nullptr;
    }

    // Walks the chunks as the readers will, checking the format chunks and the metadata chunks; the
    // refusal sentence, or null when the file may go to the reader. A file without a format chunk is left
    // to the reader, which refuses it.
    const char* checkChunks (juce::InputStream& stream, int kind)
    {
        // The stream is put back at start on return, so the reader later parses from the same
        // place.
        const auto start = stream.getPosition();
        const auto total = stream.getTotalLength();
        const bool isAiff = kind == sampleio::detail::aiff;
        char head[4] = {};
        // Only the first four bytes are needed here: "RF64" decides whether a ds64 chunk may
        // override the data size.
        stream.read (head, 4);
        const bool isRf64 = !isAiff && std::memcmp (head, "RF64", 4) == 0;
        std::int64_t rf64DataLength = 0;

        const char* refusal = nullptr;
        // Chunks begin after the 12-byte container header (id, size and form type). Each pass
        // reads an 8-byte chunk header. The loop ends when fewer than 8 bytes remain or once a
        // refusal is set.
        auto position = start + 12;
        for (bool isFirst = true; position + 8 <= total && refusal == nullptr; isFirst = false)
        {
            stream.setPosition (position);
            char id[4] = {};
            stream.read (id, 4);
            // WAV sizes are little-endian and AIFF sizes big-endian. The unsigned cast makes a
            // size field of all ones read as 4294967295 rather than -1.
            const auto size = (std::uint32_t) (isAiff ? stream.readIntBigEndian() : stream.readInt());
            const auto body = position + 8;
            std::int64_t length = size;

            if (std::memcmp (id, isAiff ? "SSND" : "data", 4) == 0)
            {
                // In RF64 the 32-bit size of the data chunk is replaced by the 64-bit size taken
                // from ds64, when one was found.
                if (isRf64 && rf64DataLength > 0)
                    length = rf64DataLength;
                // A cut-off file: the reader would fill the missing audio with silence and call it read.
                if (body + length > total)
                    refusal = incompleteMessage;
            }
            else if (std::memcmp (id, isAiff ? "COMM" : "fmt ", 4) == 0)
            {
                // Both are small; a longer one is only read as far as its fields go.
                std::uint8_t fields[40] = {};
                // Example: a 16-byte fmt chunk with only 10 bytes left in the stream gives
                // available 10, less than 16, and is refused. A 60-byte chunk is read only as far
                // as 40 bytes.
                const auto available = std::min<std::int64_t> ({ length, (std::int64_t) sizeof (fields), total - body });
                if (available < std::min<std::int64_t> (length, (std::int64_t) sizeof (fields)))
                    refusal = unreadableMessage;
                else if (stream.read (fields, (int) available) != (int) available)
                    refusal = unreadableMessage;
                else
                    refusal = isAiff ? checkAiffCommon (fields, available) : checkWavFormat (fields, available);
            }
            else if (isParsedChunk (id, kind) && (length > maxMetadataChunkBytes || body + length > total))
            {
                // A listed metadata chunk larger than 1 MiB, or running past the end of the
                // stream, is refused before the reader can allocate for it.
                refusal = resourceLimitsMessage;
            }
            else if (isRf64 && isFirst && std::memcmp (id, "ds64", 4) == 0 && length >= 28)
            {
                // Only a ds64 that is the first chunk counts. Its first 64-bit field is skipped
                // and the second is taken as the data size.
                stream.readInt64();
                rf64DataLength = stream.readInt64();
            }

            if (body + length > total)
                break; // the reader stops at the end of the stream too
            // Chunks are padded to even sizes: AIFF rounds the next offset up and WAV adds a byte
            // after an odd length, matching how the readers step. Example: a 5-byte WAV chunk
            // whose body starts at 20 leads to the next header at 26.
            position = body + length;
            position += isAiff ? (position & 1) : (length & 1);
        }
        stream.setPosition (start);
        return refusal;
    }

    // Builds Result::note from the untruncated counts. Example: 3,000,000 frames at 48 kHz with 6
    // channels give "Loaded the first 43.7 s / used channels 1-2 of 6". The note is empty when
    // nothing was dropped.
    juce::String noteFor (std::int64_t fileFrames, unsigned int fileChannels, double sampleRate)
    {
        juce::String note;
        if (fileFrames > sampleio::maxFrames)
            note = "Loaded the first " + juce::String (sampleio::maxFrames / sampleRate, 1) + " s";
        if (fileChannels >= 3)
        {
            if (note.isNotEmpty())
                note << " / ";
            note << "used channels 1-2 of " << juce::String (fileChannels);
        }
        return note;
    }

    // Steps after the stream passed its size check; may throw (allocation, decoder), caught by the caller.
    sampleio::Result decodeChecked (std::unique_ptr<juce::InputStream> stream, bool detectRoot)
    {
        using sampleio::detail::refuse;

        // The kind comes from the content alone; the file name is never consulted.
        const int kind = sampleio::detail::sniff (*stream);
        if (kind == sampleio::detail::unknown)
            return refuse ("Use a WAV, AIFF or FLAC file.");

        // FLAC gets no chunk walk; only WAV and AIFF go through checkChunks.
        if (kind != sampleio::detail::flac)
            if (const auto* refusal = checkChunks (*stream, kind))
                return refuse (refusal);

        const auto format = formatFor (kind);
        // The reader takes the released stream and deletes it, also when creation fails, so the
        // stream must not be touched after this line.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
        // The WAV reader hands a WAV-wrapped Ogg Vorbis stream to another format: only the sniffed one counts.
        if (reader == nullptr || reader->getFormatName() != format->getFormatName())
            return refuse (unreadableMessage);

        // The reader's own figures are checked again after the chunk walk: 1 to 8 channels, 8 kHz
        // to 384 kHz, and at least minFrames frames.
        if (reader->numChannels < 1 || reader->numChannels > 8)
            return refuse (channelsMessage);
        const double sampleRate = reader->sampleRate;
        if (!std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 384000.0)
            return refuse ("Use audio at 8 kHz to 384 kHz.");
        if (reader->lengthInSamples < sampleio::minFrames)
            return refuse ("The audio file is empty or too short.");
        if (!bitDepthAllowed (kind, *reader))
            return refuse (bitsMessage);

        // At most maxFrames frames and two channels are decoded, and noteFor reports what was left
        // out. Both values fit in int because maxFrames does.
        const int frames = (int) std::min<juce::int64> (reader->lengthInSamples, sampleio::maxFrames);
        const int channels = (int) std::min (reader->numChannels, 2u);

        sampleio::Result result;
        result.note = noteFor (reader->lengthInSamples, reader->numChannels, sampleRate);

        auto data = std::make_unique<SampleData>();
        data->buffer.setSize (channels, frames);
        data->buffer.clear();
        // A false return from read is refused like a cut-off file.
        if (!reader->read (data->buffer.getArrayOfWritePointers(), channels, 0, frames))
            return refuse (incompleteMessage);

        // Every decoded sample is scanned. One non-finite value refuses the file, and so does a
        // peak above 64, which also bounds the gain an import later stores.
        bool nonFinite = false;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float* samples = data->buffer.getReadPointer (c);
            for (int i = 0; i < frames; ++i)
            {
                if (!std::isfinite (samples[i]))
                    nonFinite = true;
                else
                    peak = std::max (peak, std::abs (samples[i]));
            }
        }
        if (nonFinite)
            return refuse ("The audio contains non-finite samples.");
        if (peak > 64.0f)
            return refuse ("The audio level is out of range.");

        data->sampleRate = sampleRate;

        // A MidiUnityNote of 0 to 127 in the file's metadata sets the root and skips detection.
        // Otherwise detection runs only when the caller asked for it.
        const auto& metadata = reader->metadataValues;
        const int unityNote = sampleio::detail::metadataInt (metadata, "MidiUnityNote", -1);
        if (unityNote >= 0 && unityNote <= 127)
        {
            data->setRootNote (unityNote);
            result.rootFromFile = true;
        }
        else if (detectRoot)
        {
            result.rootDetected = data->detectRoot();
        }

        // Only the first loop is used, and only when the metadata counts at least one.
        // metadataInt's fallback of -1 fails the range test when a value is missing or not a plain
        // number. Example: start 100 and end 1000 in a 5000-frame file give loopStart 100 and
        // loopEnd 1001.
        if (sampleio::detail::metadataInt (metadata, "NumSampleLoops", 0) > 0)
        {
            const int start = sampleio::detail::metadataInt (metadata, "Loop0Start", -1);
            const int end = sampleio::detail::metadataInt (metadata, "Loop0End", -1);
            // The file's loop end is inclusive; a loop from frame 0 is taken as no loop at all.
            if (start > 0 && end > start + 16 && end < frames - 3)
            {
                data->loopStart = start;
                data->loopEnd = end + 1;
            }
        }

        result.data = std::move (data);
        return result;
    }
} // namespace

// Clamps first, so rootHz always matches the stored note; for example, 200 becomes 127.
void SampleData::setRootNote (int note) noexcept
{
    rootNote = std::clamp (note, 0, 127);
    rootHz = noteHz (rootNote);
}

bool SampleData::detectRoot()
{
    const int frames = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1)
        return false;
    // Analyses at most the first 0.2 s of channel 0 and needs 512 frames. At 48 kHz n and w are
    // both 9600; at 96 kHz n is 19200 and w is cut to 16384.
    const int n = std::min (frames, (int) (0.2 * sampleRate));
    if (n < 512)
        return false;

    const int w = std::min (n, 16384);
    // Lags span 1 ms to 25 ms, that is 1 kHz down to 40 Hz, but no further than half the window.
    // Example: at 48 kHz minLag is 48 and maxLag is min(4800, 1200) = 1200.
    const int minLag = std::max (2, (int) (sampleRate / 1000.0));
    const int maxLag = std::min (w / 2, (int) (sampleRate / 40.0));
    if (maxLag <= minLag + 2)
        return false;

    const float* x = buffer.getReadPointer (0);
    // Energies of both windows come from one running sum of squares.
    std::vector<double> energyBefore ((size_t) w + 1, 0.0);
    // energyBefore[k] is the sum of squares of x[0..k), so the energy of any window is the
    // difference of two entries.
    for (int j = 0; j < w; ++j)
        energyBefore[(size_t) j + 1] = energyBefore[(size_t) j] + (double) x[j] * (double) x[j];

    // One lag on each side of minLag..maxLag is also computed, so at (lag - 1) and at (lag + 1)
    // exist for every candidate and for the interpolation.
    const int firstLag = minLag - 1;
    std::vector<double> v ((size_t) (maxLag - firstLag + 2), 0.0);
    for (int lag = firstLag; lag <= maxLag + 1; ++lag)
    {
        double r = 0.0;
        const int count = w - lag;
        for (int j = 0; j < count; ++j)
            r += (double) x[j] * (double) x[j + lag];
        // e0 is the energy of the leading window x[0..count) and e1 that of the shifted window
        // x[lag..w). Dividing by the root of their product scales the correlation to -1..1, and
        // the 1e-12 keeps silence from dividing by zero. Non-finite results become 0.
        const double e0 = energyBefore[(size_t) count];
        const double e1 = energyBefore[(size_t) w] - energyBefore[(size_t) lag];
        const double value = r / (std::sqrt (e0 * e1) + 1e-12);
        v[(size_t) (lag - firstLag)] = std::isfinite (value) ? value : 0.0;
    }
    const auto at = [&] (int lag) { return v[(size_t) (lag - firstLag)]; };

    double best = 0.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        best = std::max (best, at (lag));
    // A best normalised correlation of 0.5 or less is taken to mean there is no clear pitch.
    if (best <= 0.5)
        return false;

    // The shortest lag that is a local maximum within 97% of the best is chosen. This prefers the
    // period over its multiples, which correlate almost as well.
    int chosen = -1;
    for (int lag = minLag; lag <= maxLag && chosen < 0; ++lag)
        if (at (lag) >= 0.97 * best && at (lag) >= at (lag - 1) && at (lag) >= at (lag + 1))
            chosen = lag;
    if (chosen < 0)
        return false;

    // Parabolic interpolation through the peak and its two neighbours moves the lag by at most
    // half a sample; a flat triple gives no offset.
    const double y1 = at (chosen - 1), y2 = at (chosen), y3 = at (chosen + 1);
    const double curvature = y1 - 2.0 * y2 + y3;
    const double offset = std::abs (curvature) > 1e-12 ? std::clamp (0.5 * (y1 - y3) / curvature, -0.5, 0.5) : 0.0;

    // Example: chosen 109 at 48 kHz with offset 0 gives about 440.4 Hz, and 12·log2(440.4/440) +
    // 69 rounds to note 69.
    const double f0 = sampleRate / (chosen + offset);
    if (!std::isfinite (f0) || f0 <= 0.0)
        return false;

    setRootNote ((int) std::clamp (std::round (12.0 * std::log2 (f0 / 440.0) + 69.0), 0.0, 127.0));
    return true;
}

namespace sampleio
{
    Result loadFile (const juce::File& file)
    {
        try
        {
            const auto path = file.getFullPathName();
            struct stat info
            {
            };
            // The path is checked first, so a missing path, a directory, a device or an oversized
            // file each gets its own sentence. openRegularFile then checks again through the
            // descriptor, and any exception becomes the resource-limits sentence.
            if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
                return detail::refuse ("The file was not found.");
            if (!S_ISREG (info.st_mode))
                return detail::refuse (notRegularMessage);
            if (info.st_size > maxFileBytes)
                return detail::refuse (tooLargeMessage);

            auto opened = openRegularFile (path);
            if (opened.refusal != nullptr)
                return detail::refuse (opened.refusal);
            // Files from disk are decoded with root detection.
            return decodeStream (std::move (opened.stream), true);
        }
        catch (...)
        {
            return detail::refuse (resourceLimitsMessage);
        }
    }

    Result decodeEmbedded (const juce::MemoryBlock& bytes)
    {
        // The size bounds are checked before the block is copied into the stream.
        if (bytes.getSize() < 12 || bytes.getSize() > (size_t) maxEmbeddedBytes)
            return detail::refuse ("The embedded sample is out of bounds.");
        try
        {
            auto stream = std::make_unique<juce::MemoryInputStream> (bytes, true);
            // Only FLAC is accepted from a saved state, so the WAV and AIFF parsing never runs on
            // embedded bytes.
            if (detail::sniff (*stream) != detail::flac)
                return detail::refuse ("The embedded sample is not FLAC.");
            return decodeStream (std::move (stream), false);
        }
        catch (...)
        {
            // Copying up to 16 MiB can fail when memory is exhausted: reported like every other such failure.
            return detail::refuse (resourceLimitsMessage);
        }
    }

    Result decodeStream (std::unique_ptr<juce::InputStream> stream, bool detectRoot)
    {
        // An unknown (negative) length is refused as too large, so every stream reaching
        // decodeChecked has a known length of at most maxFileBytes.
        if (stream == nullptr)
            return detail::refuse ("The file could not be opened.");
        const auto length = stream->getTotalLength();
        if (length < 0 || length > maxFileBytes)
            return detail::refuse (tooLargeMessage);
        try
        {
            return decodeChecked (std::move (stream), detectRoot);
        }
        catch (...)
        {
            return detail::refuse (resourceLimitsMessage);
        }
    }

    bool encodeFlac (const juce::AudioBuffer<float>& audio, double sampleRate, juce::MemoryBlock& flac)
    {
        // The block is emptied first and emptied again on any failure, so a false return always
        // leaves it empty. The output stream writes into flac from its start rather than
        // appending, and is handed to the writer; the encoding is 24-bit with the sample's own
        // rate and channel count.
        flac.reset();
        try
        {
            bool written = false;
            {
                juce::FlacAudioFormat format;
                std::unique_ptr<juce::AudioFormatWriter> writer (
                    format.createWriterFor (new juce::MemoryOutputStream (flac, false), sampleRate,
                                            (unsigned int) audio.getNumChannels(), 24, {}, 0));
                if (writer == nullptr)
                    return false;
                written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            } // the writer finishes the stream (and its header) when it is destroyed
            if (written && flac.getSize() > 0)
                return true;
        }
        catch (...)
        {
        }
        flac.reset();
        return false;
    }

    namespace detail
    {
        // Only the first 12 bytes decide: RIFF, RF64 or BW64 followed by WAVE; FORM followed by
        // AIFF or AIFC; or the FLAC marker at offset 0. A stream shorter than 12 bytes is unknown,
        // even when it starts with that marker.
        int sniff (juce::InputStream& stream)
        {
            const auto start = stream.getPosition();
            char head[12] = {};
            const int got = stream.read (head, 12);
            stream.setPosition (start);
            if (got < 12)
                return unknown;

            const auto is = [&head] (int at, const char* tag) { return std::memcmp (head + at, tag, 4) == 0; };
            if ((is (0, "RIFF") || is (0, "RF64") || is (0, "BW64")) && is (8, "WAVE"))
                return wav;
            if (is (0, "FORM") && (is (8, "AIFF") || is (8, "AIFC")))
                return aiff;
            if (is (0, "fLaC"))
                return flac;
            return unknown;
        }

        int metadataInt (const juce::StringPairArray& metadata, const juce::String& key, int fallback)
        {
            const auto text = metadata.getValue (key, {}).trim();
            // Surrounding spaces are trimmed. Nine digits at most keeps the value below 10^9,
            // inside int; a sign, a decimal point or an empty value returns the fallback.
            if (text.isEmpty() || text.length() > 9 || !text.containsOnly ("0123456789"))
                return fallback;
            return text.getIntValue();
        }

        // A Result with only error set. Its data stays null, which is how callers recognise a
        // failure.
        Result refuse (const juce::String& message)
        {
            Result result;
            result.error = message;
            return result;
        }

        // Every null return comes with a refusal sentence, and refusal is left untouched on
        // success.
        std::unique_ptr<juce::InputStream> openRegularFileStream (const juce::String& path, juce::String& refusal)
        {
            auto opened = openRegularFile (path);
            if (opened.refusal != nullptr)
                refusal = opened.refusal;
            else if (opened.stream == nullptr)
                refusal = "The file could not be opened.";
            return std::move (opened.stream);
        }

        // FLAC and unknown kinds pass unchecked.
        const char* refusalForChunks (juce::InputStream& stream, int kind)
        {
            if (kind != wav && kind != aiff)
                return nullptr;
            return checkChunks (stream, kind);
        }
    } // namespace detail
} // namespace sampleio
} // namespace vesk
