// A stream of random MIDI through the whole processor at several block sizes: the output stays
// finite, the audio path never allocates, and once every key and pedal is up every voice ends.
#include "support/AllocationGuard.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

namespace
{
struct RawEvent
{
    std::int64_t time;
    std::array<juce::uint8, 3> bytes;
    int size;
};

struct Row
{
    const char* name;
    int blockSize;
    double seconds; // of random playing; three more seconds follow with every key and pedal up
    std::vector<std::pair<const char*, float>> settings;
    bool legacy;
};

// Notes on channel 1 or, once in a while, on MPE member channels; pedals, bends, pressure, slide, mod
// wheel, the MPE configuration message, resets and messages the engine ignores. Every key pressed is
// released, at the latest when the playing stops; no key is pressed again while it is down.
std::vector<RawEvent> randomStream (double seconds, double sampleRate, unsigned seed)
{
    std::mt19937 random (seed);
    const auto uniform = [&] (int lo, int hi) { return lo + (int) (random() % (unsigned) (hi - lo + 1)); };
    const auto stop = (std::int64_t) (seconds * sampleRate);
    std::vector<RawEvent> events;
    const auto add = [&] (std::int64_t t, int a, int b, int c, int size = 3) {
        events.push_back ({ t, { (juce::uint8) a, (juce::uint8) b, (juce::uint8) c }, size });
    };

    std::array<std::int64_t, 128> downUntil;
    downUntil.fill (-1);
    bool sustain = false, sostenuto = false;
    std::exponential_distribution<double> gap (1.0 / (0.02 * sampleRate)); // about 50 events a second
    for (auto t = (std::int64_t) 0;;)
    {
        t += (std::int64_t) gap (random);
        if (t >= stop)
            break;
        const auto channel = random() % 4 == 0 ? uniform (2, 16) : 1;
        const auto kind = uniform (0, 99);
        if (kind < 50)
        {
            const auto note = uniform (30, 100);
            if (downUntil[(size_t) note] >= t)
                continue;
            const auto release = std::min (stop, t + (std::int64_t) (sampleRate * 0.001 * uniform (5, 1500)));
            downUntil[(size_t) note] = release;
            add (t, 0x90 + channel - 1, note, uniform (1, 127));
            if (random() % 5 == 0)
                add (release, 0x90 + channel - 1, note, 0); // a velocity-0 note-on is a note-off
            else
                add (release, 0x80 + channel - 1, note, uniform (0, 127));
        }
        else if (kind < 58)
            add (t, 0xB0, 64, (sustain = ! sustain) ? 127 : 0);
        else if (kind < 61)
            add (t, 0xB0, 66, (sostenuto = ! sostenuto) ? 127 : 0);
        else if (kind < 71)
            add (t, 0xE0 + channel - 1, uniform (0, 127), uniform (0, 127));
        else if (kind < 76)
            add (t, 0xD0 + channel - 1, uniform (0, 127), 0, 2);
        else if (kind < 81)
            add (t, 0xA0 + channel - 1, uniform (30, 100), uniform (0, 127));
        else if (kind < 86)
            add (t, 0xB0 + channel - 1, 74, uniform (0, 127));
        else if (kind < 90)
            add (t, 0xB0, 1, uniform (0, 127));
        else if (kind < 91)
            add (t, 0xB0 + channel - 1, random() % 2 == 0 ? 120 : 123, 0);
        else if (kind < 92)
        {
            add (t, 0xB0, 101, 0);
            add (t, 0xB0, 100, 6);
            add (t, 0xB0, 6, 15);
        }
        else if (kind < 96)
            add (t, 0xC0 + channel - 1, uniform (0, 127), 0, 2);
        else
            add (t, 0xB0 + channel - 1, 7, uniform (0, 127));
    }
    add (stop, 0xB0, 64, 0);
    add (stop, 0xB0, 66, 0);
    std::stable_sort (events.begin(), events.end(),
                      [] (const RawEvent& a, const RawEvent& b) { return a.time < b.time; });
    return events;
}

void PrintTo (const Row& row, std::ostream* os) { *os << row.name << " in blocks of " << row.blockSize; }

class EndToEnd : public ::testing::TestWithParam<Row>
{
};
} // namespace

TEST_P (EndToEnd, RandomPlayingStaysFiniteAllocatesNothingAndEndsEveryVoice)
{
    const auto& row = GetParam();
    vesk::test::ProcessorHarness harness (48000.0, row.blockSize);
    auto& processor = *harness.processor;
    processor.loadBlankInit();
    for (const auto& [id, value] : row.settings)
        harness.setParameter (id, value);
    processor.engine.engineLegacy = row.legacy;
    processor.engine.chordGlideLegacy = row.legacy;

    const auto events = randomStream (row.seconds, 48000.0, 1234u + (unsigned) row.blockSize);
    const auto total = (std::int64_t) ((row.seconds + 3.0) * 48000.0);
    juce::AudioBuffer<float> buffer (2, row.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);

    size_t next = 0;
    int dirtyBlocks = 0;
    std::int64_t nonFinite = 0;
    float tailPeak = 0.0f;
    for (std::int64_t start = 0; start < total; start += row.blockSize)
    {
        const auto n = (int) std::min<std::int64_t> (row.blockSize, total - start);
        buffer.setSize (2, n, false, false, true);
        midi.clear();
        for (; next < events.size() && events[next].time < start + n; ++next)
            midi.addEvent (events[next].bytes.data(), events[next].size, (int) (events[next].time - start));

        {
            vesk::test::AllocationGuard guard;
            processor.processBlock (buffer, midi);
            dirtyBlocks += guard.clean() ? 0 : 1;
        }

        for (int c = 0; c < 2; ++c)
        {
            const auto* x = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
                nonFinite += std::isfinite (x[i]) ? 0 : 1;
        }
        if (start >= total - 24000)
            tailPeak = std::max (tailPeak, buffer.getMagnitude (0, n));
    }
    ASSERT_EQ (next, events.size());

    // About 25 note-ons a second, or eight arpeggiated steps: the stream kept the voices busy.
    EXPECT_GT ((double) processor.engine.voiceManager.noteCounter, 5.0 * row.seconds);
    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (dirtyBlocks, 0);
    for (const auto& voice : processor.engine.voiceManager.voices)
        EXPECT_FALSE (voice.isActive());
    EXPECT_LT (tailPeak, 1.0e-6f);
    EXPECT_EQ (processor.engine.voiceManager.heldCount, 0);
}

// Block size 1 pays the whole per-block frame for every sample, so it plays for one second only.
INSTANTIATE_TEST_SUITE_P (
    BlockSizes, EndToEnd,
    ::testing::Values (
        Row { "poly", 1, 1.0, {}, false },
        Row { "chordGlide", 32, 10.0, { { "polyGlide", 1.0f }, { "glideTime", 0.1f } }, false },
        Row { "legato", 441, 60.0, { { "voiceMode", 2.0f }, { "glideTime", 0.05f }, { "glideLegato", 0.0f } }, false },
        Row { "legacyChordGlide",
              512,
              60.0,
              { { "polyGlide", 1.0f }, { "glideTime", 0.08f }, { "polyMax", 6.0f } },
              true },
        Row { "arpeggiator",
              4096,
              60.0,
              { { "arpOn", 1.0f }, { "arpMode", 2.0f }, { "arpOctaves", 2.0f }, { "arpSwing", 0.3f } },
              false }),
    [] (const ::testing::TestParamInfo<Row>& rowInfo)
    { return std::string (rowInfo.param.name) + "_" + std::to_string (rowInfo.param.blockSize); });
