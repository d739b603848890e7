// Sample import through the Source page: real files of every format written by the test, embedding against
// the exact budget, the gain round trip, the chooser's target, refusals and hostile files, and the host's
// notice.
#include "SourceTestSupport.h"
#include "sources/SampleIo.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace vesk::test;
using vesk::SampleStore;
using vesk::ui::pages::SourcePage;

using SourceRig = PageRig<SourcePage>;
using SampleImportTest = FrameTest;

constexpr std::uint64_t budget = 16777216;

// A page in the frame with a scratch folder and the host's log.
struct ImportRig
{
    ImportRig()
        : log (rig.processor())
    {
    }
    SampleStore& store() { return rig.processor().engine.sampleStore; }
    float engineOf (int osc) { return plainOf (rig.processor(), "osc" + juce::String (osc + 1) + "Engine"); }

    SourceRig rig;
    SourcePage& page = rig.page;
    HostStateLog log;
    ScratchFolder scratch;
};

void setPlainValue (VeskAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The sentences of the reader: every refusal must be one of them.
bool isReaderSentence (const juce::String& text)
{
    static const juce::StringArray sentences {
        "The file was not found.",
        "That is not a regular audio file.",
        "The file is larger than 512 MB.",
        "The file could not be opened.",
        "Use a WAV, AIFF or FLAC file.",
        "Use audio with 1 to 8 channels.",
        "The audio file could not be read.",
        "The audio file is empty or too short.",
        "Use audio at 8 kHz to 384 kHz.",
        "Use 8, 16, 24 or 32-bit audio.",
        "The audio level is out of range.",
        "The audio file could not be read completely.",
        "The audio contains non-finite samples.",
        "The audio file exceeded safe resource limits.",
    };
    return sentences.contains (text);
}

// A silent MPEG-1 layer III stream at 128 kbit/s, 44.1 kHz: frames of a header and zeroed side information.
std::vector<juce::uint8> silentMp3 (int frames)
{
    std::vector<juce::uint8> out;
    for (int f = 0; f < frames; ++f)
    {
        const std::vector<juce::uint8> header { 0xff, 0xfb, 0x90, 0x64 };
        out.insert (out.end(), header.begin(), header.end());
        out.resize (out.size() + 417 - 4, 0);
    }
    return out;
}
} // namespace

TEST_F (SampleImportTest, EveryReadableFormatLoadsEmbeddedAndPlaysTheFile)
{
    ImportRig r;
    const auto audio = rampedSine (2, 9600, 48000.0, 220.0, 0.7f);
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        int bits;
        float tolerance;
    };
    const Case cases[] = {
        { "a16.wav", &wav, 16, 1.0e-4f },   { "a24.wav", &wav, 24, 1.0e-6f },  { "a32f.wav", &wav, 32, 1.0e-6f },
        { "a16.aiff", &aiff, 16, 1.0e-4f }, { "a24.aif", &aiff, 24, 1.0e-6f }, { "a24.flac", &flac, 24, 1.0e-6f },
        { "a16.flac", &flac, 16, 1.0e-4f },
    };
    int osc = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = r.scratch.file (c.name);
        ASSERT_TRUE (writeAudio (file, *c.format, audio, 48000.0, c.bits));
        const auto notices = r.log.stateChanges;
        r.page.loadSampleInto (osc, file);
        const auto info = r.store().info (osc);
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.path, file.getFullPathName());
        EXPECT_TRUE (info.embedded);
        EXPECT_FALSE (info.missing);
        EXPECT_EQ (info.gain, 1.0f);
        EXPECT_EQ (info.status, "");
        EXPECT_EQ (info.length, 9600);
        EXPECT_EQ (info.channels, 2);
        EXPECT_EQ (r.log.stateChanges, notices + 1);
        EXPECT_NEAR (r.engineOf (osc), 2.0f, 1.0e-6f);
        // The slot plays the file's samples (through the 24-bit encoding).
        const auto* data = r.store().sample (osc);
        ASSERT_NE (data, nullptr);
        for (int i = 0; i < 9600; i += 97)
            ASSERT_NEAR (data->channel (1)[i], audio.getSample (1, i), c.tolerance + 2.0e-7f) << i;
        osc = (osc + 1) % 3;
    }
    // The state written next carries the embedded text, and a fresh processor plays it back.
    juce::MemoryBlock state;
    r.rig.processor().getStateInformation (state);
    VeskAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    for (int slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE (slot);
        EXPECT_TRUE (restored.engine.sampleStore.info (slot).embedded);
        EXPECT_EQ (restored.engine.sampleStore.info (slot).length, 9600);
    }
}

TEST_F (SampleImportTest, OggAndMp3AreRefusedAsFormatsThePageDoesNotTake)
{
    ImportRig r;
    const auto good = r.scratch.file ("good.wav");
    ASSERT_TRUE (writeWav (good, rampedSine (1, 4800, 48000.0, 220.0)));
    r.page.loadSampleInto (0, good);
    const auto* before = r.store().sample (0);

    const auto ogg = r.scratch.file ("tone.ogg");
    juce::OggVorbisAudioFormat vorbis;
    ASSERT_TRUE (writeAudio (ogg, vorbis, rampedSine (1, 48000, 48000.0, 220.0), 48000.0, 16));
    const auto mp3 = r.scratch.file ("tone.mp3");
    writeBytes (mp3, silentMp3 (40));
    // The framework's own readers take both files here; the sample slots take only WAV, AIFF and FLAC.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    EXPECT_NE (std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (ogg)), nullptr);

    for (const auto& file : { ogg, mp3 })
    {
        SCOPED_TRACE (file.getFileName());
        r.page.loadSampleInto (0, file);
        EXPECT_EQ (r.store().sample (0), before);
        EXPECT_EQ (r.store().info (0).name, "good.wav");
        EXPECT_EQ (r.store().info (0).status, "Use a WAV, AIFF or FLAC file.");
        EXPECT_TRUE (r.page.refusedLast (0));
    }
}

TEST_F (SampleImportTest, EmbeddingStopsAtTheExactBudget)
{
    ImportRig r;
    const auto file = r.scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 24000, 48000.0, 220.0), 24));
    // The size the import will embed: the decoded audio as 24-bit FLAC.
    auto decoded = vesk::sampleio::loadFile (file);
    ASSERT_NE (decoded.data, nullptr);
    juce::MemoryBlock flac;
    ASSERT_TRUE (vesk::sampleio::encodeFlac (decoded.data->buffer, decoded.data->sampleRate, flac));
    const auto size = (std::uint64_t) flac.getSize();

    // Oscillators 1 and 2 hold embedded bytes as a restore would leave them; the new sample goes to Osc 3.
    const auto occupy = [&r] (int slot, std::uint64_t bytes)
    {
        SampleStore::SlotInfo info;
        info.name = "held" + juce::String (slot) + ".wav";
        info.embedded = true;
        auto data = std::make_unique<vesk::SampleData>();
        data->buffer.setSize (1, 16);
        data->buffer.clear();
        r.store().install (slot, std::move (data), info, "AAAA", bytes);
    };
    struct Case
    {
        std::uint64_t first, second;
        bool embedded;
    };
    const Case cases[] = {
        { budget - size - 100, 100, true }, // exactly the budget still embeds
        { budget - size - 99, 100, false }, // one byte over links
        { budget / 2, budget / 2, false },  // two slots already hold the whole budget
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.first);
        occupy (0, c.first);
        occupy (1, c.second);
        r.page.loadSampleInto (2, file);
        const auto saved = r.store().saved (2);
        EXPECT_EQ (saved.info.embedded, c.embedded);
        if (c.embedded)
        {
            EXPECT_EQ (saved.embeddedBytes, size);
            EXPECT_EQ (saved.info.status, "");
            EXPECT_EQ (saved.embeddedText, juce::Base64::toBase64 (flac.getData(), flac.getSize()));
        }
        else
        {
            EXPECT_EQ (saved.embeddedBytes, 0u);
            EXPECT_TRUE (saved.embeddedText.isEmpty());
            EXPECT_EQ (saved.info.status, "linked, not embedded (patch sample budget is 16 MB)");
            EXPECT_EQ (saved.info.path, file.getFullPathName());
            EXPECT_NE (r.store().sample (2), nullptr); // linked samples play all the same
        }
    }
    // A new sample for Osc 1 is measured against Osc 2 and 3 only: replacing a large one embeds again.
    occupy (0, budget - 100);
    occupy (1, 100);
    r.store().clear (2);
    r.page.loadSampleInto (0, file);
    EXPECT_TRUE (r.store().info (0).embedded);
}

TEST_F (SampleImportTest, LoudFloatFileRoundTripsThroughItsGain)
{
    ImportRig r;
    auto audio = rampedSine (1, 9600, 48000.0, 220.0, 2.5f);
    const auto file = r.scratch.file ("loud.wav");
    ASSERT_TRUE (writeWav (file, audio, 32));
    r.page.loadSampleInto (0, file);
    const auto info = r.store().info (0);
    ASSERT_TRUE (info.embedded);
    EXPECT_NEAR (info.gain, 2.5f, 1.0e-3f);
    const auto* data = r.store().sample (0);
    ASSERT_NE (data, nullptr);
    for (int i = 0; i < 9600; i += 31)
        ASSERT_NEAR (data->channel (0)[i], audio.getSample (0, i), 2.5f / 8388608.0f * 2.0f) << i;

    // A restore decodes the same level.
    juce::MemoryBlock state;
    r.rig.processor().getStateInformation (state);
    VeskAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    const auto* back = restored.engine.sampleStore.sample (0);
    ASSERT_NE (back, nullptr);
    for (int i = 0; i < 9600; i += 31)
        ASSERT_FLOAT_EQ (back->channel (0)[i], data->channel (0)[i]) << i;
}

TEST_F (SampleImportTest, EngineSwitchesToSampleThroughOneGestureOnlyWhenNeeded)
{
    ImportRig r;
    const auto file = r.scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 4800, 48000.0, 220.0)));
    setPlainValue (r.rig.processor(), "osc1Engine", 1.0f);
    auto* engine = r.rig.processor().parameterTree.getParameter ("osc1Engine");
    r.log.gestures.clear();
    r.page.loadSampleInto (0, file);
    EXPECT_NEAR (r.engineOf (0), 2.0f, 1.0e-6f);
    EXPECT_EQ (r.log.gestures, std::vector<int> { engine->getParameterIndex() });
    // The page rearranged its Sound view for the Sample engine.
    EXPECT_EQ (r.page.shownEngine, 2);

    // Already a Sample oscillator: the parameter is left alone.
    r.log.gestures.clear();
    r.page.loadSampleInto (0, file);
    EXPECT_TRUE (r.log.gestures.empty());
}

TEST_F (SampleImportTest, ClearNotifiesOnlyWhenASampleWasThere)
{
    ImportRig r;
    const auto file = r.scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 4800, 48000.0, 220.0)));
    setPlainValue (r.rig.processor(), "osc1Engine", 2.0f);
    r.page.clearSample();
    EXPECT_EQ (r.log.stateChanges, 0);
    r.page.loadSampleInto (0, file);
    EXPECT_EQ (r.log.stateChanges, 1);
    r.page.clearSample();
    EXPECT_EQ (r.log.stateChanges, 2);
    EXPECT_EQ (r.store().sample (0), nullptr);
    EXPECT_EQ (r.store().info (0).name, "");
    EXPECT_NEAR (r.engineOf (0), 2.0f, 1.0e-6f); // still a Sample oscillator, now without a sample
    // An index outside the slots changes nothing.
    r.page.loadSampleInto (3, file);
    r.page.loadSampleInto (-1, file);
    EXPECT_EQ (r.log.stateChanges, 2);
}

TEST_F (SampleImportTest, ChooserLoadsIntoTheOscillatorItWasOpenedFor)
{
    ImportRig r;
    const auto file = r.scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 4800, 48000.0, 220.0)));
    juce::String title;
    std::function<void (const juce::File&)> finish;
    r.page.launchChooser = [&] (const juce::String& shownTitle, std::function<void (const juce::File&)> done)
    {
        title = shownTitle;
        finish = std::move (done);
    };
    r.page.openChooser();
    EXPECT_EQ (title, "Load a sample into Osc 1");
    // Osc 2 is shown before the file is chosen.
    r.page.oscTabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (r.page.currentOsc(), 1);
    finish (file);
    EXPECT_EQ (r.store().info (0).name, "tone.wav");
    EXPECT_EQ (r.store().info (1).name, "");

    // A cancelled chooser changes nothing.
    r.page.openChooser();
    EXPECT_EQ (title, "Load a sample into Osc 2");
    const auto notices = r.log.stateChanges;
    finish (juce::File());
    EXPECT_EQ (r.store().info (1).name, "");
    EXPECT_EQ (r.log.stateChanges, notices);
}

TEST_F (SampleImportTest, ChooserOutlivedByItsPageDoesNothing)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (1, 4800, 48000.0, 220.0)));
    VeskAudioProcessor processor;
    std::function<void (const juce::File&)> finish;
    {
        SourcePage page (processor);
        page.launchChooser = [&] (const juce::String&, std::function<void (const juce::File&)> done) { finish = done; };
        page.openChooser();
    }
    finish (file);
    EXPECT_EQ (processor.engine.sampleStore.info (0).name, "");
}

TEST_F (SampleImportTest, HostileFilesAreRefusedAndTheOldSampleKept)
{
    ImportRig r;
    const auto good = r.scratch.file ("good.wav");
    ASSERT_TRUE (writeWav (good, rampedSine (1, 4800, 48000.0, 220.0)));
    r.page.loadSampleInto (0, good);
    const auto* kept = r.store().sample (0);
    ASSERT_NE (kept, nullptr);
    const auto notices = r.log.stateChanges;

    const auto wavBytes = [] (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return std::vector<juce::uint8> ((const juce::uint8*) block.getData(),
                                         (const juce::uint8*) block.getData() + block.getSize());
    };
    auto truncated = wavBytes (good);
    truncated.resize (truncated.size() / 3);
    auto headerOnly = wavBytes (good);
    headerOnly.resize (30); // cut inside the format chunk

    // Each hostile file is made by the case itself.
    struct Case
    {
        const char* name;
        std::function<juce::File (const juce::File&)> make;
        const char* sentence; // null: any of the reader's sentences
    };
    const Case cases[] = {
        { "truncated.wav",
          [&] (const juce::File& f)
          {
              writeBytes (f, truncated);
              return f;
          },
          "The audio file could not be read completely." },
        { "cutheader.wav",
          [&] (const juce::File& f)
          {
              writeBytes (f, headerOnly);
              return f;
          },
          nullptr },
        { "wave.flac",
          [&] (const juce::File& f)
          {
              writeBytes (f, truncated);
              return f;
          },
          "The audio file could not be read completely." },
        { "text.wav",
          [] (const juce::File& f)
          {
              f.replaceWithText ("not audio at all, just words");
              return f;
          },
          "Use a WAV, AIFF or FLAC file." },
        { "empty.wav",
          [] (const juce::File& f)
          {
              writeBytes (f, {});
              return f;
          },
          nullptr },
        { "folder.wav",
          [] (const juce::File& f)
          {
              f.createDirectory();
              return f;
          },
          "The file was not found." },
        { "missing.wav", [] (const juce::File& f) { return f; }, "The file was not found." },
        { "pipe.wav",
          [] (const juce::File& f)
          {
              // Nobody writes to it: opening it for reading would wait for ever.
              EXPECT_EQ (::mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
              return f;
          },
          "That is not a regular audio file." },
        { "huge.wav",
          [&] (const juce::File& f)
          {
              // 2 GB, all of it a hole but the real header at the start.
              writeBytes (f, pcmWav (1, 100));
              EXPECT_EQ (::truncate (f.getFullPathName().toRawUTF8(), (off_t) 2147483648LL), 0);
              return f;
          },
          "The file is larger than 512 MB." },
        { "wide.wav",
          [] (const juce::File& f)
          {
              writeBytes (f, pcmWav (96, 480));
              return f;
          },
          "Use audio with 1 to 8 channels." },
        { "headonly.wav",
          [] (const juce::File& f)
          {
              writeBytes (f, pcmWav (1, 0));
              return f;
          },
          nullptr },
        { "link.wav",
          [&] (const juce::File& f)
          {
              // A link to the pipe is still the pipe.
              EXPECT_EQ (::symlink (r.scratch.file ("pipe.wav").getFullPathName().toRawUTF8(),
                                    f.getFullPathName().toRawUTF8()),
                         0);
              return f;
          },
          "That is not a regular audio file." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = c.make (r.scratch.file (c.name));
        r.page.loadSampleInto (0, file);
        const auto status = r.store().info (0).status;
        if (c.sentence != nullptr)
        {
            EXPECT_EQ (status, c.sentence);
        }
        EXPECT_TRUE (isReaderSentence (status)) << status;
        EXPECT_EQ (r.store().sample (0), kept);
        EXPECT_EQ (r.store().info (0).name, "good.wav");
        EXPECT_TRUE (r.page.refusedLast (0));
        EXPECT_EQ (r.log.stateChanges, notices);
    }
    // A good file afterwards loads as ever and clears the refusal.
    r.page.loadSampleInto (0, good);
    EXPECT_FALSE (r.page.refusedLast (0));
    EXPECT_EQ (r.store().info (0).status, "");
}

TEST_F (SampleImportTest, RefusalIsShownOnThePageForEveryEngine)
{
    ImportRig r;
    const auto bad = r.scratch.file ("bad.wav");
    bad.replaceWithText ("nothing here");
    const auto statusLine = r.page.local ({ 1016, 178, 240, 14 });
    for (int engine = 0; engine < 3; ++engine)
    {
        SCOPED_TRACE (engine);
        setPlainValue (r.rig.processor(), "osc1Engine", (float) engine);
        r.page.clearSample();
        const auto clean = brightest (paintComponent (r.page), statusLine);
        EXPECT_LT (clean.getFloatAlpha(), 0.1f);
        r.page.loadSampleInto (0, bad);
        EXPECT_NEAR (r.engineOf (0), (float) engine, 1.0e-6f); // a refusal leaves the engine as it was
        const auto shown = brightest (paintComponent (r.page), statusLine);
        EXPECT_TRUE (nearColour (shown, vesk::theme::furnace, 40)) << shown.toDisplayString (true);
    }
}
