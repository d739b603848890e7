// The art knob with the art set the build ships: in every shape the pages, the frame and the library build
// it, every piece it asks the store for is there, so no knob draws its placeholder; without the art every one
// still paints.
#include "KnobTestSupport.h"

#include "ui/art/ArtFolder.h"
#include "ui/editor/Theme.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using namespace vesk::test;
using vesk::ui::art::Store;

std::unique_ptr<Store> shippedStore()
{
    const juce::File dir (VESK_ART_VST3_DIR);
    return std::make_unique<Store> (vesk::ui::art::ArtFiles { vesk::ui::art::detail::listArtFiles (dir),
                                                              [dir] (const juce::String& name)
                                                              {
                                                                  juce::MemoryBlock bytes;
                                                                  dir.getChildFile (name).loadFileAsData (bytes);
                                                                  return bytes;
                                                              } });
}

// The knob shapes the product builds: face rectangle width (0: none), dial width, size, bipolar.
struct Shape
{
    int face, dial;
    KnobA::Size size;
    bool bipolar;
};
const Shape shapes[] = {
    { 144, 112, KnobA::Size::hero, false },    { 144, 112, KnobA::Size::hero, true },    // pages, Play macros
    { 96, 80, KnobA::Size::macro, false },     { 96, 80, KnobA::Size::macro, true },     // macro row, effects
    { 72, 56, KnobA::Size::secondary, false }, { 72, 56, KnobA::Size::secondary, true }, // pages, library
    { 0, 48, KnobA::Size::secondary, false },                                            // the output knob
    { 54, 40, KnobA::Size::small, false },     { 54, 40, KnobA::Size::small, true },     // glide, balance
    { 0, 36, KnobA::Size::small, true },                                                 // a matrix depth knob
};

KnobA::Spec specOf (const Shape& shape)
{
    KnobA::Spec spec;
    spec.paramId = "macro1";
    spec.label = "Knob";
    spec.size = shape.size;
    spec.bipolar = shape.bipolar;
    const auto margin = shape.face > 0 ? (shape.face - shape.dial) / 2 : 0;
    if (shape.face > 0)
        spec.knobRect = { 200, 200, shape.face, shape.face };
    spec.dialRect = { 200 + margin, 200 + margin, shape.dial, shape.dial };
    spec.valueRect = { 180, 210 + shape.face + shape.dial, 120, 16 };
    spec.labelRect = { 180, 180, 120, 14 };
    spec.lensGain = 0.7f;
    return spec;
}

// Paints the knob over its travel, idle and pressed, at display scales 1 and 2.
void paintThroughItsStates (KnobA& knob)
{
    for (const auto value : { 0.0f, 0.3f, 0.5f, 0.77f, 1.0f })
        for (const auto state : { 0, 1, 2 })
            for (const auto scale : { 1.0f, 2.0f })
            {
                knob.slider->setValue (knob.slider->proportionOfLengthToValue (value), juce::sendNotificationSync);
                knob.getProperties().set ("t2ForceState", state);
                paintKnobAt (knob, scale);
            }
}
} // namespace

TEST (KnobShippedArt, EveryPieceAKnobAsksForIsInTheShippedArt)
{
    if (! VESK_ART_IS_GENERATED)
        GTEST_SKIP() << "the build ships another art folder (VESK_ART_DIR)";
    KnobRig rig;
    Store::replaceInstance (shippedStore());
    std::set<juce::String> asked;
    Store::setRequestObserver ([&asked] (const juce::String& name) { asked.insert (name); });
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (juce::String (shape.face) + " " + juce::String (shape.dial) + (shape.bipolar ? " bipolar" : ""));
        const auto spec = specOf (shape);
        auto& knob = rig.add (spec);
        paintThroughItsStates (knob);
        // The art is drawn, not the placeholder: the dial's centre shows the glass lens, not the titanium disc.
        knob.slider->setValue (knob.slider->getMinimum(), juce::sendNotificationSync);
        knob.getProperties().set ("t2ForceState", 0);
        const auto centre = spec.dialRect.getCentre() - knob.bounds.getPosition();
        const auto pixel = paintKnobAt (knob, 1.0f).getPixelAt (centre.x, centre.y);
        EXPECT_NE (pixel.getARGB(), vesk::theme::titanium.getARGB());
    }
    Store::setRequestObserver (nullptr);

    ASSERT_FALSE (asked.empty());
    for (const auto& name : asked)
        EXPECT_TRUE (Store::getInstance()->has (name)) << name << " is asked for but missing";
    // The knob asked for frames, grooves, ring maps and both lens lights.
    for (const auto* part :
         { "knob_hero_", "groove_144", "groove_54_bi_ring", "knob_macro_lens_", "knob_small_lensidle_" })
        EXPECT_TRUE (
            std::any_of (asked.begin(), asked.end(), [part] (const juce::String& n) { return n.startsWith (part); }))
            << part;
    useNoArt();
}

TEST (KnobShippedArt, EveryShapeStillPaintsWithoutArt)
{
    KnobRig rig;
    std::set<juce::String> asked;
    Store::setRequestObserver ([&asked] (const juce::String& name) { asked.insert (name); });
    for (const auto& shape : shapes)
    {
        const auto spec = specOf (shape);
        auto& knob = rig.add (spec);
        paintThroughItsStates (knob);
        // The titanium disc fills the dial.
        const auto centre = spec.dialRect.getCentre() - knob.bounds.getPosition();
        EXPECT_EQ (paintKnobAt (knob, 1.0f).getPixelAt (centre.x, centre.y).getARGB(), vesk::theme::titanium.getARGB());
    }
    Store::setRequestObserver (nullptr);
    EXPECT_FALSE (asked.empty()); // the knobs asked, and drew their placeholders when told nothing was there
}
