// The Standalone program as a user starts it: its window, found by its title, shows every page the page rail
// reaches and the library, each as the editor paints it in memory.
#include "tools/hostcheck/Checks.h"
#include "tools/hostcheck/EditorPlaces.h"
#include "tools/hostcheck/HostCheckSupport.h"

#include <map>

namespace vesk::hostcheck
{
namespace
{
// Where the editor sits in the Standalone's window: it fills the content, below the title bar and inside an even
// frame.
juce::Rectangle<int> editorArea (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    const auto border = juce::jmax (0, (attributes.width - editorWidth) / 2);
    return { border, juce::jmax (0, attributes.height - editorHeight - border), editorWidth, editorHeight };
}
} // namespace

int checkStandalone (const juce::File& program, const PictureFolder& pictures)
{
    auto* display = openDisplay();
    if (display == nullptr)
        return fail ("no X display to start the Standalone program on (run under xvfb-run -a)");

    // Every expected picture first: the snapshot tool shows a window of its own, which must not stand over the
    // Standalone's while its pixels are read.
    std::map<juce::String, juce::Image> expected;
    for (int page = 0; page < pageCount; ++page)
    {
        juce::String error;
        const auto name = "standalone-" + juce::String (pageNames[page]);
        expected[name] = expectedPicture (pictures, name, { "--page", pageNames[page] }, error);
        if (error.isNotEmpty())
            return fail (error);
    }
    {
        juce::String error;
        expected["standalone-Library"] =
            expectedPicture (pictures, "standalone-Library", { "--page", "Play", "--library" }, error);
        if (error.isNotEmpty())
            return fail (error);
    }

    juce::ChildProcess child;
    if (! child.start (juce::StringArray { program.getFullPathName() }, 0))
        return fail ("cannot start " + program.getFullPathName());
    say ("started " + program.getFullPathName());
    ::Window window = 0;
    // Another process's window: polled for, with a deadline, as nothing else tells when it shows.
    pollUntil (
        [&]
        {
            window = findWindowTitled (display, DefaultRootWindow (display), "Vesk Synthesizer");
            return window != 0 || ! child.isRunning();
        },
        60000, 100);
    if (window == 0)
    {
        child.kill();
        return fail ("the Standalone program showed no window named Vesk Synthesizer");
    }

    const auto area = editorArea (display, window);
    const auto sleep = [] { juce::Thread::sleep (100); };
    const auto shows = [&] (const juce::String& name, const juce::String& expectedName)
    { return expectWindowShows (display, window, area, expected[expectedName], pictures, name, sleep); };
    const auto click = [&] (juce::Point<int> at)
    {
        if (! clickAt (display, window, area.getPosition() + at))
            return fail ("the X server has no XTest extension to click with");
        return 0;
    };

    int status = shows ("standalone-Play", "standalone-Play");
    // Motion first: the window opens on Play, so each picture proves that its click switched the page.
    for (int page = pageCount - 1; page >= 0 && status == 0; --page)
    {
        const auto name = "standalone-" + juce::String (pageNames[page]);
        status = click (railStation (page));
        if (status == 0)
            status = shows (page == 0 ? name + "-again" : name, name);
    }
    if (status == 0)
        status = click (libraryKey);
    if (status == 0)
        status = shows ("standalone-Library", "standalone-Library");
    if (status == 0)
        status = click (libraryKey);
    if (status == 0)
        status = shows ("standalone-Play-after-library", "standalone-Play");
    child.kill();
    return status;
}
} // namespace vesk::hostcheck
