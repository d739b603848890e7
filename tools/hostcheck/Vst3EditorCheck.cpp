// The VST3 editor as a host opens it: made by the hosted instance, shown in a window of the host's own, at its
// first paint, after the host moves a parameter and after a click on the page rail, each time as the editor paints
// the same state in memory.
#include "tools/hostcheck/Checks.h"
#include "tools/hostcheck/EditorPlaces.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vesk::hostcheck
{
int checkVst3Editor (const juce::File& bundle, const PictureFolder& pictures)
{
    auto* display = openDisplay();
    if (display == nullptr)
        return fail ("no X display to open the editor on (run under xvfb-run -a)");

    // The host moves the first macro to its middle; the snapshot tool sets it in its own units, which are the same.
    const juce::String parameterName ("Macro 1");
    constexpr float moved = 0.5f;
    juce::String error;
    const auto opened = expectedPicture (pictures, "vst3-editor", { "--page", "Play" }, error);
    const auto afterMove =
        error.isEmpty() ? expectedPicture (pictures, "vst3-editor-parameter-moved", { "--set", "macro1=0.5" }, error)
                        : juce::Image();
    const auto filterPage = error.isEmpty() ? expectedPicture (pictures, "vst3-editor-Filter",
                                                               { "--page", "Filter", "--set", "macro1=0.5" }, error)
                                            : juce::Image();
    if (error.isNotEmpty())
        return fail (error);

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName().equalsIgnoreCase ("vst3"))
            format = candidate;
    if (format == nullptr)
        return fail ("this host has no VST3 support");
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, bundle.getFullPathName());
    if (found.isEmpty())
        return fail ("no plug-in found in " + bundle.getFullPathName());
    auto instance = formats.createPluginInstance (*found.getFirst(), 48000.0, 512, error);
    if (instance == nullptr)
        return fail ("could not create " + found.getFirst()->name + ": " + error);
    if (const auto status = expectLoaded (0, binaryIn (bundle, "vst3"), "the VST3 host"))
        return status;
    instance->enableAllBuses();
    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);
    juce::AudioProcessorParameter* parameter = nullptr;
    for (auto* candidate : instance->getParameters())
        if (candidate->getName (64) == parameterName)
            parameter = candidate;
    if (parameter == nullptr)
        return fail ("the plug-in has no parameter named " + parameterName);

    int status = 0;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return fail (found.getFirst()->name + " made no editor");
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        const auto host = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        // The plug-in's editor lives in a window of its own inside the host's: found once it is there.
        std::optional<PlacedWindow> placed;
        runUntil (
            [&]
            {
                placed = findWindowSized (display, host, editorWidth, editorHeight);
                return placed.has_value();
            },
            60000);
        if (! placed)
            status = fail ("the host's window holds no window of the editor's size, 1280 x 860 (the editor is " +
                           juce::String (editor->getWidth()) + " x " + juce::String (editor->getHeight()) + ")");
        // A slice of this host's message loop between grabs: the plug-in paints on the host's message thread.
        const auto runLoop = [] { runUntil ([] { return false; }, 100); };
        const auto area = placed ? juce::Rectangle<int> (placed->at.x, placed->at.y, editorWidth, editorHeight)
                                 : juce::Rectangle<int>();
        if (status == 0)
            status = expectWindowShows (display, host, area, opened, pictures, "vst3-editor", runLoop);
        if (status == 0)
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (moved);
            parameter->endChangeGesture();
            status =
                expectWindowShows (display, host, area, afterMove, pictures, "vst3-editor-parameter-moved", runLoop);
        }
        if (status == 0)
        {
            if (! clickAt (display, placed->window, railStation (3)))
                status = fail ("the X server has no XTest extension to click with");
            else
                status = expectWindowShows (display, host, area, filterPage, pictures, "vst3-editor-Filter", runLoop);
        }
        // The plug-in's window goes first: it lives inside the host's, which takes its children with it.
        window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
    }
    instance->releaseResources();
    return status;
}
} // namespace vesk::hostcheck
