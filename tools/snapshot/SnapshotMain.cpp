// vesk-snapshot: builds the instrument and its editor as a host does, shows the editor in a real window until its
// opening is over (with notes held, if asked, so lights and meters move) and writes the window's pixels as a PNG file.
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "tools/PreparedDisplay.h"
#include "tools/ToolSounds.h"
#include "tools/snapshot/SnapshotOptions.h"
#include "ui/art/Store.h"
#include "ui/controls/WordTabs.h"
#include "ui/editor/Type.h"
#include "ui/editor/VeskAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>

namespace
{
using namespace vesk::snapshot;

int refuse (const juce::String& why)
{
    std::cerr << "vesk-snapshot: " << why << std::endl;
    return exitRefused;
}

// Steps the current page's view words (or its effect words) to the view, as the arrow keys do; a page without
// words keeps its one view.
void chooseView (juce::Component& editor, int view)
{
    std::function<juce::Component*(juce::Component&)> findWords = [&findWords] (juce::Component& c) -> juce::Component*
    {
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (dynamic_cast<vesk::ui::obj::WordTabs*> (child) != nullptr ||
                dynamic_cast<vesk::ui::obj::EffectWords*> (child) != nullptr)
                return child;
            if (auto* found = findWords (*child))
                return found;
        }
        return nullptr;
    };
    if (auto* words = findWords (editor))
        for (int i = 0; i < view; ++i)
            words->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
}

// Renders blocks at about the speed of real time, so the editor sees voices and levels as a host would make them.
class AudioRunner
{
public:
    explicit AudioRunner (VeskAudioProcessor& p)
        : processor (p)
        , thread ([this] { run(); })
    {
    }
    ~AudioRunner()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (! stop.load())
        {
            midi.clear();
            processor.processBlock (buffer, midi);
            next += std::chrono::microseconds (blockSize * 1000000 / 48000);
            std::this_thread::sleep_until (next);
        }
    }

    static constexpr int blockSize = 512;
    VeskAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Photographs the editor once its opening is over by its own frame time, not the wall clock: on a busy machine
// frames come late and the opening's animations take longer, so a picture after a fixed wall time would catch
// them half way. A sound-matching search is waited for too. Then the message loop ends.
class Shot : private juce::Timer
{
public:
    Shot (VeskAudioProcessorEditor& editorToShoot, const Options& optionsToUse, std::function<bool()> stillBusy)
        : editor (editorToShoot)
        , options (optionsToUse)
        , busy (std::move (stillBusy))
        , started (juce::Time::getMillisecondCounterHiRes())
    {
        startTimer (pollMs);
    }

    int status = exitFailed;
    juce::String error;

private:
    void timerCallback() override
    {
        const auto settled = editor.frameTimeMs() >= settleFrameMs;
        const auto searching = busy != nullptr && busy();
        // A search still running at the deadline is photographed as it stands, as it was always done.
        const auto late = juce::Time::getMillisecondCounterHiRes() - started > deadlineMs;
        if ((! settled || searching) && ! late)
            return;
        stopTimer();
        if (settled)
            photograph();
        else
            error = "the editor drew " + juce::String (juce::roundToInt (editor.frameTimeMs())) + " ms of frames in " +
                    juce::String (juce::roundToInt (deadlineMs / 1000.0)) + " s; its window is not being shown";
        status = error.isEmpty() ? exitDone : exitFailed;
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void photograph()
    {
        // The slow refresh (macro names, titles, switch captions) runs once more, so the picture never depends
        // on where its timer stood.
        editor.timerCallback();
        const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, options.scale);
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (options.outFile);
        // Written beside the target and moved into place, so a failed write leaves no half picture.
        juce::TemporaryFile temporary (target);
        {
            juce::FileOutputStream stream (temporary.getFile());
            juce::PNGImageFormat png;
            if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
                error = "cannot write " + options.outFile;
        }
        if (error.isEmpty() && ! temporary.overwriteTargetFileWithTemporary())
            error = "cannot write " + options.outFile;
    }

    // The opening's light sweep over the keys lasts 400 ms of frame time; by 900 ms every fade it starts has ended.
    static constexpr double settleFrameMs = 900.0;
    static constexpr int pollMs = 20;
    static constexpr double deadlineMs = 300000.0;
    VeskAudioProcessorEditor& editor;
    const Options& options;
    std::function<bool()> busy;
    const double started;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    const auto parsed = parseOptions (arguments);
    if (! parsed.options)
    {
        std::cerr << "vesk-snapshot: " << parsed.error << '\n' << usage() << std::endl;
        return exitRefused;
    }
    const auto& options = *parsed.options;
    if (std::getenv ("DISPLAY") == nullptr || juce::String (std::getenv ("DISPLAY")).isEmpty())
        return refuse ("no display to show the window on (set DISPLAY, or run under xvfb-run -a)");
    if (vesk::tools::preparedDisplay() == nullptr)
        return refuse ("the display " + juce::String (std::getenv ("DISPLAY")) + " cannot be opened");

    // A picture never asks the network.
    ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);
    juce::ScopedJuceInitialiser_GUI framework;

    if (options.noArt)
    {
        vesk::ui::art::Store::replaceInstance (std::make_unique<vesk::ui::art::Store> (vesk::ui::art::ArtFiles {}));
        vesk::ui::type::Faces::replaceInstance (
            std::make_unique<vesk::ui::type::Faces> ([] (const char*) { return juce::MemoryBlock(); }));
    }

    std::unique_ptr<VeskAudioProcessor> processor (dynamic_cast<VeskAudioProcessor*> (createPluginFilter()));
    if (processor == nullptr)
        return refuse ("the instrument could not be made");
    processor->setPlayConfigDetails (0, 2, 48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    if (options.stateFile.isNotEmpty())
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.stateFile);
        if (! file.existsAsFile())
            return refuse ("no state file " + options.stateFile);
        if (const auto loaded = vesk::ui::PresetStore::load (*processor, file); loaded.failed())
            return refuse ("cannot use the state file " + options.stateFile + ": " + loaded.getErrorMessage());
    }
    if (options.presetName.isNotEmpty())
        if (const auto error = vesk::tools::applyPreset (*processor, options.presetName); error.isNotEmpty())
            return refuse (error);
    if (const auto error = vesk::tools::applySets (*processor, options.sets); error.isNotEmpty())
        return refuse (error);

    int status = exitFailed;
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
        auto* editor = dynamic_cast<VeskAudioProcessorEditor*> (window.get());
        if (editor == nullptr)
            return refuse ("the instrument made no editor");
        editor->setSize (options.width, juce::roundToInt (options.width * 860.0 / 1280.0));
        editor->setPage (options.page);
        if (options.view > 0)
            chooseView (*editor, options.view);
        if (options.library)
            editor->openBrowser();
        std::function<bool()> busy;
        if (options.annealTarget.isNotEmpty())
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.annealTarget);
            if (! file.existsAsFile())
                return refuse ("no target file " + options.annealTarget);
            editor->openAnneal();
            auto& panel = editor->annealPanel;
            panel.loadTarget (file);
            if (panel.isStatusError())
                return refuse ("cannot use the target file " + options.annealTarget + ": " + panel.statusText());
            panel.startSearch();
            busy = [&panel] { return panel.isSearching(); };
        }

        AudioRunner audio (*processor);
        for (const auto note : options.notes)
            processor->keyboardState.noteOn (1, note, 0.85f);

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        Shot shot (*editor, options, busy);
        juce::MessageManager::getInstance()->runDispatchLoop();
        status = shot.status;
        if (shot.error.isNotEmpty())
            std::cerr << "vesk-snapshot: " << shot.error << std::endl;

        processor->keyboardState.allNotesOff (1);
        editor->removeFromDesktop();
    }
    processor->releaseResources();
    return status;
}
