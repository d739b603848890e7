// vesk-hostcheck: loads a built plug-in binary through the framework's own plug-in hosting (as a DAW
// would), checks that it is an instrument with all its parameters, that it found the artwork folder the
// build placed in its bundle, and renders a note from it. On an X display it also opens the plug-in's editor
// through the hosting and writes the window's pixels as a PNG file, or starts the Standalone program, shows
// each page by a click on its station of the page rail, as a user does, and writes a picture of each page.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <csignal>
#include <set>
#include <sys/types.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int expectedParameters = 381;

int fail (const juce::String& message)
{
    std::cerr << "vesk-hostcheck: " << message << std::endl;
    return 1;
}

// Collects what the process writes to standard error (the loaded plug-in's diagnostics included) in a file,
// and passes it on to the real standard error when it ends.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        auto* file = std::fopen (capture.getFile().getFullPathName().toRawUTF8(), "w");
        if (file != nullptr)
        {
            ::dup2 (::fileno (file), STDERR_FILENO);
            std::fclose (file);
        }
    }

    ~StandardErrorCapture() { finish(); }

    juce::String finish()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
            saved = -1;
            text = capture.getFile().loadFileAsString();
            std::cerr << text << std::flush;
        }
        return text;
    }

private:
    juce::TemporaryFile capture;
    int saved = -1;
    juce::String text;
};

// The art search of the plug-in runs when its first instance is made and names the folder it found on
// standard error when VESK_ART_LOG is set: the build puts the art beside the binary of every format.
int checkArtLine (const juce::String& captured, const juce::File& expectedFolder)
{
    const auto expected = "Vesk: artwork from " + expectedFolder.getFullPathName() + " (beside the binary)";
    juce::StringArray lines;
    lines.addLines (captured);
    int found = 0;
    for (const auto& line : lines)
    {
        if (line.contains ("artwork was not found") || line.contains ("artwork file missing"))
            return fail ("the plug-in reported missing art: " + line);
        found += line == expected ? 1 : 0;
    }
    if (found == 0)
        return fail ("the plug-in did not report its artwork folder; expected the line \"" + expected + "\"");
    std::cout << "artwork: " << expectedFolder.getFullPathName() << " (reported " << found << " time"
              << (found == 1 ? "" : "s") << ")" << std::endl;
    return 0;
}

std::unique_ptr<juce::PluginDescription> findPlugin (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

// An empty address "<>" in a bundle's Turtle files resolves to the file itself: hosts then show the file's
// path as, for example, the maker's mailbox.
juce::String emptyAddressIn (const juce::File& bundle)
{
    for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
    {
        const auto lines = juce::StringArray::fromLines (file.loadFileAsString());
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains ("<>"))
                return file.getFileName() + " line " + juce::String (i + 1) + ": " + lines[i].trim();
    }
    return {};
}

int check (const juce::String& formatName, const juce::String& artefact, const juce::String& lv2Uri)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName().equalsIgnoreCase (formatName))
            format = candidate;
    if (format == nullptr)
        return fail ("this host has no " + formatName + " support");

    const bool isLv2 = formatName.equalsIgnoreCase ("lv2");
    const auto artFolder = isLv2 ? juce::File (artefact).getChildFile ("Resources/ui")
                                 : juce::File (artefact).getChildFile ("Contents/Resources/ui");
    ::setenv ("VESK_ART_LOG", "1", 1);
    StandardErrorCapture capture;

    juce::String identifier = artefact;
    if (isLv2)
    {
        if (const auto found = emptyAddressIn (juce::File (artefact)); found.isNotEmpty())
            return fail ("the LV2 bundle declares an empty address in " + found);
        // The LV2 host finds plug-ins by URI among the bundles on its search path.
        format->searchPathsForPlugins (
            juce::FileSearchPath (juce::File (artefact).getParentDirectory().getFullPathName()), true, false);
        identifier = lv2Uri;
    }

    const auto description = findPlugin (*format, identifier);
    if (description == nullptr)
        return fail ("no plug-in found in " + identifier);
    if (! description->isInstrument)
        return fail (description->name + " does not describe itself as an instrument");

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    juce::String error;
    auto instance = formats.createPluginInstance (*description, rate, blockSize, error);
    if (instance == nullptr)
        return fail ("could not create " + description->name + ": " + error);
    if (const auto artResult = checkArtLine (capture.finish(), artFolder); artResult != 0)
        return artResult;

    // Wrappers add parameters of their own (bypass; on VST3 one per MIDI controller and channel, which
    // is how VST3 hosts deliver controllers): count only the instrument's.
    int parameterCount = 0;
    for (auto* parameter : instance->getParameters())
    {
        const auto name = parameter->getName (64);
        if (! name.startsWith ("MIDI CC ") && ! name.equalsIgnoreCase ("Bypass"))
            ++parameterCount;
        else if (std::getenv ("VESK_HOSTCHECK_VERBOSE") != nullptr)
            std::cout << "wrapper parameter: " << name << std::endl;
    }
    if (parameterCount != expectedParameters)
        return fail ("expected " + juce::String (expectedParameters) + " parameters, found " +
                     juce::String (parameterCount));

    instance->enableAllBuses();
    instance->setPlayConfigDetails (0, 2, rate, blockSize);
    instance->prepareToPlay (rate, blockSize);
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance->getTotalNumOutputChannels()), blockSize);
    float peak = 0.0f;
    bool finite = true;
    for (int b = 0; b < 100; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (b == 60)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        buffer.clear();
        instance->processBlock (buffer, midi);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = buffer.getSample (c, i);
                finite = finite && std::isfinite (x);
                peak = std::max (peak, std::abs (x));
            }
    }
    instance->releaseResources();
    if (! finite)
        return fail ("the rendered note holds non-finite samples");

    std::cout << formatName << ": " << description->name << ", " << parameterCount << " parameters, note peak " << peak
              << std::endl;
    return 0;
}

// The X display of the editor checks. A bare server (Xvfb without a window manager) knows none of the
// window-manager atoms until a client names them, and the framework reads them without creating them; the
// connection stays open, since a server that loses its last client forgets its atoms.
::Display* openDisplay()
{
    static auto* display = XOpenDisplay (nullptr);
    if (display != nullptr)
    {
        for (const auto* name :
             { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
               "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE_NORMAL" })
            XInternAtom (display, name, False);
        XSync (display, False);
    }
    return display;
}

// The pixels of an X window, child windows included (a plug-in's editor lives in one embedded in the host's).
juce::Image grabWindow (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return {};
    auto* grabbed = XGetImage (display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                               AllPlanes, ZPixmap);
    if (grabbed == nullptr)
        return {};
    juce::Image picture (juce::Image::RGB, attributes.width, attributes.height, false);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const auto pixel = XGetPixel (grabbed, x, y);
            picture.setPixelAt (x, y,
                                juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                              (juce::uint8) (pixel & 0xff)));
        }
    XDestroyImage (grabbed);
    return picture;
}

// A drawn window holds many colours; a blank or black one holds one or two.
int coloursIn (const juce::Image& picture)
{
    std::set<juce::uint32> seen;
    for (int y = 0; y < picture.getHeight(); y += 5)
        for (int x = 0; x < picture.getWidth(); x += 5)
            seen.insert (picture.getPixelAt (x, y).getARGB());
    return (int) seen.size();
}

int writePicture (const juce::Image& picture, const juce::String& path, const juce::String& what)
{
    if (! picture.isValid())
        return fail ("no pixels could be read from the " + what);
    const auto colours = coloursIn (picture);
    const juce::File file (path);
    file.deleteFile();
    {
        juce::FileOutputStream stream (file);
        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, stream))
            return fail ("cannot write " + path);
    }
    if (colours < 16)
        return fail ("the " + what + " looks blank (" + juce::String (colours) + " colours)");
    std::cout << what << ": " << picture.getWidth() << " x " << picture.getHeight() << ", " << colours
              << " colours, written to " << path << std::endl;
    return 0;
}

// The rail stations (design pixels of the 1280 x 860 editor) whose band holds lit, lamp-red pixels: the rail
// marks the page shown there and nowhere else.
std::vector<int> litStations (const juce::Image& picture, juce::Point<int> editorOrigin)
{
    std::vector<int> lit;
    for (int station = 0; station < 8; ++station)
    {
        auto found = false;
        for (int y = 48; y < 96 && ! found; ++y)
            for (int x = 24 + 156 * station; x < 164 + 156 * station && ! found; ++x)
            {
                const auto c = picture.getPixelAt (editorOrigin.x + x, editorOrigin.y + y);
                found = c.getRed() > 150 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue();
            }
        if (found)
            lit.push_back (station);
    }
    return lit;
}

// Clicks the X screen at a point of a window with the XTest extension, as a user's mouse would, and moves the
// pointer off the window afterwards so no hover light or tooltip gets into the picture.
bool clickAt (::Display* display, ::Window window, juce::Point<int> where)
{
    int major = 0, minor = 0, event = 0, error = 0;
    if (XTestQueryExtension (display, &event, &error, &major, &minor) == 0)
        return false;
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    const auto root = DefaultRootWindow (display);
    XTranslateCoordinates (display, window, root, where.x, where.y, &rootX, &rootY, &child);
    XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent (display, 1, True, CurrentTime);
    XTestFakeButtonEvent (display, 1, False, CurrentTime);
    XTestFakeMotionEvent (display, -1, DisplayWidth (display, DefaultScreen (display)) - 1,
                          DisplayHeight (display, DefaultScreen (display)) - 1, CurrentTime);
    XSync (display, False);
    return true;
}

constexpr const char* pageNames[] = { "Play", "Voice", "Source", "Filter", "Drive", "Effects", "Output", "Motion" };

// Where the editor sits in a window: it fills the content, below the title bar and inside an even frame, if
// the window has them.
juce::Point<int> editorOrigin (::Display* display, ::Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    const auto border = juce::jmax (0, (attributes.width - 1280) / 2);
    return { border, juce::jmax (0, attributes.height - 860 - border) };
}

// Writes the window's picture of one page: it must be drawn, with the rail marking that page alone. The window
// may still be taking the click in: `settle` gives it time, for up to 60 turns before the picture counts.
int checkPage (::Display* display, ::Window window, const juce::File& file, const juce::String& what, int page,
               const std::function<void()>& settle)
{
    const auto origin = editorOrigin (display, window);
    juce::Image picture;
    std::vector<int> lit;
    for (int turn = 0; turn < 60 && lit != std::vector<int> { page }; ++turn)
    {
        settle();
        picture = grabWindow (display, window);
        lit = picture.isValid() ? litStations (picture, origin) : std::vector<int>();
    }
    const auto name = juce::String (pageNames[page]);
    if (const auto status = writePicture (picture, file.getFullPathName(), what + ", " + name + " page"))
        return status;
    if (lit == std::vector<int> { page })
        return 0;
    juce::StringArray marked;
    for (const auto station : lit)
        marked.add (pageNames[station]);
    return fail ("the rail of the " + what + " marks " +
                 (marked.isEmpty() ? juce::String ("no page") : marked.joinIntoString (", ")) + ", not " + name);
}

// Shows every page by a click on its rail station and writes one picture each: OUT.png for the Play page, and
// OUT-Voice.png and so on beside it.
int checkPages (::Display* display, ::Window window, const juce::String& out, const juce::String& what,
                const std::function<void()>& settle)
{
    const juce::File first (out);
    const auto origin = editorOrigin (display, window);
    // Motion first: the window opens on Play, so the first picture proves that a click switched the page.
    for (int page = 7; page >= 0; --page)
    {
        if (! clickAt (display, window, origin + juce::Point<int> (94 + 156 * page, 72)))
            return fail ("the X server has no XTest extension to click with");
        const auto file =
            page == 0 ? first
                      : first.getSiblingFile (first.getFileNameWithoutExtension() + "-" + pageNames[page] + ".png");
        if (const auto status = checkPage (display, window, file, what, page, settle))
            return status;
    }
    return 0;
}

// Runs the message loop for a while, so windows map and paint.
void runFor (int milliseconds)
{
    struct Stop : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stop;
    stop.startTimer (milliseconds);
    juce::MessageManager::getInstance()->runDispatchLoop();
}

// The plug-in's editor as a host opens it: made by the hosted instance, shown in a window of the host's own.
int checkEditor (const juce::String& artefact, const juce::String& out)
{
    auto* display = openDisplay();
    if (display == nullptr)
        return fail ("no X display to open the editor on (run under xvfb-run -a)");
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::AudioPluginFormat* format = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName().equalsIgnoreCase ("vst3"))
            format = candidate;
    if (format == nullptr)
        return fail ("this host has no VST3 support");
    const auto description = findPlugin (*format, artefact);
    if (description == nullptr)
        return fail ("no plug-in found in " + artefact);
    juce::String error;
    auto instance = formats.createPluginInstance (*description, 48000.0, 512, error);
    if (instance == nullptr)
        return fail ("could not create " + description->name + ": " + error);
    instance->enableAllBuses();
    instance->setPlayConfigDetails (0, 2, 48000.0, 512);
    instance->prepareToPlay (48000.0, 512);

    int status = 0;
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        if (editor == nullptr)
            return fail (description->name + " made no editor");
        juce::Component window;
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
        window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        window.setVisible (true);
        runFor (2500);
        if (editor->getWidth() != 1280 || editor->getHeight() != 860)
            status = fail ("the editor opened at " + juce::String (editor->getWidth()) + " x " +
                           juce::String (editor->getHeight()) + ", not 1280 x 860");
        auto* peer = window.getPeer();
        if (status == 0 && peer == nullptr)
            status = fail ("the host's window has no peer");
        // The hosted editor opens on the Play page. A click sent through the X server does not reach it here
        // (its window's input goes to the plug-in's own display connection, which this program's hosting does
        // not service), so the pages are walked in the Standalone.
        if (status == 0)
            status = checkPage (display, (::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                juce::File (out), "VST3 editor", 0, [] { runFor (250); });
        // The plug-in's window goes first: it lives inside the host's, which takes its children with it.
        window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
    }
    instance->releaseResources();
    return status;
}

// The window's title as the program set it, in whatever encoding (the framework writes UTF-8).
juce::String titleOf (::Display* display, ::Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    juce::String title;
    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                            &remaining, &data) == Success &&
        data != nullptr)
    {
        if (format == 8)
            title = juce::String::fromUTF8 ((const char*) data, (int) count);
        XFree (data);
    }
    return title;
}

::Window findNamedWindow (::Display* display, ::Window under, const char* name)
{
    if (titleOf (display, under).contains (name))
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, under, &attributes) != 0 && attributes.map_state == IsViewable)
            return under;
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree (display, under, &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findNamedWindow (display, children[i], name);
        if (children != nullptr)
            XFree (children);
    }
    return found;
}

// The Standalone program as a user starts it: its main window, found by its title, once it has painted.
int checkStandalone (const juce::String& program, const juce::String& out)
{
    auto* display = openDisplay();
    if (display == nullptr)
        return fail ("no X display to start the Standalone program on (run under xvfb-run -a)");
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { program }, 0))
        return fail ("cannot start " + program);
    ::Window window = 0;
    // Waiting on another process's window: polled, with a bound, as nothing else tells when it shows.
    for (int attempt = 0; attempt < 300 && window == 0 && child.isRunning(); ++attempt)
    {
        juce::Thread::sleep (100);
        window = findNamedWindow (display, DefaultRootWindow (display), "Vesk Synthesizer");
    }
    if (window == 0)
    {
        child.kill();
        return fail ("the Standalone program showed no window named Vesk Synthesizer");
    }
    juce::Thread::sleep (2500);
    const auto status = checkPages (display, window, out, "Standalone window", [] { juce::Thread::sleep (250); });
    child.kill();
    return status;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 3)
        return fail ("usage: vesk-hostcheck vst3|lv2 ARTEFACT [LV2-URI] | vst3-editor ARTEFACT OUT.png | standalone "
                     "PROGRAM OUT.png");
    const juce::String mode (argv[1]);
    if (mode == "standalone" || mode == "vst3-editor")
    {
        if (argc < 4)
            return fail ("usage: vesk-hostcheck " + mode + " ARTEFACT OUT.png");
        // The editor's update checks never run in a check.
        ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);
        if (openDisplay() == nullptr)
            return fail ("no X display (run under xvfb-run -a)");
        juce::ScopedJuceInitialiser_GUI framework;
        return mode == "standalone"
                   ? checkStandalone (juce::String::fromUTF8 (argv[2]), juce::String::fromUTF8 (argv[3]))
                   : checkEditor (juce::String::fromUTF8 (argv[2]), juce::String::fromUTF8 (argv[3]));
    }
    juce::ScopedJuceInitialiser_GUI framework;
    return check (argv[1], juce::String::fromUTF8 (argv[2]),
                  argc > 3 ? juce::String::fromUTF8 (argv[3]) : juce::String());
}
