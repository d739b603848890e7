// An editor on a real, prepared processor, built as a host builds it, with a frame clock that moves only when
// a test moves it, a stand-in home folder and no update checks.
#pragma once

#include "presets/ExpansionBank.h"
#include "support/ManualClock.h"
#include "support/ProcessorHarness.h"
#include "toolkit/ToolkitTestSupport.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

#include <cstdlib>
#include <memory>

namespace vesk::test
{
// Update checks stay off wherever an editor opens.
struct NoUpdateChecks
{
    NoUpdateChecks() { ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1); }
};

struct EditorRig
{
    EditorRig()
    {
        vesk::ui::ExpansionBank::overrideAccountHome (home.root.getFullPathName());
        editor = std::make_unique<VeskAudioProcessorEditor> (*harness.processor, clock);
        editor->setVisible (true); // as a host shows it
    }

    ~EditorRig()
    {
        editor.reset();
        harness.processor.reset();
        vesk::ui::ExpansionBank::overrideAccountHome (std::nullopt);
    }

    VeskAudioProcessor& processor() { return *harness.processor; }
    VeskAudioProcessorEditor& ed() { return *editor; }

    juce::String patchName() { return processor().parameterTree.state.getProperty ("patchName", "Init").toString(); }

    NoUpdateChecks noUpdates;
    ToolkitHome home;
    ManualClock clock;
    ProcessorHarness harness;
    std::unique_ptr<VeskAudioProcessorEditor> editor;
};
} // namespace vesk::test
