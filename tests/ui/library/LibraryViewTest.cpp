// The library view over a real sound library: opening, shelves, tag words, search, sort words, the notice,
// scrolling, and what it paints.
#include "LibraryTestSupport.h"
#include "presets/ExpansionBank.h"
#include "presets/Favourites.h"
#include "support/FakeWindow.h"

using namespace vesk::test;

TEST (LibraryView, FirstOpeningLandsOnFeaturedAndLaterOnesKeepTheFilters)
{
    LibraryRig rig;
    auto& view = *rig.view;
    // The sound every new instance starts on, which is featured.
    rig.processor().parameterTree.state.setProperty ("patchName", "Slow Pour", nullptr);
    view.open();
    EXPECT_EQ (view.filter.shelf, Filter::featuredShelf);
    ASSERT_FALSE (view.rows.empty());
    for (size_t r = 1; r < view.rows.size(); ++r)
        EXPECT_LT (rig.soundAt ((int) r - 1).featured, rig.soundAt ((int) r).featured);
    // The start sound is current and selected.
    ASSERT_NE (view.current(), nullptr);
    EXPECT_EQ (view.current()->name, rig.patchName());
    EXPECT_EQ (view.list.getSelectedRow(), rig.rowOf (rig.patchName()));
    EXPECT_EQ (view.searchField.getTextToShowWhenEmpty(),
               "Search " + juce::String ((int) view.library.sounds.size()) + " sounds");

    // Later openings keep shelf, type and tags while they show the current sound...
    view.filter.shelf = Filter::allShelf;
    view.filter.type = view.current()->type;
    view.open();
    EXPECT_EQ (view.filter.shelf, Filter::allShelf);
    EXPECT_EQ (view.filter.type, view.current()->type);

    // ...and reset them when the current sound would be hidden.
    view.filter.type = view.current()->type == "FX" ? "Bass" : "FX";
    view.filter.pickedTags = { "Glide" };
    view.searchField.setText ("no such sound", juce::dontSendNotification);
    view.open();
    EXPECT_EQ (view.filter.shelf, Filter::allShelf);
    EXPECT_TRUE (view.filter.type.isEmpty());
    EXPECT_TRUE (view.filter.pickedTags.isEmpty());
    EXPECT_TRUE (view.searchField.getText().isEmpty());
    EXPECT_GE (view.list.getSelectedRow(), 0);
    EXPECT_EQ (&rig.soundAt (view.list.getSelectedRow()), view.current());
}

TEST (LibraryView, ShelfItemsCountAndToggle)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    auto& shelves = view.shelves;
    juce::StringArray labels;
    for (const auto& item : shelves.items)
        labels.add (item.label);
    EXPECT_EQ (labels.joinIntoString (","),
               "Featured,Favourites,All sounds,Type,Bass,808,Lead,Pad,Keys,Pluck,FX,Packs,Factory,Test Pack,Your "
               "sounds,Legacy");

    const auto press = [&] (const juce::String& label)
    {
        for (int i = 0; i < (int) shelves.items.size(); ++i)
            if (shelves.items[(size_t) i].label == label)
                return shelves.mouseDown (mouseAt (shelves, shelves.itemRect (i).getCentre()));
        ADD_FAILURE() << label;
    };
    press ("All sounds");
    EXPECT_EQ (view.filter.shelf, Filter::allShelf);
    EXPECT_EQ (view.rows.size(), view.library.sounds.size());
    press ("Pad");
    EXPECT_EQ (view.filter.type, "Pad");
    press ("Test Pack");
    EXPECT_EQ (rig.listedNames(), juce::StringArray ("Night Pad"));
    const auto counts = view.counts();
    EXPECT_EQ (counts.byGroup.at ("Test Pack"), 1);
    EXPECT_EQ (counts.byType.at ("Keys"), 1);             // Chord Stack, with the pack in place
    EXPECT_EQ (counts.byGroup.count ("Your sounds"), 0u); // Mine 00..02 are Bass, 808 and Lead

    // A shelf keeps the type; the selected type again clears it.
    press ("Favourites");
    EXPECT_EQ (view.filter.type, "Pad");
    press ("Pad");
    EXPECT_TRUE (view.filter.type.isEmpty());
    // Headings and a right-button press do nothing.
    press ("Type");
    shelves.mouseDown (mouseAt (shelves, shelves.itemRect (0).getCentre(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (view.filter.shelf, Filter::favouritesShelf);
    EXPECT_TRUE (view.rows.empty());
}

// Off macOS the Ctrl key is the Command key, and a Ctrl-click is a click: every part of the library acts on it
// as it acts on a plain one. The clicks go through the window, as the system sends them.
TEST (LibraryView, CtrlClicksActOnEveryPartAsPlainClicksDo)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    vesk::test::FakeWindow window (rig.frameRig.frame);
    const auto shelf = [&view] (const juce::String& label)
    {
        const auto& items = view.shelves.items;
        for (int i = 0; i < (int) items.size(); ++i)
            if (items[(size_t) i].label == label)
                return view.shelves.itemRect (i).getCentre();
        ADD_FAILURE() << label;
        return juce::Point<float>();
    };
    const auto tag = [&view] (const juce::String& name)
    {
        view.tagWords.layOut();
        return view.tagWords.rects[(size_t) view.library.tags.indexOf (name)].getCentre();
    };
    const auto row = [&] (const juce::String& name, float x)
    {
        view.list.scrollToEnsureRowIsOnscreen (rig.rowOf (name));
        const auto r = view.list.getRowPosition (rig.rowOf (name), true);
        return juce::Point<float> (x, (float) r.getCentreY());
    };
    view.nameField.setText ("Saved With Ctrl", juce::dontSendNotification);

    struct Case
    {
        const char* part;
        juce::Component& target;
        std::function<juce::Point<float>()> at;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        { "shelf", view.shelves, [&] { return shelf ("Favourites"); },
          [&] { return view.filter.shelf == Filter::favouritesShelf; } },
        { "another shelf", view.shelves, [&] { return shelf ("All sounds"); },
          [&] { return view.filter.shelf == Filter::allShelf; } },
        { "type shelf", view.shelves, [&] { return shelf ("Pad"); }, [&] { return view.filter.type == "Pad"; } },
        { "tag word", view.tagWords, [&] { return tag ("Dark"); },
          [&] { return view.filter.pickedTags.contains ("Dark"); } },
        { "sort word", view.sortWords, [&] { return view.sortWords.cell (1, view.scale).getCentre(); },
          [&] { return view.filter.sortMode == Filter::nameOrder; } },
        { "type word", view.typeWords, [&] { return view.typeWords.cell (3, view.scale).getCentre(); },
          [&] { return view.saveType == 3; } },
        { "row", view.list, [&] { return row ("Night Pad", 100.0f); },
          [&] { return rig.loads == 1 && rig.patchName() == "Night Pad"; } },
        { "star", view.list, [&] { return row ("Night Pad", 10.0f); },
          [&] { return view.library.favourites.size() == 1; } },
        { "Play a phrase", view.phraseWord, [&] { return view.phraseWord.getLocalBounds().getCentre().toFloat(); },
          [&] { return view.isPhrasePlaying(); } },
        { "Save", view.saveWord, [&] { return view.saveWord.getLocalBounds().getCentre().toFloat(); },
          [&] { return view.status == "Saved under Your sounds."; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.part);
        ASSERT_FALSE (c.acted());
        window.click (c.target, c.at(), juce::ModifierKeys::ctrlModifier);
        EXPECT_TRUE (c.acted());
    }
}

TEST (LibraryView, TagWordsPickWholeTagsAndUnpickEveryCopy)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    auto& words = view.tagWords;
    words.layOut();
    ASSERT_EQ ((int) words.rects.size(), view.library.tags.size());
    const auto pressTag = [&] (const juce::String& tag)
    { words.mouseDown (mouseAt (words, words.rects[(size_t) view.library.tags.indexOf (tag)].getCentre())); };

    pressTag ("Glide");
    EXPECT_FALSE (rig.listedNames().contains ("Chord Stack"));
    EXPECT_TRUE (rig.listedNames().contains ("Slide Lead"));
    pressTag ("Dark");
    // Both picked words narrow the list: every listed sound carries both.
    EXPECT_TRUE (rig.listedNames().contains ("Slide Lead"));
    EXPECT_FALSE (rig.listedNames().contains ("Night Pad"));
    for (const auto index : view.rows)
    {
        const auto& tags = view.library.sounds[(size_t) index].tags;
        EXPECT_TRUE (tags.contains ("Glide") && tags.contains ("Dark")) << view.library.sounds[(size_t) index].name;
    }
    view.filter.pickedTags.add ("Glide");
    pressTag ("Glide");
    EXPECT_EQ (view.filter.pickedTags, juce::StringArray ("Dark"));
    EXPECT_TRUE (rig.listedNames().contains ("Night Pad"));
}

TEST (LibraryView, SearchSortWordsAndTheListsScroll)
{
    LibraryRig rig (60);
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);

    search (view, "mine");
    EXPECT_EQ (view.rows.size(), 60u);
    EXPECT_EQ (view.list.getViewport()->getViewPositionY(), 0);

    // A favourite toggle that leaves the list as it was keeps the scroll, with the current sound listed
    // further up; a changed list goes to the top.
    rig.clickRow (2);
    ASSERT_EQ (view.current(), &rig.soundAt (2));
    view.list.getViewport()->setViewPosition (0, 600);
    const auto scrolled = view.list.getViewport()->getViewPositionY();
    ASSERT_GT (scrolled, 0);
    rig.clickRow (40, 10.0f);
    EXPECT_TRUE (view.library.favourites.contains ("user|" + rig.soundAt (40).name));
    EXPECT_EQ (view.list.getViewport()->getViewPositionY(), scrolled);
    search (view, "mine 4");
    EXPECT_EQ (view.rows.size(), 10u);
    EXPECT_EQ (view.list.getViewport()->getViewPositionY(), 0);

    // Sort words: A–Z over the whole list puts "Bright Glide" before "Chord Stack".
    search (view, {});
    auto& sort = view.sortWords;
    sort.mouseDown (mouseAt (sort, sort.cell (1, view.scale).getCentre()));
    EXPECT_EQ (view.filter.sortMode, Filter::nameOrder);
    EXPECT_EQ (rig.soundAt (0).kind, Sound::initKind);
    EXPECT_LT (rig.rowOf ("Bright Glide"), rig.rowOf ("Chord Stack"));

    // Return in the search field hands the keys to the list and selects the first row without loading it.
    view.list.deselectAllRows();
    const auto loads = rig.loads;
    view.searchField.onReturnKey();
    EXPECT_EQ (view.list.getSelectedRow(), 0);
    EXPECT_EQ (rig.loads, loads);
}

TEST (LibraryView, NoticeNamesThePackFolderOrTheSkippedFile)
{
    {
        LibraryRig rig;
        rig.home.expansions().getChildFile ("test.xml").deleteFile();
        rig.view->open();
        EXPECT_TRUE (rig.view->notice.startsWith ("Packs you own go in:\n~/")) << rig.view->notice;
        EXPECT_TRUE (rig.view->notice.removeCharacters ("\n").endsWith ("Vesk/Expansions"));
    }
    LibraryRig rig;
    TempHome::write (rig.home.expansions().getChildFile ("broken.xml"), "<VESKBANK");
    rig.view->open();
    EXPECT_TRUE (rig.view->notice.startsWith ("Skipped broken.xml: ")) << rig.view->notice;
    EXPECT_EQ (juce::StringArray::fromLines (rig.view->notice).size(), 1);

    // A newer version in the catalogue's pack table adds a line; the same version written longer does not.
    vesk::ui::library::Catalog catalogue;
    rig.view->catalogue = &catalogue;
    const std::pair<const char*, const char*> versions[] = { { "1.1.0", "Test Pack 1.1.0 is out (you have 1.0). "
                                                                        "Download it from your account." },
                                                             { "1.0.0", nullptr },
                                                             { "", nullptr } };
    for (const auto& [latest, line] : versions)
    {
        SCOPED_TRACE (latest);
        catalogue.packs["t.pack"] = { "Test Pack", latest };
        rig.view->rebuildShelves();
        const auto lines = juce::StringArray::fromLines (rig.view->notice);
        ASSERT_EQ (lines.size(), line != nullptr ? 2 : 1);
        if (line != nullptr)
        {
            EXPECT_EQ (lines[1], line);
        }
    }
}

TEST (LibraryView, PaintsTheListTheCurrentSoundAndTheEmptyTexts)
{
    for (const float scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        LibraryRig rig (3, juce::roundToInt (1280 * scale));
        auto& view = *rig.view;
        view.open();
        EXPECT_NEAR (view.scale, scale, 1e-6);
        EXPECT_EQ (view.list.getBounds(), juce::Rectangle<int> (232, 126, 608, 448) * scale);
        EXPECT_EQ (view.list.getRowHeight(), juce::roundToInt (28 * scale));

        const auto image = paintComponent (view);
        savePng (image, "library-" + juce::String (scale));
        // The current row's furnace bar at the list's left edge.
        const auto row = view.list.getSelectedRow();
        ASSERT_GE (row, 0);
        const auto barY = view.list.getY() + view.list.getRowPosition (row, true).getCentreY();
        EXPECT_TRUE (near (pixel (image, view.list.getX(), barY), vesk::theme::furnace, 40));

        view.filter.shelf = Filter::favouritesShelf;
        view.rebuild (false);
        EXPECT_TRUE (view.rows.empty());
        const auto empty = paintComponent (view);
        savePng (empty, "library-empty-" + juce::String (scale));
    }
}
