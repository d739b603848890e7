// vesk-hostcheck: the built plug-in binaries and the Standalone program met as hosts and users meet them. Without a
// display it loads the VST3 or LV2 binary through the framework's own plug-in hosting, as a DAW does; on an X
// display it opens the VST3 editor in a host window, the LV2 editor in jalv.gtk3, or starts the Standalone program,
// and reads each window's pixels back from the X server until they show what the editor paints in memory for the
// same state (the snapshot tool's picture). Whatever the user has installed, it loads exactly the files it is given
// and says which it loaded.
#include "tools/hostcheck/Checks.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <juce_events/juce_events.h>

namespace
{
using namespace vesk::hostcheck;

int usage()
{
    return fail ("usage: vesk-hostcheck vst3|lv2 BUNDLE [LV2-URI]\n"
                 "       vesk-hostcheck standalone PROGRAM SNAPSHOT-TOOL PICTURE-FOLDER\n"
                 "       vesk-hostcheck vst3-editor BUNDLE SNAPSHOT-TOOL PICTURE-FOLDER\n"
                 "       vesk-hostcheck lv2-editor BUNDLE LV2-URI SNAPSHOT-TOOL PICTURE-FOLDER");
}

juce::File argument (char* text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (text));
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return usage();
    const juce::String mode (argv[1]);
    const auto windowed = mode == "standalone" || mode == "vst3-editor" || mode == "lv2-editor";
    const int needed = mode == "lv2-editor" ? 6 : windowed ? 5 : mode == "lv2" ? 4 : 3;
    if (argc < needed || (! windowed && mode != "vst3" && mode != "lv2"))
        return usage();

    // Before anything starts a thread: a home folder of the check's own, and no installed plug-in in sight.
    const auto scratch = juce::File::getCurrentWorkingDirectory().getChildFile ("vesk-hostcheck-" + mode);
    const auto ownMounts = enterOwnMountNamespace();
    say (hideInstalledPlugins (scratch.getChildFile ("home"), ownMounts));
    if (mode == "lv2-editor")
        say (keepSharedMemoryOwn (ownMounts));
    // The editor's update checks never run in a check.
    ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);

    if (windowed && openDisplay() == nullptr)
        return fail ("no X display (run under xvfb-run -a)");
    juce::ScopedJuceInitialiser_GUI framework;
    if (! windowed)
        return checkPlugin (mode, argument (argv[2]), argc > 3 ? juce::String::fromUTF8 (argv[3]) : juce::String());

    const PictureFolder pictures { argument (argv[needed - 1]), argument (argv[needed - 2]) };
    if (! pictures.folder.createDirectory())
        return fail ("cannot make " + pictures.folder.getFullPathName());
    if (mode == "standalone")
        return checkStandalone (argument (argv[2]), pictures);
    if (mode == "vst3-editor")
        return checkVst3Editor (argument (argv[2]), pictures);
    return checkLv2Editor (argument (argv[2]), juce::String::fromUTF8 (argv[3]), pictures);
}
