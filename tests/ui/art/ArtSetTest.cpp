// The art set the build ships: every piece the editor's parts name is there, in the geometry those parts
// expect, within the size budget; and the store's seam that records every piece asked for.
#include "ui/art/ArtDrawing.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/Store.h"

#include <gtest/gtest.h>

#include <set>

namespace vesk::ui::art
{
namespace
{
juce::File shippedArt() { return juce::File (VESK_ART_VST3_DIR); }

std::unique_ptr<Store> storeOver (const juce::File& dir)
{
    return std::make_unique<Store> (ArtFiles { detail::listArtFiles (dir), [dir] (const juce::String& name)
                                               {
                                                   juce::MemoryBlock bytes;
                                                   dir.getChildFile (name).loadFileAsData (bytes);
                                                   return bytes;
                                               } });
}

// The generated set is shipped unless the build was told to copy another folder.
#define SKIP_UNLESS_GENERATED_ART()                                                                                    \
    if (! VESK_ART_IS_GENERATED)                                                                                       \
    GTEST_SKIP() << "the build ships another art folder (VESK_ART_DIR)"

// Whole pieces named by the editor's parts, not counting filmstrip frames and lights (checked below).
const char* const namedPieces[] = {
    // window frame: chassis, header pin, sill slot, key bed
    "chassis_static", "pin8", "pin8_lit", "slot_left", "slot_mid", "slot_right", "slot_dimple", "thumb_14x22",
    "key_white_cf_up", "key_white_cf_down", "key_white_eb_up", "key_white_eb_down", "key_white_dga_up",
    "key_white_dga_down", "key_white_topc_up", "key_white_topc_down", "key_black_up", "key_black_down",
    "key_glow_white_cf_up", "key_glow_white_cf_down", "key_glow_white_eb_up", "key_glow_white_eb_down",
    "key_glow_white_dga_up", "key_glow_white_dga_down", "key_glow_white_topc_up", "key_glow_white_topc_down",
    "key_glow_black_up", "key_glow_black_down", "mouth_tile_lit", "mouth_rail_dark",
    // sill switch keys: three-slices up and down, and the lit slits of their left caps
    "switch32_left_up", "switch32_mid_up", "switch32_right_up", "switch32_left_down", "switch32_mid_down",
    "switch32_right_down", "switch32_slit_lit", "switch32_slit_lit_up", "switch28_left_up", "switch28_mid_up",
    "switch28_right_up", "switch28_left_down", "switch28_mid_down", "switch28_right_down", "switch28_slit_lit",
    "switch28_slit_lit_up",
    // heat meter, lens
    "heat_housing_left", "heat_housing_mid", "heat_housing_right", "heat_slit_lit_left", "heat_slit_lit_mid",
    "heat_slit_lit_right", "lens_static", "lens_reflect"
};

const char* const knobStrips[] = { "knob_hero", "knob_macro", "knob_secondary", "knob_small" };
// Every face-rectangle width a knob is given (hero, macro, secondary, the small knobs of the sill and filter).
const int grooveWidths[] = { 144, 96, 72, 54 };
} // namespace

TEST (ArtSet, HoldsEveryPieceTheEditorNames)
{
    SKIP_UNLESS_GENERATED_ART();
    auto store = storeOver (shippedArt());
    EXPECT_EQ (shippedArt().getChildFile ("vesk-art-version.txt").loadFileAsString().trim(), "1.1.1");
    for (const auto* name : namedPieces)
        EXPECT_TRUE (store->has (name)) << name;
    for (auto width : grooveWidths)
        for (const auto* suffix : { "", "_bi" })
        {
            const auto groove = "groove_" + juce::String (width) + suffix;
            EXPECT_TRUE (store->has (groove)) << groove;
            EXPECT_TRUE (store->has (groove + "_ring")) << groove;
        }
    for (const auto* strip : knobStrips)
    {
        SCOPED_TRACE (strip);
        const auto& contract = store->contract (strip);
        ASSERT_GT (contract.frames, 1);
        for (int i = 0; i < contract.frames; ++i)
            for (const auto& base :
                 { juce::String (strip), strip + juce::String ("_lens"), strip + juce::String ("_lensidle") })
                ASSERT_TRUE (store->has (Store::frameName (base, i))) << base << " frame " << i;
        EXPECT_FALSE (store->has (Store::frameName (strip, contract.frames)));
    }
    // Read by name, not through the store: the look-and-feel's slider body.
    EXPECT_TRUE (shippedArt().getChildFile ("knob_body.png").existsAsFile());
}

TEST (ArtSet, GivesThePiecesTheGeometryTheirPartsExpect)
{
    SKIP_UNLESS_GENERATED_ART();
    auto store = storeOver (shippedArt());
    // A knob's face spans its dial and sits centred in its groove, which spans the face rectangle.
    const struct
    {
        const char* strip;
        float dial, groove;
    } knobs[] = {
        { "knob_hero", 112, 144 }, { "knob_macro", 80, 96 }, { "knob_secondary", 56, 72 }, { "knob_small", 40, 54 }
    };
    for (const auto& k : knobs)
    {
        SCOPED_TRACE (k.strip);
        int frame = -1;
        const auto at = stripRect (*store, k.strip, 1.0f, { 500, 300 }, k.dial, frame);
        EXPECT_EQ (frame, store->contract (k.strip).frames - 1);
        EXPECT_NEAR (at.getCentreX(), 500.0f, 0.01f);
        EXPECT_NEAR (at.getCentreY(), 300.0f, 0.01f);
        EXPECT_GT (at.getWidth(), k.dial);          // room for the shadow
        EXPECT_LT (at.getWidth(), k.groove + 1.0f); // inside its groove
        const juce::Rectangle<float> face (0, 0, k.groove, k.groove);
        const auto groove = "groove_" + juce::String ((int) k.groove);
        EXPECT_EQ (frameAround (*store, groove, face), face);
        EXPECT_EQ (frameAround (*store, groove + "_bi", face), face);
    }
    // The switch keys reach 6 past their faces, the margin the sill and the key's own bounds use.
    EXPECT_EQ (keyMargin (*store, "switch32", 32), 6);
    EXPECT_EQ (keyMargin (*store, "switch28", 28), 6);
    // The notice dot's pin and the slot's thumb reach beyond the rectangles they are drawn around.
    EXPECT_EQ (frameAround (*store, "pin8", { 1112, 20, 8, 8 }), juce::Rectangle<float> (1108, 16, 16, 16));
    EXPECT_TRUE (
        frameAround (*store, "thumb_14x22", { 0, 0, 14, 22 }).contains (juce::Rectangle<float> (0, 0, 14, 22)));
    // Three-slices draw: the heat housing over its region, the slot over the voice-mode track.
    juce::Image picture (juce::Image::ARGB, 600, 60, true);
    juce::Graphics g (picture);
    EXPECT_TRUE (drawThreeSlice (*store, g, "heat_housing_{part}", { 0, 0, 490, 42 }));
    EXPECT_TRUE (drawThreeSlice (*store, g, "heat_slit_lit_{part}", { 0, 0, 490, 42 }));
    EXPECT_TRUE (drawThreeSlice (*store, g, "slot_{part}", { 0, 0, 200, 16 }));
    EXPECT_TRUE (drawThreeSlice (*store, g, "switch32_{part}_up", { 0, 0, 156, 44 }));
    // The chassis covers the whole window at both densities.
    EXPECT_EQ (size1x (*store, "chassis_static").width, 1280.0f);
    EXPECT_EQ (size1x (*store, "chassis_static").height, 860.0f);
}

TEST (ArtSet, StaysWithinItsSizeBudget)
{
    SKIP_UNLESS_GENERATED_ART();
    juce::int64 bytes = 0;
    for (const auto& f : shippedArt().findChildFiles (juce::File::findFiles, false))
        bytes += f.getSize();
    EXPECT_LT (bytes, 25ll * 1000 * 1000);
}

TEST (ArtStoreSeam, RecordsEveryPieceAskedForWhetherOrNotItExists)
{
    const auto png = []
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }();
    Store store (ArtFiles { { "present_2x.png" }, [png] (const juce::String&) { return png; } });
    std::set<juce::String> asked;
    Store::setRequestObserver ([&asked] (const juce::String& name) { asked.insert (name); });
    EXPECT_TRUE (store.has ("present"));
    EXPECT_FALSE (store.master ("absent", 2.0f).image.isValid());
    EXPECT_TRUE (store.prescaled ("present", 3, 3, 2.0f).isValid());
    EXPECT_FALSE (store.prescaled ("missing", 3, 3, 2.0f).isValid());
    Store::setRequestObserver (nullptr);
    store.has ("unrecorded");
    EXPECT_EQ (asked, (std::set<juce::String> { "present", "absent", "missing" }));
}
} // namespace vesk::ui::art
