// The library's sound list: rows, the current sound, loading, stepping, favourites and the audition phrase.
#include "presets/Favourites.h"
#include "presets/PresetStore.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/library/LibraryView.h"

#include <cmath>

namespace vesk::ui::library
{
namespace
{
juce::Path star (float cx, float cy, float outer)
{
    juce::Path path;
    const auto inner = 0.45f * outer;
    for (int point = 0; point < 10; ++point)
    {
        const auto radius = point % 2 == 0 ? outer : inner;
        const auto angle = juce::degreesToRadians (36.0f * (float) point);
        // Sine for x and minus cosine for y put angle 0 straight above the centre at (cx, cy -
        // outer), and the points run clockwise on screen as the angle grows.
        const juce::Point<float> p (cx + radius * std::sin (angle), cy - radius * std::cos (angle));
        if (point == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
    // Closing the path joins the last inner point back to the top tip, so the star can be filled
    // as well as stroked.
    path.closeSubPath();
    return path;
}
} // namespace

//==============================================================================
LibraryView::AuditionListBox::AuditionListBox()
    : juce::ListBox ("Sounds")
{
    setTitle ("Sounds");
    setRowHeight (28);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, theme::textFaint.withAlpha ((juce::uint8) 0xcc));
    getVerticalScrollBar().setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    setTooltip (
        "Click a sound to load it and play the keys. Up / Down step and load. The star keeps it in Favourites.");
}

// The selection is read before the base class handles the key, so onNavigate fires only for
// navigation keys that actually moved it. Up on the first row changes nothing and loads nothing.
// The base class's handled result is returned unchanged.
bool LibraryView::AuditionListBox::keyPressed (const juce::KeyPress& key)
{
    const auto before = getSelectedRow();
    const auto handled = juce::ListBox::keyPressed (key);
    const auto code = key.getKeyCode();
    const bool moves = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                       code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey ||
                       code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey;
    if (moves && getSelectedRow() != before && onNavigate)
        onNavigate();
    return handled;
}

//==============================================================================
LibraryView::Model::Model (LibraryView* owner)
    : view (owner)
{
}

// Without a view the list has zero rows, so the other callbacks get no row to act on.
int LibraryView::Model::getNumRows() { return view != nullptr ? (int) view->rows.size() : 0; }

// A list row holds an index into library.sounds. The current sound is found by pointer identity
// with current(), so it is highlighted only when it is that exact Sound object. The current row
// gets a stronger fill and a marker bar; a row that is only selected gets a fainter fill.
void LibraryView::Model::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (view == nullptr || row < 0 || row >= (int) view->rows.size())
        return;
    const auto s = view->scale;
    const auto& sound = view->library.sounds[(size_t) view->rows[(size_t) row]];
    const bool isCurrent = &sound == view->current();
    const auto w = (float) width, h = (float) height;
    const juce::Rectangle<float> back (0.0f, 1.0f, w, h - 2.0f);
    if (isCurrent)
    {
        g.setColour (theme::calvarin.withAlpha ((juce::uint8) 0xd9));
        g.fillRoundedRectangle (back, 3.0f * s);
        g.setColour (theme::furnace);
        // The bar is 2 by 14 scaled units and centred vertically. With h = 28 and s = 1 its top is
        // round(14 - 7) = 7, so it spans 7 to 21.
        g.fillRect (juce::Rectangle<float> (0.0f, (float) juce::roundToInt (h / 2.0f - 7.0f * s), 2.0f * s, 14.0f * s));
    }
    else if (selected)
    {
        g.setColour (theme::calvarin.withAlpha ((juce::uint8) 0x99));
        g.fillRoundedRectangle (back, 3.0f * s);
    }

    // The star sits at x = 16 * s inside the first 30 * s of the row, the same strip where a click
    // toggles the favourite instead of loading.
    const auto shape = star (16.0f * s, h / 2.0f, 5.5f * s);
    // Favourites are looked up by the sound's key, so a filled star means that key is in the
    // library's favourites list.
    if (view->library.favourites.contains (sound.key()))
    {
        g.setColour (theme::furnace);
        g.fillPath (shape);
    }
    else
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xcc));
        g.strokePath (shape, juce::PathStrokeType (1.0f));
    }

    // Column x positions are given unscaled and scaled here, while widths arrive already scaled.
    // The last column takes what is left, w - 500 * s.
    const auto column = [s, height] (float x, float columnWidth)
    { return juce::Rectangle<int> (juce::roundToInt (x * s), 0, juce::roundToInt (columnWidth), height); };
    g.setColour (isCurrent ? theme::textHi : theme::textMid);
    g.setFont (type::regular (13.0f * s));
    g.drawText (sound.name, column (32.0f, 226.0f * s), juce::Justification::centredLeft, true);
    g.setColour (theme::textDim);
    g.setFont (type::regular (11.0f * s));
    g.drawText (sound.type, column (264.0f, 70.0f * s), juce::Justification::centredLeft, true);
    g.drawText (sound.tags.joinIntoString (", "), column (340.0f, 144.0f * s), juce::Justification::centredLeft, true);
    g.drawText (sound.group, column (492.0f, w - 500.0f * s), juce::Justification::centredLeft, true);
}

// Only plain left presses act. A press over the star strip toggles the favourite; anywhere else it
// loads the row.
void LibraryView::Model::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (view == nullptr || row < 0 || row >= (int) view->rows.size())
        return;
    if (! isPlainLeftPress (e.mods))
        return;
    if (e.position.x < 30.0f * view->scale)
        view->toggleFavourite (row);
    else
        view->loadRow (row);
}

// A double-click over the star does nothing more, because its single click already toggled the
// favourite. Loading runs load code and callbacks, so the weak reference shows whether the view
// still exists before onCloseRequest is called. loadRow itself rejects an out-of-range row.
void LibraryView::Model::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (view == nullptr || e.position.x < 30.0f * view->scale)
        return;
    juce::WeakReference<LibraryView> self (view);
    view->loadRow (row);
    if (self != nullptr && self->onCloseRequest)
        self->onCloseRequest();
}

// Return loads the row but, unlike a double-click, does not ask to close.
void LibraryView::Model::returnKeyPressed (int row)
{
    if (view != nullptr)
        view->loadRow (row);
}

juce::String LibraryView::Model::getTooltipForRow (int)
{
    return "Click to load and play. Up / Down step. Double-click loads and closes. The star keeps it in Favourites.";
}

//==============================================================================
const Sound* LibraryView::current() const
{
    // The current sound is identified from the patch name (default "Init") and pack in the
    // processor's state. The answer is cached and reused while the generation, name, pack and user
    // flag all match, so painting each row does not rescan the library.
    const auto state = processor.parameterTree.state;
    const auto name = state.getProperty ("patchName", "Init").toString();
    const auto pack = state.getProperty ("patchPack", {}).toString();
    const auto isUser = PresetStore::currentIsUser (processor);
    auto& answer = currentAnswer;
    if (answer.generation == generation && answer.name == name && answer.pack == pack && answer.isUser == isUser)
        return answer.sound;
    // The cache is refilled with a null sound before the scan, so a state that matches nothing
    // also stays cached.
    answer = { name, pack, isUser, generation, nullptr };
    // Names must match. Pack sounds also need the same pack id. Other kinds need an empty pack,
    // and an init-kind sound matches only the name "Init".
    const auto matches = [&name, &pack] (const Sound& sound)
    {
        if (sound.name != name)
            return false;
        if (sound.kind == Sound::packKind)
            return sound.packId == pack;
        return pack.isEmpty() && (sound.kind != Sound::initKind || name == "Init");
    };
    // Of a user sound and a factory sound of one name, the one of the kind the state names is playing, however it
    // was loaded. A state saved before sounds carried their kind names neither: the first of that name is current.
    const Sound* first = nullptr;
    // The first match whose user kind agrees with the state returns at once. Otherwise the first
    // match of any kind is kept as the fallback.
    for (const auto& sound : library.sounds)
        if (matches (sound))
        {
            if ((sound.kind == Sound::userKind) == isUser)
                return answer.sound = &sound;
            if (first == nullptr)
                first = &sound;
        }
    return answer.sound = first;
}

void LibraryView::loadRow (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    juce::WeakReference<LibraryView> self (this);
    // prepareControl may destroy this view, so the weak reference is checked before anything else
    // is read.
    if (! prepareControl (*this) || self == nullptr)
        return;

    // The sound is copied: a load may run code that refreshes the library.
    const auto sound = library.sounds[(size_t) rows[(size_t) row]];
    // Factory and pack sounds apply their element, and only pack sounds pass their pack id. A
    // factory or pack sound without an element loads nothing, but the steps below still run.
    if (sound.kind == Sound::factoryKind || sound.kind == Sound::packKind)
    {
        if (sound.element != nullptr)
            processor.applyPresetElement (*sound.element,
                                          sound.kind == Sound::packKind ? sound.packId : juce::String());
    }
    else if (sound.kind == Sound::userKind)
        PresetStore::load (processor, sound.file);
    else
        processor.loadBlankInit();
    // Loading can destroy the view, so nothing below may touch members once self is null.
    if (self == nullptr)
        return;

    // The save type follows the loaded sound. An unknown type gives -1 from indexOf, which jmax
    // turns into 0.
    saveType = juce::jmax (0, types().indexOf (sound.type));
    typeWords.selected = saveType;
    typeWords.repaint();
    status.clear();
    statusIsError = false;
    list.repaintRow (row);
    list.repaint();
    repaint (local ({ 856, 104, 400, 120 }));
    repaint (local ({ 856, 664, 400, 48 }));
    // A running phrase is restarted so it plays the phrase for the new sound's type.
    if (phrasePlaying)
        restartPhrase();
    refreshMacros();
    if (onSoundLoaded)
        onSoundLoaded();
}

// With no selection, a forward step goes to the first row and a backward step to the last.
// Otherwise the target is clamped. For example, with 5 rows, row 4 selected and delta +1, row 4 is
// reloaded. The result is false only when the list is empty.
bool LibraryView::step (int delta)
{
    if (rows.empty())
        return false;
    const auto last = (int) rows.size() - 1;
    const auto selected = list.getSelectedRow();
    const auto target = selected >= 0 ? juce::jlimit (0, last, selected + delta) : delta > 0 ? 0 : last;
    list.selectRow (target);
    loadRow (target);
    return true;
}

// If the current sound is not among the listed rows, the old selection stays as it was.
void LibraryView::followCurrent()
{
    if (const auto* sound = current())
        for (size_t r = 0; r < rows.size(); ++r)
            if (&library.sounds[(size_t) rows[r]] == sound)
            {
                list.selectRow ((int) r);
                break;
            }
    list.repaint();
    repaint (local ({ 856, 104, 400, 120 }));
}

// A copy of the list is kept before the change, so it can be restored if writing fails.
void LibraryView::toggleFavourite (int row)
{
    if (row < 0 || row >= (int) rows.size())
        return;
    const auto key = library.sounds[(size_t) rows[(size_t) row]].key();
    const auto before = library.favourites;
    if (library.favourites.contains (key))
        library.favourites.removeString (key);
    else
        library.favourites.add (key);
    if (! Favourites::write (library.favourites))
    {
        // The file keeps the old list, so the star goes back to what the file says.
        library.favourites = before;
        status = "Could not save your favourites. Check the preset folder and available space.";
        statusIsError = true;
    }
    // The list is rebuilt whether or not the write succeeded, so the stars and the rows reflect
    // the list that is now in memory.
    rebuild (false);
}

//==============================================================================
std::vector<LibraryView::PhraseEvent> LibraryView::phraseFor (const juce::String& type)
{
    if (type == "Bass")
        return { { 36, 0.0, 0.9, 0.9f }, { 36, 1.0, 0.4, 0.8f }, { 39, 1.5, 1.2, 0.9f }, { 41, 2.5, 1.5, 0.9f } };
    if (type == "808")
        return { { 36, 0.0, 1.5, 1.0f }, { 36, 2.0, 0.5, 0.9f }, { 43, 2.5, 1.5, 1.0f } };
    if (type == "Pad")
        return { { 48, 0.0, 3.5, 0.8f }, { 52, 0.0, 3.5, 0.8f }, { 55, 0.0, 3.5, 0.8f }, { 59, 0.0, 3.5, 0.8f } };
    if (type == "Keys")
        return { { 48, 0.0, 1.6, 0.8f }, { 55, 0.0, 1.6, 0.8f }, { 64, 0.0, 1.6, 0.8f },
                 { 50, 2.0, 1.6, 0.8f }, { 57, 2.0, 1.6, 0.8f }, { 65, 2.0, 1.6, 0.8f } };
    if (type == "Pluck")
        return { { 60, 0.0, 0.4, 0.9f }, { 64, 0.5, 0.4, 0.8f }, { 67, 1.0, 0.4, 0.8f }, { 72, 1.5, 0.4, 0.9f },
                 { 67, 2.0, 0.4, 0.8f }, { 64, 2.5, 0.4, 0.8f }, { 60, 3.0, 0.8, 0.9f } };
    if (type == "FX")
        return { { 60, 0.0, 3.0, 0.9f } };
    // Every other type gets this phrase, including the "Lead" that restartPhrase asks for when no
    // sound is current.
    return { { 60, 0.0, 0.5, 0.9f },
             { 63, 0.5, 0.5, 0.85f },
             { 67, 1.0, 0.5, 0.9f },
             { 70, 1.5, 1.0, 0.9f },
             { 67, 2.5, 1.5, 0.9f } };
}

void LibraryView::restartPhrase()
{
    // Stopping first releases any note still sounding from the previous phrase.
    stopPhrase();
    const auto* sound = current();
    phraseEvents = phraseFor (sound != nullptr ? sound->type : juce::String ("Lead"));
    // Each event's state is 0 while waiting, 1 while sounding and 2 once released.
    phraseStates.assign (phraseEvents.size(), 0);
    phraseStart = phraseClock();
    phrasePlaying = true;
    phraseWord.lit = true;
    phraseWord.text = "Stop";
    phraseWord.repaint();
    // The timer polls every 5 ms, and each tick compares events against the elapsed beats.
    startTimer (5);
}

void LibraryView::stopPhrase()
{
    stopTimer();
    // Note-off goes only to events in state 1, so notes that never started or already ended are
    // not sent again.
    for (size_t i = 0; i < phraseEvents.size() && i < phraseStates.size(); ++i)
        if (phraseStates[i] == 1)
            processor.keyboardState.noteOff (1, phraseEvents[i].note, 0.0f);
    phraseStates.clear();
    // Called while idle, this only stops the timer and clears the states; the button text changes
    // only when a phrase was playing.
    if (phrasePlaying)
    {
        phrasePlaying = false;
        phraseWord.lit = false;
        phraseWord.text = "Play a phrase";
        phraseWord.repaint();
    }
}

void LibraryView::timerCallback()
{
    if (phraseEvents.empty())
        return stopPhrase();
    // The clock difference is multiplied by 0.001 and divided by 0.6, so with a clock in
    // milliseconds a beat lasts 0.6 s. For example, 1500 gives 2.5 beats.
    const auto beats = (phraseClock() - phraseStart) * 0.001 / 0.6;
    bool allDone = true;
    for (size_t i = 0; i < phraseEvents.size() && i < phraseStates.size(); ++i)
    {
        const auto& event = phraseEvents[i];
        auto& state = phraseStates[i];
        // The start and end checks run in the same tick, so an event whose whole span has already
        // passed is switched on and off in one tick.
        if (state == 0 && event.start <= beats)
        {
            processor.keyboardState.noteOn (1, event.note, event.velocity);
            state = 1;
        }
        if (state == 1 && event.start + event.length <= beats)
        {
            processor.keyboardState.noteOff (1, event.note, 0.0f);
            state = 2;
        }
        allDone = allDone && state == 2;
    }
    // Once every event has reached state 2, the phrase stops and the timer with it.
    if (allDone)
        stopPhrase();
}
} // namespace vesk::ui::library
