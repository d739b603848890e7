// State blobs from a host that made the framework's XML reader hang or read past the text, and the
// characters XML cannot hold, which the framework's writer writes as references and a restore gives back.
#include "StateDocumentTestSupport.h"

#include <gtest/gtest.h>

using namespace vesk::test;

TEST (StateDocumentHostile, BlobsThatHungOrOverReadTheReaderChangeNothing)
{
    VeskAudioProcessor processor;
    processor.parameterTree.state.setProperty ("patchName", "Current", nullptr);
    processor.liveSlotIsA = false;
    const auto before = processor.parameterTree.copyState().createCopy();
    for (const char* text : { "<K><S><%<?\?>r", "<K><S><%&#x", "\xef\xbb\xbf", "<VESK><K><S><%<?\?>r</VESK>" })
    {
        SCOPED_TRACE (text);
        restore (processor, wrapText (juce::String (juce::CharPointer_UTF8 (text))));
        EXPECT_TRUE (processor.parameterTree.copyState().isEquivalentTo (before));
        EXPECT_FALSE (processor.liveSlotIsA);
    }
}

TEST (StateDocumentHostile, ControlCharactersSaveAndRestoreAsThemselves)
{
    // An old scale file may end in the end-of-file mark 0x1A; names may hold any control character.
    const auto control = juce::String::charToString (0x1b) + "[1m" + juce::String::charToString (0x01);
    const auto scale = juce::String ("A scale\n2\n350.0\n2/1\n") + juce::String::charToString (0x1a);
    VeskAudioProcessor source;
    source.parameterTree.state.setProperty ("macroName1", "Macro" + control, nullptr);
    source.parameterTree.state.setProperty ("patchName", control, nullptr);
    juce::String error;
    ASSERT_TRUE (source.engine.tuning.setLocal (scale, "eof" + control + ".scl", {}, {}, error)) << error;
    const auto block = save (source);

    VeskAudioProcessor restored;
    restore (restored, block);
    EXPECT_EQ (restored.parameterTree.state["macroName1"].toString(), "Macro" + control);
    EXPECT_EQ (restored.parameterTree.state["patchName"].toString(), control);
    EXPECT_EQ (restored.engine.tuning.local().sclText, scale);
    EXPECT_EQ (restored.engine.tuning.local().sclName, "eof" + control + ".scl");
    EXPECT_TRUE (sameState (restored, source));
}
