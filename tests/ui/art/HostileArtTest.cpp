// Hostile art: damaged and oversized images, bad contracts and folder tricks are each skipped, so the caller
// draws its placeholder; nothing crashes and the caches stay within their limits.
#include "ArtTestFolders.h"
#include "ArtTestSupport.h"
#include "support/TempFolder.h"
#include "ui/art/ArtDrawing.h"
#include "ui/art/ArtFolder.h"
#include "ui/art/ImageDecode.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <unistd.h>

namespace
{
using namespace vesk::ui::art;
using vesk::test::art::MemoryArt;

// Copies only the first size bytes into a new block, so size must not exceed the source's size.
juce::MemoryBlock truncated (const juce::MemoryBlock& bytes, size_t size) { return { bytes.getData(), size }; }

// The block is taken by value, so the caller's copy stays intact; at must lie inside the block.
juce::MemoryBlock withByte (juce::MemoryBlock bytes, size_t at, juce::uint8 value)
{
    static_cast<juce::uint8*> (bytes.getData())[at] = value;
    return bytes;
}

// Writes the low length bytes of value, most significant first: with length 2 and value 0x1234,
// 0x12 goes to at and 0x34 to at + 1.
void putBigEndian (juce::MemoryBlock& bytes, size_t at, juce::uint32 value, int length)
{
    for (int i = 0; i < length; ++i)
        static_cast<juce::uint8*> (bytes.getData())[at + (size_t) i] = (juce::uint8) (value >> (8 * (length - 1 - i)));
}

// A byte inside the image data of a PNG changed: its checksum no longer matches.
juce::MemoryBlock withDamagedImageData (const juce::MemoryBlock& png)
{
    // The PNG is searched as text for the IDAT chunk type. at + 6 is two bytes into that chunk's
    // data, which follows the four-byte type.
    const auto* bytes = static_cast<const char*> (png.getData());
    const std::string_view text (bytes, png.getSize());
    const auto at = text.find ("IDAT");
    EXPECT_NE (at, std::string_view::npos);
    // XOR with a nonzero constant always changes the byte. The chunk's stored CRC then no longer
    // matches its data.
    return withByte (png, at + 6, (juce::uint8) (bytes[at + 6] ^ 0x5a));
}

// The same image with another size in its header: the data no longer matches, and decoding at the header's size
// would ask for gigabytes.
juce::MemoryBlock pngClaiming (juce::MemoryBlock png, juce::uint32 width, juce::uint32 height)
{
    // A PNG opens with an 8-byte signature and the IHDR chunk's length and type. So IHDR's width
    // starts at byte 16 and its height at byte 20, each 4 bytes big-endian.
    putBigEndian (png, 16, width, 4);
    putBigEndian (png, 20, height, 4);
    return png;
}

// Rewrites the first baseline frame header (marker 0xFF 0xC0). After the marker come a 2-byte
// length and a 1-byte precision, then height at i + 5 and width at i + 7.
juce::MemoryBlock jpegClaiming (juce::MemoryBlock jpeg, int width, int height)
{
    const auto* bytes = static_cast<const juce::uint8*> (jpeg.getData());
    // The search starts past the 2-byte start marker. Keeping i + 9 below the size keeps every
    // byte written, up to i + 8, inside the block; with no such marker the copy comes back
    // unchanged.
    for (size_t i = 2; i + 9 < jpeg.getSize(); ++i)
        if (bytes[i] == 0xff && bytes[i + 1] == 0xc0)
        {
            putBigEndian (jpeg, i + 5, (juce::uint32) height, 2);
            putBigEndian (jpeg, i + 7, (juce::uint32) width, 2);
            break;
        }
    return jpeg;
}

// Both fixtures are the same 24 × 16 gradient and are built once, when the test binary starts.
const auto goodPng = vesk::test::art::pngOf (vesk::test::art::gradient (24, 16));
const auto goodJpeg = vesk::test::art::jpegOf (vesk::test::art::gradient (24, 16));

TEST (HostileArt, DecodingRefusesDamagedAndOversizedImages)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        DecodeError error;
    };
    // The expected errors split by cause. A header smaller than the data ("4 x 4") is damaged, not
    // too large. Width 0 is notAnImage, while width 2^32 − 1 is tooLarge. Empty input is
    // notAnImage, the same as text or another format.
    const Case cases[] = {
        { "png", goodPng, DecodeError::none },
        { "jpeg", goodJpeg, DecodeError::none },
        { "truncated png", truncated (goodPng, goodPng.getSize() / 2), DecodeError::damaged },
        { "png without its end", truncated (goodPng, goodPng.getSize() - 12), DecodeError::damaged },
        { "png header only", truncated (goodPng, 33), DecodeError::damaged },
        { "png with damaged image data", withDamagedImageData (goodPng), DecodeError::damaged },
        { "truncated jpeg", truncated (goodJpeg, goodJpeg.getSize() / 2), DecodeError::damaged },
        { "jpeg without its end", truncated (goodJpeg, goodJpeg.getSize() - 2), DecodeError::damaged },
        { "30000 x 30000 png", pngClaiming (goodPng, 30000, 30000), DecodeError::tooLarge },
        { "30000 x 30000 jpeg", jpegClaiming (goodJpeg, 30000, 30000), DecodeError::tooLarge },
        { "20000 x 1 png", pngClaiming (goodPng, 20000, 1), DecodeError::tooLarge },
        { "8000 x 8000 png", pngClaiming (goodPng, 8000, 8000), DecodeError::tooLarge }, // 256 MB of pixels
        { "png claiming 4 x 4", pngClaiming (goodPng, 4, 4), DecodeError::damaged },
        { "png of width 0", pngClaiming (goodPng, 0, 16), DecodeError::notAnImage },
        { "png of width 2^32 - 1", pngClaiming (goodPng, 0xffffffffu, 16), DecodeError::tooLarge },
        { "text", juce::MemoryBlock ("not an image", 12), DecodeError::notAnImage },
        { "gif", juce::MemoryBlock ("GIF89a\x01\x00\x01\x00\x00\x00\x00", 13), DecodeError::notAnImage },
        { "nothing", juce::MemoryBlock(), DecodeError::notAnImage },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto decoded = decodeImage (c.bytes.getData(), c.bytes.getSize());
        EXPECT_EQ (decoded.error, c.error);
        // An image is expected exactly when there is no error, so no refusal may hand back partial
        // pixels.
        EXPECT_EQ (decoded.image.isValid(), c.error == DecodeError::none);
    }
    // The modified copy has the same byte length as goodPng, since pngClaiming only overwrites
    // bytes. readImageSize reads the header alone, so it reports the claimed 30000 × 30000 that
    // decodeImage refuses.
    const auto size = readImageSize (pngClaiming (goodPng, 30000, 30000).getData(), goodPng.getSize());
    ASSERT_TRUE (size.has_value());
    EXPECT_EQ (size->width, 30000);
    EXPECT_EQ (size->height, 30000);
}

TEST (HostileArt, DecodedImagesKeepTheirPixels)
{
    for (const auto* bytes : { &goodPng, &goodJpeg })
    {
        const auto image = decodeImage (bytes->getData(), bytes->getSize()).image;
        ASSERT_EQ (image.getBounds(), juce::Rectangle<int> (24, 16));
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        const auto reference = vesk::test::art::gradient (24, 16);
        // PNG is lossless, so its pixels must match exactly. JPEG compression may move each
        // channel by up to 12.
        const int tolerance = bytes == &goodPng ? 0 : 12;
        // Three sample points: two corners of the top row and one point on the bottom row.
        for (const auto& at : { juce::Point<int> (0, 0), juce::Point<int> (23, 0), juce::Point<int> (12, 15) })
        {
            EXPECT_NEAR (image.getPixelAt (at.x, at.y).getRed(), reference.getPixelAt (at.x, at.y).getRed(), tolerance);
            EXPECT_NEAR (image.getPixelAt (at.x, at.y).getGreen(), reference.getPixelAt (at.x, at.y).getGreen(),
                         tolerance);
        }
    }
    // Partial transparency comes out premultiplied, as the framework keeps it.
    const auto translucent = vesk::test::art::pngOf (vesk::test::art::filled (2, 2, juce::Colour (0x80ff8000)));
    const auto image = decodeImage (translucent.getData(), translucent.getSize()).image;
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0x80);
    EXPECT_NEAR (image.getPixelAt (1, 1).getRed(), 0xff, 5); // two premultiplied round trips
}

// Damaged copies of valid files, as a reader of a tampered art folder would meet them.
TEST (HostileArt, MutatedImagesDecodeOrAreRefusedWithoutHarm)
{
    // The fixed seed gives every run the same 3000 mutations, so a failure can be repeated.
    std::mt19937 random (7);
    for (const auto* original : { &goodPng, &goodJpeg })
        for (int trial = 0; trial < 1500; ++trial)
        {
            auto bytes = *original;
            auto* data = static_cast<juce::uint8*> (bytes.getData());
            // Every third trial cuts the file to a random length below its size, possibly zero.
            // The others overwrite 1 to 8 random bytes with random values.
            if (trial % 3 == 0)
                bytes.setSize (random() % bytes.getSize());
            else
                for (int k = 0, edits = 1 + (int) (random() % 8); k < edits; ++k)
                    data[random() % bytes.getSize()] = (juce::uint8) random();
            const auto decoded = decodeImage (bytes.getData(), bytes.getSize());
            // Refusal is acceptable. A decoded image must have the size its header states, and
            // that size must be within the image limits.
            if (decoded.image.isValid())
            {
                const auto size = readImageSize (bytes.getData(), bytes.getSize());
                ASSERT_TRUE (size.has_value());
                EXPECT_EQ (decoded.image.getWidth(), size->width);
                EXPECT_EQ (decoded.image.getHeight(), size->height);
                EXPECT_TRUE (isWithinImageLimits (size->width, size->height));
            }
        }
}

TEST (HostileArt, EachBadPieceIsSkippedForItsPlaceholder)
{
    MemoryArt art;
    // Every name carries @2x, matching the 2x transform the drawing below goes through.
    art.add ("truncated@2x.png", truncated (goodPng, goodPng.getSize() / 2));
    art.add ("corrupt@2x.png", withDamagedImageData (goodPng));
    art.add ("truncated@2x.jpg", truncated (goodJpeg, goodJpeg.getSize() / 3));
    art.add ("huge@2x.png", pngClaiming (goodPng, 30000, 30000));
    art.add ("huge@2x.jpg", jpegClaiming (goodJpeg, 30000, 30000));
    art.add ("text@2x.png", juce::MemoryBlock ("hello", 5));
    // addUnreadable registers a name whose read yields no bytes.
    art.addUnreadable ("empty@2x.png");
    art.add ("fine@2x.png", goodPng);
    auto store = art.store();

    juce::Image canvas (juce::Image::ARGB, 64, 64, true, juce::SoftwareImageType());
    juce::Graphics g (canvas);
    g.addTransform (juce::AffineTransform::scale (2.0f));
    for (const auto* piece : { "truncated", "corrupt", "huge", "text", "empty" })
    {
        SCOPED_TRACE (piece);
        // A damaged piece is still listed, so callers see it exists and draw their placeholder
        // when drawing fails.
        EXPECT_TRUE (store->has (piece));
        // Repeating the draw checks that a failed decode is not cached as a success: each attempt
        // fails again.
        for (int attempt = 0; attempt < 3; ++attempt)
            EXPECT_FALSE (drawInRect (*store, g, piece, { 1, 1, 20, 20 }));
        EXPECT_EQ (size1x (*store, piece).width, 0.0f);
        juce::Image picture (juce::Image::ARGB, 8, 8, true);
        // No result is checked here. The call only has to return without harm for a piece with no
        // image.
        addNamedLight (*store, picture, piece, { 0, 0, 8, 8 }, 2.0f, juce::Colours::white, 1.0f);
    }
    EXPECT_TRUE (drawInRect (*store, g, "fine", { 1, 1, 20, 20 }));
    // Only "fine" occupies the caches: one decoded master and one scaled copy for its 20 × 20
    // draw.
    const auto use = store->cacheUse();
    EXPECT_EQ (use.masters, 1);
    EXPECT_EQ (use.scaled, 1);
}

TEST (HostileArt, BadContractsLeaveGeometryNeutral)
{
    MemoryArt art;
    // Each contract holds values that are not numbers, negative, vanishingly small or near the
    // float limit. "strip" asks for more frames than an int holds.
    art.addText ("contracts.json", R"({
        "nan": {"size_1x": ["NaN", "NaN"], "margin1xPx": "NaN", "frames": "NaN"},
        "negative": {"size_1x": [-40, -40], "margin1xPx": -6, "frames": -64},
        "tiny": {"size_1x": [40, 40], "content_frac": 1e-30, "frames": 2},
        "overflow": {"size_1x": [3e38, 3e38], "cutRect1xPx": [1e-38, 1e-38, 1e-38, 1e-38], "margin1xPx": 1e38},
        "strip": {"frames": 3e9}})");
    std::string deep = "{\"deep\": {\"size_1x\": [10, 10]}, \"x\": ";
    // 100000 nested arrays. The test expects the whole file to be refused, so "deep", which is
    // well formed, is not found either.
    deep += std::string (100000, '[') + std::string (100000, ']') + "}";
    art.addText ("contracts_2.json", deep);
    // The object is never closed, so "broken" must not be found.
    art.addText ("contracts_3.json", "{\"broken\": {\"size_1x\": [10, 10]");
    // 0xFF never occurs in valid UTF-8, so this file is not readable text.
    art.addText ("contracts_4.json", std::string ("\xff\xfe{}", 4));
    // Only "tiny" and "negative" get frame images; the other pieces have none.
    for (const auto* frame : { "tiny_000@2x.png", "tiny_001@2x.png", "negative_000@2x.png" })
        art.addPng (frame, 8, 8);
    auto store = art.store();

    EXPECT_EQ (store->findContract ("deep"), nullptr);
    EXPECT_EQ (store->findContract ("broken"), nullptr);
    const auto content = juce::Rectangle<float> (10, 10, 20, 20);
    juce::Image canvas (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (canvas);
    // For every bad contract, all geometry stays finite, frame indices and margins stay
    // non-negative, and drawing the piece fails.
    for (const auto* piece : { "nan", "negative", "tiny", "overflow", "strip" })
    {
        SCOPED_TRACE (piece);
        const auto around = frameAround (*store, piece, content);
        EXPECT_TRUE (around.isFinite());
        int frame = -1;
        const auto placed = stripRect (*store, piece, 0.7f, { 16, 16 }, 20, frame);
        EXPECT_TRUE (placed.isFinite());
        EXPECT_GE (frame, 0);
        EXPECT_GE (keyMargin (*store, piece, 40), 0);
        // An empty frame falls back to the content rect, so a draw is still attempted with a real
        // target.
        EXPECT_FALSE (drawInRect (*store, g, piece, around.isEmpty() ? content : around));
        // These two draws only have to return without harm; their results are not checked.
        drawInRect (*store, g, piece, placed);
        drawThreeSlice (*store, g, piece, content);
    }
    int frame = -1;
    // A frame count of 3e9 cannot be held in an int. At value 1.0 the last frame index is expected
    // to be clamped to INT_MAX − 1, and the rect comes back empty.
    EXPECT_EQ (stripRect (*store, "strip", 1.0f, { 0, 0 }, 10, frame), juce::Rectangle<float>());
    EXPECT_EQ (frame, std::numeric_limits<int>::max() - 1);
    // Contracts with negative or overflowing numbers give no frame, so the content rect comes back
    // unchanged.
    EXPECT_EQ (frameAround (*store, "negative", content), content);
    EXPECT_EQ (frameAround (*store, "overflow", content), content);
}

TEST (HostileArt, HugeOrInvalidTargetsDrawNothing)
{
    MemoryArt art;
    art.addPng ("tile@2x.png", 4, 4);
    auto store = art.store();
    juce::Image canvas (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (canvas);
    // Targets: far too large, one very long row, NaN, infinite, negative width, under one pixel
    // wide, and an offset near the float limit.
    for (const auto& target : { juce::Rectangle<float> (0, 0, 1e9f, 1e9f), juce::Rectangle<float> (0, 0, 20000, 1),
                                juce::Rectangle<float> (NAN, 0, 4, 4), juce::Rectangle<float> (0, 0, INFINITY, 4),
                                juce::Rectangle<float> (0, 0, -4, 4), juce::Rectangle<float> (0, 0, 0.2f, 4),
                                juce::Rectangle<float> (1e30f, 0, 4, 4) })
    {
        SCOPED_TRACE (target.toString());
        EXPECT_FALSE (drawInRect (*store, g, "tile", target));
        // A prescale 100000 pixels wide is refused whatever the target.
        EXPECT_FALSE (store->prescaled ("tile", 100000, 1, 1.0f).isValid());
    }
    // No refused target may leave a scaled copy in the cache.
    EXPECT_EQ (store->cacheUse().scaled, 0);
}

TEST (HostileArt, ManyLargePiecesStayWithinTheCacheLimits)
{
    MemoryArt art;
    // 3000 × 3000 masters cost 36 MB each: the fifth passes the 160 MiB master budget.
    const auto largePng = vesk::test::art::solidPng (3000, 3000, juce::Colours::grey);
    for (int i = 0; i < 6; ++i)
        art.add ("large" + juce::String (i) + "@2x.png", largePng);
    auto store = art.store();
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (store->master ("large" + juce::String (i), 2.0f).image.isValid());
        const auto use = store->cacheUse();
        ASSERT_LE (use.masterBytes, Store::masterBudgetBytes);
        ASSERT_LE (use.masters, Store::masterEntries);
    }
    // Four masters hold 144,000,000 bytes, within the 160 MiB (167,772,160-byte) budget, while a
    // fifth would reach 180,000,000.
    EXPECT_EQ (store->cacheUse().masters, 4);
    // The oldest two left; the newest stayed.
    store->master ("large5", 2.0f);
    // One read means large5 was still cached. The second read of large0 shows it had been evicted
    // and was decoded again.
    EXPECT_EQ (art.readsOf ("large5@2x.png"), 1);
    store->master ("large0", 2.0f);
    EXPECT_EQ (art.readsOf ("large0@2x.png"), 2);
}

TEST (HostileArt, AFolderWithASymlinkLoopDrawsPlaceholders)
{
    const auto folder = vesk::test::createUniqueTempFolder ("vesk-art-loop");
    vesk::test::art::makeArtFolder (folder);
    vesk::test::art::writeFile (folder.getChildFile ("contracts.json"), R"({"loop": {"size_1x": [4, 4]}})");
    ASSERT_EQ (::symlink ("loop@2x.png", folder.getChildFile ("loop@2x.png").getFullPathName().toRawUTF8()), 0);
    // contracts_2.json is also a self-link, so reading that contract file fails too.
    ASSERT_EQ (::symlink ("contracts_2.json", folder.getChildFile ("contracts_2.json").getFullPathName().toRawUTF8()),
               0);
    // "here" points to the folder itself, a cycle for anything that walks into subfolders.
    ASSERT_EQ (::symlink (".", folder.getChildFile ("here").getFullPathName().toRawUTF8()), 0);

    // Shared pointers keep the flag and the collected lines alive inside the reader lambda, which
    // the store holds.
    auto logged = std::make_shared<std::atomic<bool>> (false);
    auto lines = std::make_shared<juce::StringArray>();
    // The store is built from the real folder listing plus a reader that takes the folder, the
    // shared logged flag and a line sink.
    Store store (ArtFiles { detail::listArtFiles (folder), [folder, logged, lines] (const juce::String& name) {
                               return detail::readArtFileIn (folder, name, *logged,
                                                             [lines] (const juce::String& line) { lines->add (line); });
                           } });
    // The listing and the contract still name "loop", so it counts as present though its file
    // cannot be read.
    EXPECT_TRUE (store.has ("loop"));
    juce::Image canvas (juce::Image::ARGB, 16, 16, true);
    juce::Graphics g (canvas);
    EXPECT_FALSE (drawInRect (store, g, "loop", { 0, 0, 8, 8 }));
    EXPECT_EQ (frameAround (store, "loop", { 1, 1, 2, 2 }), juce::Rectangle<float> (1, 1, 2, 2));
    // More than one read fails here, but exactly one line is expected: every read is passed the
    // same logged flag.
    EXPECT_EQ (lines->size(), 1);
    // JUCE's deleteRecursively (false) does not follow links, so the "here" cycle is not walked
    // during cleanup.
    folder.deleteRecursively (false);
}
} // namespace
