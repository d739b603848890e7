// Tests of the sample store: slot descriptions, overviews, state restore along every branch, file import.
#include "sources/SampleStore.h"
#include "SampleTestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace
{
using vesk::SampleStore;
using vesk::test::ScratchFolder;
using vesk::test::sineBuffer;

// Wraps a copy of the given buffer in a SampleData at the given rate, so a test can hand audio
// straight to install without going through a file.
std::unique_ptr<vesk::SampleData> makeData (const juce::AudioBuffer<float>& audio, double sampleRate = 48000.0)
{
    auto data = std::make_unique<vesk::SampleData>();
    data->buffer = audio;
    data->sampleRate = sampleRate;
    return data;
}

// Encodes raw bytes as JUCE Base64. The restore checks compare the store's saved embedded text
// with this encoding of the same FLAC bytes, so both must come out identical.
juce::String base64Of (const juce::MemoryBlock& bytes)
{
    return juce::Base64::toBase64 (bytes.getData(), bytes.getSize());
}

// A "SAMPLE" element as the state save writes it, with an embedded FLAC when one is given.
std::unique_ptr<juce::XmlElement> sampleElement (const juce::String& name, const juce::String& path,
                                                 const juce::MemoryBlock* flac = nullptr)
{
    // Slot is always written as 1 and never changes the outcome: restoreSlot takes its slot as an
    // argument. Root 60 and loop 0..0 are the same values an empty slot reports, and gain is only
    // written next to an embedded copy.
    auto sample = std::make_unique<juce::XmlElement> ("SAMPLE");
    sample->setAttribute ("slot", 1);
    sample->setAttribute ("name", name);
    sample->setAttribute ("path", path);
    sample->setAttribute ("root", 60);
    sample->setAttribute ("loopStart", 0);
    sample->setAttribute ("loopEnd", 0);
    if (flac != nullptr)
    {
        sample->setAttribute ("gain", 1.0);
        auto* embedded = sample->createNewChildElement ("EMBEDDED");
        embedded->setAttribute ("format", "flac");
        // The count is the decoded size, not the text length. The fallback cases show that a count
        // one short or absent makes the store ignore the embedded copy.
        embedded->setAttribute ("bytes", (int) flac->getSize());
        embedded->addTextElement (base64Of (*flac));
    }
    return sample;
}

// What the store reports for an empty slot, a cleared one or an index outside 0..2: no name or
// path, root 60, loop 0..0, length 0, gain 1, no flags, no status and no overview columns.
void expectDefaultDescription (const SampleStore::SlotInfo& info)
{
    EXPECT_TRUE (info.name.isEmpty());
    EXPECT_TRUE (info.path.isEmpty());
    EXPECT_EQ (info.root, 60);
    EXPECT_EQ (info.loopStart, 0);
    EXPECT_EQ (info.loopEnd, 0);
    EXPECT_EQ (info.length, 0);
    EXPECT_FALSE (info.embedded);
    EXPECT_FALSE (info.missing);
    EXPECT_EQ (info.gain, 1.0f);
    EXPECT_TRUE (info.status.isEmpty());
    EXPECT_TRUE (info.overviewMin.empty());
    EXPECT_TRUE (info.overviewMax.empty());
}

// Sets HOME for one test, so "~" paths resolve into a scratch folder and never the real home.
class ScopedHome
{
public:
    // Overrides HOME for this object's lifetime so that "~" in a stored path resolves inside the
    // scratch folder.
    explicit ScopedHome (const juce::File& folder)
    {
        // getenv gives null when HOME is unset, and the text is copied before setenv runs because
        // setenv may change the memory that pointer refers to.
        if (const char* old = std::getenv ("HOME"))
            previous = old;
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    // Puts the saved value back, so the tests that run after this one see the earlier HOME.
    ~ScopedHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

private:
    juce::String previous;
};

TEST (SampleStore, KeepsThreeIndependentSlots)
{
    SampleStore store;
    for (int slot = 0; slot < 3; ++slot)
    {
        SampleStore::SlotInfo info;
        info.name = "slot " + juce::String (slot);
        // Only the name is set in info. The assertions below show that install fills length,
        // channels and sample rate from the data itself: slot 2 reports 102 frames, 1 channel and
        // 48000 Hz.
        store.install (slot, makeData (sineBuffer (1, 100 + slot, 440.0, 48000.0)), info, {}, 0);
    }
    for (int slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE (slot);
        ASSERT_NE (store.sample (slot), nullptr);
        EXPECT_EQ (store.sample (slot)->lengthFrames(), 100 + slot);
        EXPECT_EQ (store.info (slot).name, "slot " + juce::String (slot));
        EXPECT_EQ (store.info (slot).length, 100 + slot);
        EXPECT_EQ (store.info (slot).channels, 1);
        EXPECT_EQ (store.info (slot).sampleRate, 48000.0);
    }
    EXPECT_EQ (store.sample (-1), nullptr);
    EXPECT_EQ (store.sample (3), nullptr);
    expectDefaultDescription (store.info (3));
    expectDefaultDescription (store.info (-1));

    // Each change to the store raises the revision. Clearing slot 1 must raise it by exactly one.
    const auto before = store.revision();
    store.clear (1);
    EXPECT_EQ (store.revision(), before + 1);
    EXPECT_EQ (store.sample (1), nullptr);
    expectDefaultDescription (store.info (1));
    EXPECT_NE (store.sample (0), nullptr);
    EXPECT_NE (store.sample (2), nullptr);

    // Clearing an index outside 0..2 does nothing, so the revision stays at before + 1.
    store.clear (3);
    store.clear (-1);
    EXPECT_EQ (store.revision(), before + 1);
}

// The overview always has 512 columns, even for 16 frames. Column col covers frames col*length/512
// up to (col+1)*length/512, and always at least one frame. For length 16: column 31 gets frame 0
// (496/512 rounds to 0), and column 32 gets frame 1. Each column keeps the minimum and maximum
// over all channels, with 0 always included.
TEST (SampleStore, OverviewHoldsTheExtremesOfEachColumnAroundZero)
{
    for (int length : { 16, 511, 512, 1000, 4096 })
    {
        SCOPED_TRACE (length);
        // Channel 0 rises from -1 towards 1; channel 1 holds a small positive constant.
        juce::AudioBuffer<float> audio (2, length);
        for (int i = 0; i < length; ++i)
        {
            // Channel 0 rises steadily, so a column's minimum is its first frame and its maximum
            // its last. Channel 1's constant 0.01 then lifts every maximum that would lie below
            // it.
            audio.setSample (0, i, -1.0f + 2.0f * (float) i / (float) length);
            audio.setSample (1, i, 0.01f);
        }
        SampleStore store;
        store.install (0, makeData (audio), {}, {}, 0);
        const auto info = store.info (0);
        ASSERT_EQ (info.overviewMin.size(), 512u);
        ASSERT_EQ (info.overviewMax.size(), 512u);
        for (int col = 0; col < 512; ++col)
        {
            // Mirrors the column bounds described above. The max with from + 1 keeps columns of
            // short samples from being empty, and the min with length keeps the last column inside
            // the buffer.
            const std::int64_t from = (std::int64_t) col * length / 512;
            const std::int64_t to = std::min<std::int64_t> (
                std::max<std::int64_t> ((std::int64_t) (col + 1) * length / 512, from + 1), length);
            const float first = audio.getSample (0, (int) from), last = audio.getSample (0, (int) to - 1);
            EXPECT_FLOAT_EQ (info.overviewMin[(size_t) col], std::min (first, 0.0f));
            EXPECT_FLOAT_EQ (info.overviewMax[(size_t) col], std::max ({ last, 0.01f, 0.0f }));
        }
    }
}

// intAttr accepts only an optionally negative run of decimal digits, with surrounding spaces
// allowed (" -0 " gives 0). Plus signs, inner spaces, decimals, exponents and repeated signs are
// refused, as is any value outside the bounds. Thirteen digits are refused even for value 57,
// while twelve pass, with or without a minus.
TEST (SampleStore, IntAttrReadsBoundedDecimalIntegersOnly)
{
    struct Case
    {
        const char* text;
        bool valid;
        std::int64_t value;
    };
    const Case cases[] = { { "57", true, 57 },
                           { " -0 ", true, 0 },
                           { "127", true, 127 },
                           { "128", false, 0 },
                           { "-1", false, 0 },
                           { "6x", false, 0 },
                           { "+5", false, 0 },
                           { "5 5", false, 0 },
                           { "5.0", false, 0 },
                           { "1e2", false, 0 },
                           { "", false, 0 },
                           { "-", false, 0 },
                           { "--5", false, 0 },
                           { "0000000000057", false, 0 },
                           { "000000000057", true, 57 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::XmlElement element ("SAMPLE");
        element.setAttribute ("root", c.text);
        // Starts at -99 so each case can check that a refused attribute leaves out untouched.
        std::int64_t out = -99;
        EXPECT_EQ (SampleStore::intAttr (element, "root", 0, 127, out), c.valid);
        EXPECT_EQ (out, c.valid ? c.value : -99);
    }
    juce::XmlElement element ("SAMPLE");
    element.setAttribute ("Root", "5");
    std::int64_t out = -99;
    // Attribute names match case-sensitively: "Root" does not satisfy a lookup of "root".
    EXPECT_FALSE (SampleStore::intAttr (element, "root", 0, 127, out));
    element.setAttribute ("big", "-999999999999");
    EXPECT_TRUE (SampleStore::intAttr (element, "big", -999999999999, 0, out));
    EXPECT_EQ (out, -999999999999);
}

class SampleStoreRestore : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    juce::AudioBuffer<float> embeddedAudio = sineBuffer (1, 4800, 440.0, 48000.0, 0.25f);
    juce::AudioBuffer<float> fileAudio = sineBuffer (2, 2000, 220.0, 44100.0, 0.5f);
    juce::MemoryBlock flac = vesk::test::flacBytes (embeddedAudio, 48000.0);
    juce::File file = scratch.write ("kick.wav", vesk::test::wavBytes (fileAudio, 44100.0, 24));
    SampleStore store;

    // Restoring from disk sets this fixed status and leaves the slot with no embedded text, so the
    // next save links to the file rather than re-embedding.
    void expectPlaysFile (int slot)
    {
        const auto* data = store.sample (slot);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (data->lengthFrames(), 2000);
        EXPECT_EQ (data->sampleRate, 44100.0);
        const auto info = store.info (slot);
        EXPECT_FALSE (info.embedded);
        EXPECT_FALSE (info.missing);
        EXPECT_EQ (info.gain, 1.0f);
        EXPECT_EQ (info.status, "restored from the file on disk");
        EXPECT_TRUE (store.saved (slot).embeddedText.isEmpty());
        EXPECT_EQ (store.saved (slot).embeddedBytes, 0u);
    }

    // The embedded copy plays scaled by the stored gain (frame 100 equals gain times the source
    // frame). A successful embedded restore clears the status and keeps the same Base64 text and
    // byte count for saving again.
    void expectPlaysEmbedded (int slot, float gain)
    {
        const auto* data = store.sample (slot);
        ASSERT_NE (data, nullptr);
        ASSERT_EQ (data->lengthFrames(), 4800);
        EXPECT_EQ (data->sampleRate, 48000.0);
        EXPECT_NEAR (data->channel (0)[100], gain * embeddedAudio.getSample (0, 100), 1e-5);
        const auto saved = store.saved (slot);
        EXPECT_TRUE (saved.info.embedded);
        EXPECT_EQ (saved.info.gain, gain);
        EXPECT_TRUE (saved.info.status.isEmpty());
        EXPECT_EQ (saved.embeddedText, base64Of (flac));
        EXPECT_EQ (saved.embeddedBytes, flac.getSize());
    }

    // A slot with neither copy usable plays nothing, gets no overview, and reports "sample
    // missing: " followed by its name.
    void expectMissing (int slot, const juce::String& name)
    {
        EXPECT_EQ (store.sample (slot), nullptr);
        const auto info = store.info (slot);
        EXPECT_TRUE (info.missing);
        EXPECT_EQ (info.name, name);
        EXPECT_EQ (info.status, "sample missing: " + name);
        EXPECT_TRUE (info.overviewMin.empty());
    }
};

TEST_F (SampleStoreRestore, PrefersTheEmbeddedCopy)
{
    // The path points at a readable WAV, yet the embedded FLAC is the one that plays.
    store.restoreSlot (1, *sampleElement ("tone.wav", file.getFullPathName(), &flac));
    expectPlaysEmbedded (1, 1.0f);
    EXPECT_EQ (store.info (1).name, "tone.wav");
    EXPECT_EQ (store.info (1).path, file.getFullPathName());
}

TEST_F (SampleStoreRestore, FallsBackToTheFileWhenTheEmbeddedCopyIsUnusable)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::XmlElement&)> spoil;
    };
    // Returns the child element itself, so each spoil case edits the embedded copy in place.
    const auto embedded = [] (juce::XmlElement& sample) { return sample.getChildByName ("EMBEDDED"); };
    // Each case breaks one thing: a wrong or absent byte count, an upper-case format value, a gain
    // outside 1..64, a non-number gain, non-Base64 characters, padding before the data, a WAV
    // instead of FLAC, and text longer than the store accepts. Every case must fall back to the
    // file.
    const Case cases[] = {
        { "byte count one short",
          [&] (juce::XmlElement& s) { embedded (s)->setAttribute ("bytes", (int) flac.getSize() - 1); } },
        { "byte count missing", [&] (juce::XmlElement& s) { embedded (s)->removeAttribute ("bytes"); } },
        { "format in upper case", [&] (juce::XmlElement& s) { embedded (s)->setAttribute ("format", "FLAC"); } },
        { "gain 0.5", [] (juce::XmlElement& s) { s.setAttribute ("gain", 0.5); } },
        { "gain 65", [] (juce::XmlElement& s) { s.setAttribute ("gain", 65.0); } },
        { "gain not a number", [] (juce::XmlElement& s) { s.setAttribute ("gain", "nan"); } },
        { "not Base64",
          [&] (juce::XmlElement& s)
          {
              embedded (s)->deleteAllTextElements();
              embedded (s)->addTextElement ("!!!!" + base64Of (flac).substring (4));
          } },
        { "fill inside the text",
          [&] (juce::XmlElement& s)
          {
              embedded (s)->deleteAllTextElements();
              embedded (s)->addTextElement ("AA==" + base64Of (flac));
          } },
        { "not FLAC",
          [&] (juce::XmlElement& s)
          {
              const auto wav = vesk::test::wavBytes (embeddedAudio, 48000.0);
              embedded (s)->setAttribute ("bytes", (int) wav.getSize());
              embedded (s)->deleteAllTextElements();
              embedded (s)->addTextElement (base64Of (wav));
          } },
        { "text too long",
          [&] (juce::XmlElement& s)
          {
              embedded (s)->deleteAllTextElements();
              embedded (s)->addTextElement (base64Of (flac) + juce::String::repeatedString ("A", 22369641));
          } },
    };
    // All cases restore into slot 2 without clearing it first, so each restore must fully replace
    // what the previous case left there.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sample = sampleElement ("tone.wav", file.getFullPathName(), &flac);
        c.spoil (*sample);
        store.restoreSlot (2, *sample);
        expectPlaysFile (2);
    }
}

// The child tag is found whatever its case, unlike the format value, where "FLAC" counts as
// unusable. Gains 2 and 64 are both accepted and applied, so 64 is the top of the allowed range.
TEST_F (SampleStoreRestore, AcceptsTheEmbeddedTagInAnyCaseAndAppliesItsGain)
{
    auto sample = sampleElement ("tone.wav", {}, &flac);
    sample->getChildByName ("EMBEDDED")->setTagName ("Embedded");
    sample->setAttribute ("gain", 2.0);
    store.restoreSlot (0, *sample);
    expectPlaysEmbedded (0, 2.0f);

    sample->setAttribute ("gain", 64.0);
    store.restoreSlot (0, *sample);
    expectPlaysEmbedded (0, 64.0f);
}

TEST_F (SampleStoreRestore, MarksASampleMissingWhenNeitherCopyIsUsable)
{
    const auto textFile = scratch.write ("notes.wav", juce::MemoryBlock ("plain text, no audio", 20));
    struct Case
    {
        const char* name;
        juce::String sampleName, path, expectedName;
    };
    // An empty name is shown as "Sample". Relative paths are never resolved, even one that leads
    // to the real fixture file from the working directory. A .wav that holds text fails to decode
    // and counts as missing.
    const Case cases[] = {
        { "unreadable path, empty name", "", scratch.path().getChildFile ("gone.wav").getFullPathName(), "Sample" },
        { "relative path", "kick", "kick.wav", "kick" },
        { "relative path into the scratch folder", "kick",
          file.getRelativePathFrom (juce::File::getCurrentWorkingDirectory()), "kick" },
        { "empty path", "kick", "", "kick" },
        { "file that is not audio", "notes", textFile.getFullPathName(), "notes" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto sample = sampleElement (c.sampleName, c.path);
        sample->setAttribute ("root", 64);
        sample->setAttribute ("loopStart", 100);
        sample->setAttribute ("loopEnd", 900);
        store.restoreSlot (0, *sample);
        expectMissing (0, c.expectedName);
        // The slot keeps its link, so saving again writes the same sample.
        const auto info = store.info (0);
        // The slot keeps the path, root and loop as stored, even though nothing loaded.
        EXPECT_EQ (info.path, c.path);
        EXPECT_EQ (info.root, 64);
        EXPECT_EQ (info.loopStart, 100);
        EXPECT_EQ (info.loopEnd, 900);
    }
}

// The fixture's kick.wav lives in the scratch folder, so "~/kick.wav" only loads if "~" is
// resolved through HOME.
TEST_F (SampleStoreRestore, ResolvesHomePathsAgainstHome)
{
    ScopedHome home (scratch.path());
    store.restoreSlot (0, *sampleElement ("kick", "~/kick.wav"));
    expectPlaysFile (0);
}

TEST_F (SampleStoreRestore, CutsNameAndPathToTheirLimits)
{
    const auto longName = juce::String::repeatedString ("n", 600);
    const auto longPath = "/" + juce::String::repeatedString ("p", 5000);
    // The name is cut to its first 512 characters and the path to its first 4096.
    store.restoreSlot (0, *sampleElement (longName, longPath));
    EXPECT_EQ (store.info (0).name, longName.substring (0, 512));
    EXPECT_EQ (store.info (0).path, longPath.substring (0, 4096));
}

// A stored root from 0 to 127 overrides the file's root. Any other stored root gives 60, not the
// file's 57. A stored loop replaces the file's loop only when its start is above 0, its end fits,
// and it spans more than 16 frames: 200..217 spans 17 and passes, 200..216 fails. The file's
// inclusive end 1499 becomes an exclusive 1500.
TEST_F (SampleStoreRestore, StoredRootWinsAndStoredLoopOnlyWhenItFits)
{
    // The file says root 57 and loop 100..1499 (1500 exclusive).
    const auto looped = scratch.write (
        "looped.wav", vesk::test::wavBytes (fileAudio, 44100.0, 16, vesk::test::samplerChunk (57, 100, 1499)));
    struct Case
    {
        const char* root;
        const char* loopStart;
        const char* loopEnd;
        int expectedRoot, expectedStart, expectedEnd;
    };
    const Case cases[] = {
        { "72", "200", "1997", 72, 200, 1997 }, // fits: 1997 <= 2000 - 3
        { "72", "200", "1998", 72, 100, 1500 }, // past the end: the file's loop stays
        { "72", "0", "500", 72, 100, 1500 },    // starts at 0: no stored loop
        { "72", "200", "216", 72, 100, 1500 },  // 16 frames long: too short
        { "72", "200", "217", 72, 200, 217 },   //
        { "72", "900", "300", 72, 100, 1500 },  // reversed: both 0
        { "128", "200", "217", 60, 200, 217 },  // root out of range: 60
        { "6x", "x", "217", 60, 100, 1500 },    //
        { " -0 ", "200", "217", 0, 200, 217 },  //
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.root) + " " + c.loopStart + ".." + c.loopEnd);
        auto sample = sampleElement ("looped.wav", looped.getFullPathName());
        sample->setAttribute ("root", c.root);
        sample->setAttribute ("loopStart", c.loopStart);
        sample->setAttribute ("loopEnd", c.loopEnd);
        store.restoreSlot (1, *sample);
        const auto* data = store.sample (1);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (data->rootNote, c.expectedRoot);
        // The playback pitch follows the chosen root: 440 Hz times 2^((root - 69) / 12), so root
        // 72 gives about 523.25 Hz.
        EXPECT_NEAR (data->rootHz, 440.0 * std::pow (2.0, (c.expectedRoot - 69) / 12.0), 1e-9);
        EXPECT_EQ (data->loopStart, c.expectedStart);
        EXPECT_EQ (data->loopEnd, c.expectedEnd);
        const auto info = store.info (1);
        EXPECT_EQ (info.root, c.expectedRoot);
        EXPECT_EQ (info.loopStart, c.expectedStart);
        EXPECT_EQ (info.loopEnd, c.expectedEnd);
    }
}

TEST_F (SampleStoreRestore, IgnoresSlotsOutsideTheThree)
{
    const auto before = store.revision();
    // Slots outside 0..2 are ignored entirely, so the revision does not move.
    store.restoreSlot (3, *sampleElement ("tone.wav", file.getFullPathName(), &flac));
    store.restoreSlot (-1, *sampleElement ("tone.wav", file.getFullPathName(), &flac));
    EXPECT_EQ (store.revision(), before);
}

class SampleStoreImport : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    SampleStore store;

    // Writes a 48 kHz WAV at the given bit depth; 32 is used for audio that goes above full scale.
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, int bits = 24)
    {
        return scratch.write (name, vesk::test::wavBytes (audio, 48000.0, bits));
    }

    // Marks a slot as holding an embedded FLAC of the given size, as far as the budget is concerned.
    void occupy (int slot, std::uint64_t bytes)
    {
        SampleStore::SlotInfo info;
        info.embedded = true;
        store.install (slot, makeData (sineBuffer (1, 64, 440.0, 48000.0)), info, "AAAA", bytes);
    }
};

TEST_F (SampleStoreImport, EmbedsASampleThatFitsTheBudget)
{
    const auto audio = sineBuffer (2, 4800, 440.0, 48000.0, 0.5f);
    const auto file = writeWav ("tone.wav", audio);
    const auto outcome = store.importFile (1, file);
    EXPECT_TRUE (outcome.loaded);
    EXPECT_TRUE (outcome.embedded);
    const auto saved = store.saved (1);
    EXPECT_EQ (saved.info.name, "tone.wav");
    EXPECT_EQ (saved.info.path, file.getFullPathName());
    // Root 69 is found by analysing the 440 Hz sine, since the WAV stores no root.
    EXPECT_EQ (saved.info.root, 69); // detected from the sine
    EXPECT_TRUE (saved.info.embedded);
    EXPECT_EQ (saved.info.gain, 1.0f);
    EXPECT_TRUE (saved.info.status.isEmpty());
    ASSERT_GT (saved.embeddedBytes, 0u);

    // The text is the FLAC the slot plays: decoding it again gives the same audio.
    juce::MemoryOutputStream decoded;
    ASSERT_TRUE (juce::Base64::convertFromBase64 (decoded, saved.embeddedText));
    EXPECT_EQ (decoded.getDataSize(), saved.embeddedBytes);
    // Decoding the saved FLAC again must give exactly the samples the slot plays. That shows the
    // slot plays the FLAC-decoded audio, not the original WAV.
    auto again = vesk::sampleio::decodeEmbedded (decoded.getMemoryBlock());
    ASSERT_NE (again.data, nullptr);
    const auto* playing = store.sample (1);
    ASSERT_NE (playing, nullptr);
    EXPECT_EQ (playing->rootNote, 69);
    for (int i = 0; i < 4800; i += 101)
        EXPECT_EQ (playing->channel (1)[i], again.data->channel (1)[i]);
}

TEST_F (SampleStoreImport, LinksASampleBeyondTheBudget)
{
    const auto file = writeWav ("tone.wav", sineBuffer (1, 4800, 440.0, 48000.0));
    juce::MemoryBlock flac;
    {
        // Encodes the file the same way the import does, to learn the exact FLAC size. The block
        // ends the decoded copy's life before the budget checks.
        auto decoded = vesk::sampleio::loadFile (file);
        ASSERT_TRUE (vesk::sampleio::encodeFlac (decoded.data->buffer, 48000.0, flac));
    }
    const std::uint64_t budget = SampleStore::embedBudgetBytes;
    // Splitting others as others/2 and the remainder keeps slots 0 and 1 summing to exactly
    // others, even when it is odd. The import then fills the budget to the byte.
    const std::uint64_t others = budget - flac.getSize();

    // Exactly the budget still embeds.
    occupy (0, others / 2);
    occupy (1, others - others / 2);
    EXPECT_TRUE (store.importFile (2, file).embedded);

    // One byte more links the sample; it still plays.
    occupy (1, others - others / 2 + 1);
    // Slot 2's own earlier bytes are left out of the sum. Only slots 0 and 1, now one byte over
    // others in total, push the new FLAC past the budget.
    const auto outcome = store.importFile (2, file);
    EXPECT_TRUE (outcome.loaded);
    EXPECT_FALSE (outcome.embedded);
    const auto saved = store.saved (2);
    EXPECT_FALSE (saved.info.embedded);
    EXPECT_EQ (saved.info.status, "linked, not embedded (patch sample budget is 16 MB)");
    EXPECT_TRUE (saved.embeddedText.isEmpty());
    EXPECT_EQ (saved.embeddedBytes, 0u);
    EXPECT_NE (store.sample (2), nullptr);

    // A slot is measured against the other two only: replacing slot 1 embeds again.
    EXPECT_TRUE (store.importFile (1, file).embedded);
}

// A 2.5-amplitude sine in a 32-bit WAV is stored with gain 2.5. Playback multiplies the encoded
// audio back to the file's level.
TEST_F (SampleStoreImport, EncodesLoudSamplesAtAGainAndPlaysThemAtTheFileLevel)
{
    auto audio = sineBuffer (1, 4800, 440.0, 48000.0, 2.5f);
    const auto file = writeWav ("loud.wav", audio, 32);
    EXPECT_TRUE (store.importFile (0, file).embedded);
    EXPECT_FLOAT_EQ (store.info (0).gain, 2.5f);
    const auto* playing = store.sample (0);
    ASSERT_NE (playing, nullptr);
    // The tolerance is 1.5 × 2.5 / 2^23, about 4.5e-7, which scales the allowed error by the gain.
    for (int i = 0; i < 4800; i += 7)
        EXPECT_NEAR (playing->channel (0)[i], audio.getSample (0, i), 2.5f / 8388608.0f * 1.5f);

    // And the state restore plays it at the same level.
    SampleStore restored;
    const auto saved = store.saved (0);
    // Rebuilt from the saved fields with no path, so only the embedded copy can load. Exact
    // equality shows that import and restore apply the gain the same way.
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", saved.info.name);
    sample.setAttribute ("root", saved.info.root);
    sample.setAttribute ("gain", (double) saved.info.gain);
    auto* embedded = sample.createNewChildElement ("EMBEDDED");
    embedded->setAttribute ("format", "flac");
    embedded->setAttribute ("bytes", (int) saved.embeddedBytes);
    embedded->addTextElement (saved.embeddedText);
    restored.restoreSlot (0, sample);
    ASSERT_NE (restored.sample (0), nullptr);
    for (int i = 0; i < 4800; i += 7)
        EXPECT_EQ (restored.sample (0)->channel (0)[i], playing->channel (0)[i]);
}

TEST_F (SampleStoreImport, ARefusedFileKeepsThePreviousSampleAndShowsWhy)
{
    const auto good = writeWav ("tone.wav", sineBuffer (1, 4800, 440.0, 48000.0));
    ASSERT_TRUE (store.importFile (0, good).loaded);
    const auto* before = store.sample (0);
    const auto revision = store.revision();

    // A refused file leaves the sample and name in place but shows the error as the status. That
    // status change alone raises the revision by one.
    const auto outcome = store.importFile (0, scratch.path().getChildFile ("gone.wav"));
    EXPECT_FALSE (outcome.loaded);
    EXPECT_EQ (outcome.error, "The file was not found.");
    EXPECT_EQ (store.sample (0), before);
    EXPECT_EQ (store.info (0).name, "tone.wav");
    EXPECT_EQ (store.info (0).status, "The file was not found.");
    EXPECT_EQ (store.revision(), revision + 1);

    // An import into slot 3 is refused without touching the revision.
    EXPECT_FALSE (store.importFile (3, good).loaded);
    EXPECT_EQ (store.revision(), revision + 1);
}

TEST_F (SampleStoreImport, JoinsTheDecoderNoteAndTheLinkNotice)
{
    // Four channels: the decoder's note travels in the status, with the link notice when linked.
    const auto file = writeWav ("quad.wav", vesk::test::channelMarkers (4, 1000), 16);
    // The decoder keeps the first two of the four channels and reports it in the status, even when
    // the sample embeds.
    EXPECT_TRUE (store.importFile (0, file).embedded);
    EXPECT_EQ (store.info (0).status, "used channels 1-2 of 4");

    // Filling the whole budget with slot 1 means any nonzero FLAC for slot 0 is linked. The
    // decoder note and the link notice are then joined with " / ".
    occupy (1, SampleStore::embedBudgetBytes);
    EXPECT_FALSE (store.importFile (0, file).embedded);
    EXPECT_EQ (store.info (0).status, "used channels 1-2 of 4 / linked, not embedded (patch sample budget is 16 MB)");
}
} // namespace
