// The art image store: master choice by density and spelling, both caches with their count and byte limits,
// halving and resampling, and the sRGB tables.
#include "ui/art/Store.h"
#include "ArtTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace vesk::ui::art;
using vesk::test::art::MemoryArt;

TEST (ArtStore, ChoosesTheMasterByDensityAndSpelling)
{
    struct Case
    {
        // The names the store is given, as ArtFiles with no reader.
        std::vector<const char*> files;
        float scale;
        const char* chosen; // nullptr: none
        // The density expected for the chosen file; with no file chosen it is unused.
        float density;
    };
    // The preferred spelling order is _x2, then @2x, then _2x, then a plain name. A plain name
    // counts as density 2. 3p6x, x36 and 3.6x all mean 3.6. .jpg is preferred to .jpeg. At scale
    // 2.001 the 2x file still serves, but 2.01 moves to 3.6x. Case variants, .gif and names with
    // an extra suffix are never matched.
    const Case cases[] = {
        { { "knob_x2.png", "knob@2x.png" }, 2.0f, "knob_x2.png", 2.0f },
        { { "knob@2x.png", "knob_2x.png" }, 2.0f, "knob@2x.png", 2.0f },
        { { "knob_2x.png", "knob.png" }, 2.0f, "knob_2x.png", 2.0f },
        { { "knob_3p6x.png" }, 1.0f, "knob_3p6x.png", 3.6f },
        { { "knob_3p6x.png" }, 2.0f, "knob_3p6x.png", 3.6f },
        { { "knob_3p6x.png" }, 3.0f, "knob_3p6x.png", 3.6f },
        { { "knob_x36.png", "knob_3.6x.png" }, 3.0f, "knob_x36.png", 3.6f },
        { { "knob@3.6x.png", "knob_3p6x.png" }, 3.0f, "knob@3.6x.png", 3.6f },
        { { "knob.png" }, 1.0f, "knob.png", 2.0f },
        { { "knob.png" }, 3.0f, "knob.png", 2.0f },
        { { "knob.jpeg", "knob.jpg" }, 2.0f, "knob.jpg", 2.0f },
        { { "knob@2x.jpg", "knob@3.6x.png" }, 2.0f, "knob@2x.jpg", 2.0f },
        { { "knob@2x.jpg", "knob@3.6x.png" }, 2.001f, "knob@2x.jpg", 2.0f },
        { { "knob@2x.jpg", "knob@3.6x.png" }, 2.01f, "knob@3.6x.png", 3.6f },
        // Each extension is tried with every spelling before the next extension.
        { { "knob_2x.png", "knob_x2.jpg" }, 2.0f, "knob_2x.png", 2.0f },
        { { "Knob@2x.png", "knob@2X.png", "knob@2x.PNG", "knob@2x.gif" }, 2.0f, nullptr, 0.0f },
        { { "knob_small@2x.png" }, 2.0f, nullptr, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::StringArray (c.files.data(), (int) c.files.size()).joinIntoString (" ") + " at " +
                      juce::String (c.scale));
        ArtFiles files;
        for (const auto* name : c.files)
            files.names.add (name);
        // The store gets only names, so choosing a master reads no bytes here.
        const Store store (files);
        const auto master = store.findMaster ("knob", c.scale);
        ASSERT_EQ (master.has_value(), c.chosen != nullptr);
        if (master)
        {
            EXPECT_EQ (master->file, c.chosen);
            EXPECT_FLOAT_EQ (master->density, c.density);
        }
    }
}

TEST (ArtStore, KnowsStripsByTheirFirstFrame)
{
    // Only a first frame numbered _000 marks a strip: "dial" starts at _0001, so it is not known.
    // Each frame name stays a piece of its own.
    const Store store (ArtFiles { { "knob_000@2x.png", "knob_001@2x.png", "key_x2.png", "dial_0001@2x.png" }, {} });
    EXPECT_TRUE (store.has ("knob"));
    EXPECT_TRUE (store.has ("knob_001"));
    EXPECT_TRUE (store.has ("key"));
    EXPECT_FALSE (store.has ("dial"));
    EXPECT_FALSE (store.has ("knob_002"));
    EXPECT_EQ (Store::frameName ("knob", 0), "knob_000");
    EXPECT_EQ (Store::frameName ("knob", 12), "knob_012");
    // Frame numbers are padded to three digits; longer numbers are written in full.
    EXPECT_EQ (Store::frameName ("knob", 1234), "knob_1234");
}

TEST (ArtStore, DecodesAMasterOnceAndKeepsIt)
{
    MemoryArt art;
    art.add ("knob@2x.png", vesk::test::art::pngOf (vesk::test::art::gradient (40, 30)));
    art.add ("photo@2x.jpg", vesk::test::art::jpegOf (vesk::test::art::filled (16, 8, juce::Colours::orange)));
    art.addUnreadable ("gone@2x.png");
    auto store = art.store();

    const auto first = store->master ("knob", 2.0f);
    ASSERT_TRUE (first.image.isValid());
    EXPECT_EQ (first.image.getBounds(), juce::Rectangle<int> (40, 30));
    // The gradient's corner pixels survive decoding exactly: full red at the top right and full
    // green at the bottom left.
    EXPECT_EQ (first.image.getPixelAt (39, 0).getRed(), 255);
    EXPECT_EQ (first.image.getPixelAt (0, 29).getGreen(), 255);
    // Scale 1 falls back to the same 2x master. The identical image is returned, and the file is
    // read only once.
    EXPECT_TRUE (store->master ("knob", 1.0f).image == first.image);
    EXPECT_EQ (art.readsOf ("knob@2x.png"), 1);

    const auto photo = store->master ("photo", 2.0f).image;
    ASSERT_TRUE (photo.isValid());
    // The JPEG's orange may drift by 3 in red from compression.
    EXPECT_NEAR (photo.getPixelAt (8, 4).getRed(), juce::Colours::orange.getRed(), 3);

    // A file that gives no image is not cached: it is tried again.
    EXPECT_FALSE (store->master ("gone", 2.0f).image.isValid());
    EXPECT_FALSE (store->master ("gone", 2.0f).image.isValid());
    EXPECT_EQ (art.readsOf ("gone@2x.png"), 2);
    // A piece with no file gives no image, yet still reports the default density 2.
    EXPECT_FALSE (store->master ("absent", 2.0f).image.isValid());
    EXPECT_FLOAT_EQ (store->master ("absent", 2.0f).density, 2.0f);
}

TEST (ArtStore, TheMasterCacheEvictsTheLeastRecentlyUsedBeyond32)
{
    MemoryArt art;
    for (int i = 0; i < 33; ++i)
        art.addPng ("piece" + juce::String (i) + "@2x.png", 4, 4);
    auto store = art.store();
    for (int i = 0; i < 32; ++i)
        store->master ("piece" + juce::String (i), 2.0f);
    store->master ("piece0", 2.0f); // now piece1 is the least recently used
    EXPECT_EQ (store->cacheUse().masters, 32);

    // Adding a 33rd piece at the 32-entry limit evicts piece1, the least recently used.
    store->master ("piece32", 2.0f);
    EXPECT_EQ (store->cacheUse().masters, 32);
    store->master ("piece0", 2.0f);
    // piece0 survived, since it was read only once. piece1 has to be read again.
    EXPECT_EQ (art.readsOf ("piece0@2x.png"), 1);
    store->master ("piece1", 2.0f);
    EXPECT_EQ (art.readsOf ("piece1@2x.png"), 2);
}

TEST (ImageLru, KeepsWithinItsCountAndByteBudget)
{
    const auto image = [] (int side) { return juce::Image (juce::Image::ARGB, side, side, false); };
    // The template argument caps the count at 4. The constructor takes a total byte budget of 1000
    // and a per-entry maximum of 500.
    ImageLru<4> cache (1000, 500); // bytes: a 10 × 10 image costs 400

    cache.offer ("big", image (12), 1); // 576 bytes: more than one entry may hold
    EXPECT_EQ (cache.occupiedCount(), 0);
    // A null image is never stored.
    cache.offer ("null", juce::Image(), 1);
    EXPECT_EQ (cache.occupiedCount(), 0);

    cache.offer ("a", image (10), 1);
    cache.offer ("b", image (10), 2);
    EXPECT_TRUE (cache.find ("a", 3).isValid()); // b is now the oldest
    cache.offer ("c", image (10), 4);            // 1200 bytes would pass the budget: b leaves
    EXPECT_EQ (cache.occupiedCount(), 2);
    EXPECT_EQ (cache.occupiedBytes(), 800u);
    EXPECT_FALSE (cache.find ("b", 5).isValid());
    EXPECT_TRUE (cache.find ("a", 6).isValid());

    for (int i = 0; i < 8; ++i)
        cache.offer ("small" + juce::String (i), image (2), (juce::uint32) (10 + i));
    EXPECT_EQ (cache.occupiedCount(), 4); // the count limit: only the newest remain
    EXPECT_TRUE (cache.find ("small7", 20).isValid());
    EXPECT_FALSE (cache.find ("small3", 21).isValid());
    EXPECT_FALSE (cache.find ("a", 22).isValid());
}

TEST (ImageLru, EvictsTheLeastRecentlyUsedAfterTheUseCounterPassesFourBillion)
{
    // An editor left open and animating makes billions of lookups: the stamps go on past 2^32 and a piece used
    // after that is still the most recent.
    using Stamp = decltype (ImageLru<4>::Entry::stamp);
    const auto image = [] { return juce::Image (juce::Image::ARGB, 2, 2, false); };
    const auto stampAt = [] (juce::uint64 uses) { return static_cast<Stamp> (uses); };
    constexpr juce::uint64 wrap = 0x100000000ull;
    ImageLru<4> cache (1000000, 100000);
    // hot gets the oldest stamp and the three cold entries the next three. At its use at wrap, hot
    // becomes the most recent.
    cache.offer ("hot", image(), stampAt (wrap - 4));
    for (int i = 0; i < 3; ++i)
        cache.offer ("cold" + juce::String (i), image(), stampAt (wrap - 3 + (juce::uint64) i));
    EXPECT_TRUE (cache.find ("hot", stampAt (wrap)).isValid()); // the first use past 2^32

    const std::pair<const char*, bool> kept[] = {
        { "hot", true }, { "cold0", false }, { "cold1", true }, { "cold2", true }, { "fresh", true }
    };
    // A fifth entry exceeds the count of 4. cold0, now the oldest use, must be the one that
    // leaves, even where hot's stamp may be numerically the smallest.
    cache.offer ("fresh", image(), stampAt (wrap + 1)); // the count limit: one entry leaves
    juce::uint64 uses = wrap + 2;
    for (const auto& [key, isKept] : kept)
    {
        SCOPED_TRACE (key);
        // Lookups use rising stamps past the wrap, continuing one steady use counter.
        EXPECT_EQ (cache.find (key, stampAt (uses++)).isValid(), isKept);
    }
}

TEST (ArtStore, TheScaledCacheKeepsItsByteBudgetBeforeItsCount)
{
    MemoryArt art;
    art.addPng ("plate@2x.png", 8, 8);
    auto store = art.store();
    // 1200 × 1200 costs 5,760,000 bytes: eleven of them pass the 64 MiB budget long before 72 entries.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE (store->prescaled ("plate", 1200, 1200 + i, 2.0f).isValid());
    const auto use = store->cacheUse();
    EXPECT_EQ (use.scaled, 11);
    EXPECT_LE (use.scaledBytes, Store::scaledBudgetBytes);
    // All twenty scaled copies come from one decoded master.
    EXPECT_EQ (art.readsOf ("plate@2x.png"), 1);

    // 1500 × 1500 is 9,000,000 bytes, above the largest entry: returned, never kept.
    EXPECT_TRUE (store->prescaled ("plate", 1500, 1500, 2.0f).isValid());
    EXPECT_EQ (store->cacheUse().scaled, 11);
}

TEST (ArtStore, PrescalesByHalvingThenResampling)
{
    MemoryArt art;
    // A 360-pixel square at density 3.6 is 100 pixels at 1x. Scale 2 wants 200, so the 50 × 50
    // target is well below the master's size.
    art.add ("knob_3p6x.png", vesk::test::art::pngOf (vesk::test::art::filled (360, 360, juce::Colour (0xff336699))));
    auto store = art.store();
    const auto image = store->prescaled ("knob", 50, 50, 2.0f);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (50, 50));
    // A uniform colour must come through exactly, at the centre and at the edge, with no darkened
    // border.
    EXPECT_EQ (image.getPixelAt (25, 25), juce::Colour (0xff336699));
    EXPECT_EQ (image.getPixelAt (0, 49), juce::Colour (0xff336699));

    // A detail finer than the target survives only as its average: halving first reads every source pixel.
    MemoryArt stripes;
    juce::Image striped (juce::Image::ARGB, 400, 400, true);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            striped.setPixelAt (x, y, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);
    stripes.add ("stripes@2x.png", vesk::test::art::pngOf (striped));
    auto stripeStore = stripes.store();
    const auto small = stripeStore->prescaled ("stripes", 25, 25, 2.0f);
    ASSERT_TRUE (small.isValid());
    for (int x = 0; x < 25; ++x)
        EXPECT_NEAR (small.getPixelAt (x, 12).getBrightness(), 0.5f, 0.1f) << x;
}

TEST (ArtStore, EnlargesFromTheLargestMasterWhenNoneIsLargeEnough)
{
    MemoryArt art;
    art.add ("knob@2x.png", vesk::test::art::pngOf (vesk::test::art::filled (200, 200, juce::Colours::red)));
    art.add ("knob@3.6x.png", vesk::test::art::pngOf (vesk::test::art::filled (360, 360, juce::Colours::blue)));
    auto store = art.store();
    const auto image = store->prescaled ("knob", 500, 500, 2.0f);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (500, 500));
    // Blue at the centre shows the 3.6x master, the largest, was enlarged.
    EXPECT_EQ (image.getPixelAt (250, 250), juce::Colours::blue);

    // Within the 2x master's size it is used.
    EXPECT_EQ (store->prescaled ("knob", 100, 100, 2.0f).getPixelAt (50, 50), juce::Colours::red);
}

TEST (ArtStore, TheScaledKeyHoldsTheSizeNotTheScale)
{
    MemoryArt art;
    art.add ("knob@2x.png", vesk::test::art::pngOf (vesk::test::art::filled (20, 20, juce::Colours::red)));
    art.add ("knob@3.6x.png", vesk::test::art::pngOf (vesk::test::art::filled (36, 36, juce::Colours::blue)));
    auto store = art.store();
    const auto first = store->prescaled ("knob", 10, 10, 2.0f);
    // The same 10 × 10 size at another scale hits the cached copy, and the 3.6x file is never
    // read.
    EXPECT_TRUE (store->prescaled ("knob", 10, 10, 3.0f) == first);
    EXPECT_EQ (art.readsOf ("knob@3.6x.png"), 0);

    // A zero or negative size is refused.
    for (const auto& size : { juce::Point<int> (0, 10), juce::Point<int> (10, 0), juce::Point<int> (-1, -1) })
        EXPECT_FALSE (store->prescaled ("knob", size.x, size.y, 2.0f).isValid());
}

TEST (ArtStore, ColourTablesInvertEachOther)
{
    const Store store (ArtFiles {});
    EXPECT_FLOAT_EQ (store.srgbToLinear[0], 0.0f);
    EXPECT_FLOAT_EQ (store.srgbToLinear[255], 1.0f);
    // 128 lies above the sRGB linear segment, so the power curve applies.
    EXPECT_NEAR (store.srgbToLinear[128], std::pow ((128.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-6);
    // 10 / 255 lies below the sRGB threshold, where the curve is the straight segment divided by
    // 12.92.
    EXPECT_NEAR (store.srgbToLinear[10], 10.0 / 255.0 / 12.92, 1e-7);
    for (int i = 0; i < 256; ++i)
    {
        SCOPED_TRACE (i);
        // Rounding the linear value to one of 4096 steps must map back to the same 8-bit level.
        // This holds for all 256 levels, and the forward table must strictly rise.
        const auto index = (size_t) std::floor (store.srgbToLinear[(size_t) i] * 4095.0f + 0.5f);
        EXPECT_EQ (store.linearToSrgb[index], i);
        if (i > 0)
        {
            EXPECT_GT (store.srgbToLinear[(size_t) i], store.srgbToLinear[(size_t) i - 1]);
        }
    }
    EXPECT_EQ (store.linearToSrgb[4095], 255);
    EXPECT_EQ (store.linearToSrgb[0], 0);
}

TEST (ArtStore, IsTheProcessStoreOnceInstalled)
{
    MemoryArt art;
    art.addPng ("knob@2x.png", 4, 4);
    // Installing a second store replaces the first, so "knob" disappears with it. After
    // deleteInstance, no instance exists until one is created again.
    Store::replaceInstance (art.store());
    EXPECT_TRUE (Store::getInstance()->has ("knob"));
    Store::replaceInstance (MemoryArt().store());
    EXPECT_FALSE (Store::getInstance()->has ("knob"));
    Store::deleteInstance();
    EXPECT_EQ (Store::getInstanceWithoutCreating(), nullptr);
}
} // namespace
