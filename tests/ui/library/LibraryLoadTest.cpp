// Loading from the library view: clicks, double-clicks, Return and keys, what each load gives (compared with
// the render tool's own load of the same sound), stepping, the current sound, favourites and the phrase.
#include "LibraryTestSupport.h"
#include "presets/Favourites.h"
#include "tools/render/RenderOptions.h"
#include "tools/render/RenderTool.h"

#include <sstream>

using namespace vesk::test;

namespace
{
// The audio the render tool makes for a command line, as the bytes of its WAV file.
juce::MemoryBlock render (const juce::StringArray& source, const juce::File& out)
{
    auto arguments = source;
    arguments.addArray (
        { "--notes", "48,60,64", "--hold", "0.5", "--seconds", "1", "--offline", "--out", out.getFullPathName() });
    const auto parsed = vesk::render::parseOptions (arguments);
    EXPECT_TRUE (parsed.options.has_value()) << parsed.error;
    if (! parsed.options)
        return {};
    std::ostringstream said, complained;
    EXPECT_EQ (vesk::render::runTool (*parsed.options, said, complained), vesk::render::exitDone) << complained.str();
    juce::MemoryBlock bytes;
    out.loadFileAsData (bytes);
    return bytes;
}

// Notes on and off that reached the keyboard state, in order, as "on 60" and "off 60".
struct NoteLog : juce::MidiKeyboardState::Listener
{
    explicit NoteLog (juce::MidiKeyboardState& s)
        : state (s)
    {
        state.addListener (this);
    }
    ~NoteLog() override { state.removeListener (this); }
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        notes.add ("on " + juce::String (note) + (channel == 1 ? "" : "?"));
    }
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
    {
        notes.add ("off " + juce::String (note) + (channel == 1 ? "" : "?"));
    }
    juce::MidiKeyboardState& state;
    juce::StringArray notes;
};
} // namespace

TEST (LibraryLoad, EachLoadGivesWhatTheRenderToolLoads)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    const auto folder = rig.home.root.getChildFile ("renders");
    folder.createDirectory();

    const struct
    {
        const char* name;
        int kind;
        const char* how;
    } cases[] = { { "Slide Lead", Sound::packKind, "click" },
                  { "Mine 01", Sound::userKind, "double-click" },
                  { "Slow Pour", Sound::factoryKind, "return" },
                  { "Init", Sound::initKind, "click" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto row = rig.rowOf (c.name, c.kind);
        ASSERT_GE (row, 0);
        const auto loads = rig.loads, closes = rig.closes;
        if (juce::String (c.how) == "click")
            rig.clickRow (row);
        else if (juce::String (c.how) == "double-click")
            rig.clickRow (row, 100.0f, 2);
        else
            view.model.returnKeyPressed (row);
        EXPECT_EQ (rig.loads, loads + 1);
        EXPECT_EQ (rig.closes, closes + (juce::String (c.how) == "double-click" ? 1 : 0));
        EXPECT_EQ (rig.patchName(), c.name);
        EXPECT_EQ (rig.patchPack(), c.kind == Sound::packKind ? "t.pack" : "");
        EXPECT_EQ (view.current(), &rig.soundAt (row));

        const auto viewState = writeState (rig.processor(), folder.getChildFile ("state.xml"));
        const auto ours = render ({ "--state", viewState.getFullPathName() }, folder.getChildFile ("ours.wav"));
        const auto theirs = c.kind == Sound::initKind
                                ? render ({ "--init" }, folder.getChildFile ("theirs.wav"))
                                : render ({ "--preset", c.name }, folder.getChildFile ("theirs.wav"));
        EXPECT_GT (ours.getSize(), 1000u);
        EXPECT_TRUE (ours == theirs) << "the loaded sound renders differently";
    }
}

TEST (LibraryLoad, KeysStepAndLoadAndClampAtTheEnds)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    const auto last = (int) view.rows.size() - 1;

    view.list.deselectAllRows();
    EXPECT_TRUE (view.step (-1));
    EXPECT_EQ (view.list.getSelectedRow(), last);
    EXPECT_EQ (rig.patchName(), rig.soundAt (last).name);
    EXPECT_TRUE (view.step (1));
    EXPECT_EQ (view.list.getSelectedRow(), last);
    view.list.deselectAllRows();
    EXPECT_TRUE (view.step (1));
    EXPECT_EQ (view.list.getSelectedRow(), 0);
    EXPECT_EQ (rig.patchName(), "Init");

    // The list's own keys load when they move the selection, and not when they cannot.
    const auto loads = rig.loads;
    view.list.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (view.list.getSelectedRow(), 1);
    EXPECT_EQ (rig.patchName(), rig.soundAt (1).name);
    view.list.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_EQ (rig.patchName(), rig.soundAt (last).name);
    view.list.keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    view.list.keyPressed (juce::KeyPress ('a'));
    EXPECT_EQ (rig.loads, loads + 2);

    search (view, "nothing is called this");
    EXPECT_FALSE (view.step (1));
}

TEST (LibraryLoad, CurrentMatchesNameAndKind)
{
    LibraryRig rig;
    auto& view = *rig.view;
    // A user preset named like a factory sound.
    ASSERT_TRUE (vesk::ui::PresetStore::save (rig.processor(), "Slow Pour", "Keys").wasOk());
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);

    // The save made the user sound current, though a factory sound has its name.
    ASSERT_NE (view.current(), nullptr);
    EXPECT_EQ (view.current()->kind, Sound::userKind);
    // A state that names no kind (saved before sounds carried one): the first of the two in the library's order.
    rig.processor().parameterTree.state.removeProperty ("patchUser", nullptr);
    ASSERT_NE (view.current(), nullptr);
    EXPECT_EQ (view.current()->kind, Sound::factoryKind);
    // A load marks the sound loaded, by kind.
    rig.clickRow (rig.rowOf ("Slow Pour", Sound::userKind));
    EXPECT_EQ (view.current()->kind, Sound::userKind);
    rig.clickRow (rig.rowOf ("Slow Pour", Sound::factoryKind));
    EXPECT_EQ (view.current()->kind, Sound::factoryKind);

    // Pack and name both have to match; the Init entry only answers to "Init". (A load may replace the tree.)
    auto state = rig.processor().parameterTree.state;
    state.setProperty ("patchName", "Slide Lead", nullptr);
    state.setProperty ("patchPack", "t.pack", nullptr);
    ASSERT_NE (view.current(), nullptr);
    EXPECT_EQ (view.current()->kind, Sound::packKind);
    state.setProperty ("patchName", "Slow Pour", nullptr);
    EXPECT_EQ (view.current(), nullptr);
    state.removeProperty ("patchPack", nullptr);
    state.setProperty ("patchName", "Slide Lead", nullptr);
    EXPECT_EQ (view.current(), nullptr);
    state.removeProperty ("patchName", nullptr);
    ASSERT_NE (view.current(), nullptr);
    EXPECT_EQ (view.current()->kind, Sound::initKind);
}

TEST (LibraryLoad, StarsAreWrittenAtOnceAndAFailedWriteTakesTheStarBack)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);

    const auto patch = rig.patchName();
    rig.clickRow (rig.rowOf ("Slide Lead"), 12.0f);
    rig.clickRow (rig.rowOf ("Mine 00"), 12.0f);
    EXPECT_EQ (rig.patchName(), patch) << "a star click loads nothing";
    EXPECT_EQ (vesk::ui::library::Favourites::file().loadFileAsString(), "t.pack|Slide Lead\r\nuser|Mine 00\r\n");

    // A double-click in the star zone is two toggles and nothing more.
    rig.clickRow (rig.rowOf ("Mine 00"), 12.0f);
    rig.clickRow (rig.rowOf ("Mine 00"), 12.0f);
    rig.clickRow (rig.rowOf ("Mine 00"), 12.0f, 2);
    EXPECT_EQ (rig.closes, 0);
    EXPECT_EQ (rig.patchName(), patch);

    // On the Favourites shelf an unstarred sound leaves at once.
    view.filter.shelf = Filter::favouritesShelf;
    view.rebuild (false);
    EXPECT_EQ (rig.listedNames(), juce::StringArray ("Mine 00", "Slide Lead")); // Bass before Lead
    rig.clickRow (0, 12.0f);
    EXPECT_EQ (rig.listedNames(), juce::StringArray ("Slide Lead"));
    rig.clickRow (0, 12.0f);
    EXPECT_TRUE (view.rows.empty());
    EXPECT_EQ (vesk::ui::library::Favourites::file().loadFileAsString(), "\r\n");

    // A file that cannot be replaced keeps its list; the star goes back and the status says why.
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    const auto file = vesk::ui::library::Favourites::file();
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    rig.clickRow (rig.rowOf ("Night Pad"), 12.0f);
    EXPECT_TRUE (view.library.favourites.isEmpty());
    EXPECT_TRUE (view.statusIsError);
    EXPECT_TRUE (view.status.startsWith ("Could not save your favourites."));
    EXPECT_TRUE (file.isDirectory());
}

TEST (LibraryLoad, PhrasesFollowTheTypeOnAnInjectedClock)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    double now = 1000.0;
    view.phraseClock = [&now] { return now; };
    NoteLog log (rig.processor().keyboardState);
    const auto at = [&] (double ms)
    {
        now = 1000.0 + ms;
        view.timerCallback();
    };

    // A Pad: four notes together, released together after 3.5 beats (2.1 s).
    rig.clickRow (rig.rowOf ("Night Pad"));
    view.phraseWord.onClick();
    EXPECT_TRUE (view.isPhrasePlaying());
    EXPECT_EQ (view.phraseWord.text, "Stop");
    at (0.0);
    EXPECT_EQ (log.notes, juce::StringArray ("on 48", "on 52", "on 55", "on 59"));
    at (2099.0);
    EXPECT_EQ (log.notes.size(), 4);
    at (2100.0);
    EXPECT_EQ (log.notes.size(), 8);
    EXPECT_FALSE (view.isPhrasePlaying());
    EXPECT_EQ (view.phraseWord.text, "Play a phrase");
    EXPECT_FALSE (view.isTimerRunning());

    // A Bass phrase switches to the next sound's phrase from its first note when a load comes mid-way.
    log.notes.clear();
    rig.clickRow (rig.rowOf ("Mine 00")); // Bass
    now = 5000.0;
    view.restartPhrase();
    at (4000.0 + 700.0); // 1.17 beats: the first note is done, the second sounds
    EXPECT_EQ (log.notes, juce::StringArray ("on 36", "off 36", "on 36"));
    rig.clickRow (rig.rowOf ("Slide Lead")); // Lead: the sounding note is released first
    EXPECT_TRUE (view.isPhrasePlaying());
    EXPECT_EQ (log.notes[3], "off 36");
    now += 0.0;
    view.timerCallback();
    EXPECT_EQ (log.notes[4], "on 60");

    // Hiding the view stops the phrase with nothing left sounding.
    view.setVisible (false);
    EXPECT_FALSE (view.isPhrasePlaying());
    EXPECT_EQ (log.notes[log.notes.size() - 1], "off 60");
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (rig.processor().keyboardState.isNoteOn (1, note));

    // Every table, and an FX sound holding its note for 3 beats.
    const struct
    {
        const char* type;
        int events;
        double end;
    } tables[] = { { "Bass", 4, 4.0 },  { "808", 3, 4.0 }, { "Pad", 4, 3.5 },  { "Keys", 6, 3.6 },
                   { "Pluck", 7, 3.8 }, { "FX", 1, 3.0 },  { "Lead", 5, 4.0 }, { "lead", 5, 4.0 } };
    for (const auto& t : tables)
    {
        SCOPED_TRACE (t.type);
        const auto events = LibraryView::phraseFor (t.type);
        EXPECT_EQ ((int) events.size(), t.events);
        double end = 0.0;
        for (const auto& e : events)
            end = std::max (end, e.start + e.length);
        EXPECT_DOUBLE_EQ (end, t.end);
    }
}
