// A tour of everything the editor shows at 1280 wide — every page, view, panel and overlay — on a real processor
// with a chord held, and the art the process's store reads (the shipped folder or none).
#pragma once

#include "anneal/Genome.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/Store.h"
#include "ui/controls/WordTabs.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/Type.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vesk::test::tour
{
inline juce::File shippedArtFolder() { return juce::File (VESK_ART_VST3_DIR); }

inline juce::MemoryBlock readFrom (const juce::File& dir, const juce::String& name)
{
    juce::MemoryBlock bytes;
    dir.getChildFile (name).loadFileAsData (bytes);
    return bytes;
}

// The process's store and typefaces read the shipped folder, or nothing at all, for as long as this lives.
struct ArtInPlace
{
    explicit ArtInPlace (bool withArt)
    {
        using namespace vesk::ui;
        const auto dir = shippedArtFolder();
        if (withArt)
        {
            art::Store::replaceInstance (std::make_unique<art::Store> (art::ArtFiles {
                art::detail::listArtFiles (dir), [dir] (const juce::String& name) { return readFrom (dir, name); } }));
            type::Faces::replaceInstance (std::make_unique<type::Faces> (
                [dir] (const char* name) { return readFrom (dir, juce::String::fromUTF8 (name)); }));
        }
        else
        {
            art::Store::replaceInstance (std::make_unique<art::Store> (art::ArtFiles {}));
            type::Faces::replaceInstance (
                std::make_unique<type::Faces> ([] (const char*) { return juce::MemoryBlock(); }));
        }
    }

    ~ArtInPlace()
    {
        vesk::ui::art::Store::replaceInstance (nullptr);
        vesk::ui::type::Faces::replaceInstance (nullptr);
    }
};

// Every name asked of any store, and the picture for which it was first asked (while the window was moved into
// that picture's state or painted).
struct Requests
{
    Requests()
    {
        vesk::ui::art::Store::setRequestObserver ([this] (const juce::String& name) { pending.insert (name); });
    }
    ~Requests() { vesk::ui::art::Store::setRequestObserver (nullptr); }

    void pictureTaken (const juce::String& where)
    {
        for (const auto& name : pending)
            firstAskedIn.emplace (name, where);
        pending.clear();
    }

    std::set<juce::String> pending;
    std::map<juce::String, juce::String> firstAskedIn;
};

inline void selectWord (vesk::ui::obj::WordTabs& tabs, int index)
{
    for (int i = 0; i < tabs.words.size(); ++i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    for (int i = 0; i < index; ++i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (tabs.getSelected(), index);
}

inline void setChoice (VeskAudioProcessor& processor, const juce::String& id, int index)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

inline juce::File writeTarget (const juce::File& folder)
{
    const double rate = 48000.0;
    juce::AudioBuffer<float> audio (1, 72000);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i,
                         0.5f * std::sin ((float) i * juce::MathConstants<float>::twoPi * 220.0f / (float) rate) *
                             std::exp (-(float) i / 30000.0f));
    const auto file = folder.getChildFile ("target.wav");
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    if (writer != nullptr)
    {
        stream.release(); // the writer owns it now
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return file;
}

// Everything shown, painted at 1280 × 860 as the window paints it: every page, each of its views (the
// oscillators and engines of the Source page, both filters and every model), the lens window beside them, the
// library overlay, the sound-matching panel in each of its states and the shortcut sheet. A chord is held so that keys,
// lights and meters are lit.
class Tour
{
public:
    using Areas = std::vector<juce::Rectangle<int>>;
    // The header, the body and the key band, each of which carries drawn parts on every page.
    static Areas windowAreas() { return { { 0, 0, 1280, 96 }, { 0, 96, 1280, 624 }, { 0, 720, 1280, 140 } }; }

    using See = std::function<void (const juce::String& where, const juce::Image&, const Areas&)>;
    // Paints the window as it stands into a picture; by default at scale 1, as the window paints it.
    using Paint = std::function<juce::Image (const juce::String& where, VeskAudioProcessorEditor&)>;

    // A search held by a failed step is let go before the rig stops it.
    ~Tour() { searchRelease.signal(); }

    explicit Tour (See seeIn, Paint paintIn = {})
        : see (std::move (seeIn))
        , paint (std::move (paintIn))
    {
    }

    void run()
    {
        auto& ed = rig.ed();
        ASSERT_EQ (ed.getWidth(), 1280);
        for (int note : { 57, 60, 64, 67 })
            rig.processor().keyboardState.noteOn (1, note, 0.85f);
        settle();

        ed.setPage (0);
        shoot ("Play");
        shootEach (1, 2, "Voice view ", [&] (int v) { ed.voicePage.setView (v); });
        ed.setPage (2);
        for (int osc = 0; osc < 3; ++osc)
        {
            selectWord (ed.sourcePage.oscTabs, osc);
            for (int engine = 0; engine < 3; ++engine)
            {
                setChoice (rig.processor(), "osc" + juce::String (osc + 1) + "Engine", engine);
                for (int v = 0; v < 3; ++v)
                {
                    selectWord (ed.sourcePage.viewTabs, v);
                    shoot ("Source osc " + juce::String (osc + 1) + " engine " + juce::String (engine) + " view " +
                           juce::String (v));
                }
            }
        }
        ed.setPage (3);
        for (int f = 0; f < 2; ++f)
        {
            selectWord (ed.filterPage.tabs, f);
            for (int model = 0; model < 5; ++model)
            {
                setChoice (rig.processor(), "flt" + juce::String (f + 1) + "Model", model);
                shoot ("Filter " + juce::String (f + 1) + " model " + juce::String (model));
            }
        }
        shootEach (4, 3, "Drive view ", [&] (int v) { ed.drivePage.setView (v); });
        shootEach (5, 9, "Effects panel ", [&] (int panel) { ed.effectsPage.show (panel); });
        shootEach (6, 3, "Output view ", [&] (int v) { ed.outputPage.setView (v); });
        shootEach (7, 3, "Motion view ", [&] (int v) { ed.motionPage.setView (v); });

        ed.openBrowser();
        ASSERT_TRUE (ed.libraryShowing());
        shoot ("Library");
        ed.closeLibrary();

        ed.openAnneal();
        auto& panel = ed.annealPanel;
        ASSERT_TRUE (panel.isVisible());
        shoot ("Sound matching, empty", overlay (panel));
        panel.loadTarget (writeTarget (rig.home.root));
        ASSERT_FALSE (panel.isStatusError()) << panel.statusText();
        shoot ("Sound matching, target", overlay (panel));
        // The search is held at its first block, before any generation ends, so that no worker writes the progress
        // while it is painted (afterwards every block passes).
        panel.searchEngine().afterBlock = [this] (int, int)
        {
            searchHeld.signal();
            searchRelease.wait (-1);
        };
        panel.startSearch();
        ASSERT_TRUE (searchHeld.wait (60000));
        panel.searchEngine().progress.store (0.5f);
        shoot ("Sound matching, searching", overlay (panel));
        searchRelease.signal();
        // The search as if it had ended: its thread stopped, four candidates published.
        auto& engine = panel.searchEngine();
        engine.stop();
        std::vector<vesk::anneal::Genome> population;
        for (float cost : { 0.05f, 0.1f, 0.25f, 0.6f })
            population.push_back ({ std::vector<float> (vesk::anneal::geneIds().size(), cost), cost });
        engine.finish (population);
        panel.timerCallback();
        ASSERT_TRUE (panel.isShowingResults());
        shoot ("Sound matching, results", overlay (panel));
        panel.setError ("Could not read that audio file.");
        shoot ("Sound matching, error", overlay (panel));
        panel.setVisible (false);

        ed.showShortcutSheet();
        ASSERT_TRUE (ed.shortcutSheetShowing());
        shoot ("Shortcut sheet");
        ed.shortcutSheet->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_FALSE (ed.shortcutSheetShowing());

        rig.processor().keyboardState.allNotesOff (1);
        settle();
    }

    int pictures = 0;

private:
    // The sound-matching panel dims the whole window under its card.
    static Areas overlay (const vesk::ui::AnnealPanel& panel) { return { panel.cardBounds(), { 0, 0, 1280, 860 } }; }

    // Each of a page's views (or panels) in turn, named by their number.
    template <typename Show> void shootEach (int page, int count, const juce::String& name, Show&& show)
    {
        rig.ed().setPage (page);
        for (int i = 0; i < count; ++i)
        {
            show (i);
            shoot (name + juce::String (i));
        }
    }

    // A few blocks of sound and frames of the clock, so that voices, meters and lights have moved.
    void settle()
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 4; ++i)
        {
            midi.clear();
            rig.processor().processBlock (rig.harness.buffer, midi);
            rig.ed().timerCallback();
            rig.ed().tickFrame (16.7f);
        }
    }

    void shoot (const juce::String& where, const Areas& drawnAreas = windowAreas())
    {
        settle();
        auto picture = paint ? paint (where, rig.ed()) : juce::Image (juce::Image::ARGB, 1280, 860, true);
        if (! paint)
        {
            juce::Graphics g (picture);
            rig.ed().paintEntireComponent (g, true);
        }
        ++pictures;
        see (where, picture, drawnAreas);
    }

    // Before the rig: the search's workers wait on these until the rig's end joins them.
    juce::WaitableEvent searchHeld, searchRelease { true };
    vesk::test::EditorRig rig;
    See see;
    Paint paint;
};

} // namespace vesk::test::tour
