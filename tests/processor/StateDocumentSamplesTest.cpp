// The state document's samples and tuning: round trips, slot rules, linked files and the sound itself.
#include "StateDocumentTestSupport.h"
#include "sources/SampleTestFiles.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace vesk::test;

// Returns the audio in a store slot by zero-based index. When the slot is empty it fails the
// current test but still returns a shared empty SampleData, so the caller's comparison runs
// instead of dereferencing null.
const vesk::SampleData& audioOf (VeskAudioProcessor& processor, int slot)
{
    const auto* data = processor.engine.sampleStore.sample (slot);
    EXPECT_NE (data, nullptr);
    // This is a function-local static so that the returned reference outlives the call. Callers
    // only get const access, so it stays default-constructed.
    static const vesk::SampleData none;
    return data != nullptr ? *data : none;
}

// Checks for exact equality. Channel count, length and sample rate must match, and then every
// sample of every channel must be bit-identical. A round trip that changed the audio by even one
// least-significant bit fails here.
bool sameAudio (const vesk::SampleData& a, const vesk::SampleData& b)
{
    if (a.channelCount() != b.channelCount() || a.lengthFrames() != b.lengthFrames() || a.sampleRate != b.sampleRate)
        return false;
    for (int c = 0; c < a.channelCount(); ++c)
        for (int i = 0; i < a.lengthFrames(); ++i)
            if (a.channel (c)[i] != b.channel (c)[i])
                return false;
    return true;
}

// Builds one SAMPLE element as headerless single-line text, so several can be joined directly into
// a SAMPLES body. The slot attribute is one-based: the restore puts slot 1 in store index 0 and
// slot 3 in index 2.
juce::String sampleElement (int slot, const juce::String& name, const juce::String& path)
{
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("slot", slot);
    sample.setAttribute ("name", name);
    sample.setAttribute ("path", path);
    return sample.toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

// Uses version 4, so no legacy flag is set and only the samples differ between documents built
// this way.
juce::MemoryBlock documentWithSamples (const juce::String& samplesXml)
{
    return wrap ("<VESK stateVersion=\"4\"><SAMPLES>" + samplesXml + "</SAMPLES></VESK>");
}
} // namespace

// Fills three store indices: two files imported and embedded, and one restored as a path-only
// link. It also sets a local tuning, then checks the saved layout, the restore and a second save.
TEST (StateDocumentSamples, RoundTripRestoresEmbeddedAndLinkedSamplesAndTheTuning)
{
    ScratchFolder folder;
    const auto quiet = folder.write ("quiet.wav", sineWav (4800, 220.0, 0.5f));
    // Louder than full scale: embedded at 1 / gain and scaled back on restore.
    const auto loud = folder.write ("loud.wav", wavBytes (sineBuffer (1, 4800, 330.0, 48000.0, 2.0f), 48000.0, 32));
    const auto linked = folder.write ("linked.wav", sineWav (2400, 440.0, 0.25f, 16));

    VeskAudioProcessor source;
    // A true `embedded` result means the audio itself goes into the document, not just its path.
    ASSERT_TRUE (source.engine.sampleStore.importFile (0, quiet).embedded);
    ASSERT_TRUE (source.engine.sampleStore.importFile (1, loud).embedded);
    // A linked sample, as a state whose audio was not embedded leaves it.
    source.engine.sampleStore.restoreSlot (2,
                                           *juce::parseXML (sampleElement (3, "linked.wav", linked.getFullPathName())));
    // The link's path pointed at a real file, so the slot holds audio and is not flagged missing.
    ASSERT_FALSE (source.engine.sampleStore.info (2).missing);
    juce::String error;
    ASSERT_TRUE (source.engine.tuning.setLocal (testScale, "third.scl", testKeyMap, "map.kbm", error)) << error;

    const auto block = save (source);
    const auto document = unwrap (block);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("stateVersion"), "4");
    const auto* samples = document->getChildByName ("SAMPLES");
    ASSERT_NE (samples, nullptr);
    // Exactly one SAMPLE per filled slot, in slot order.
    ASSERT_EQ (samples->getNumChildElements(), 3);
    const auto* first = samples->getChildElement (0);
    // The check compares attribute names by position, so adding or reordering attributes in the
    // writer breaks this test even if each value is right.
    const juce::StringArray order { "slot", "name", "path", "root", "loopStart", "loopEnd", "gain" };
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (first->getAttributeName (i), order[i]);
    // Audio that peaks within full scale writes its gain as the literal text "1.0".
    EXPECT_EQ (first->getStringAttribute ("gain"), "1.0");
    EXPECT_EQ (first->getChildByName ("EMBEDDED")->getStringAttribute ("format"), "flac");
    // The loud sine peaks at 2.0, so its gain is saved as 2.0 and its stored audio is scaled by 1
    // / 2.
    EXPECT_NEAR (samples->getChildElement (1)->getDoubleAttribute ("gain"), 2.0, 1.0e-3);
    // A linked sample carries neither "gain" nor "EMBEDDED".
    const auto* third = samples->getChildElement (2);
    EXPECT_EQ (third->getIntAttribute ("slot"), 3);
    EXPECT_FALSE (third->hasAttribute ("gain"));
    EXPECT_EQ (third->getNumChildElements(), 0);
    const auto* tuning = document->getChildByName ("TUNING");
    ASSERT_NE (tuning, nullptr);
    EXPECT_EQ (tuning->getStringAttribute ("sclName"), "third.scl");
    EXPECT_EQ (tuning->getChildByName ("SCL")->getAllSubText(), testScale);

    VeskAudioProcessor target;
    restore (target, block);
    for (int slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE (slot);
        // `saved` yields what the store writes for a slot, including the embedded text and bytes.
        // Comparing these shows the restored instance would write the same payload again rather
        // than a re-encoded one.
        const auto expected = source.engine.sampleStore.saved (slot);
        const auto actual = target.engine.sampleStore.saved (slot);
        EXPECT_EQ (actual.info.name, expected.info.name);
        EXPECT_EQ (actual.info.path, expected.info.path);
        EXPECT_EQ (actual.info.root, expected.info.root);
        EXPECT_EQ (actual.info.loopStart, expected.info.loopStart);
        EXPECT_EQ (actual.info.loopEnd, expected.info.loopEnd);
        EXPECT_EQ (actual.info.embedded, expected.info.embedded);
        EXPECT_EQ (actual.info.gain, expected.info.gain);
        EXPECT_FALSE (actual.info.missing);
        EXPECT_EQ (actual.embeddedText, expected.embeddedText);
        EXPECT_EQ (actual.embeddedBytes, expected.embeddedBytes);
        EXPECT_TRUE (sameAudio (audioOf (target, slot), audioOf (source, slot)));
    }
    // The link at index 2 has no embedded audio, so its status shows that it was reloaded through
    // its path.
    EXPECT_EQ (target.engine.sampleStore.info (2).status, "restored from the file on disk");
    // After the restore the magnitude over all 4800 frames is back to 2.0, so the stored 1 / 2
    // scaling was undone by the saved gain.
    EXPECT_NEAR (audioOf (target, 1).buffer.getMagnitude (0, 4800), 2.0f, 1.0e-3f);

    const auto expectedTuning = source.engine.tuning.local();
    const auto actualTuning = target.engine.tuning.local();
    EXPECT_EQ (actualTuning.sclText, expectedTuning.sclText);
    EXPECT_EQ (actualTuning.sclName, expectedTuning.sclName);
    EXPECT_EQ (actualTuning.kbmText, expectedTuning.kbmText);
    EXPECT_EQ (actualTuning.kbmName, expectedTuning.kbmName);
    // A restored local tuning is published as well as held, so the engine can use it.
    ASSERT_NE (target.engine.tuning.published(), nullptr);
    EXPECT_EQ (target.engine.tuning.published()->semitones, source.engine.tuning.published()->semitones);

    // Saving the restored instance gives the same document again.
    EXPECT_TRUE (unwrap (save (target))->isEquivalentTo (document.get(), false));
}

// Checks how the restore reads slot numbers and what it does with duplicates and with slots the
// document does not name.
TEST (StateDocumentSamples, SlotsAreReadStrictlyAndTheFirstElementForASlotWins)
{
    ScratchFolder folder;
    const auto a = folder.write ("a.wav", sineWav (2400, 220.0, 0.5f));
    const auto b = folder.write ("b.wav", sineWav (2400, 330.0, 0.5f));

    VeskAudioProcessor processor;
    // Index 0 is filled first so the test can see that a slot missing from the document is
    // emptied.
    ASSERT_TRUE (processor.engine.sampleStore.importFile (0, a).loaded);
    // Two elements claim slot 2 and only the first is used. The third element has a lowercase tag
    // and a slot padded with spaces, and it is still read.
    restore (processor,
             documentWithSamples (sampleElement (2, "first", a.getFullPathName()) +
                                  sampleElement (2, "second", b.getFullPathName()) +
                                  "<sample slot=\" 3 \" name=\"lower\" path=\"" + b.getFullPathName() + "\"/>"));
    EXPECT_EQ (processor.engine.sampleStore.info (1).name, "first");
    EXPECT_EQ (processor.engine.sampleStore.info (1).path, a.getFullPathName());
    // Slot " 3 " reached index 2, so the tag's case is ignored and surrounding spaces are trimmed
    // from the slot.
    EXPECT_EQ (processor.engine.sampleStore.info (2).name, "lower");
    // Slot 1 was not named: emptied.
    EXPECT_TRUE (processor.engine.sampleStore.info (0).name.isEmpty());
    EXPECT_EQ (processor.engine.sampleStore.sample (0), nullptr);

    // Each of these is rejected: 0, 4 and -1 fall outside 1 to 3, and the rest carry a sign,
    // fraction, exponent, trailing text or inner space. A rejected element names no slot, so each
    // restore empties all three slots, including those filled by the previous step.
    for (const char* slot : { "0", "4", "2.0", "+2", "", "2x", "-1", "1e0", "0002 2" })
    {
        SCOPED_TRACE (slot);
        restore (processor, documentWithSamples ("<SAMPLE slot=\"" + juce::String (slot) + "\" name=\"x\" path=\"" +
                                                 a.getFullPathName() + "\"/>"));
        for (int index = 0; index < 3; ++index)
            EXPECT_TRUE (processor.engine.sampleStore.info (index).name.isEmpty()) << index;
    }
}

// Parameters and samples are restored independently, so a document that lacks one part must leave
// that part alone.
TEST (StateDocumentSamples, DocumentWithoutSamplesOrParametersKeepsWhatItDoesNotCarry)
{
    ScratchFolder folder;
    const auto a = folder.write ("a.wav", sineWav (2400, 220.0, 0.5f));
    VeskAudioProcessor processor;
    ASSERT_TRUE (processor.engine.sampleStore.importFile (0, a).loaded);
    ASSERT_TRUE (processor.engine.sampleStore.importFile (2, a).loaded);
    // The parameter is moved away from its default so the test can see that a document without
    // PARAMETERS leaves it unchanged.
    processor.parameterTree.getParameter ("osc1Level")->setValueNotifyingHost (0.2f);

    // No PARAMETERS but SAMPLES: the samples come back, the parameters stay, and the missing version
    // still marks the current state as made by the first release.
    restore (processor, wrap ("<VESK><SAMPLES>" + sampleElement (2, "b", a.getFullPathName()) + "</SAMPLES></VESK>"));
    // Only slot 2 is named, so the two other slots are emptied even though they held audio before.
    EXPECT_EQ (processor.engine.sampleStore.info (1).name, "b");
    EXPECT_TRUE (processor.engine.sampleStore.info (0).name.isEmpty());
    EXPECT_TRUE (processor.engine.sampleStore.info (2).name.isEmpty());
    EXPECT_NEAR (processor.parameterTree.getParameter ("osc1Level")->getValue(), 0.2f, 1.0e-6f);
    // The legacy flags are stored as properties on the live parameter state, so the test looks for
    // them there.
    for (const char* flag : { "satMixLegacy", "engineLegacy", "chordGlideLegacy", "engine10Legacy" })
        EXPECT_TRUE (processor.parameterTree.state.hasProperty (flag)) << flag;

    // No SAMPLES at all: every slot is emptied.
    restore (processor, wrap ("<VESK stateVersion=\"4\"/>"));
    // Without a SAMPLES element every slot is emptied, not just left as it was.
    for (int index = 0; index < 3; ++index)
    {
        EXPECT_TRUE (processor.engine.sampleStore.info (index).name.isEmpty());
        EXPECT_EQ (processor.engine.sampleStore.sample (index), nullptr);
    }
}

TEST (StateDocumentSamples, MissingTuningOrUnreadableScaleClearsTheLocalTuning)
{
    // Each case pairs the text placed inside the root with whether a local tuning should be active
    // after the restore. A bad keyboard map drops the whole tuning even when its scale is valid.
    // Tag names are matched regardless of case. A keyboard map alone, without a scale, is enough
    // to keep a tuning active.
    const struct
    {
        const char* tuning;
        bool active;
    } cases[] = {
        { "", false },
        { "<TUNING sclName=\"bad.scl\"><SCL>not a scale</SCL></TUNING>", false },
        { "<TUNING sclName=\"ok.scl\" kbmName=\"bad.kbm\"><SCL>x\n1\n2/1\n</SCL><KBM>1\n</KBM></TUNING>", false },
        { "<TUNING/>", false },
        { "<tuning sclName=\"ok.scl\"><scl>x\n1\n2/1\n</scl></tuning>", true },
        { "<TUNING kbmName=\"map.kbm\"><KBM>3\n0\n127\n60\n69\n440\n3\n0\n1\n2\n</KBM></TUNING>", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tuning);
        VeskAudioProcessor processor;
        juce::String error;
        // Each case starts from an active local tuning, so an inactive result proves the restore
        // cleared it.
        ASSERT_TRUE (processor.engine.tuning.setLocal (testScale, "third.scl", {}, {}, error));
        restore (processor, wrap (juce::String ("<VESK stateVersion=\"4\">") + c.tuning + "</VESK>"));
        EXPECT_EQ (processor.engine.tuning.hasLocal(), c.active);
        // The published tuning is present exactly when a local one is held.
        EXPECT_EQ (processor.engine.tuning.published() != nullptr, c.active);
        if (! c.active)
        {
            // Clearing also empties the stored scale text, so a later save cannot write the old
            // scale again.
            EXPECT_TRUE (processor.engine.tuning.local().sclText.isEmpty());
        }
    }
}

// Each case restores one linked SAMPLE whose path must load only if it names a readable, decodable
// regular file within the size limit.
TEST (StateDocumentSamples, SamplePathsOpenOnlyRegularFilesWithinTheLimits)
{
    ScratchFolder folder;
    const auto real = folder.write ("real.wav", sineWav (2400, 220.0, 0.5f));
    const auto inner = folder.path().getChildFile ("inner");
    ASSERT_TRUE (inner.createDirectory());
    const auto fifo = folder.path().getChildFile ("pipe.wav");
    // Creates a named pipe with owner read and write permissions. Opening it for reading would
    // wait for a writer, so it must be refused before it is opened.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Sparse: past the decoder's 512 MiB limit without using the disk.
    const auto huge = folder.path().getChildFile ("huge.wav");
    {
        juce::FileOutputStream out (huge);
        ASSERT_TRUE (out.openedOk());
        // Writes only the first 44 bytes of the encoded buffer, which is the canonical PCM WAV
        // header.
        out.write (wavBytes (sineBuffer (1, 64, 220.0, 48000.0), 48000.0).getData(), 44);
    }
    // Extends the file to 600 × 1024 × 1024 = 629,145,600 bytes, above 512 MiB = 536,870,912. The
    // file is sparse, so this uses almost no disk space.
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 600 * 1024 * 1024), 0);
    // Sixteen bytes of plain text with a .wav name.
    const auto text = folder.write ("text.wav", juce::MemoryBlock ("not audio at all", 16));
    const auto home = folder.path().getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());
    real.copyFileTo (home.getChildFile ("mine.wav"));
    // HOME is pointed at a folder holding mine.wav, so "~/mine.wav" expands to a known file.
    const ScopedVariable fakeHome ("HOME", home.getFullPathName());

    const auto dir = folder.path().getFullPathName();
    const struct
    {
        juce::String path;
        bool loads;
    } cases[] = {
        { real.getFullPathName(), true },
        { dir + "/inner/../real.wav", true }, // resolved by the system to the regular file
        { "~/mine.wav", true },
        { dir, false },
        { inner.getFullPathName(), false },
        { fifo.getFullPathName(), false },
        { "/dev/zero", false },
        { "/dev/null", false },
        { huge.getFullPathName(), false },
        { text.getFullPathName(), false },
        { dir + "/inner/../pipe.wav", false },
        { dir + "/missing.wav", false },
        { "real.wav", false }, // relative: never looked up
        { "./real.wav", false },
        { "../real.wav", false },
        { "file://" + real.getFullPathName(), false },
        { " " + real.getFullPathName(), false },
        { "", false },
        { "~", false },
        { "/", false },
    };
    // Only absolute paths and "~/" paths that lead to a regular audio file load. A ".." inside an
    // otherwise valid path is allowed, but ".." leading to the pipe still fails because the pipe
    // is what it resolves to.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        VeskAudioProcessor processor;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        // The working directory is the folder that holds real.wav while restoring, so a relative
        // path would find the file if it were looked up. It is restored right after, so later
        // cases and tests are unaffected.
        folder.path().setAsCurrentWorkingDirectory();
        restore (processor, documentWithSamples (sampleElement (1, "name", c.path)));
        cwd.setAsCurrentWorkingDirectory();
        const auto info = processor.engine.sampleStore.info (0);
        // Name and path are kept exactly as written even when loading fails, so a later save still
        // carries the link.
        EXPECT_EQ (info.name, "name");
        EXPECT_EQ (info.path, c.path);
        EXPECT_EQ (info.missing, ! c.loads);
        EXPECT_EQ (processor.engine.sampleStore.sample (0) != nullptr, c.loads);
        if (! c.loads)
        {
            EXPECT_EQ (info.status, "sample missing: name");
        }
    }
}

// Each case corrupts one part of a valid embedded sample. Its file has been deleted, so the path
// fallback also fails and the slot must end up missing.
TEST (StateDocumentSamples, UnusableEmbeddedDataFallsBackToThePathOrMissing)
{
    ScratchFolder folder;
    const auto wav = folder.write ("a.wav", sineWav (2400, 220.0, 0.5f));
    VeskAudioProcessor source;
    ASSERT_TRUE (source.engine.sampleStore.importFile (0, wav).embedded);
    const auto good = unwrap (save (source));
    // Deleting the source file means only the embedded data can restore the audio.
    wav.deleteFile();

    const auto sampleOf = [] (juce::XmlElement& document)
    { return document.getChildByName ("SAMPLES")->getChildByName ("SAMPLE"); };
    const auto* goodEmbedded = sampleOf (*good)->getChildByName ("EMBEDDED");
    ASSERT_NE (goodEmbedded, nullptr);
    // The byte count and Base64 text are kept so that cases can build lengths and texts relative
    // to the real ones.
    const auto bytes = goodEmbedded->getIntAttribute ("bytes");
    const auto base64 = goodEmbedded->getAllSubText();
    const auto replaceText = [] (juce::XmlElement& embedded, const juce::String& text)
    {
        embedded.deleteAllTextElements();
        embedded.addTextElement (text);
    };
    using Change = std::function<void (juce::XmlElement & sample, juce::XmlElement & embedded)>;
    // Rules shown by the cases: the format must be exactly lowercase "flac"; "bytes" must be
    // present, non-negative, within 16 MiB (16,777,216) and equal to the decoded length; the text
    // must be valid Base64 decoding to FLAC; gain must be finite and between 1 and 64. The long
    // text case has 5,592,411 × 4 characters, which decode to 16,777,233 bytes, just over the
    // limit.
    const struct
    {
        const char* what;
        Change change;
    } cases[] = {
        { "format in capitals", [] (auto&, auto& e) { e.setAttribute ("format", "FLAC"); } },
        { "bytes one more", [&] (auto&, auto& e) { e.setAttribute ("bytes", bytes + 1); } },
        { "bytes beyond 16 MiB", [] (auto&, auto& e) { e.setAttribute ("bytes", "16777217"); } },
        { "bytes negative", [] (auto&, auto& e) { e.setAttribute ("bytes", "-5"); } },
        { "bytes huge", [] (auto&, auto& e) { e.setAttribute ("bytes", "99999999999999999999"); } },
        { "bytes absent", [] (auto&, auto& e) { e.removeAttribute ("bytes"); } },
        { "text not Base64", [&] (auto&, auto& e) { replaceText (e, "@@@@"); } },
        { "text cut short", [&] (auto&, auto& e) { replaceText (e, base64.substring (0, base64.length() / 2)); } },
        { "text not FLAC", [&] (auto&, auto& e) { replaceText (e, juce::String::repeatedString ("QUJD", 64)); } },
        { "text beyond the limit",
          [&] (auto&, auto& e) { replaceText (e, juce::String::repeatedString ("AAAA", 5592411)); } },
        { "gain below 1", [] (auto& s, auto&) { s.setAttribute ("gain", "0.5"); } },
        { "gain above 64", [] (auto& s, auto&) { s.setAttribute ("gain", "65"); } },
        { "gain not finite", [] (auto& s, auto&) { s.setAttribute ("gain", "1e999"); } },
        { "gain nan", [] (auto& s, auto&) { s.setAttribute ("gain", "nan"); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case edits its own copy, so changes do not pile up across cases.
        juce::XmlElement document (*good);
        auto* sample = sampleOf (document);
        c.change (*sample, *sample->getChildByName ("EMBEDDED"));
        VeskAudioProcessor processor;
        restore (processor, wrap (document));
        const auto info = processor.engine.sampleStore.info (0);
        EXPECT_EQ (info.name, "a.wav");
        EXPECT_TRUE (info.missing);
        // A rejected embed is not reported as embedded, even though the element carried one.
        EXPECT_FALSE (info.embedded);
        EXPECT_EQ (processor.engine.sampleStore.sample (0), nullptr);
    }

    // The untouched document still restores the embedded audio though its file is gone.
    VeskAudioProcessor processor;
    // The unchanged document shows that the failures above come from the edits and not from the
    // deleted file.
    restore (processor, wrap (*good));
    EXPECT_TRUE (processor.engine.sampleStore.info (0).embedded);
    EXPECT_NE (processor.engine.sampleStore.sample (0), nullptr);
}

TEST (StateDocumentSamples, SoundIsTheSameBeforeAndAfterARoundTrip)
{
    ScratchFolder folder;
    // 48000 frames at 261.6255653 Hz, the equal-tempered middle C that matches note 60 rendered
    // below.
    const auto wav = folder.write ("tone.wav", sineWav (48000, 261.6255653, 0.5f));
    juce::String error;

    const struct
    {
        const char* what;
        // Each entry puts a fresh instance into one kind of state before it is saved and rendered.
        std::function<void (VeskAudioProcessor&)> make;
    } sounds[] = {
        { "start sound without table properties", [] (VeskAudioProcessor&) {} },
        { "blank init", [] (VeskAudioProcessor& p) { p.loadBlankInit(); } },
        { "empty table names",
          [] (VeskAudioProcessor& p)
          {
              for (int n = 1; n <= 3; ++n)
                  p.setOscTable (n, {});
          } },
        { "named tables, unknown name, sample and tuning",
          [&] (VeskAudioProcessor& p)
          {
              // Includes an unknown table name to check that such a name survives the round trip
              // without changing the sound.
              p.applyPresetElement (*juce::parseXML (R"(<VESKPRESET presetName="Mix">
                    <T slot="1" table="Grit 2"/><T slot="2" table="No Such Table"/>
                    <P id="osc2On" v="1"/><P id="osc3On" v="1"/><P id="osc3Engine" v="2"/>
                    <R slot="0" src="lfo1" dst="flt1Cutoff" depth="0.3"/></VESKPRESET>)"),
                                    {});
              ASSERT_TRUE (p.engine.sampleStore.importFile (2, wav).embedded);
              ASSERT_TRUE (p.engine.tuning.setLocal (testScale, "third.scl", {}, {}, error));
          } },
        { "older document's legacy behaviour",
          [] (VeskAudioProcessor& p)
          {
              // Saving, removing the version and restoring puts the instance into legacy
              // behaviour. The table is then set under those legacy flags.
              auto document = unwrap (save (p));
              document->removeAttribute ("stateVersion");
              restore (p, wrap (*document));
              p.setOscTable (1, "PWM Sweep");
          } },
    };
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.what);
        // Each instance comes from createPluginFilter, as a host would get it, so it starts from
        // the start sound.
        std::unique_ptr<VeskAudioProcessor> before (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        sound.make (*before);
        const auto block = save (*before);
        const auto expected = renderNote (*before, 60, 24);
        // The note must be audible, so the exact comparison below is not between two silences.
        ASSERT_GT (peakOf (expected), 0.01f);

        std::unique_ptr<VeskAudioProcessor> after (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        // The target is first moved to a different sound and table, so anything the restore fails
        // to overwrite shows up as a difference.
        after->loadBlankInit();
        after->setOscTable (1, "Grit 2");
        restore (*after, block);
        // The difference must be exactly zero: the restored sound is bit-identical, not merely
        // close.
        EXPECT_EQ (largestDifference (renderNote (*after, 60, 24), expected), 0.0f);

        // An instance restoring its own state before it renders sounds the same too.
        std::unique_ptr<VeskAudioProcessor> same (static_cast<VeskAudioProcessor*> (createPluginFilter()));
        sound.make (*same);
        // This restores into the same instance that made the state, before it has rendered
        // anything.
        restore (*same, save (*same));
        EXPECT_EQ (largestDifference (renderNote (*same, 60, 24), expected), 0.0f);
    }
}

TEST (StateDocumentSamples, ChangedLegacyTableFlagRebuildsTheNamedTables)
{
    VeskAudioProcessor processor;
    // Under the current version a named table is built with DC removal.
    processor.setOscTable (1, "PWM Sweep");
    ASSERT_TRUE (processor.engine.slotTables[0].load()->dcRemoved);
    auto document = unwrap (save (processor));

    // Version 3 turns on engine10Legacy, and the named table is rebuilt from its name without DC
    // removal.
    document->setAttribute ("stateVersion", "3");
    restore (processor, wrap (*document));
    EXPECT_TRUE (processor.engine.engine10Legacy.load());
    EXPECT_EQ (processor.engine.slotTables[0].load()->name, "PWM Sweep");
    EXPECT_FALSE (processor.engine.slotTables[0].load()->dcRemoved);

    // The migrated flag travels with the state: saved again, it restores the same table.
    restore (processor, save (processor));
    // The flag is saved with the state, so restoring that save keeps the legacy table build.
    EXPECT_FALSE (processor.engine.slotTables[0].load()->dcRemoved);

    document->setAttribute ("stateVersion", "4");
    // Version 4 turns the flag off again, and the table is rebuilt with DC removal.
    restore (processor, wrap (*document));
    EXPECT_FALSE (processor.engine.engine10Legacy.load());
    EXPECT_TRUE (processor.engine.slotTables[0].load()->dcRemoved);
}
