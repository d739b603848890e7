// The plug-in state document: saving, restoring, migration and unusable input.
#include "StateDocumentTestSupport.h"
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
using namespace vesk::test;

// Reads the parameter's raw value, not its normalised 0 to 1 value, from the tree's atomic.
float value (VeskAudioProcessor& processor, const char* id)
{
    return processor.parameterTree.getRawParameterValue (id)->load();
}
} // namespace

// Sets parameters, a mod route, state properties and the B snapshot, and makes B the live slot. It
// then checks the saved root and that a second instance restores all of it.
TEST (StateDocument, RoundTripRestoresParametersPropertiesRoutesAndSnapshots)
{
    VeskAudioProcessor source;
    source.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.3f);
    source.parameterTree.getParameter ("voiceMode")->setValueNotifyingHost (1.0f);
    source.setModRoute (5, "env2", "osc1Pitch", -0.25f, false);
    source.parameterTree.state.setProperty ("macroName1", "Tone", nullptr);
    source.parameterTree.state.setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
    source.slotB.setProperty ("patchName", "B side", nullptr);
    source.liveSlotIsA = false;
    const auto block = save (source);

    // Decodes the binary block with the standard JUCE helper, so the document is checked exactly
    // as a host would store it.
    const auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VESK");
    EXPECT_EQ (document->getStringAttribute ("stateVersion"), "4");
    EXPECT_EQ (document->getStringAttribute ("liveSlotIsA"), "0");
    EXPECT_NE (document->getChildByName ("SLOTA"), nullptr);

    VeskAudioProcessor target;
    restore (target, block);
    // Every parameter must match exactly, compared by its raw value.
    for (auto* parameter : source.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (source.parameterTree.getRawParameterValue (id)->load(),
                   target.parameterTree.getRawParameterValue (id)->load())
            << id;
    }
    EXPECT_EQ (target.parameterTree.state["macroName1"].toString(), "Tone");
    EXPECT_FALSE (target.liveSlotIsA);
    EXPECT_EQ (target.slotB["patchName"].toString(), "B side");
    EXPECT_EQ (target.engine.fxOrder[0].load(), 8);
    // The engine keeps several route tables, and the published index names the one currently in
    // use.
    const auto& table = target.engine.routeTables[(size_t) target.engine.publishedRouteIndex.load()];
    ASSERT_EQ (table.count, 1);
    EXPECT_EQ (table.routes[0].slot, 5);
    EXPECT_EQ (table.routes[0].curve, -0.25f);
    EXPECT_EQ (table.routes[0].bipolar, 0);
    // Restoring leaves nothing to undo, so a host load cannot be undone step by step.
    EXPECT_FALSE (target.undoManager.canUndo());
    // No legacy flags were set on a current document.
    EXPECT_FALSE (target.engine.satMixLegacy.load());
    EXPECT_FALSE (target.engine.engine10Legacy.load());
}

TEST (StateDocument, OlderVersionsSetTheirLegacyFlags)
{
    struct Case
    {
        const char* versionAttribute;
        bool satMix, engine, chordGlide, engine10;
    };
    // A missing version or "0" sets all four flags. Version 2 clears satMix, version 3 also clears
    // engine, and version 4 clears all of them. A version that does not parse, such as " 7x", sets
    // no flag, the same as the current version.
    const Case cases[] = {
        { "", true, true, true, true },
        { R"(stateVersion="0")", true, true, true, true },
        { R"(stateVersion="2")", false, true, true, true },
        { R"(stateVersion="3")", false, false, true, true },
        { R"(stateVersion="4")", false, false, false, false },
        { R"(stateVersion=" 7x")", false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.versionAttribute);
        VeskAudioProcessor processor;
        restore (processor, wrap (juce::String ("<VESK ") + c.versionAttribute +
                                  "><PARAMETERS/><SLOTA><PARAMETERS/></SLOTA><SLOTB><PARAMETERS/></SLOTB></VESK>"));
        EXPECT_EQ (processor.engine.satMixLegacy.load(), c.satMix);
        EXPECT_EQ (processor.engine.engineLegacy.load(), c.engine);
        EXPECT_EQ (processor.engine.chordGlideLegacy.load(), c.chordGlide);
        EXPECT_EQ (processor.engine.engine10Legacy.load(), c.engine10);
        // The engine flag is also written as a property on the live state and on both snapshots.
        for (const auto* tree : { &processor.parameterTree.state, &processor.slotA, &processor.slotB })
            EXPECT_EQ (tree->hasProperty ("engineLegacy"), c.engine);
    }
}

TEST (StateDocument, RootTagIgnoresCaseAndOtherInputChangesNothing)
{
    VeskAudioProcessor processor;
    // The root tag is matched regardless of case, so "vesk" is read like "VESK".
    restore (processor, wrap (R"(<vesk stateVersion="4" liveSlotIsA="0"><PARAMETERS/></vesk>)"));
    EXPECT_FALSE (processor.liveSlotIsA);

    processor.parameterTree.getParameter ("osc1Level")->setValueNotifyingHost (0.2f);
    // A deep copy, so later changes to the tree do not alter the reference state.
    const auto before = processor.parameterTree.copyState().createCopy();
    const juce::MemoryBlock garbage ("not a state at all", 18);
    // Random bytes, a different root tag, an empty block and a null pointer with size zero must
    // each leave the state unchanged.
    restore (processor, garbage);
    restore (processor, wrap (R"(<VESKBANK stateVersion="4"/>)"));
    restore (processor, juce::MemoryBlock());
    processor.setStateInformation (nullptr, 0);
    EXPECT_TRUE (processor.parameterTree.copyState().isEquivalentTo (before));
    EXPECT_FALSE (processor.liveSlotIsA);
}

TEST (StateDocument, MissingPartsKeepOrDefaultAsTheDocumentSays)
{
    VeskAudioProcessor processor;
    processor.parameterTree.getParameter ("osc1Level")->setValueNotifyingHost (0.2f);
    processor.liveSlotIsA = false;
    // No PARAMETERS: the parameters stay; no liveSlotIsA: it reads true; no version: legacy flags on the live state.
    restore (processor, wrap ("<VESK/>"));
    EXPECT_NEAR (value (processor, "osc1Level"), 0.2f, 1.0e-6f);
    EXPECT_TRUE (processor.liveSlotIsA);
    EXPECT_TRUE (processor.engine.satMixLegacy.load());

    // A PARAM without a value gives the default, and so does a parameter without a PARAM: a document
    // from before a parameter existed must sound as it was made, not inherit the current sound.
    VeskAudioProcessor other;
    // The parameter is turned on so that resetting it to its default of 0 is visible.
    other.parameterTree.getParameter ("drvOn")->setValueNotifyingHost (1.0f);
    other.parameterTree.getParameter ("osc1Level")->setValueNotifyingHost (0.0f);
    restore (other, wrap (R"(<VESK stateVersion="4"><PARAMETERS><PARAM id="osc1Level"/></PARAMETERS></VESK>)"));
    // An empty PARAM for osc1Level gives its default raw value of 0.75, not the 0 set before.
    EXPECT_NEAR (value (other, "osc1Level"), 0.75f, 1.0e-6f);
    EXPECT_EQ (value (other, "drvOn"), 0.0f);
}

TEST (StateDocument, EffectOrderIsUsedOnlyWhenItIsAPermutation)
{
    struct Case
    {
        const char* text;
        std::array<int, 9> order;
    };
    const std::array<int, 9> standard { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    // The order is used only when it holds exactly nine entries covering 0 to 8 once each; spaces
    // around entries are accepted. Too few entries, a trailing comma, a duplicate, a 9, an empty
    // field or empty text each give the standard order.
    const Case cases[] = {
        { "8,7,6,5,4,3,2,1,0", { 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
        { " 1, 0,2,3,4,5,6,7,8", { 1, 0, 2, 3, 4, 5, 6, 7, 8 } },
        { "0,1,2,3,4,5,6,7", standard },
        { "0,1,2,3,4,5,6,7,8,", standard },
        { "0,1,2,3,4,5,6,7,7", standard },
        { "0,1,2,3,4,5,6,7,9", standard },
        { "0,1,2,3,,5,6,7,8", standard },
        { "", standard },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        VeskAudioProcessor processor;
        processor.parameterTree.state.setProperty ("fxOrder", c.text, nullptr);
        // The property is read into the engine's order only when this is called, so setting the
        // property alone changes nothing.
        processor.syncFxOrderFromState();
        for (size_t i = 0; i < 9; ++i)
            EXPECT_EQ (processor.engine.fxOrder[i].load(), c.order[i]) << i;
    }
}

TEST (StateDocument, SnapshotsComeFromTheirFirstChildElement)
{
    VeskAudioProcessor processor;
    const auto slotB = processor.slotB.createCopy();
    // The lowercase "slota" is still read, and its first child becomes snapshot A. SLOTB has no
    // child, so snapshot B stays exactly as it was.
    restore (processor, wrap (R"(<VESK stateVersion="4"><slota><PARAMETERS patchName="A"/></slota><SLOTB/></VESK>)"));
    EXPECT_EQ (processor.slotA["patchName"].toString(), "A");
    EXPECT_TRUE (processor.slotB.isEquivalentTo (slotB));
}

TEST (StateDocument, NewInstanceSavesTheStartSoundWithoutSamplesOrTuning)
{
    std::unique_ptr<VeskAudioProcessor> fresh (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    const auto block = save (*fresh);
    const auto document = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("stateVersion"), "4");
    EXPECT_EQ (document->getStringAttribute ("liveSlotIsA"), "1");
    EXPECT_EQ (document->getChildByName ("SAMPLES"), nullptr);
    EXPECT_EQ (document->getChildByName ("TUNING"), nullptr);
    // Both snapshots hold the start sound as the live state does.
    const auto live = juce::ValueTree::fromXml (*document->getChildByName ("PARAMETERS"));
    for (const char* tag : { "SLOTA", "SLOTB" })
        EXPECT_TRUE (
            juce::ValueTree::fromXml (*document->getChildByName (tag)->getFirstChildElement()).isEquivalentTo (live))
            << tag;
    EXPECT_EQ (live["patchName"].toString(), "Slow Pour");
    // The start sound writes no table property, so a restore uses the default table.
    EXPECT_FALSE (live.hasProperty ("osc1Table"));

    // Restoring it into an instance with a sample and a tuning empties the slot and clears the tuning.
    VeskAudioProcessor other;
    // This SAMPLE has no slot attribute; restoreSlot is given the store index directly.
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", "old");
    other.engine.sampleStore.restoreSlot (0, sample);
    juce::String error;
    ASSERT_TRUE (other.engine.tuning.setLocal ("x\n1\n2/1\n", "x.scl", {}, {}, error));
    restore (other, block);
    EXPECT_TRUE (other.engine.sampleStore.info (0).name.isEmpty());
    EXPECT_FALSE (other.engine.tuning.hasLocal());
    EXPECT_EQ (other.parameterTree.state["patchName"].toString(), "Slow Pour");
    EXPECT_FALSE (other.engine.engine10Legacy.load());
    // With no table properties in the document, each of the three oscillators is reset to "Init
    // Saw".
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ (other.engine.slotTables[(size_t) n].load()->name, "Init Saw");
}
