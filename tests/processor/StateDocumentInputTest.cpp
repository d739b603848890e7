// The state restore given unusable bytes: nothing crashes, and a refused document changes nothing.
#include "StateDocumentTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace vesk::test;

// Everything a restore can change, taken as comparable copies.
struct Fingerprint
{
    juce::ValueTree state, slotA, slotB;
    bool liveSlotIsA = true;
    std::array<juce::String, 3> sampleNames;
    juce::String scale;

    explicit Fingerprint (VeskAudioProcessor& processor)
        : state (processor.parameterTree.copyState().createCopy())
        , slotA (processor.slotA.createCopy())
        , slotB (processor.slotB.createCopy())
        , liveSlotIsA (processor.liveSlotIsA)
        , scale (processor.engine.tuning.local().sclText)
    {
        for (int slot = 0; slot < 3; ++slot)
            sampleNames[(size_t) slot] = processor.engine.sampleStore.info (slot).name;
    }

    bool operator== (const Fingerprint& other) const
    {
        return state.isEquivalentTo (other.state) && slotA.isEquivalentTo (other.slotA) &&
               slotB.isEquivalentTo (other.slotB) && liveSlotIsA == other.liveSlotIsA &&
               sampleNames == other.sampleNames && scale == other.scale;
    }
};

// A processor whose state differs from a new one everywhere a restore could reach.
std::unique_ptr<VeskAudioProcessor> distinctProcessor()
{
    auto processor = std::make_unique<VeskAudioProcessor>();
    processor->parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.3f);
    processor->setModRoute (3, "lfo1", "osc1Pan", 0.5f, false);
    processor->setOscTable (2, "Grit 2");
    processor->liveSlotIsA = false;
    processor->slotA.setProperty ("patchName", "A", nullptr);
    juce::String error;
    processor->engine.tuning.setLocal (testScale, "third.scl", {}, {}, error);
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", "kept");
    processor->engine.sampleStore.restoreSlot (1, sample);
    return processor;
}

juce::String nested (const char* open, const char* close, int depth)
{
    juce::MemoryOutputStream out;
    out << "<VESK stateVersion=\"4\">";
    for (int i = 0; i < depth; ++i)
        out << open;
    for (int i = 0; i < depth; ++i)
        out << close;
    out << "</VESK>";
    return out.toString();
}

juce::String entityExpansion (int levels)
{
    juce::String text = "<!DOCTYPE VESK [<!ENTITY e0 \"lollollollollollollollollollol\">";
    for (int i = 1; i <= levels; ++i)
    {
        text << "<!ENTITY e" << i << " \"";
        for (int k = 0; k < 10; ++k)
            text << "&e" << (i - 1) << ";";
        text << "\">";
    }
    return text + "]><VESK stateVersion=\"4\" liveSlotIsA=\"1\"><PARAMETERS patchName=\"&e" + juce::String (levels) +
           ";\"/></VESK>";
}
} // namespace

TEST (StateDocumentInput, UnusableBytesChangeNothing)
{
    auto processor = distinctProcessor();
    const Fingerprint before (*processor);
    VeskAudioProcessor other;
    const auto good = save (other);
    const auto goodSize = (int) good.getSize();

    std::vector<juce::MemoryBlock> blobs;
    // Truncated: every cut inside the text leaves an unterminated document.
    for (int cut : { 0, 1, 4, 8, 9, 12, 40, goodSize / 3, goodSize / 2, goodSize - 12 })
        blobs.emplace_back (good.getData(), (size_t) cut);
    // The header's length cuts the text short, is zero, or is negative as the framework reads it.
    for (std::uint32_t length : { 1u, 20u, 0u, 0x80000000u, 0xffffffffu })
    {
        auto copy = good;
        static_cast<std::uint32_t*> (copy.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        blobs.push_back (copy);
    }
    // Random bytes, with and without the wrapper's magic number.
    std::mt19937 random (20240611);
    for (int size : { 3, 9, 100, 4096, 1 << 20 })
        for (bool withMagic : { false, true })
        {
            juce::MemoryBlock block ((size_t) size);
            for (size_t i = 0; i < block.getSize(); ++i)
                block[i] = (char) (random() & 0xff);
            if (withMagic && size > 8)
            {
                static_cast<std::uint32_t*> (block.getData())[0] = juce::ByteOrder::swapIfBigEndian (0x21324356u);
                static_cast<std::uint32_t*> (block.getData())[1] =
                    juce::ByteOrder::swapIfBigEndian ((std::uint32_t) size - 8);
            }
            blobs.push_back (block);
        }
    // Oversized: 16 MiB of text that is not a document.
    blobs.push_back (wrapText (juce::String::repeatedString ("<VESK>", 2796202)));
    // Other roots, and text that is not well-formed XML, such as a repeated attribute.
    for (const char* text :
         { "<VESKPRESET presetName=\"x\"/>", "<PARAMETERS/>", "<VESK", "VESK", "<VESK></VESKX",
           "<?xml version=\"1.0\"?>", "", "<VESK stateVersion=\"4\"><PARAMETERS>", "<!-- <VESK/> -->",
           "<VESK a=\"1\" a=>", "<VESK&amp;/>", "\xff\xfe<VESK/>", "<VESK x=\"\xc3\"/>",
           "<VESK liveSlotIsA=\"1\" liveSlotIsA='1'/>",
           "<VESK><PARAMETERS><PARAM id=\"flt1Cutoff\" value=\"100\" id=\"x\" value=\"200\"/></PARAMETERS></VESK>" })
        blobs.push_back (wrapText (juce::String::fromUTF8 (text)));

    for (size_t i = 0; i < blobs.size(); ++i)
    {
        SCOPED_TRACE (i);
        restore (*processor, blobs[i]);
        EXPECT_TRUE (Fingerprint (*processor) == before);
    }
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (good.getData(), -1);
    processor->setStateInformation (good.getData(), 8);
    EXPECT_TRUE (Fingerprint (*processor) == before);

    // A header length beyond the data: the text ends where the data ends, as the framework reads it.
    auto longer = good;
    static_cast<std::uint32_t*> (longer.getData())[1] = juce::ByteOrder::swapIfBigEndian (0x7fffffffu);
    restore (*processor, longer);
    EXPECT_TRUE (processor->liveSlotIsA);
    EXPECT_FALSE (processor->engine.tuning.hasLocal());
}

TEST (StateDocumentInput, DocumentsThatWouldOverwhelmTheParserAreRefused)
{
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] = {
        // Each level is one recursion of the parser: deep enough to overflow any thread's stack.
        { "deep elements", nested ("<a>", "</a>", 200000) },
        { "deep elements inside the parameters", "<VESK stateVersion=\"4\"><PARAMETERS>" +
                                                     juce::String::repeatedString ("<PARAM>", 100000) +
                                                     "</PARAMETERS></VESK>" },
        { "unterminated deep elements", nested ("<a>", "", 100000) },
        { "self-referencing entity", "<!DOCTYPE VESK [<!ENTITY a \"x&a;\">]><VESK liveSlotIsA=\"&a;\"/>" },
        { "entities referencing each other",
          "<!DOCTYPE VESK [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><VESK>&a;</VESK>" },
        { "exponential entity expansion", entityExpansion (8) },
        { "external entity", "<!DOCTYPE VESK [<!ENTITY f SYSTEM \"/etc/passwd\">]><VESK liveSlotIsA=\"&f;\"/>" },
        { "markup inside an entity reference",
          "<VESK stateVersion=\"4\">&" + juce::String::repeatedString ("<a>", 50000) + ";</VESK>" },
        { "hexadecimal reference at the end", "<VESK liveSlotIsA=\"0\">&#x41" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = distinctProcessor();
        const Fingerprint before (*processor);
        restore (*processor, wrapText (c.text));
        EXPECT_TRUE (Fingerprint (*processor) == before);
    }

    // Ordinary nesting, comments, a processing instruction and character references still restore.
    VeskAudioProcessor processor;
    restore (processor,
             wrapText ("<?xml version=\"1.0\"?><!-- saved --><VESK stateVersion=\"4\" liveSlotIsA=\"&#48;\">"
                       "<SLOTA><PARAMETERS patchName=\"&lt;A&amp;B&gt;\"><MODROUTES><ROUTE/></MODROUTES></PARAMETERS>"
                       "</SLOTA><?note?><![CDATA[ignored]]></VESK>"));
    EXPECT_FALSE (processor.liveSlotIsA);
    EXPECT_EQ (processor.slotA["patchName"].toString(), "<A&B>");
}

TEST (StateDocumentInput, BinaryAttributesAreLeftOut)
{
    // The framework's tree reader would hold 100 MB for "fxOrder" and "macroName1", in the state and in
    // every later save, and a second "value" for the cutoff beside the one the parameter uses.
    VeskAudioProcessor processor;
    restore (processor, wrapText (R"(<VESK stateVersion="4"><PARAMETERS base64:fxOrder="100000000." )"
                                  R"(base64:patchName="3.QUJD"><PARAM id="flt1Cutoff" value="1000" )"
                                  R"(base64:value="4.AAAAAA"/></PARAMETERS>)"
                                  R"(<SLOTA><PARAMETERS base64:macroName1="100000000."/></SLOTA></VESK>)"));
    EXPECT_NEAR (plainValue (processor, "flt1Cutoff"), 1000.0f, 0.01f);
    EXPECT_FALSE (processor.parameterTree.state.hasProperty ("fxOrder"));
    EXPECT_FALSE (processor.parameterTree.state.hasProperty ("patchName"));
    EXPECT_FALSE (processor.slotA.hasProperty ("macroName1"));
    const auto saved = save (processor);
    EXPECT_LT (saved.getSize(), (size_t) 1 << 20);
    const auto document = unwrap (saved);
    ASSERT_NE (document, nullptr);
    EXPECT_FALSE (document->toString().contains ("base64:"));

    // What the restore kept saves and restores as itself.
    VeskAudioProcessor again;
    restore (again, saved);
    EXPECT_TRUE (sameState (again, processor));
}

TEST (StateDocumentInput, UnusableNumbersFallBackWithoutReachingTheEngine)
{
    VeskAudioProcessor processor;
    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (0.5f);
    restore (processor, wrap (R"(<VESK stateVersion="99999999999999999999" liveSlotIsA=" yes">
        <PARAMETERS fxOrder="8,7,6,5,4,3,2,1,-2147483648" osc1Table="&#10;Grit 2">
          <PARAM id="flt1Cutoff" value="nan"/>
          <PARAM id="flt2Cutoff" value="1e999"/>
          <PARAM id="osc1Level" value="-inf"/>
          <PARAM id="osc2Level" value="1e-999"/>
          <PARAM id="osc3Level" value="+0.25"/>
          <PARAM id="outGain" value="-1e38"/>
          <PARAM id="osc1Engine" value="1e30"/>
          <PARAM id="voiceMode" value="-99"/>
          <PARAM id="polyMax" value="0.5abc"/>
          <PARAM id="subLevel" value="abc"/>
          <PARAM id="noiseLevel" value="  0.125"/>
          <PARAM id="drift" value="1e99999999999999999999"/>
          <MODROUTES><ROUTE slot="47" src="lfo1" dst="osc1Pan" curve="1e999"/></MODROUTES>
        </PARAMETERS></VESK>)"));

    const auto defaultOf = [&] (const char* id)
    {
        auto* parameter = processor.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };
    const auto rangeOf = [&] (const char* id)
    { return processor.parameterTree.getParameter (id)->getNormalisableRange(); };
    // Not finite, or beyond what a double holds: the parameter's default.
    for (const char* id : { "flt1Cutoff", "flt2Cutoff", "osc1Level", "osc2Level", "drift" })
        EXPECT_FLOAT_EQ (plainValue (processor, id), defaultOf (id)) << id;
    EXPECT_FLOAT_EQ (plainValue (processor, "osc3Level"), 0.25f);
    EXPECT_EQ (plainValue (processor, "outGain"), rangeOf ("outGain").start);
    EXPECT_EQ (plainValue (processor, "osc1Engine"), rangeOf ("osc1Engine").end);
    EXPECT_EQ (plainValue (processor, "voiceMode"), rangeOf ("voiceMode").start);
    EXPECT_EQ (plainValue (processor, "subLevel"), 0.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "noiseLevel"), 0.125f);
    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (std::isfinite (parameter->getValue()));
    EXPECT_TRUE (processor.liveSlotIsA);
    // A huge version counts as current: no legacy flags.
    EXPECT_FALSE (processor.engine.satMixLegacy.load());
    EXPECT_EQ (processor.engine.fxOrder[0].load(), 0);
    EXPECT_EQ (processor.engine.slotTables[0].load()->name, "Init Saw");

    // Renders stay finite.
    const auto out = renderNote (processor, 60, 8);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (c, i)));

    // A negative version below the int range is still older than the first release.
    restore (processor, wrap (R"(<VESK stateVersion="-99999999999999999999"/>)"));
    EXPECT_TRUE (processor.engine.satMixLegacy.load());
}

TEST (StateDocumentInput, MutatedDocumentsRestoreOrChangeNothingAndSaveAgain)
{
    // A full document, mutated byte by byte with a fixed seed: each must restore without a crash, leave
    // only finite parameter values and give a document that restores again.
    auto source = distinctProcessor();
    source->parameterTree.state.setProperty ("fxOrder", "1,0,2,3,4,5,6,7,8", nullptr);
    const auto good = save (*source);
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (good.getData()) + 8, (int) good.getSize() - 9);
    std::mt19937 random (7);
    const char* inserts[] = { "<", ">", "/", "\"",     "&",   "&#x", "<a>", "</",   "<!--", "<![CDATA[",
                              "=", "-", "9", "e99999", "nan", " ",   "\n",  "\xc3", "\xff" };
    VeskAudioProcessor processor, again;
    int restored = 0, refused = 0;
    for (int round = 0; round < 200; ++round)
    {
        auto mutated = text;
        for (int edits = 1 + (int) (random() % 2); edits > 0 && mutated.isNotEmpty(); --edits)
        {
            const auto at = (int) (random() % (unsigned) mutated.length());
            switch (random() % 8)
            {
            case 0:
            case 1:
                mutated = mutated.substring (0, at) + mutated.substring (at + 1 + (int) (random() % 8));
                break;
            case 2:
            case 3:
            case 4:
                mutated = mutated.substring (0, at) + inserts[random() % std::size (inserts)] + mutated.substring (at);
                break;
            case 5:
            case 6:
                mutated = mutated.substring (0, at) +
                          juce::String::charToString ((juce::juce_wchar) (1 + random() % 126)) +
                          mutated.substring (at + 1);
                break;
            default:
                mutated = mutated.substring (0, at);
                break;
            }
        }
        SCOPED_TRACE (round);
        processor.liveSlotIsA = true;
        restore (processor, wrapText (mutated));
        // The document says "0": a restore that took it changed the flag.
        ++(processor.liveSlotIsA ? refused : restored);
        for (auto* parameter : processor.getParameters())
            ASSERT_TRUE (std::isfinite (parameter->getValue()));
        restore (again, save (processor));
        EXPECT_TRUE (sameState (again, processor));
    }
    // Both outcomes occur: edits in values and text keep a document, edits in markup break it.
    EXPECT_GT (restored, 20);
    EXPECT_GT (refused, 20);
}
