// The editor in a real window shows what its whole paint into a picture shows. A window paints differently from a
// picture: the X11 peer keeps one image for the union of the dirty rectangles, clears them to transparent black,
// paints with its origin at the union's corner through those rectangles alone, and the editor sits at an offset in a
// host's window. The window here follows the editor through every page, view and overlay, repainting only what the
// editor asked to have repainted, as a real window does; at the first picture of each kind it is also painted part by
// part and in scattered rectangles, at display scale 1 and 2, on RGB and ARGB images, at other offsets. Each time the
// window must show the in-memory paint but for rounding, and with every paint shortcut taken the passes must give
// exactly the pixels of the framework's own drawing.
#include "toolkit/PaintShortcuts.h"
#include "ui/editor/EditorTour.h"

#include "support/FakeWindow.h"
#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <random>

namespace vesk::test::window
{
namespace
{
// Stands for the window around the editor: the Standalone's title bar and frame, or none (a plug-in's editor is the
// whole of its own window). It sits on the desktop through a stand-in peer that collects what is to be repainted.
class HostWindow : public juce::Component
{
public:
    HostWindow (juce::Component& editorToHold, juce::Point<int> at)
        : editor (editorToHold)
    {
        setOpaque (true);
        place (at);
        addAndMakeVisible (editor);
        setVisible (true);
        addToDesktop (0);
        dynamic_cast<FakePeer&> (*getPeer()).onRepaint = [this] (juce::Rectangle<int> r) { pending.add (r); };
    }
    ~HostWindow() override
    {
        removeFromDesktop();
        removeAllChildren();
    }

    // Puts the editor at `at` and fits the window around it, as the Standalone's window does.
    void place (juce::Point<int> at)
    {
        editor.setTopLeftPosition (at);
        setSize (editor.getWidth() + 2 * at.x, editor.getHeight() + at.y + at.x);
    }
    void childBoundsChanged (juce::Component*) override
    {
        const auto at = editor.getPosition();
        setSize (editor.getWidth() + 2 * at.x, editor.getHeight() + at.y + at.x);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff24282e)); }
    juce::ComponentPeer* createNewPeer (int flags, void*) override { return new FakePeer (*this, flags); }

    juce::Component& editor;
    juce::RectangleList<int> pending; // asked to be repainted since the last pass
};

struct WindowSetup
{
    float scale;
    juce::Image::PixelFormat format;
    juce::Point<int> editorAt;
};

juce::String describe (const WindowSetup& s)
{
    return "scale " + juce::String (s.scale) + (s.format == juce::Image::ARGB ? ", ARGB" : ", RGB") + ", editor at " +
           s.editorAt.toString();
}

// Every part of the window that can repaint itself: each showing descendant of the editor.
void collectParts (juce::Component& c, std::vector<juce::Component*>& parts)
{
    for (auto* child : c.getChildren())
        if (child->isShowing() && ! child->getBounds().isEmpty())
        {
            parts.push_back (child);
            collectParts (*child, parts);
        }
}

// Every `stride`th part alone, then scattered rectangles.
std::vector<juce::RectangleList<int>> passesOver (HostWindow& host, unsigned seed, size_t stride, int scattered)
{
    std::vector<juce::RectangleList<int>> passes;
    std::vector<juce::Component*> parts;
    collectParts (host.editor, parts);
    for (size_t i = 0; i < parts.size(); i += stride)
        passes.emplace_back (host.getLocalArea (parts[i], parts[i]->getLocalBounds()));
    std::mt19937 random (seed);
    const auto within = [&random] (int limit) { return (int) (random() % (unsigned) std::max (1, limit)); };
    for (int i = 0; i < scattered; ++i)
    {
        juce::RectangleList<int> list;
        const int count = 1 + within (4);
        for (int r = 0; r < count; ++r)
            list.add (
                { within (host.getWidth() - 1), within (host.getHeight() - 1), 1 + within (300), 1 + within (200) });
        passes.push_back (list);
    }
    return passes;
}

struct Outcome
{
    int passes = 0;
    int wrongAgainstMemory = 0;    // passes whose shown pixels are more than rounding away from the whole paint
    int wrongAgainstFramework = 0; // passes whose pixels differ at all from the framework's own drawing
};

// Whether the editor's part of the window shows, within `area` (the window's coordinates), what `expected` shows
// but for rounding: nothing near black that the paint has drawn, no channel far off, less than a level on average.
void expectShows (const WindowPeerPaint& peer, const juce::Image& expected, juce::Rectangle<int> editorArea,
                  const juce::RectangleList<int>& area, const juce::String& what, Outcome& outcome)
{
    juce::RectangleList<int> shown (area);
    shown.clipTo (editorArea);
    for (const auto& r : shown)
    {
        const auto d = differenceBetween (
            peer.shown (r), expected.getClippedImage (
                                ((r - editorArea.getPosition()).toFloat() * peer.scale).getSmallestIntegerContainer()));
        if ((! d.roundingOnly() || d.largest > 64) && outcome.wrongAgainstMemory++ < 8)
            ADD_FAILURE() << what << ", at " << r.toString() << ": " << d;
    }
}

// Paints the passes with shortcuts on `peer`, comparing each with the in-memory paint, then on a fresh window
// without shortcuts, comparing the two pass by pass.
void checkPasses (HostWindow& host, WindowPeerPaint& peer, const std::vector<juce::RectangleList<int>>& passes,
                  Outcome& outcome)
{
    const auto expected = paintedInMemory (host.editor, peer.scale, juce::Image::RGB);
    std::vector<juce::Image> withShortcuts;
    for (const auto& pass : passes)
    {
        peer.paint (pass);
        ++outcome.passes;
        expectShows (peer, expected, host.editor.getBounds(), pass, "pass over " + pass.getBounds().toString(),
                     outcome);
        withShortcuts.push_back (peer.shown (pass.getBounds()).createCopy());
    }

    tessel2::paintShortcutsAllowed() = false;
    WindowPeerPaint framework (host, peer.scale, peer.format);
    framework.paintAll();
    for (size_t i = 0; i < passes.size(); ++i)
    {
        framework.paint (passes[i]);
        const auto d = differenceBetween (withShortcuts[i], framework.shown (passes[i].getBounds()));
        if (d.pixels > 0 && outcome.wrongAgainstFramework++ < 8)
            ADD_FAILURE() << "shortcuts against the framework, pass over " << passes[i].getBounds().toString() << ": "
                          << d;
    }
    tessel2::paintShortcutsAllowed() = true;
}

// The first picture of each page, view and overlay kind.
bool checked (const juce::String& where)
{
    for (const auto* name :
         { "Play", "Voice view", "Source osc 1 engine", "Filter 1 model", "Filter 2 model 2", "Drive view",
           "Effects panel", "Output view", "Motion view", "Library", "Sound matching, results", "Shortcut sheet" })
        if (where.startsWith (name))
            return true;
    return false;
}

// The first showing knob in the editor.
vesk::ui::obj::KnobA* firstKnob (juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* knob = dynamic_cast<vesk::ui::obj::KnobA*> (child))
            return knob;
        if (auto* inside = firstKnob (*child))
            return inside;
    }
    return nullptr;
}

// What a musician does between two frames, each followed by the window's repaint of what it asked for: the host
// moves a parameter, the pointer hovers over a knob and leaves, a value is typed into a knob's value line.
void interact (HostWindow& host, VeskAudioProcessorEditor& editor, bool withArt,
               const std::function<void (const juce::String&)>& follow)
{
    auto& processor = dynamic_cast<VeskAudioProcessor&> (editor.processor);
    auto* macro = processor.parameterTree.getParameter ("macro1");
    // Each step changes what the editor shows (a hover only lights a knob's art), so the window has something to
    // repaint.
    auto before = paintedInMemory (editor, 1.0f);
    const auto step = [&] (const juce::String& what, bool changes = true)
    {
        follow (what);
        const auto after = paintedInMemory (editor, 1.0f);
        if (changes)
        {
            EXPECT_GT (differenceBetween (after, before).pixels, 0) << what;
        }
        before = after;
    };
    macro->setValueNotifyingHost (0.5f);
    step ("Macro 1 moved by the host");
    auto* knob = firstKnob (editor);
    ASSERT_NE (knob, nullptr);
    auto* peer = host.getPeer();
    const auto mouse = [peer] (juce::Point<float> at)
    {
        static juce::int64 time = 1'000'000;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time += 10'000);
    };
    mouse (host.getLocalPoint (knob, knob->getLocalBounds().getCentre()).toFloat());
    step ("a knob hovered", withArt);
    mouse ({ -20.0f, -20.0f });
    step ("the pointer gone", withArt);
    ASSERT_NE (knob->valueText, nullptr);
    knob->valueText->beginEdit();
    step ("a knob's value line opened");
    knob->valueText->editor.setText ("25", false);
    step ("a value typed");
    knob->valueText->commitEdit();
    step ("a typed value taken");
    macro->setValueNotifyingHost (0.0f);
    step ("Macro 1 moved back by the host");
}

// A window that follows the tour (if any), and the others it is painted in at the checked pictures (every part
// alone in the first, a fifth of them in the others).
void tourInWindows (bool withArt, const std::optional<WindowSetup>& followed, const std::vector<WindowSetup>& others,
                    int scattered, int minimumPasses)
{
    tour::ArtInPlace art (withArt);
    std::unique_ptr<HostWindow> host;
    std::unique_ptr<WindowPeerPaint> peer;
    Outcome outcome;
    unsigned seed = 1;
    // Repaints what the editor asked for since the last pass and checks the whole editor, as a musician sees it.
    const auto follow = [&] (const juce::String& what)
    {
        if (! followed)
            return;
        SCOPED_TRACE (what + ", " + describe (*followed));
        if (! host->pending.isEmpty())
            peer->paint (std::exchange (host->pending, {}));
        expectShows (*peer, paintedInMemory (host->editor, followed->scale, juce::Image::RGB), host->editor.getBounds(),
                     juce::RectangleList<int> (host->getLocalBounds()), what, outcome);
    };
    tour::Tour walk ([] (const juce::String&, const juce::Image&, const tour::Tour::Areas&) {},
                     [&] (const juce::String& where, VeskAudioProcessorEditor& editor)
                     {
                         const auto home = followed ? followed->editorAt : others.front().editorAt;
                         if (host == nullptr)
                         {
                             host = std::make_unique<HostWindow> (editor, home);
                             if (followed)
                                 peer = std::make_unique<WindowPeerPaint> (*host, followed->scale, followed->format);
                             host->pending.clear();
                             if (peer != nullptr)
                                 peer->paintAll();
                         }
                         follow (where);
                         if (! checked (where))
                             return juce::Image();
                         if (followed)
                         {
                             SCOPED_TRACE (where + ", " + describe (*followed));
                             checkPasses (*host, *peer, passesOver (*host, seed++, 1, scattered), outcome);
                         }
                         for (const auto& setup : others)
                         {
                             SCOPED_TRACE (where + ", " + describe (setup));
                             host->place (setup.editorAt);
                             WindowPeerPaint other (*host, setup.scale, setup.format);
                             other.paintAll();
                             checkPasses (*host, other, passesOver (*host, seed++, 5, scattered), outcome);
                         }
                         host->place (home);
                         follow (where + ", back in its window");
                         if (where == "Play" && followed)
                         {
                             interact (*host, editor, withArt,
                                       [&] (const juce::String& what) { follow ("Play, " + what); });
                             for (const int width : { 1120, 1920, 1280 })
                             {
                                 editor.setSize (width, juce::roundToInt (width * 860.0 / 1280.0));
                                 follow ("Play, resized to " + juce::String (width) + " wide");
                             }
                         }
                         return juce::Image();
                     });
    walk.run();
    host.reset();
    std::cout << "[ window   ] " << outcome.passes << " passes" << std::endl;
    EXPECT_GT (outcome.passes, minimumPasses); // the case is not empty
    EXPECT_EQ (outcome.wrongAgainstMemory, 0);
    EXPECT_EQ (outcome.wrongAgainstFramework, 0);
}
} // namespace

// The Standalone's window, at display scale 1, on shared-memory (ARGB) images, the editor below a title bar.
TEST (WindowPaint, EveryPageShowsItsPaintInTheStandalonesWindow)
{
    tourInWindows (true, WindowSetup { 1.0f, juce::Image::ARGB, { 4, 30 } }, {}, 12, 1000);
}

// A plug-in's own window at display scale 2.
TEST (WindowPaint, EveryPageShowsItsPaintAtDisplayScale2)
{
    tourInWindows (true, std::nullopt, { { 2.0f, juce::Image::ARGB, { 0, 0 } } }, 12, 400);
}

// A window kept as RGB (a display without shared memory) at display scale 2, the editor at an odd offset.
TEST (WindowPaint, EveryPageShowsItsPaintOnRGBImagesAtDisplayScale2)
{
    tourInWindows (true, std::nullopt, { { 2.0f, juce::Image::RGB, { 3, 17 } } }, 12, 400);
}

// Without art, where every part draws its placeholders: a plug-in's window on RGB images, then at scale 2.
TEST (WindowPaint, EveryPageShowsItsPaintWithoutArt)
{
    tourInWindows (false, WindowSetup { 1.0f, juce::Image::RGB, { 0, 0 } }, {}, 6, 300);
}

TEST (WindowPaint, EveryPageShowsItsPaintWithoutArtAtDisplayScale2)
{
    tourInWindows (false, std::nullopt, { { 2.0f, juce::Image::ARGB, { 5, 9 } } }, 6, 150);
}
} // namespace vesk::test::window
