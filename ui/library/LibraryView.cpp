// The library view as a whole: its children and their places, opening, the shelf items and the notice, the
// list rebuild and the painting of the overlay.
#include "ui/library/LibraryView.h"

#include "presets/ExpansionBank.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"
#include "ui/frame/Layout.h"

#include <mutex>

namespace vesk::ui::library
{
namespace
{
// Every rectangle is in unscaled design units; `local()` maps each one into the view.
const juce::Rectangle<int> shelfRect { 16, 104, 208, 600 }, searchRect { 232, 104, 432, 32 },
    sortRect { 680, 104, 160, 32 }, tagRect { 232, 142, 608, 54 }, listRect { 232, 222, 608, 448 },
    nameRect { 232, 680, 200, 32 }, typeRect { 444, 680, 320, 32 }, saveRect { 776, 680, 64, 32 },
    lensRect { 912, 196, 288, 288 }, phraseRect { 956, 616, 200, 32 }, statusRect { 856, 664, 400, 48 };
} // namespace

// The view starts hidden and does not take keyboard focus itself. The phrase clock defaults to the
// high-resolution millisecond counter.
LibraryView::LibraryView (VeskAudioProcessor& owner)
    : processor (owner)
    , lens (owner)
    , macroRow (owner)
{
    setTitle ("Library");
    setDescription ("Browse, play and save sounds. The keys play while it is open.");
    setOpaque (true);
    setWantsKeyboardFocus (false);
    setVisible (false);
    phraseClock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    addAndMakeVisible (shelves);

    styleField (searchField, "Search sounds");
    // Each edit of the search text rebuilds the list and returns it to the top.
    searchField.onTextChange = [this]
    {
        rebuild (false);
        list.getViewport()->setViewPosition (0, 0);
    };
    searchField.onEscapeKey = [this]
    {
        // Escape hands the keyboard focus to the host when the host is a component.
        if (auto* host = findHost (*this))
            if (auto* component = dynamic_cast<juce::Component*> (host))
                component->grabKeyboardFocus();
    };
    searchField.onReturnKey = [this]
    {
        // Return moves the focus to the list and selects its first row if none is selected.
        list.grabKeyboardFocus();
        if (list.getSelectedRow() < 0 && ! rows.empty())
            list.selectRow (0);
    };
    addAndMakeVisible (searchField);

    sortWords.setTooltip (juce::String::fromUTF8 (
        "Sort\nBest: the strongest sounds first, by type. A\xe2\x80\x93Z: by name. Pack: by pack."));
    sortWords.onPick = [this] (int index)
    {
        filter.sortMode = index;
        rebuild (false);
    };
    addAndMakeVisible (sortWords);

    tagWords.setTooltip ("Character\nPick any number; a sound must have all of them.");
    addAndMakeVisible (tagWords);

    list.setModel (&model);
    // Moving the selection with the keys loads the newly selected row.
    list.onNavigate = [this]
    {
        if (const auto row = list.getSelectedRow(); row >= 0)
            loadRow (row);
    };
    addAndMakeVisible (list);

    styleField (nameField, "Name this sound");
    nameField.setTitle ("Name this sound");
    nameField.onReturnKey = [this] { saveNow(); };
    addAndMakeVisible (nameField);

    typeWords.setTooltip ("Type\nWhat the saved sound is filed under.");
    // Picking a type only sets what the next save files the sound under; the list is not rebuilt.
    typeWords.onPick = [this] (int index) { saveType = index; };
    addAndMakeVisible (typeWords);

    saveWord.setTooltip ("Save\nSaves the sound as it is now under Your sounds. Factory and pack sounds never change.");
    saveWord.onClick = [this] { saveNow(); };
    addAndMakeVisible (saveWord);

    phraseWord.setTooltip ("Play a phrase\nPlays a short line that suits the sound's type. Or play the keys.");
    phraseWord.onClick = [this]
    {
        if (phrasePlaying)
            stopPhrase();
        else
            restartPhrase();
    };
    addAndMakeVisible (phraseWord);

    // The lens lets mouse events pass through to whatever lies under it.
    lens.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lens);

    for (int i = 0; i < 4; ++i)
    {
        // `macroSpec` reads `macroRow`, which is constructed before this loop because it is
        // declared earlier. The unique pointers own the knobs; `macroKnobs` keeps plain pointers
        // to the same knobs.
        auto& knob = ownedMacroKnobs[(size_t) i];
        knob = std::make_unique<obj::KnobA> (processor.parameterTree, macroSpec (i));
        macroKnobs[(size_t) i] = knob.get();
        addAndMakeVisible (*knob);
    }
}

LibraryView::~LibraryView()
{
    // The phrase is stopped and the list detached from the model before the members are destroyed.
    stopPhrase();
    list.setModel (nullptr);
    model.view = nullptr;
}

juce::Rectangle<int> LibraryView::local (juce::Rectangle<int> design) const
{
    // Scales a design rectangle by the current `scale` and offsets it by the position of the
    // layout's body.
    return frame::scaledWithin (design, scale, frame::layout().body.getPosition());
}

Counts LibraryView::counts() const { return Counts::of (library, filter, &libraryIndex); }

void LibraryView::styleField (juce::TextEditor& field, const juce::String& hint)
{
    // The field's background and outline are transparent; `paint` draws the rounded panel behind
    // it.
    field.setTextToShowWhenEmpty (hint, theme::textDim);
    field.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    field.setColour (juce::TextEditor::focusedOutlineColourId, theme::textDim.withAlpha ((juce::uint8) 0x80));
    field.setColour (juce::TextEditor::textColourId, theme::textHi);
    field.setColour (juce::TextEditor::highlightColourId, theme::furnace.withAlpha ((juce::uint8) 0x59));
    field.setColour (juce::CaretComponent::caretColourId, theme::furnace);
    field.setJustification (juce::Justification::centredLeft);
    field.setSelectAllWhenFocused (false);
}

void LibraryView::open()
{
    library.refresh();
    libraryIndex.build (library);
    ++generation;
    // Only on the first opening: the featured shelf is chosen if any sound has `featured` ≥ 0,
    // otherwise all sounds.
    if (! openedBefore)
    {
        const bool anyFeatured =
            std::any_of (library.sounds.begin(), library.sounds.end(), [] (const Sound& s) { return s.featured >= 0; });
        filter.shelf = anyFeatured ? Filter::featuredShelf : Filter::allShelf;
        openedBefore = true;
    }
    if (const auto* sound = current())
    {
        // If the filters would hide the current sound, every filter and the search are cleared.
        // The search text is cleared without a notification, so no extra rebuild runs.
        if (! passes (*sound, filter, library.favourites))
        {
            filter.shelf = Filter::allShelf;
            filter.type.clear();
            filter.group.clear();
            filter.pickedTags.clear();
            filter.search.clear();
            searchField.setText ({}, juce::dontSendNotification);
        }
        // The save type follows the current sound. A type not found in the list (-1) falls back to
        // 0.
        saveType = juce::jmax (0, types().indexOf (sound->type));
    }
    status.clear();
    statusIsError = false;
    rebuild (true);
    refreshMacros();
    lens.finishWakeNow();
    // The list takes the focus only if the view is on screen.
    if (isShowing())
        list.grabKeyboardFocus();
}

void LibraryView::rebuildShelves()
{
    shelves.items.clear();
    // The shelf keys "0", "1" and "2" become the filter's shelf numbers through their integer
    // values.
    shelves.items.push_back ({ 0, "0", "Featured" });
    shelves.items.push_back ({ 0, "1", "Favourites" });
    shelves.items.push_back ({ 0, "2", "All sounds" });
    shelves.items.push_back ({ -1, {}, "Type" });
    for (const auto& type : types())
        shelves.items.push_back ({ 1, type, type });
    shelves.items.push_back ({ -1, {}, "Packs" });
    for (const auto& group : groupsOf (library.sounds))
        shelves.items.push_back ({ 2, group.second, group.second });

    // The bank is shared by every instance: its lists are copied under its lock, the text is built after.
    auto& bank = ExpansionBank::shared();
    std::vector<std::shared_ptr<const ExpansionPack>> packs;
    std::vector<ExpansionBank::Problem> problems;
    {
        // Each list is copied inside its own lock scope, and the notice text is built afterwards
        // without holding the lock.
        const std::lock_guard<ExpansionBank::Lock> lock (bank.lock);
        packs = bank.packs;
    }
    {
        const std::lock_guard<ExpansionBank::Lock> lock (bank.lock);
        problems = bank.problems;
    }

    notice.clear();
    // With no packs installed, the notice names the first expansion folder, or an empty path if
    // there is none, fitted to a width of 180.
    if (packs.empty())
    {
        const auto folders = ExpansionBank::directories();
        const auto path = folders.isEmpty() ? juce::String() : folders[0].getFullPathName();
        notice = "Packs you own go in:\n" +
                 folderLines (path, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName(),
                              type::regular (11.0f), 180.0f);
    }
    // Only the first problem that is not superseded is reported.
    for (const auto& problem : problems)
        if (! problem.superseded)
        {
            if (notice.isNotEmpty())
                notice << "\n";
            notice << "Skipped " << problem.file.getFileName() << ": " << problem.message;
            break;
        }
    // Catalogue entries pair a pack's name with its latest version. Packs that are unknown, or
    // that have no version listed, are skipped; an installed version older than the listed one
    // adds a line to the notice.
    const auto& catalogPacks = (catalogue != nullptr ? *catalogue : Catalog::shared()).packs;
    for (const auto& pack : packs)
    {
        if (pack == nullptr)
            continue;
        const auto found = catalogPacks.find (pack->packId);
        if (found == catalogPacks.end() || found->second.second.isEmpty())
            continue;
        if (compareDottedVersions (pack->packVersion, found->second.second) < 0)
        {
            if (notice.isNotEmpty())
                notice << "\n";
            notice << found->second.first << " " << found->second.second << " is out (you have " << pack->packVersion
                   << "). Download it from your account.";
        }
    }
}

// Rebuilds the shelves and the rows, then selects the current sound if it is listed. The list
// returns to the top only when the rows differ. `reselect` also scrolls the current row into view
// when the rows are unchanged.
void LibraryView::rebuild (bool reselect)
{
    rebuildShelves();
    searchField.setTextToShowWhenEmpty ("Search " + juce::String ((int) library.sounds.size()) + " sounds",
                                        theme::textDim);

    filter.search = searchField.getText();
    const auto previous = std::move (rows);
    rows = listedRows (library, filter, &libraryIndex);
    list.deselectAllRows();
    list.updateContent();
    const bool changed = rows != previous;
    if (changed)
        list.getViewport()->setViewPosition (0, 0);

    // The current sound is matched by address, because each row holds an index into
    // `library.sounds`.
    if (const auto* sound = current())
        for (size_t r = 0; r < rows.size(); ++r)
            if (&library.sounds[(size_t) rows[r]] == sound)
            {
                list.selectRow ((int) r, true);
                if (reselect || changed)
                    list.scrollToEnsureRowIsOnscreen ((int) r);
                break;
            }

    // The word rows show the filter's sort mode and the save type as picked.
    sortWords.selected = filter.sortMode;
    typeWords.selected = saveType;
    shelves.repaint();
    tagWords.repaint();
    sortWords.repaint();
    typeWords.repaint();
    list.repaint();
    repaint();
}

void LibraryView::cancelInteraction() { stopPhrase(); }

void LibraryView::visibilityChanged()
{
    // Hiding the view stops any phrase that is playing.
    if (! isVisible())
        stopPhrase();
}

void LibraryView::resized()
{
    // `scale` must be updated first, because every `local()` call below uses it. The row height is
    // kept at least 1 px.
    scale = frame::scaleFromParent (*this);
    const auto s = scale;
    shelves.setBounds (local (shelfRect));
    searchField.setBounds (local (searchRect));
    sortWords.setBounds (local (sortRect));
    tagWords.setBounds (local (tagRect));
    list.setBounds (local (listRect));
    nameField.setBounds (local (nameRect));
    typeWords.setBounds (local (typeRect));
    saveWord.setBounds (local (saveRect));
    lens.setBounds (local (lensRect));
    phraseWord.setBounds (local (phraseRect));
    for (auto& knob : macroKnobs)
        knob->setBounds (local (knob->bounds));

    for (auto* field : { &searchField, &nameField })
    {
        // Fonts and indents are reapplied at the new scale; applying the font also restyles text
        // already typed.
        field->applyFontToAllText (type::regular (13.0f * s));
        field->setIndents (juce::roundToInt (12.0f * s), juce::roundToInt (8.0f * s));
    }
    list.setRowHeight (juce::jmax (1, juce::roundToInt (28.0f * s)));
    list.getViewport()->setSingleStepSizes (20, list.getRowHeight());
}

void LibraryView::paint (juce::Graphics& g)
{
    const auto s = scale;
    frame::chassis::paintUnder (g, *this);

    g.setColour (theme::textDim);
    g.setFont (type::regular (11.0f * s));
    const std::pair<const char*, juce::Rectangle<int>> headings[] = { { "Name", { 264, 204, 200, 14 } },
                                                                      { "Type", { 496, 204, 70, 14 } },
                                                                      { "Character", { 572, 204, 150, 14 } },
                                                                      { "Pack", { 724, 204, 100, 14 } } };
    for (const auto& [text, rect] : headings)
        g.drawText (text, local (rect), juce::Justification::centredLeft, false);

    // These panels sit behind the two transparent text fields.
    g.setColour (theme::calvarin.withAlpha ((juce::uint8) 0xd9));
    for (const auto& panel : { searchRect, nameRect })
        g.fillRoundedRectangle (local (panel).toFloat(), 4.0f * s);

    if (rows.empty())
    {
        g.setColour (theme::textDim);
        g.setFont (type::regular (13.0f * s));
        // The empty-list message names the favourites case when that shelf is chosen and no
        // favourites exist.
        const auto noFavourites = filter.shelf == Filter::favouritesShelf && library.favourites.isEmpty();
        g.drawText (noFavourites ? "No favourites yet. Click a sound's star to keep it here."
                                 : "No sounds match. Clear a word or the search.",
                    local ({ 232, 260, 608, 20 }), juce::Justification::centred, true);
    }

    const auto state = processor.parameterTree.state;
    g.setColour (theme::textHi);
    g.setFont (type::light (24.0f * s));
    // The name comes from the parameter state's "patchName" property, shown as "Init" when it is
    // missing.
    g.drawText (state.getProperty ("patchName", "Init").toString(), local ({ 856, 106, 400, 32 }),
                juce::Justification::centredLeft, true);
    if (const auto* sound = current())
    {
        const auto dot = juce::String::fromUTF8 ("  \xc2\xb7  ");
        // The detail line joins the type, the group and any tags with a spaced middle dot.
        auto detail = sound->type + dot + sound->group;
        if (! sound->tags.isEmpty())
            detail << dot << sound->tags.joinIntoString (", ");
        g.setColour (theme::textDim);
        g.setFont (type::regular (11.0f * s));
        g.drawText (detail, local ({ 856, 140, 400, 14 }), juce::Justification::centredLeft, true);
        if (sound->desc.isNotEmpty())
        {
            g.setColour (theme::textMid);
            g.setFont (type::regular (13.0f * s));
            g.drawText (sound->desc, local ({ 856, 162, 400, 16 }), juce::Justification::centredLeft, true);
        }
    }

    if (status.isNotEmpty())
    {
        // Errors are drawn in the furnace colour blended 35% toward bright text; other statuses
        // are dim.
        g.setColour (statusIsError ? theme::furnace.interpolatedWith (theme::textHi, 0.35f) : theme::textDim);
        g.setFont (type::regular (11.0f * s));
        g.drawFittedText (status, local (statusRect), juce::Justification::centredLeft, 3, 1.0f);
    }
}
} // namespace vesk::ui::library
