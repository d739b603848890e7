// Construction, the creation function's start-up path and the bus rule.
#include "presets/FactoryBank.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

TEST (StartUp, SnapshotsAreSeparateCopiesOfTheStartSoundWithEmptyUndoHistory)
{
    // The instance comes from the creation function rather than the constructor, so this checks
    // the start-up path a host uses. The cast assumes that function returns this processor type.
    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    EXPECT_TRUE (processor->liveSlotIsA);
    EXPECT_FALSE (processor->undoManager.canUndo());
    const auto live = processor->parameterTree.copyState();
    EXPECT_TRUE (processor->slotA.isEquivalentTo (live));
    EXPECT_TRUE (processor->slotB.isEquivalentTo (live));

    // Editing slot A must leave slot B and the live tree unchanged. That shows each slot holds its
    // own copy, not a shared reference to one tree.
    processor->slotA.setProperty ("patchName", "changed", nullptr);
    EXPECT_FALSE (processor->slotB.isEquivalentTo (processor->slotA));
    EXPECT_NE (processor->parameterTree.state.getProperty ("patchName").toString(), "changed");
}

TEST (StartUp, NewInstanceStartsOnSlowPourWithEmptyUndoHistoryAndSeparateCopies)
{
    const auto* start = vesk::ui::FactoryBank::findByName ("Slow Pour");
    // The assert stops the test before the null entry would be dereferenced in the preset loop
    // below.
    ASSERT_NE (start, nullptr);
    std::unique_ptr<VeskAudioProcessor> processor (static_cast<VeskAudioProcessor*> (createPluginFilter()));
    const auto state = processor->parameterTree.state;
    EXPECT_EQ (state.getProperty ("patchName").toString(), "Slow Pour");
    EXPECT_FALSE (state.hasProperty ("patchPack"));
    EXPECT_EQ (state.getProperty ("macroName1").toString(), start->getStringAttribute ("macroName1"));

    // Every parameter the preset names holds the preset's value.
    int checked = 0;
    // Each "P" child names a parameter by "id" and gives its plain value in "v". The value is
    // converted through that parameter's range to the normalised scale getValue reports.
    for (const auto* child : start->getChildWithTagNameIterator ("P"))
    {
        auto* parameter = processor->parameterTree.getParameter (child->getStringAttribute ("id"));
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (parameter->getParameterID());
        const auto expected = parameter->convertTo0to1 ((float) child->getDoubleAttribute ("v"));
        EXPECT_NEAR (parameter->getValue(), expected, 1.0e-5f);
        ++checked;
    }
    // A preset with no "P" children would pass the loop untouched, so at least one parameter must
    // have been compared.
    EXPECT_GT (checked, 0);

    EXPECT_FALSE (processor->undoManager.canUndo());
    EXPECT_TRUE (processor->liveSlotIsA);
    EXPECT_TRUE (processor->slotA.isEquivalentTo (processor->parameterTree.copyState()));
    EXPECT_TRUE (processor->slotB.isEquivalentTo (processor->parameterTree.copyState()));
    processor->slotB.setProperty ("patchName", "B only", nullptr);
    EXPECT_EQ (processor->slotA.getProperty ("patchName").toString(), "Slow Pour");
    EXPECT_EQ (state.getProperty ("patchName").toString(), "Slow Pour");
}

TEST (StartUp, BanksAreParsedOncePerProcess)
{
    // The bank is read once per process, so creating a second instance must leave the bank at the
    // same address.
    const auto* first = &vesk::ui::FactoryBank::entries();
    std::unique_ptr<juce::AudioProcessor> second (createPluginFilter());
    EXPECT_EQ (&vesk::ui::FactoryBank::entries(), first);
}

TEST (StartUp, AcceptsExactlyAStereoMainOutput)
{
    VeskAudioProcessor processor;
    // The helper builds a layout of one output bus plus the given number of mono input buses.
    const auto layoutWith = [] (juce::AudioChannelSet output, int inputs)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (int i = 0; i < inputs; ++i)
            layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (output);
        return layout;
    };
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo(), 0)));
    // Two mono inputs beside a stereo output are still accepted, so only the output decides the
    // rule. Mono, 5.1 and an empty layout are all refused.
    EXPECT_TRUE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo(), 2)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono(), 0)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1(), 0)));
    EXPECT_FALSE (processor.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout()));
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBusCount (true), 0);
}

TEST (StartUp, ProgramCallsChangeNothing)
{
    VeskAudioProcessor processor;
    // createCopy makes a deep copy, so the comparison is not made against data the live tree
    // shares.
    const auto before = processor.parameterTree.copyState().createCopy();
    // Program 3 does not exist and program 0 is fixed, so neither call may change the state or the
    // program answers.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_TRUE (processor.parameterTree.copyState().isEquivalentTo (before));
}

TEST (StartUp, EditorIsCreatedOnTheProcessor)
{
    VeskAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), &processor);
}
