// The library's save row and macro knobs: every refusal, never overwriting, what a save leaves behind, and the
// knobs following names and routes.
#include "LibraryTestSupport.h"
#include "support/FakeWindow.h"

using namespace vesk::test;

namespace
{
const juce::String badName = "Use a name of up to 80 characters without file-path characters.";
}

TEST (LibrarySave, RefusalsKeepTheNameAndChangeNothing)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    const auto shelf = view.filter.shelf;
    const auto rows = view.rows;
    const struct
    {
        juce::String name;
        juce::String status;
    } cases[] = { { "", "Enter a patch name." },
                  { "   ", "Enter a patch name." },
                  { "Lead/Two", badName },
                  { "Lead: Two", badName },
                  { "Tab\there", badName },
                  { "..", badName },
                  { juce::String::repeatedString ("x", 81), badName },
                  { "Mine 00", "A user patch already has this name. Choose another name." },
                  { "MINE 00", "A user patch already has this name. Choose another name." } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        view.nameField.setText (c.name, juce::dontSendNotification);
        view.saveNow();
        EXPECT_EQ (view.status, c.status);
        EXPECT_TRUE (view.statusIsError);
        EXPECT_EQ (view.nameField.getText(), c.name);
        EXPECT_EQ (view.filter.shelf, shelf);
        EXPECT_EQ (view.rows, rows);
        EXPECT_EQ (rig.loads, 0);
    }
    EXPECT_EQ (rig.home.presets().getNumberOfChildFiles (juce::File::findFiles), 3);

    // With no folder to write into, the store's own sentence reaches the status line.
    ASSERT_TRUE (rig.home.presets().deleteRecursively());
    TempHome::write (rig.home.presets(), "a file where the folder should be");
    view.nameField.setText ("Fresh", juce::dontSendNotification);
    view.saveNow();
    EXPECT_EQ (view.status, "The user preset folder is not writable.");
    EXPECT_TRUE (view.statusIsError);
    EXPECT_EQ (view.nameField.getText(), "Fresh");
}

TEST (LibrarySave, ASaveListsTheNewSoundAndLoadsBackTheSame)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();

    // Loading a Keys sound sets the type words to Keys; picking Pad files the new sound as a Pad.
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    rig.clickRow (rig.rowOf ("Chord Stack"));
    EXPECT_EQ (vesk::ui::library::types()[view.typeWords.selected], "Keys");
    auto& typeWords = view.typeWords;
    typeWords.mouseDown (mouseAt (typeWords, typeWords.cell (3, view.scale).getCentre()));
    EXPECT_EQ (view.saveType, 3);

    vesk::test::setParameter (rig.processor(), "flt1Cutoff", 1234.0f);
    search (view, "chord");
    view.filter.pickedTags = { "Chord Glide" };
    const auto loads = rig.loads;
    const auto name = juce::String::repeatedString ("y", 80);
    view.nameField.setText (name, juce::dontSendNotification);
    view.saveNow();
    EXPECT_EQ (view.status, "Saved under Your sounds.");
    EXPECT_FALSE (view.statusIsError);
    EXPECT_EQ (rig.loads, loads + 1);
    EXPECT_TRUE (view.nameField.getText().isEmpty());
    EXPECT_TRUE (view.searchField.getText().isEmpty());
    EXPECT_TRUE (view.filter.pickedTags.isEmpty());
    EXPECT_TRUE (view.filter.type.isEmpty());
    EXPECT_EQ (view.filter.group, "Your sounds");
    EXPECT_EQ (view.filter.shelf, Filter::allShelf);
    EXPECT_EQ (rig.patchName(), name);
    const auto row = view.list.getSelectedRow();
    ASSERT_GE (row, 0);
    EXPECT_EQ (&rig.soundAt (row), view.current());
    EXPECT_EQ (rig.soundAt (row).kind, Sound::userKind);
    EXPECT_EQ (rig.soundAt (row).type, "Pad");

    // A second save of the name is refused and leaves the first file; the list stays on the first copy.
    const auto file = rig.home.presets().getChildFile (name + ".veskpreset");
    const auto saved = file.loadFileAsString();
    view.nameField.setText (name, juce::dontSendNotification);
    vesk::test::setParameter (rig.processor(), "flt1Cutoff", 300.0f);
    view.saveNow();
    EXPECT_EQ (view.status, "A user patch already has this name. Choose another name.");
    EXPECT_EQ (file.loadFileAsString(), saved);
    EXPECT_EQ (view.list.getSelectedRow(), row);

    // The saved file loads back to the sound that was saved.
    rig.clickRow (rig.rowOf ("Init"));
    rig.clickRow (rig.rowOf (name));
    EXPECT_NEAR (plainValue (rig.processor(), "flt1Cutoff"), 1234.0f, 0.5f);
    EXPECT_EQ (rig.patchName(), name);
}

// A save empties both fields for good: undo in either brings back nothing, even in a search box that was already
// empty, as the user typed it and took it back. Keys and clicks go through the window, as the system sends them.
TEST (LibrarySave, ASaveLeavesNothingToUndoInTheFields)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    vesk::test::FakeWindow window (rig.frameRig.frame);
    const auto type = [&window] (juce::TextEditor& field, const juce::String& text)
    {
        field.grabKeyboardFocus();
        for (auto c : text)
            window.press (juce::KeyPress ((int) c, {}, c));
    };
    const juce::KeyPress backspace (juce::KeyPress::backspaceKey);
    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);

    // The search typed, left, and taken back later: two steps of its history.
    type (view.searchField, "pad");
    type (view.nameField, "Kept Pad");
    view.searchField.grabKeyboardFocus();
    for (int i = 0; i < 3; ++i)
        window.press (backspace);
    ASSERT_TRUE (view.searchField.getText().isEmpty());
    window.click (view.saveWord, view.saveWord.getLocalBounds().getCentre().toFloat());
    ASSERT_EQ (view.status, "Saved under Your sounds.");

    for (auto* field : { &view.searchField, &view.nameField })
    {
        SCOPED_TRACE (field == &view.searchField ? "search" : "name");
        field->grabKeyboardFocus();
        for (int i = 0; i < 2; ++i)
        {
            window.press (undo);
            EXPECT_EQ (field->getText(), juce::String());
        }
    }
}

TEST (LibrarySave, MacroKnobsFollowNamesAndRoutes)
{
    LibraryRig rig;
    auto& view = *rig.view;
    view.open();
    view.filter.shelf = Filter::allShelf;
    view.rebuild (false);
    rig.clickRow (rig.rowOf ("Init"));
    for (auto& knob : view.macroKnobs)
    {
        EXPECT_TRUE (knob->dimmed);
        EXPECT_EQ (knob->spec.format (0.5f).text(), "Not assigned");
    }

    rig.processor().setModRoute (0, "macro2", "flt1Cutoff", 0.0f, false);
    rig.processor().parameterTree.state.setProperty ("macroName2", "Bite", nullptr);
    view.refreshMacros();
    EXPECT_TRUE (view.macroKnobs[0]->dimmed);
    EXPECT_FALSE (view.macroKnobs[1]->dimmed);
    EXPECT_EQ (view.macroKnobs[1]->spec.label, "Bite");
    EXPECT_EQ (view.macroKnobs[1]->spec.format (0.5f).text(), vesk::ui::format::pct (0.5f).text());
    EXPECT_EQ (view.macroKnobs[1]->getBounds(), view.local ({ 858 + 100, 498, 96, 106 }));
}
