// Every piece of art the editor asks for, on every page, view, panel and overlay at 1280 wide, is in the art set
// the build ships; and with no art folder at all every one of those pictures is still drawn, with placeholders.
#include "anneal/Genome.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/Store.h"
#include "ui/controls/WordTabs.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/KnobBodySprite.h"
#include "ui/editor/Type.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <set>

namespace vesk::test::completeness
{
namespace
{
juce::File shippedArtFolder() { return juce::File (VESK_ART_VST3_DIR); }

juce::MemoryBlock readFrom (const juce::File& dir, const juce::String& name)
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

void selectWord (vesk::ui::obj::WordTabs& tabs, int index)
{
    for (int i = 0; i < tabs.words.size(); ++i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    for (int i = 0; i < index; ++i)
        tabs.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_EQ (tabs.getSelected(), index);
}

void setChoice (VeskAudioProcessor& processor, const juce::String& id, int index)
{
    auto* parameter = processor.parameterTree.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

juce::File writeTarget (const juce::File& folder)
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
// library overlay and the sound-matching panel in each of its states. A chord is held so that keys, lights and
// meters are lit.
class Tour
{
public:
    using Areas = std::vector<juce::Rectangle<int>>;
    // The header, the body and the key band, each of which carries drawn parts on every page.
    static Areas windowAreas() { return { { 0, 0, 1280, 96 }, { 0, 96, 1280, 624 }, { 0, 720, 1280, 140 } }; }

    explicit Tour (std::function<void (const juce::String& where, const juce::Image&, const Areas&)> seeIn)
        : see (std::move (seeIn))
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
        ed.setPage (1);
        for (int v = 0; v < 2; ++v)
        {
            ed.voicePage.setView (v);
            shoot ("Voice view " + juce::String (v));
        }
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
        ed.setPage (4);
        for (int v = 0; v < 3; ++v)
        {
            ed.drivePage.setView (v);
            shoot ("Drive view " + juce::String (v));
        }
        ed.setPage (5);
        for (int panel = 0; panel < 9; ++panel)
        {
            ed.effectsPage.show (panel);
            shoot ("Effects panel " + juce::String (panel));
        }
        ed.setPage (6);
        for (int v = 0; v < 3; ++v)
        {
            ed.outputPage.setView (v);
            shoot ("Output view " + juce::String (v));
        }
        ed.setPage (7);
        for (int v = 0; v < 3; ++v)
        {
            ed.motionPage.setView (v);
            shoot ("Motion view " + juce::String (v));
        }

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
        panel.startSearch();
        panel.searchEngine().progress.store (0.5f);
        shoot ("Sound matching, searching", overlay (panel));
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

        rig.processor().keyboardState.allNotesOff (1);
        settle();
    }

    int pictures = 0;

private:
    // The sound-matching panel dims the whole window under its card.
    static Areas overlay (const vesk::ui::AnnealPanel& panel) { return { panel.cardBounds(), { 0, 0, 1280, 860 } }; }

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
        juce::Image picture (juce::Image::ARGB, 1280, 860, true);
        {
            juce::Graphics g (picture);
            rig.ed().paintEntireComponent (g, true);
        }
        ++pictures;
        see (where, picture, drawnAreas);
    }

    vesk::test::EditorRig rig;
    std::function<void (const juce::String&, const juce::Image&, const Areas&)> see;
};

// The share of the picture's pixels that differ clearly from its most common colour.
double drawnShare (const juce::Image& picture, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            ++counts[pixels.getPixelColour (x, y).getARGB()];
    const auto common = juce::Colour (
        std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; })->first);
    int differing = 0, total = 0;
    for (const auto& [argb, count] : counts)
    {
        const juce::Colour c (argb);
        const auto distance = std::abs (c.getRed() - common.getRed()) + std::abs (c.getGreen() - common.getGreen()) +
                              std::abs (c.getBlue() - common.getBlue());
        if (distance > 24)
            differing += count;
        total += count;
    }
    return (double) differing / (double) total;
}

void savePicture (const juce::String& name, const juce::Image& picture)
{
    if (const auto* dir = std::getenv ("VESK_TEST_PICTURES"))
    {
        const auto file = juce::File (juce::String::fromUTF8 (dir)).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (picture, out);
    }
}
} // namespace

TEST (ArtCompleteness, EveryPieceTheEditorAsksForIsInTheShippedArt)
{
    if (! VESK_ART_IS_GENERATED)
        GTEST_SKIP() << "the build ships another art folder (VESK_ART_DIR)";
    ASSERT_TRUE (shippedArtFolder().getChildFile ("contracts.json").existsAsFile());
    ArtInPlace art (true);
    Requests requests;
    Tour tour (
        [&] (const juce::String& where, const juce::Image& picture, const Tour::Areas&)
        {
            requests.pictureTaken (where);
            savePicture ("complete-" + where.replace (" ", "-").removeCharacters (","), picture);
        });
    tour.run();
    requests.pictureTaken ("the end of the tour");
    vesk::ui::art::Store::setRequestObserver (nullptr);

    auto& store = *vesk::ui::art::Store::getInstance();
    int found = 0;
    for (const auto& [name, where] : requests.firstAskedIn)
    {
        if (store.has (name))
            ++found;
        else
            ADD_FAILURE() << "no art for \"" << name << "\", first asked for in the picture: " << where;
    }
    // The look-and-feel's slider body is read by its file name, outside the store.
    const bool bodyAsked = vesk::obj::knobBodySprites().masterTried();
    if (bodyAsked)
    {
        EXPECT_TRUE (shippedArtFolder().getChildFile ("knob_body.png").existsAsFile());
    }
    std::cout << "[ art      ] " << tour.pictures << " pictures; " << requests.firstAskedIn.size()
              << " distinct pieces asked for, " << found << " found in the shipped art"
              << (bodyAsked ? " (and knob_body.png, read by name, present)" : "") << std::endl;
    EXPECT_GT (tour.pictures, 60);
    EXPECT_GT (requests.firstAskedIn.size(), 100u);
}

TEST (ArtCompleteness, EveryPictureIsDrawnWithNoArtFolder)
{
    ArtInPlace art (false);
    Requests requests;
    int blank = 0;
    Tour tour (
        [&] (const juce::String& where, const juce::Image& picture, const Tour::Areas& areas)
        {
            requests.pictureTaken (where);
            savePicture ("no-art-" + where.replace (" ", "-").removeCharacters (","), picture);
            // Every area that carries drawn parts shows them, not one flat fill.
            for (const auto& area : areas)
            {
                const auto share = drawnShare (picture, area);
                if (share < 0.02)
                {
                    ++blank;
                    ADD_FAILURE() << where << ": area " << area.toString() << " is nearly blank (" << share * 100.0
                                  << "% drawn)";
                }
            }
        });
    tour.run();
    requests.pictureTaken ("the end of the tour");
    std::cout << "[ no art   ] " << tour.pictures << " pictures drawn with placeholders; "
              << requests.firstAskedIn.size() << " distinct pieces asked for, none found" << std::endl;
    EXPECT_EQ (blank, 0);
    EXPECT_GT (tour.pictures, 60);
}
} // namespace vesk::test::completeness
