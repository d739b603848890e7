// What the library view's tests share: a temporary home holding user presets and an expansion pack, the view
// inside a real window frame as the editor shows it, presses on its parts, and the sound of a state.
#pragma once

#include "presets/PresetStore.h"
#include "presets/TempHome.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/frame/FrameTestSupport.h"
#include "ui/library/LibraryView.h"

#include <gtest/gtest.h>

namespace vesk::test
{
using vesk::ui::library::Filter;
using vesk::ui::library::LibraryView;
using vesk::ui::library::Sound;

// Pack "t.pack" ("Test Pack" 1.0): sounds whose tags tell whole tags from parts of longer ones.
inline juce::String testPack()
{
    return packText ("t.pack", "Test Pack", "1.0",
                     "<VESKPRESET presetName=\"Slide Lead\" presetType=\"Lead\" presetTags=\"Glide, Dark\">"
                     "<P id=\"flt1Cutoff\" v=\"900\"/></VESKPRESET>\n"
                     "<VESKPRESET presetName=\"Chord Stack\" presetType=\"Keys\" presetTags=\"Chord Glide\"/>\n"
                     "<VESKPRESET presetName=\"Bright Glide\" presetType=\"Pluck\" presetTags=\"Glide, Bright\"/>\n"
                     "<VESKPRESET presetName=\"Night Pad\" presetType=\"Pad\" presetTags=\"Dark\" "
                     "presetDesc=\"A slow dark pad\"/>");
}

inline juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, int mods = 0, int clicks = 1)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                             juce::ModifierKeys (mods | juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, juce::Time (1000), at,
                             juce::Time (1000), clicks, false);
}

// The home, the frame and the view, shown over the body as the editor's openBrowser shows it.
struct LibraryRig
{
    explicit LibraryRig (int userPresets = 3, int width = 1280)
        : frameRig (width)
    {
        TempHome::write (home.expansions().getChildFile ("test.xml"), testPack());
        VeskAudioProcessor maker;
        for (int i = 0; i < userPresets; ++i)
        {
            const auto type = vesk::ui::library::types()[i % 7];
            EXPECT_TRUE (
                vesk::ui::PresetStore::save (maker, "Mine " + juce::String (i).paddedLeft ('0', 2), type).wasOk());
        }
        view = std::make_unique<LibraryView> (frameRig.processor);
        view->onSoundLoaded = [this] { ++loads; };
        view->onCloseRequest = [this] { ++closes; };
        frameRig.frame.overlay = view.get();
        frameRig.frame.addChildComponent (*view);
        frameRig.frame.overlayShown = true;
        view->setVisible (true);
        frameRig.frame.placeSlots();
    }

    ~LibraryRig() { frameRig.frame.overlay = nullptr; }

    VeskAudioProcessor& processor() { return frameRig.processor; }
    juce::String patchName() { return processor().parameterTree.state.getProperty ("patchName", "Init").toString(); }
    juce::String patchPack() { return processor().parameterTree.state.getProperty ("patchPack", {}).toString(); }

    // The listed row of the first sound with this name, or -1.
    int rowOf (const juce::String& name, int kind = -1) const
    {
        for (size_t r = 0; r < view->rows.size(); ++r)
        {
            const auto& sound = view->library.sounds[(size_t) view->rows[r]];
            if (sound.name == name && (kind < 0 || sound.kind == kind))
                return (int) r;
        }
        return -1;
    }
    const Sound& soundAt (int row) const { return view->library.sounds[(size_t) view->rows[(size_t) row]]; }
    juce::StringArray listedNames() const
    {
        juce::StringArray names;
        for (const auto index : view->rows)
            names.add (view->library.sounds[(size_t) index].name);
        return names;
    }

    // A click on a row of the list, at x in the row (the star zone is below 30).
    void clickRow (int row, float x = 100.0f, int clicks = 1)
    {
        auto& list = view->list;
        const auto y = (float) (row * list.getRowHeight() + list.getRowHeight() / 2);
        const auto event = mouseAt (list, { x, y }, 0, clicks);
        if (clicks == 2)
            view->model.listBoxItemDoubleClicked (row, event);
        else
            view->model.listBoxItemClicked (row, event);
    }

    TempHome home;
    FrameRig frameRig;
    std::unique_ptr<LibraryView> view;
    int loads = 0, closes = 0;
};

// Types into the search field as a user would; the field's own change message would come later, from the loop.
inline void search (LibraryView& view, const juce::String& text)
{
    view.searchField.setText (text, false);
    view.searchField.onTextChange();
}

inline float plainValue (VeskAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.parameterTree.getParameter (id);
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValue());
}

// The state a processor holds as a state file the render tool reads.
inline juce::File writeState (VeskAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    EXPECT_NE (xml, nullptr);
    if (xml != nullptr)
        xml->writeTo (file);
    return file;
}
} // namespace vesk::test
