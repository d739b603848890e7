// The LV2 editor in Debian's jalv.gtk3 host, which runs the plug-in as a JACK client: a dummy JACK server of the
// check's own, jalv pointed at the built bundle alone, its window's pixels at the first paint and after a click on
// the page rail, each as the editor paints that page in memory.
#include "tools/Spawn.h"
#include "tools/hostcheck/Checks.h"
#include "tools/hostcheck/EditorPlaces.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vesk::hostcheck
{
namespace
{
juce::File onPath (const juce::String& program)
{
    for (const auto& folder :
         juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", ""), ":", ""))
        if (const auto file = juce::File (folder).getChildFile (program); file.existsAsFile())
            return file;
    return {};
}

// The process that made a window, as it names itself on the window.
pid_t processOf (::Display* display, ::Window window)
{
    const auto property = XInternAtom (display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty (display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                            &data) == Success &&
        data != nullptr)
    {
        if (format == 32 && count == 1)
            pid = (pid_t) * reinterpret_cast<const unsigned long*> (data);
        XFree (data);
    }
    return pid;
}

// A program the check starts, its output written to a log beside the pictures. When the check ends, however it
// ends, the program is asked to stop and given time to, and killed only if it will not: a JACK server stopped so
// takes itself out of the shared-memory registry, and jalv leaves the server as a client does.
class Started
{
public:
    bool start (const juce::StringArray& arguments, const juce::File& log)
    {
        pid = tools::spawnWithOutputTo (arguments, log);
        return pid > 0;
    }

    bool isRunning()
    {
        if (pid <= 0)
            return false;
        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == 0)
            return true;
        pid = 0;
        return false;
    }

    ~Started()
    {
        if (! isRunning())
            return;
        ::kill (pid, SIGTERM);
        if (! pollUntil ([this] { return ! isRunning(); }, 10000, 20))
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

private:
    pid_t pid = 0;
};
} // namespace

int checkLv2Editor (const juce::File& bundle, const juce::String& uri, const PictureFolder& pictures)
{
    auto* display = openDisplay();
    if (display == nullptr)
        return fail ("no X display to open the editor on (run under xvfb-run -a)");
    const auto jalv = onPath ("jalv.gtk3"), jackd = onPath ("jackd"), jackList = onPath ("jack_lsp");
    if (! jalv.exists() || ! jackd.exists() || ! jackList.exists())
        return fail ("the LV2 editor is checked in jalv.gtk3 on a JACK server: install jalv and jackd2 "
                     "(scripts/install-deps does)");

    juce::String error;
    const auto opened = expectedPicture (pictures, "lv2-editor", { "--page", "Play" }, error);
    const auto filter = error.isEmpty() ? expectedPicture (pictures, "lv2-editor-Filter", { "--page", "Filter" }, error)
                                        : juce::Image();
    if (error.isNotEmpty())
        return fail (error);

    // A server of this check's own name, so that nothing else's JACK is touched, and found by it alone.
    const auto server = "vesk-hostcheck-" + juce::String ((int) ::getpid());
    ::setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ::setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    Started jack;
    if (! jack.start (juce::StringArray { jackd.getFullPathName(), "--no-realtime", "-n", server, "-d", "dummy", "-r",
                                          "48000", "-p", "512" },
                      pictures.folder.getChildFile ("lv2-editor-jackd.log")))
        return fail ("cannot start " + jackd.getFullPathName());
    const auto serverUp = pollUntil (
        [&]
        {
            juce::ChildProcess list;
            return list.start (juce::StringArray { jackList.getFullPathName(), "-s", server }, 0) &&
                   list.waitForProcessToFinish (10000) && list.getExitCode() == 0;
        },
        30000, 100);
    if (! serverUp)
        return fail ("the dummy JACK server " + server + " did not start (its output: " +
                     pictures.folder.getChildFile ("lv2-editor-jackd.log").getFullPathName() + ")");

    // lilv reads LV2_PATH instead of its default folders: jalv sees the built bundle and nothing else.
    ::setenv ("LV2_PATH", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    Started host;
    if (! host.start (juce::StringArray { jalv.getFullPathName(), uri },
                      pictures.folder.getChildFile ("lv2-editor-jalv.log")))
        return fail ("cannot start " + jalv.getFullPathName());
    say ("started " + jalv.getFullPathName() + " " + uri + " on the JACK server " + server);

    ::Window window = 0;
    std::optional<PlacedWindow> editor;
    pollUntil (
        [&]
        {
            window = findWindowTitled (display, DefaultRootWindow (display), "Vesk Synthesizer");
            if (window != 0)
                editor = findWindowSized (display, window, editorWidth, editorHeight);
            return editor.has_value() || ! host.isRunning();
        },
        60000, 100);
    if (! editor)
        return fail ("jalv.gtk3 showed no window holding the editor");
    if (const auto status = expectLoaded (processOf (display, window), binaryIn (bundle, "lv2"), "jalv.gtk3"))
        return status;

    const auto area = juce::Rectangle<int> (editor->at.x, editor->at.y, editorWidth, editorHeight);
    const auto sleep = [] { juce::Thread::sleep (100); };
    auto status = expectWindowShows (display, window, area, opened, pictures, "lv2-editor", sleep);
    if (status == 0)
    {
        if (! clickAt (display, editor->window, railStation (3)))
            return fail ("the X server has no XTest extension to click with");
        status = expectWindowShows (display, window, area, filter, pictures, "lv2-editor-Filter", sleep);
    }
    return status;
}
} // namespace vesk::hostcheck
