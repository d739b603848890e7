// The knob's kept text pictures against direct drawing: a page of knobs painted with its pictures and
// painted again with every picture dropped and all text drawn directly must match pixel for pixel, at
// display scales 1 and 2, with and without art, after value, state, label and size changes.
#include "KnobArtFixture.h"
#include "KnobTestSupport.h"

#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include "support/WindowPaint.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace vesk::test;
using vesk::ui::obj::KnobA;

struct Frame : juce::Component, vesk::ui::frame::chassis::ChassisSource
{
    void paintChassisInto (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1c1d22));
        g.setColour (juce::Colour (0xff2a2c33)); // a second tone, so text blends over more than one ground
        g.fillRect (getLocalBounds().withTrimmedTop (getHeight() / 2));
    }
    void paint (juce::Graphics& g) override { paintChassisInto (g); }
};

KnobA::Spec knobAt (const juce::String& id, const juce::String& label, int x, int y)
{
    KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.knobRect = { x, y, 40, 40 };
    spec.dialRect = { x + 4, y + 4, 32, 32 };
    spec.valueRect = { x - 14, y + 48, 68, 14 };
    spec.labelRect = { x - 14, y - 16, 68, 12 };
    return spec;
}

// Knobs spread over a 1280 × 860 frame (odd and far positions, so the text lands at many device offsets):
// a plain one, a big value with a negative number, marks around a dial, a macro with its own format, a
// label whose letters crowd each other and one left-justified value line.
struct TextRig
{
    TextRig()
    {
        frame.setSize (1280, 860);
        frame.addAndMakeVisible (page);
        page.setBounds (frame.getLocalBounds());

        add (knobAt ("flt1Cutoff", "Cutoff", 100, 100));

        auto big = knobAt ("outGain", "Output", 1107, 683);
        big.bigValue = true;
        big.valueRect = { 1093, 731, 90, 34 };
        add (big);

        auto marks = knobAt ("osc1Pan", "Pan", 613, 377);
        marks.markRadius = 30.0f;
        marks.marks = { { -1.0, "L" }, { 0.0, "C" }, { 1.0, "R" } };
        marks.labelRect = { 599, 331, 68, 12 };
        add (marks);

        auto macro = knobAt ("macro1", "Macro One", 1187, 91);
        macro.size = KnobA::Size::macro;
        macro.lensGain = 0.7f;
        macro.format = [] (float v) { return vesk::ui::format::Shown { juce::String (v * 100.0f, 1), "%" }; };
        add (macro);

        auto crowded = knobAt ("flt1Reso", "Waffle AVAWAY fff", 333, 555);
        crowded.labelRect = { 303, 539, 100, 12 };
        crowded.labelHeight = 12.5f;
        add (crowded);

        auto left = knobAt ("masterTune", "Tune", 871, 247);
        left.valueJustification = juce::Justification::left;
        left.labelJustification = juce::Justification::left;
        add (left);
    }

    void add (const KnobA::Spec& spec)
    {
        knobs.push_back (std::make_unique<KnobA> (processor.parameterTree, spec));
        auto& knob = *knobs.back();
        page.addAndMakeVisible (knob);
        knob.setBounds (knob.bounds);
    }

    void keepText (bool keep)
    {
        for (auto& knob : knobs)
        {
            knob->cacheText = keep;
            knob->valueText->cacheText = keep;
        }
    }

    VeskAudioProcessor processor;
    Frame frame;
    juce::Component page;
    std::vector<std::unique_ptr<KnobA>> knobs;
};

// The number of pixels that differ, and where the first one is.
std::pair<int, juce::Point<int>> differences (const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData left (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData right (b, juce::Image::BitmapData::readOnly);
    int count = 0;
    juce::Point<int> first { -1, -1 };
    const auto rowBytes = (size_t) left.width * (size_t) left.pixelStride;
    for (int y = 0; y < left.height; ++y)
    {
        if (std::memcmp (left.getLinePointer (y), right.getLinePointer (y), rowBytes) == 0)
            continue;
        for (int x = 0; x < left.width; ++x)
            if (std::memcmp (left.getPixelPointer (x, y), right.getPixelPointer (x, y), (size_t) left.pixelStride) != 0)
                if (count++ == 0)
                    first = { x, y };
    }
    return { count, first };
}

// Paints the frame through whatever the knobs kept (twice: the second paint is all from kept pictures)
// and compares it with a paint where every knob draws its text directly and renders its art afresh.
void expectSameAsDirect (TextRig& rig, float scale, const char* what)
{
    SCOPED_TRACE (juce::String (what) + " at scale " + juce::String (scale));
    rig.keepText (true);
    paintAt (rig.frame, scale);
    const auto kept = paintAt (rig.frame, scale);
    for (auto& knob : rig.knobs) // the pictures were used, not direct drawing
    {
        EXPECT_GT (knob->labelText.layerCount(), 0u) << knob->spec.paramId;
        EXPECT_GT (knob->valueText->text.layerCount(), 0u) << knob->spec.paramId;
        for (const auto& mark : knob->markTexts)
            EXPECT_GT (mark.layerCount(), 0u) << knob->spec.paramId;
    }
    rig.keepText (false);
    for (auto& knob : rig.knobs)
        knob->cacheImage = {};
    const auto direct = paintAt (rig.frame, scale);
    rig.keepText (true);
    ASSERT_EQ (kept.getBounds(), direct.getBounds());
    const auto [count, first] = differences (kept, direct);
    EXPECT_EQ (count, 0) << "first at " << first.toString() << ": " << kept.getPixelAt (first.x, first.y).toString()
                         << " kept, " << direct.getPixelAt (first.x, first.y).toString() << " direct";
}

TEST (KeptText, KeptPicturesPaintWhatDirectDrawingPaints)
{
    for (bool withArt : { false, true })
    {
        SCOPED_TRACE (withArt ? "with art" : "without art");
        TextRig rig;
        if (withArt)
            vesk::ui::art::Store::replaceInstance (knobArt().store());
        else
            useNoArt();
        setPlain (rig.processor, "outGain", -12.5f);
        setPlain (rig.processor, "macro1", 0.42f);
        auto& knobs = rig.knobs;

        // Each step changes something the text shows; both scales are painted after each, so every
        // step also finds pictures kept at the other scale.
        const std::pair<const char*, std::function<void()>> steps[] = {
            { "at rest", [] {} },
            { "values changed",
              [&]
              {
                  setPlain (rig.processor, "flt1Cutoff", 2500.0f);
                  setPlain (rig.processor, "outGain", 3.0f);
                  setPlain (rig.processor, "osc1Pan", 0.0f); // the centre mark lights
                  setPlain (rig.processor, "macro1", 0.9f);
                  setPlain (rig.processor, "masterTune", -37.0f);
              } },
            { "hovered and pressed",
              [&]
              {
                  knobs[0]->getProperties().set ("t2ForceState", 1);
                  knobs[1]->getProperties().set ("t2ForceState", 2); // the big value turns to the furnace colour
              } },
            { "dimmed",
              [&]
              {
                  knobs[2]->setDimmed (true);
                  knobs[1]->setDimmed (true);
              } },
            { "section off", [&] { knobs[3]->setSectionOn (false); } },
            { "label renamed", [&] { knobs[0]->setLabel ("Frequency"); } },
            { "undimmed, back on",
              [&]
              {
                  knobs[2]->setDimmed (false);
                  knobs[1]->setDimmed (false);
                  knobs[3]->setSectionOn (true);
              } },
            { "frame scaled by 1.5",
              [&]
              {
                  rig.frame.setSize (1920, 1290);
                  rig.page.setBounds (rig.frame.getLocalBounds());
                  for (auto& knob : knobs)
                      knob->setBounds (knob->bounds.toFloat()
                                           .transformedBy (juce::AffineTransform::scale (1.5f))
                                           .getSmallestIntegerContainer());
              } },
        };
        for (const auto& [what, change] : steps)
        {
            change();
            for (float scale : { 1.0f, 2.0f })
                expectSameAsDirect (rig, scale, what);
        }
    }
}

// In a real window the knobs are painted at whatever origin the peer's dirty rectangles give, often one knob or one
// value line alone, and through rectangles that cut their text: kept pictures must still give the pixels of the
// text drawn directly in each of those passes, wherever the glyphs land on a sub-pixel.
TEST (KeptText, KeptPicturesPaintWhatDirectDrawingPaintsInAWindow)
{
    useNoArt();
    TextRig rig;
    setPlain (rig.processor, "outGain", -12.5f);
    std::vector<juce::RectangleList<int>> passes { juce::RectangleList<int> (rig.frame.getLocalBounds()) };
    for (auto& knob : rig.knobs)
    {
        passes.emplace_back (knob->getBounds());
        passes.emplace_back (knob->valueText->getBounds() + knob->getPosition());
        // Dirty rectangles whose edges run through the letters: one, and two with a gap between them.
        const auto b = knob->getBounds();
        passes.emplace_back (b.withTrimmedLeft (b.getWidth() / 2 - 1));
        juce::RectangleList<int> split (b.withWidth (b.getWidth() / 2 - 3));
        split.add (b.withTrimmedLeft (b.getWidth() / 2));
        passes.push_back (split);
    }
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (format == juce::Image::ARGB ? "ARGB" : "RGB") + ", scale " +
                          juce::String (scale));
            // The values move between sweeps, so the pictures are rendered again at other places too.
            for (const float cutoff : { 431.7f, 2500.0f, 9876.5f })
            {
                setPlain (rig.processor, "flt1Cutoff", cutoff);
                // All the passes through the pictures first (dropping them would make every pass render anew),
                // then all of them drawn directly.
                std::vector<juce::Image> shown;
                vesk::test::WindowPeerPaint kept (rig.frame, scale, format);
                for (const auto& pass : passes)
                {
                    kept.paint (pass);
                    shown.push_back (kept.shown (pass.getBounds()).createCopy());
                }
                rig.keepText (false);
                vesk::test::WindowPeerPaint direct (rig.frame, scale, format);
                for (size_t i = 0; i < passes.size(); ++i)
                {
                    direct.paint (passes[i]);
                    const auto d = vesk::test::differenceBetween (shown[i], direct.shown (passes[i].getBounds()));
                    EXPECT_EQ (d.pixels, 0) << "pass over " << passes[i].getBounds().toString() << ": " << d;
                }
                rig.keepText (true);
            }
        }
}

// A glyph lands on the 1/256 pixel its device position truncates to, and that position is a float: the same text
// lands on another sub-pixel at another origin. The pictures must hold the glyphs where the target's renderer puts
// them at the origin they are drawn at, also where the position, less the picture's own corner, would round away.
TEST (KeptText, GlyphsLandOnTheSubPixelTheTargetGivesThemInEveryWindow)
{
    useNoArt();
    const auto font = vesk::ui::type::regular (12.0f);
    const juce::String text ("Filter 1 Cutoff");
    const juce::Point<int> size (160, 20);
    int rounding = 0; // sweeps in which some glyph's position rounds away from its sub-pixel beside the picture
    for (const auto& c : vesk::test::windowCases (size))
    {
        SCOPED_TRACE (c.name);
        for (int step = 0; step < 24; ++step)
        {
            const float x = 2.0f + 0.0371f * (float) step;
            const auto draw = [&] (juce::Graphics& g)
            {
                g.setColour (vesk::theme::textHi);
                g.setFont (font);
                g.drawSingleLineText (text, 0, 14);
                juce::GlyphArrangement glyphs;
                glyphs.addLineOfText (font, text, x, 15.0f);
                glyphs.draw (g);
            };
            vesk::ui::obj::KeptTextKey key;
            key.text = text + juce::String (step);
            vesk::ui::obj::KeptText pictures;
            const auto kept = vesk::test::paintInWindow (
                c, size, 5,
                [&] (juce::Graphics& g) {
                    vesk::ui::obj::paintKeptText (g, pictures, true, key, { 0, 0, size.x, size.y }, draw);
                });
            const auto direct = vesk::test::paintInWindow (c, size, 5, draw);
            EXPECT_EQ (differences (kept, direct).first, 0) << "x " << x;

            juce::GlyphArrangement glyphs;
            glyphs.addLineOfText (font, text, x, 15.0f);
            for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            {
                const auto at = glyphs.getGlyph (i).getLeft() * c.scale;
                rounding += (int) (at * 256.0f) != (int) ((at + 64.0f) * 256.0f) - 64 * 256 ? 1 : 0;
            }
        }
    }
    EXPECT_GT (rounding, 0);
}

TEST (KeptText, CrowdedLettersSharePixelsAndStillMatch)
{
    // The crowded label's letters touch shared pixels at scale 1, so its pictures need a second layer; a
    // plain word needs one. Blended over two grounds, at device offsets small and large, both match
    // drawing the text directly.
    useNoArt();
    size_t mostLayers = 0;
    for (float scale : { 1.0f, 2.0f })
        for (const juce::String text : { "Waffle AVAWAY fff", "Cutoff" })
            for (auto ground : { juce::Colour (0xff1c1d22), juce::Colour (0x80406080) })
                for (auto offset : { juce::Point<int> (0, 0), juce::Point<int> (1283, 977) })
                {
                    SCOPED_TRACE (text + " at scale " + juce::String (scale) + " over " + ground.toString() + " at " +
                                  offset.toString());
                    const auto font = vesk::ui::type::regular (12.5f * scale);
                    const auto draw = [text, font] (juce::Graphics& g)
                    {
                        g.setColour (vesk::theme::textHi);
                        g.setFont (font);
                        g.drawText (text, juce::Rectangle<float> (3.0f, 2.0f, 140.0f, 16.0f),
                                    juce::Justification::centredLeft, false);
                    };
                    vesk::ui::obj::KeptTextKey key;
                    key.text = text;
                    juce::Image kept (juce::Image::ARGB, (int) (1500 * scale), (int) (1000 * scale), true,
                                      juce::SoftwareImageType());
                    auto direct = kept.createCopy();
                    vesk::ui::obj::KeptText pictures;
                    for (auto* image : { &kept, &direct })
                    {
                        juce::Graphics g (*image);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.fillAll (ground);
                        g.setOrigin (offset / (int) scale);
                        g.reduceClipRegion (0, 0, 150, 20);
                        if (image == &direct)
                        {
                            draw (g);
                            continue;
                        }
                        ASSERT_TRUE (pictures.render (g, key, { 0, 0, 150, 20 }, draw));
                        ASSERT_TRUE (pictures.drawKept (g, key));
                    }
                    mostLayers = std::max (mostLayers, pictures.layerCount());
                    EXPECT_GE (pictures.layerCount(), 1u);
                    EXPECT_EQ (differences (kept, direct).first, 0);
                }
    EXPECT_GE (mostLayers, 2u);
}

TEST (KeptText, DrawingOtherThanTextIsNotKept)
{
    vesk::ui::obj::KeptTextKey key;
    key.text = "x";
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    // A rectangle, a glyph in the target's own colour or font: each is drawn directly instead.
    const std::function<void (juce::Graphics&)> refused[] = {
        [] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.fillRect (0, 0, 4, 4);
        },
        [] (juce::Graphics& g) { g.drawSingleLineText ("x", 2, 10); },
        [] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.drawSingleLineText ("x", 2, 10);
        },
    };
    for (const auto& draw : refused)
    {
        vesk::ui::obj::KeptText text;
        juce::Graphics g (image);
        EXPECT_FALSE (text.render (g, key, { 0, 0, 20, 20 }, draw));
        EXPECT_TRUE (text.refuses (key));
        EXPECT_FALSE (text.drawKept (g, key));
    }

    // At a display scale of 1.5 the pictures would not land on whole pixels: drawn directly, not refused.
    vesk::ui::obj::KeptText text;
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (1.5f));
    const auto plain = [] (juce::Graphics& tg)
    {
        tg.setColour (juce::Colours::white);
        tg.setFont (vesk::ui::type::regular (11.0f));
        tg.drawSingleLineText ("x", 2, 10);
    };
    EXPECT_FALSE (text.render (g, key, { 0, 0, 20, 20 }, plain));
    EXPECT_FALSE (text.refuses (key));
}
} // namespace
