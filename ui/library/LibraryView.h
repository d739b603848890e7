// The preset library: the overlay over the window's body in which sounds are browsed, auditioned, loaded,
// starred and saved.
#pragma once

#include "presets/Library.h"
#include "ui/controls/Interaction.h"
#include "ui/controls/KnobA.h"
#include "ui/frame/MacroRow.h"
#include "ui/library/LibraryFilter.h"
#include "ui/pages/LensView.h"

#include <array>
#include <functional>
#include <memory>

class VeskAudioProcessor;

namespace vesk::ui::library
{
// Built hidden by the editor on its processor; the editor opens and closes it over the body.
class LibraryView : public juce::Component, public InteractionGroup, public juce::Timer
{
public:
    explicit LibraryView (VeskAudioProcessor& processor);
    ~LibraryView() override;

    // Called after every sound the view loads into the processor and after a successful save.
    std::function<void()> onSoundLoaded;
    // Called after a double-click on a row (outside its star) once the row's load was tried.
    std::function<void()> onCloseRequest;

    // The opening steps, run by the editor after it showed the view: the library read anew, the filters kept
    // unless they hide the current sound, the current sound selected, the focus on the list.
    void open();
    void rebuild (bool reselect);
    void rebuildShelves();

    // Selects the current sound in the list without loading anything.
    void followCurrent();
    // The sound that the processor's "patchName" and "patchPack" name, or nullptr.
    const Sound* current() const;
    // Loads the listed sound of `row`; rows outside the list do nothing.
    void loadRow (int row);
    // Selects and loads the sound `delta` rows on (clamped); false when the list is empty.
    bool step (int delta);
    // Saves the current state as a new user preset under the name field's text and the save type.
    void saveNow();
    // Relabels the macro knobs and marks the ones the sound routes nothing to.
    void refreshMacros();

    void restartPhrase();
    void stopPhrase();
    bool isPhrasePlaying() const noexcept { return phrasePlaying; }

    void cancelInteraction() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // A word of a row that is picked by a press: the sort words and the type words.
    class WordRow : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit WordRow (juce::StringArray words);
        juce::Rectangle<float> cell (int index, float scale) const;
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        int wordAt (float x) const;

        juce::StringArray words;
        int selected = 0, hovered = -1;
        std::function<void (int)> onPick;

    private:
        std::vector<float> widths (float scale) const;
        float gap (float scale) const;
    };

    // A clickable word: the phrase word and the Save word.
    class ActionWord : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit ActionWord (const juce::String& text);
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        juce::String text;
        std::function<void()> onClick;
        bool hovered = false, lit = false;
    };

    // The shelf column: shelves, types and groups, with counts and the notice under them.
    class Shelves : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        struct Item
        {
            int kind = -1; // -1 heading, 0 shelf, 1 type, 2 group
            juce::String key, label;
        };
        explicit Shelves (LibraryView& view);
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        // The item under a point of the column, or -1.
        int itemAt (juce::Point<float> point) const;
        juce::Rectangle<float> itemRect (int index) const;

        LibraryView& view;
        std::vector<Item> items;
        int hovered = -1;
    };

    // The character tags, laid out in reading order.
    class TagWords : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        explicit TagWords (LibraryView& view);
        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void layOut();
        int wordAt (juce::Point<float> point) const;

        LibraryView& view;
        std::vector<juce::Rectangle<float>> rects;
        int hovered = -1;
    };

    // The sound list: keys that move the selection load what they select.
    class AuditionListBox : public juce::ListBox
    {
    public:
        AuditionListBox();
        bool keyPressed (const juce::KeyPress&) override;
        std::function<void()> onNavigate;
    };

    class Model : public juce::ListBoxModel
    {
    public:
        explicit Model (LibraryView* view);
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int row) override;
        juce::String getTooltipForRow (int row) override;

        LibraryView* view;
    };

    struct PhraseEvent
    {
        int note;
        double start, length; // beats at 100 beats per minute
        float velocity;
    };
    // The audition line for a type: matched exactly against the six named tables, else the Lead table.
    static std::vector<PhraseEvent> phraseFor (const juce::String& type);

    // Toggles the favourite of the listed sound in `row` and writes the file; a failed write takes the star
    // back and says so on the status line.
    void toggleFavourite (int row);
    void styleField (juce::TextEditor& field, const juce::String& hint);
    juce::Rectangle<int> local (juce::Rectangle<int> design) const;
    Counts counts() const;

    VeskAudioProcessor& processor;
    Library library;
    const Catalog* catalogue = nullptr; // the embedded one when null; tests give their own pack table
    LibraryIndex libraryIndex;          // of library.sounds, built again after every refresh
    std::vector<int> rows;
    Filter filter;
    int saveType = 0;
    juce::String notice, status;
    bool statusIsError = false;
    bool openedBefore = false;
    float scale = 1.0f;

    // The phrase clock: milliseconds of a steady counter; tests put their own in its place.
    std::function<double()> phraseClock;
    std::vector<PhraseEvent> phraseEvents;
    std::vector<int> phraseStates; // 0 waiting, 1 sounding, 2 done
    double phraseStart = 0.0;
    bool phrasePlaying = false;

    Shelves shelves { *this };
    juce::TextEditor searchField;
    WordRow sortWords { { "Best", juce::String::fromUTF8 ("A\xe2\x80\x93Z"), "Pack" } };
    TagWords tagWords { *this };
    Model model { this };
    AuditionListBox list;
    juce::TextEditor nameField;
    WordRow typeWords { types() };
    ActionWord saveWord { "Save" };
    ActionWord phraseWord { "Play a phrase" };
    glass::LensView lens;
    frame::MacroRow macroRow;
    // The view's four macro knobs (owned below): the editor's warm state lights them with the window.
    std::array<obj::KnobA*, 4> macroKnobs {};
    std::array<bool, 4> macroRouted { true, true, true, true };

private:
    obj::KnobA::Spec macroSpec (int macro);
    std::array<std::unique_ptr<obj::KnobA>, 4> ownedMacroKnobs;

    // The answer of current() for one state of the patch properties and the sounds: every list row asks.
    struct CurrentAnswer
    {
        juce::String name, pack;
        bool isUser = false;
        int generation = -1;
        const Sound* sound = nullptr;
    };
    mutable CurrentAnswer currentAnswer;
    int generation = 0; // counts the refreshes of the library

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryView)
    JUCE_DECLARE_NON_COPYABLE (LibraryView)
};
} // namespace vesk::ui::library
