// Preset elements applied to the processor, the reset to defaults and the blank init sound.
#include "processor/VeskAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// Parses a preset snippet. jassert checks only in debug builds, so callers pass well-formed XML.
std::unique_ptr<juce::XmlElement> element (const char* xml)
{
    auto parsed = juce::parseXML (juce::String (xml));
    jassert (parsed != nullptr);
    return parsed;
}

// Wraps a processor. value reads the raw atomic in plain units, apply parses the text and hands it
// to applyPresetElement with an optional pack ID, and routes returns the published table.
struct Fixture
{
    VeskAudioProcessor processor;
    juce::ValueTree state() { return processor.parameterTree.state; }
    float value (const char* id) { return processor.parameterTree.getRawParameterValue (id)->load(); }
    void apply (const char* xml, const juce::String& pack = {}) { processor.applyPresetElement (*element (xml), pack); }
    const vesk::RouteTable& routes()
    {
        return processor.engine.routeTables[(size_t) processor.engine.publishedRouteIndex.load()];
    }
};
} // namespace

TEST (PresetApplication, EmptyElementGivesTheDefaults)
{
    Fixture f;
    // Every setting the reset should clear is changed first. The two sync calls push fxOrder and
    // engineLegacy into the engine, so the reset is seen in the engine as well as in the tree.
    f.processor.parameterTree.getParameter ("flt1Cutoff")->setValueNotifyingHost (0.1f);
    f.processor.setModRoute (2, "lfo1", "osc1Pan", 0.0f, true);
    f.state().setProperty ("macroName2", "Air", nullptr);
    f.state().setProperty ("fxOrder", "8,7,6,5,4,3,2,1,0", nullptr);
    f.state().setProperty ("engineLegacy", true, nullptr);
    f.processor.syncSatMixLegacy();
    f.processor.syncFxOrderFromState();

    // An empty preset resets everything: cutoff returns to 20000, the route tree goes and the
    // table empties, the name becomes Init, fxOrder and engineLegacy are removed, the engine order
    // starts at 0 again, and all three table slots hold the one-frame Init Saw.
    f.apply ("<VESKPRESET/>");
    EXPECT_FLOAT_EQ (f.value ("flt1Cutoff"), 20000.0f);
    EXPECT_FALSE (f.state().getChildWithName ("MODROUTES").isValid());
    EXPECT_EQ (f.routes().count, 0);
    EXPECT_EQ (f.state()["patchName"].toString(), "Init");
    EXPECT_EQ (f.state()["macroName2"].toString(), "Air"); // empty pack id keeps macro names
    EXPECT_FALSE (f.state().hasProperty ("fxOrder"));
    EXPECT_FALSE (f.state().hasProperty ("engineLegacy"));
    EXPECT_FALSE (f.processor.engine.engineLegacy.load());
    EXPECT_EQ (f.processor.engine.fxOrder[0].load(), 0);
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_EQ (f.processor.engine.slotTables[(size_t) n].load()->name, "Init Saw");
        EXPECT_EQ (f.processor.engine.slotTables[(size_t) n].load()->frameCount, 1);
    }
}

TEST (PresetApplication, ParameterChildrenSetPlainValuesInDocumentOrder)
{
    Fixture f;
    // The preset name is trimmed at both ends, but its inner double space stays.
    f.apply (R"(<VESKPRESET presetName="  Deep  Bass  ">
                  <P id="flt1Cutoff" v="863.1890869140625"/>
                  <p id="osc1Engine" v="1.0"/>
                  <P id="osc2Level" v="0.2"/><P id="osc2Level" v="0.4"/>
                  <P id="flt2Cutoff" v="99999"/>
                  <P id="FLT1RESO" v="0.9"/>
                  <P id="flt1Reso" v="1e999"/>
                  <P ID="flt1Drive" V="3"/>
                  <P id="outGain"/>
                </VESKPRESET>)");
    // A lowercase p is accepted. Of the two osc2Level entries the later wins, and 99999 clamps to
    // 20000. FLT1RESO matches no ID and 1e999 is not finite, so flt1Reso stays 0.15. The uppercase
    // ID and V attributes are not read, and an entry with no v sets 0.
    EXPECT_NEAR (f.value ("flt1Cutoff"), 863.1890869140625f, 0.01f);
    EXPECT_EQ (f.value ("osc1Engine"), 1.0f);
    EXPECT_NEAR (f.value ("osc2Level"), 0.4f, 1.0e-6f);
    EXPECT_FLOAT_EQ (f.value ("flt2Cutoff"), 20000.0f);
    EXPECT_NEAR (f.value ("flt1Reso"), 0.15f, 1.0e-6f);
    EXPECT_EQ (f.value ("flt1Drive"), 0.0f);
    EXPECT_EQ (f.value ("outGain"), 0.0f); // no "v": 0 in the parameter's units
    EXPECT_EQ (f.state()["patchName"].toString(), "Deep  Bass");
}

TEST (PresetApplication, RouteChildrenWriteRoutesAndDepths)
{
    Fixture f;
    // Route depth goes to mod(slot+1)Depth. Slot 4 has a none source and slot 48 is out of range,
    // so both are refused, but slot 4's depth is still written. bipolar "yes" reads as true. A
    // route without a slot is taken as slot 0.
    f.apply (R"(<VESKPRESET>
                  <R slot="0" src="macro1" dst="flt1Cutoff" depth="0.57"/>
                  <R slot="3" src="macro3" dst="flt1Mix" depth="-0.4" bipolar="0"/>
                  <R slot="4" src="none" dst="flt1Mix" depth="0.25"/>
                  <R slot="5" src="lfo1" dst="osc1Pan" bipolar="yes"/>
                  <R slot="48" src="lfo1" dst="osc1Pan" depth="0.9"/>
                  <R src="lfo2" dst="osc2Pan" depth="0.1"/>
                </VESKPRESET>)");
    // Three routes pack (slots 0, 3 and 5). The slot-0 entry now carries lfo2, packed as source 6,
    // and mod1Depth holds the slot-less route's 0.1.
    const auto& table = f.routes();
    ASSERT_EQ (table.count, 3);
    EXPECT_EQ (table.routes[0].slot, 0); // the slot-less route overwrote slot 0 in place
    EXPECT_EQ (table.routes[0].source, 6);
    EXPECT_EQ (table.routes[1].slot, 3);
    EXPECT_EQ (table.routes[1].bipolar, 0);
    EXPECT_EQ (table.routes[2].bipolar, 1);
    EXPECT_NEAR (f.value ("mod1Depth"), 0.1f, 1.0e-6f);
    EXPECT_NEAR (f.value ("mod4Depth"), -0.4f, 1.0e-6f);
    EXPECT_NEAR (f.value ("mod5Depth"), 0.25f, 1.0e-6f); // refused route, depth still applied
    EXPECT_EQ (f.state().getChildWithName ("MODROUTES").getNumChildren(), 3);
}

TEST (PresetApplication, LaterChildrenWinOverEarlierOnes)
{
    Fixture f;
    f.apply (
        R"(<VESKPRESET><P id="mod1Depth" v="0.3"/><R slot="0" src="lfo1" dst="osc1Pan" depth="0.5"/></VESKPRESET>)");
    // Children are applied in document order, so whichever of a P depth and an R depth comes last
    // sets mod1Depth.
    EXPECT_NEAR (f.value ("mod1Depth"), 0.5f, 1.0e-6f);
    f.apply (
        R"(<VESKPRESET><R slot="0" src="lfo1" dst="osc1Pan" depth="0.5"/><P id="mod1Depth" v="0.3"/></VESKPRESET>)");
    EXPECT_NEAR (f.value ("mod1Depth"), 0.3f, 1.0e-6f);
}

TEST (PresetApplication, TableChildrenNameOscillatorTables)
{
    Fixture f;
    // A T with no table attribute stores osc2Table as an empty string, and a lowercase t is
    // accepted. Slot 4 is not stored. An unknown name is stored as text while the engine slot
    // (slotTables is zero-based, so [2] is oscillator 3) keeps Init Saw.
    f.apply (
        R"(<VESKPRESET><T slot="2"/><t slot="4" table="Grit 2"/><T slot="3" table="Nothing Like It"/></VESKPRESET>)");
    EXPECT_TRUE (f.state().hasProperty ("osc2Table"));
    EXPECT_EQ (f.state()["osc2Table"].toString(), "");
    EXPECT_FALSE (f.state().hasProperty ("osc4Table"));
    EXPECT_EQ (f.state()["osc3Table"].toString(), "Nothing Like It");
    EXPECT_EQ (f.processor.engine.slotTables[2].load()->name, "Init Saw");

    // setOscTable ignores slots 0 and 4, the same bounds the preset reader keeps.
    f.processor.setOscTable (0, "Grit 2");
    f.processor.setOscTable (4, "Grit 2");
    EXPECT_FALSE (f.state().hasProperty ("osc0Table"));
    EXPECT_FALSE (f.state().hasProperty ("osc4Table"));
}

TEST (PresetApplication, MacroNamesAndPackFollowThePackId)
{
    Fixture f;
    f.state().setProperty ("macroName2", "Keep", nullptr);
    // Without a pack ID, macro names are stored verbatim, untouched names stay, and no patchPack
    // is written.
    f.apply (R"(<VESKPRESET presetName="Lead" macroName1=" Bright "/>)");
    EXPECT_EQ (f.state()["macroName1"].toString(), " Bright ");
    EXPECT_EQ (f.state()["macroName2"].toString(), "Keep");
    EXPECT_FALSE (f.state().hasProperty ("patchPack"));

    // With a pack ID, macro names the preset does not give are removed, patchPack is set, and an
    // all-blank name falls back to Init.
    f.apply (R"(<VESKPRESET presetName="   " macroName3="Grit"/>)", "pack.one");
    EXPECT_FALSE (f.state().hasProperty ("macroName1"));
    EXPECT_FALSE (f.state().hasProperty ("macroName2"));
    EXPECT_EQ (f.state()["macroName3"].toString(), "Grit");
    EXPECT_EQ (f.state()["patchPack"].toString(), "pack.one");
    EXPECT_EQ (f.state()["patchName"].toString(), "Init");
}

TEST (PresetApplication, BlankInitClearsNamesAndPackButNotSnapshotsOrHistory)
{
    Fixture f;
    f.apply (R"(<VESKPRESET presetName="X" macroName1="A" macroName4="D"/>)", "pack");
    // A copy of snapshot A is taken before loadBlankInit so it can be compared afterwards.
    const auto slotA = f.processor.slotA.createCopy();
    f.processor.loadBlankInit();
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE (f.state().hasProperty ("macroName" + juce::String (n)));
    EXPECT_EQ (f.state()["patchName"].toString(), "Init");
    EXPECT_FALSE (f.state().hasProperty ("patchPack"));
    EXPECT_TRUE (f.processor.slotA.isEquivalentTo (slotA));
}

TEST (PresetApplication, NamedTableReachesTheOscillator)
{
    Fixture f;
    // Slot 1 goes to slotTables[0] and " +3" to slotTables[2]; slot 2 is untouched. A frame count
    // above 1 shows a real table was loaded and not Init Saw.
    f.apply (R"(<VESKPRESET><T slot="1" table="Grit 2"/><T slot=" +3" table="Grit 2"/></VESKPRESET>)");
    EXPECT_EQ (f.state()["osc1Table"].toString(), "Grit 2");
    EXPECT_EQ (f.processor.engine.slotTables[0].load()->name, "Grit 2");
    EXPECT_GT (f.processor.engine.slotTables[0].load()->frameCount, 1);
    // A sign before the slot is read as part of the leading integer.
    EXPECT_EQ (f.processor.engine.slotTables[2].load()->name, "Grit 2");
    EXPECT_EQ (f.processor.engine.slotTables[1].load()->name, "Init Saw");
}

TEST (PresetApplication, NumbersOutsideEveryRangeAreSkippedWithoutOverflow)
{
    Fixture f;
    // Numbers that overflow or are NaN are skipped and leave the default in place, while a leading
    // space and a plus sign are accepted. Slots -2147483648 and 99999999999 are out of range, so
    // neither the route nor its depth applies.
    f.apply (R"(<VESKPRESET>
                  <P id="osc1Level" v="1e99999999999999999999"/>
                  <P id="osc2Level" v="nan"/>
                  <P id="osc3Level" v=" +0.25"/>
                  <P id="subLevel" v="abc"/>
                  <R slot="-2147483648" src="lfo1" dst="osc1Pan" depth="0.5"/>
                  <R slot="99999999999" src="lfo1" dst="osc1Pan" depth="0.5"/>
                  <R slot="+2" src="lfo1" dst="osc1Pan" depth="0.5" curve="1e99999999999"/>
                  <R slot="3" src="lfo1" dst="osc1Pan" depth="-1e99999999999"/>
                </VESKPRESET>)");
    // A parameter's default in plain units, converted from its normalised default.
    const auto defaultOf = [&] (const char* id)
    {
        auto* parameter = f.processor.parameterTree.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    };
    EXPECT_FLOAT_EQ (f.value ("osc1Level"), defaultOf ("osc1Level"));
    EXPECT_FLOAT_EQ (f.value ("osc2Level"), defaultOf ("osc2Level"));
    EXPECT_FLOAT_EQ (f.value ("osc3Level"), 0.25f);
    EXPECT_EQ (f.value ("subLevel"), 0.0f); // no digits read as 0
    // Slot "+2" is slot 2: its curve is not a number, so no route, but its depth applies; slot 3's depth
    // is not a number, so the route stands with its default depth.
    EXPECT_NEAR (f.value ("mod3Depth"), 0.5f, 1.0e-6f);
    EXPECT_FLOAT_EQ (f.value ("mod4Depth"), defaultOf ("mod4Depth"));
    ASSERT_EQ (f.routes().count, 1);
    EXPECT_EQ (f.routes().routes[0].slot, 3);
}

TEST (PresetApplication, SamplesTuningAndSnapshotsStayAcrossPresetsAndBlankInit)
{
    Fixture f;
    // Sets state outside the preset first: a named sample in slot 1, a local tuning from scale
    // text, live slot B, and a copy of snapshot B.
    juce::XmlElement sample ("SAMPLE");
    sample.setAttribute ("name", "kept");
    f.processor.engine.sampleStore.restoreSlot (1, sample);
    juce::String error;
    ASSERT_TRUE (f.processor.engine.tuning.setLocal ("x\n1\n2/1\n", "octave.scl", {}, {}, error)) << error;
    f.processor.liveSlotIsA = false;
    const auto slotB = f.processor.slotB.createCopy();

    f.apply (R"(<VESKPRESET presetName="Other"><P id="osc1Level" v="0.1"/></VESKPRESET>)", "pack");
    f.processor.loadBlankInit();
    // Neither a preset nor the blank init touches the sample store, the local tuning, the
    // live-slot choice or snapshot B.
    EXPECT_EQ (f.processor.engine.sampleStore.info (1).name, "kept");
    EXPECT_TRUE (f.processor.engine.tuning.hasLocal());
    EXPECT_EQ (f.processor.engine.tuning.local().sclName, "octave.scl");
    EXPECT_FALSE (f.processor.liveSlotIsA);
    EXPECT_TRUE (f.processor.slotB.isEquivalentTo (slotB));
}
