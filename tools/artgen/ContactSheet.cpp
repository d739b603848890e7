// Contact sheets of the generated art, read back from the files as the product would read them.
#include "tools/artgen/ContactSheet.h"

#include <map>

namespace vesk::artgen
{
namespace
{
const juce::Colour background (0xff141519), labelColour (0xff828a96);

// Looks for a piece's 2x art as PNG first, then as JPEG. It returns a null image when neither
// exists. Callers either test it with isValid or pass it on to addLight, which returns early on an
// invalid map.
juce::Image load (const juce::File& dir, const juce::String& name)
{
    for (const auto* suffix : { "_2x.png", "_2x.jpg" })
        if (const auto f = dir.getChildFile (name + suffix); f.existsAsFile())
            return juce::ImageFileFormat::loadFrom (f);
    return {};
}

// Converts an sRGB byte to a linear float. toByte goes back the other way, rounding to the nearest
// byte.
float toLinear (juce::uint8 v) { return srgbToLinear ((float) v / 255.0f); }
juce::uint8 toByte (float v) { return (juce::uint8) std::lround (linearToSrgb (v) * 255.0f); }

// Light added in linear light, as the controls add their light maps: `light` scaled to `area` of `picture`.
void addLight (juce::Image& picture, const juce::Image& light, juce::Rectangle<int> area, juce::Colour tint, float gain)
{
    // Does nothing for a missing map or a gain of zero or less, so callers can pass the names of
    // maps that were never generated.
    if (! light.isValid() || gain <= 0)
        return;
    // Resamples the map once to the area's size, so pixel (x, y) of `from` lands at the area's
    // origin plus (x, y) in the picture.
    const auto scaled = light.rescaled (area.getWidth(), area.getHeight(), juce::Graphics::highResamplingQuality);
    const juce::Image::BitmapData to (picture, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (scaled, juce::Image::BitmapData::readOnly);
    // Converts the tint to linear light and premultiplies it by the gain. For example, 0xffe8402c
    // at gain 2 scales the map's red channel by twice linear(0xe8).
    const float t[] = { toLinear (tint.getRed()) * gain, toLinear (tint.getGreen()) * gain,
                        toLinear (tint.getBlue()) * gain };
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto px = area.getX() + x, py = area.getY() + y;
            // Skips pixels of the area that lie outside the picture, so an area may overhang an
            // edge. The lit tile in assembleKeys starts at y = 24 - 28 - 20 = -24, so its first 24
            // rows are dropped.
            if (px < 0 || py < 0 || px >= picture.getWidth() || py >= picture.getHeight())
                continue;
            const auto l = from.getPixelColour (x, y);
            const auto c = to.getPixelColour (px, py);
            // Each channel becomes light × tint × gain + existing, summed in linear light and
            // encoded back to sRGB. The picture's alpha is kept. Since the sum only adds, black in
            // a map changes nothing and repeated calls accumulate.
            const auto mixed =
                juce::Colour (toByte (toLinear (l.getRed()) * t[0] + toLinear (c.getRed())),
                              toByte (toLinear (l.getGreen()) * t[1] + toLinear (c.getGreen())),
                              toByte (toLinear (l.getBlue()) * t[2] + toLinear (c.getBlue())), c.getAlpha());
            to.setPixelColour (px, py, mixed);
        }
}

void writeSheet (const juce::File& file, const juce::Array<juce::Image>& images, const juce::StringArray& labels,
                 int tile)
{
    // Uses up to 8 columns and at least one, so an empty list still gives a sheet one cell wide
    // with zero rows, which is a 16-pixel strip of background.
    const int columns = std::min (8, std::max (1, images.size()));
    // Rounds the row count up: 17 images in 8 columns need 3 rows.
    const int rows = (images.size() + columns - 1) / columns;
    // Each cell takes the tile plus a 16-pixel gap across, and the tile plus 36 pixels down for
    // the label. A 16-pixel margin closes the right and bottom. For example, tile 128 in 8 columns
    // gives 8 × 144 + 16 = 1168 pixels wide.
    juce::Image sheet (juce::Image::RGB, columns * (tile + 16) + 16, rows * (tile + 36) + 16, true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    g.setFont (12.0f);
    for (int i = 0; i < images.size(); ++i)
    {
        const auto cell =
            juce::Rectangle<int> (16 + (i % columns) * (tile + 16), 16 + (i / columns) * (tile + 36), tile, tile);
        const auto& image = images[i];
        if (image.isValid())
        {
            // Only ever scales down (k is at most 1), fitting the image inside the tile while
            // keeping its aspect. Smaller images are drawn at their own size. For example, 400 ×
            // 200 in a 128 tile gives k = 0.32 and is drawn 128 × 64, centred in the cell.
            const auto k = std::min (
                1.0f, std::min ((float) tile / (float) image.getWidth(), (float) tile / (float) image.getHeight()));
            const auto w = (int) std::lround ((float) image.getWidth() * k);
            const auto h = (int) std::lround ((float) image.getHeight() * k);
            g.drawImage (image, cell.getCentreX() - w / 2, cell.getCentreY() - h / 2, w, h, 0, 0, image.getWidth(),
                         image.getHeight());
        }
        g.setColour (labelColour);
        // Puts the label in the 28 pixels under the cell, wrapped to at most two lines.
        g.drawFittedText (labels[i], cell.getX(), cell.getBottom() + 4, tile, 28, juce::Justification::centredTop, 2);
    }
    juce::PNGImageFormat png;
    // Seeks to the start and truncates before writing, because a JUCE FileOutputStream opens an
    // existing file at its end and the new PNG would otherwise be appended. A stream that fails to
    // open writes nothing, without any report.
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
    {
        stream.setPosition (0);
        stream.truncate();
        png.writeImageToStream (sheet, stream);
    }
}

// A knob as its control assembles it at 2x: chassis colour, groove, frame, ring light to the value, lens lights.
juce::Image assembleKnob (const juce::File& dir, const juce::String& strip, int frames, const juce::String& groove,
                          float value, float ringLevel, float lensLevel, bool bipolar)
{
    const auto grooveImage = load (dir, groove);
    // Maps the value 0..1 to the nearest frame. With 64 frames, 0.6 gives lround(37.8) = 38, so it
    // loads "<strip>_038", the index padded to three digits.
    const auto frameIndex = (int) std::lround (value * (float) (frames - 1));
    const auto frameName = strip + "_" + juce::String (frameIndex).paddedLeft ('0', 3);
    const auto frame = load (dir, frameName);
    // Without the frame nothing is composed. The invalid image comes back and writeSheet leaves
    // that cell empty apart from its label.
    if (! frame.isValid())
        return {};
    // The picture is square. It takes the groove's width when a groove is found, otherwise the
    // frame's width plus 10 pixels on each side, and the frame is centred in it.
    const auto size = grooveImage.isValid() ? grooveImage.getWidth() : frame.getWidth() + 20;
    juce::Image picture (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (picture);
        g.fillAll (background);
        if (grooveImage.isValid())
            g.drawImageAt (grooveImage, 0, 0);
        g.drawImageAt (frame, (size - frame.getWidth()) / 2, (size - frame.getHeight()) / 2);
    }
    // The ring light is only added when the groove exists, since its map is named after the groove
    // and is spread over the whole picture.
    if (grooveImage.isValid() && ringLevel > 0)
    {
        // The ring map masked to the arc from the start to the value, as the knob does (without the bloom).
        auto ring = load (dir, groove + "_ring");
        if (ring.isValid())
        {
            // Angles are in degrees, clockwise from straight up, so the travel runs from -135 at
            // the minimum to +135 at the maximum. A unipolar arc starts at -135, a bipolar one at
            // the top. For example, bipolar value 0.25 gives an angle of -67.5, which lights
            // -67.5..0.
            const auto angle = value * 270.0f - 135.0f, start = bipolar ? 0.0f : -135.0f;
            const auto lo = std::min (angle, start), hi = std::max (angle, start);
            const juce::Image::BitmapData data (ring, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < ring.getHeight(); ++y)
                for (int x = 0; x < ring.getWidth(); ++x)
                {
                    // The angle of the pixel centre around the map's centre, taken as atan2 of the
                    // rightward offset over the upward offset, so it matches the angle convention
                    // above.
                    const auto a = std::atan2 ((float) x + 0.5f - (float) ring.getWidth() / 2,
                                               (float) ring.getHeight() / 2 - ((float) y + 0.5f)) *
                                   180.0f / pi;
                    // Blackens ring pixels outside the arc. Because addLight only adds, black
                    // contributes no light. The edit changes only this loaded copy of the map.
                    if (a < lo || a > hi)
                        data.setPixelColour (x, y, juce::Colours::black);
                }
            // Passes the picture's bounds, so the ring map is resampled to the square picture that
            // the groove also fills.
            addLight (picture, ring, picture.getBounds(), juce::Colour (0xffe8402c), ringLevel);
        }
    }
    // The same rectangle the frame was drawn into, so the lens maps line up with the frame.
    const auto frameArea = juce::Rectangle<int> ((size - frame.getWidth()) / 2, (size - frame.getHeight()) / 2,
                                                 frame.getWidth(), frame.getHeight());
    const auto index = juce::String (frameIndex).paddedLeft ('0', 3);
    // Cross-fades the idle and lit lens maps of the same frame index, with gains 1 - lensLevel and
    // lensLevel that always add up to 1.
    addLight (picture, load (dir, strip + "_lensidle_" + index), frameArea, juce::Colours::white, 1 - lensLevel);
    addLight (picture, load (dir, strip + "_lens_" + index), frameArea, juce::Colours::white, lensLevel);
    return picture;
}
// Two octaves of the key bed at 2x on the chassis, some keys held and glowing, one lit tile in the rail.
juce::Image assembleKeys (const juce::File& dir)
{
    // Draws the chassis behind the keys, as the product shows them. If the chassis is missing,
    // only the background colour stays behind the keys.
    const auto chassis = load (dir, "chassis_static");
    // 15 white keys span two octaves and a top C. At 2x each white is 56 × 224, giving an 840 ×
    // 280 picture.
    constexpr int whites = 15, keyW = 56, keyH = 224, top = 24; // 2x: keys 12 below the bed's top
    juce::Image picture (juce::Image::ARGB, whites * keyW, 280, true);
    {
        juce::Graphics g (picture);
        g.fillAll (background);
        // Crops the 2x chassis at 1:1 from x 272 + 56 × 14 = 1056, y 1440. That is design row 720,
        // the seam above the key band in the chassis shader, so the keys at y 24 sit on design row
        // 732 as in assembleWindow.
        if (chassis.isValid())
            g.drawImage (chassis, 0, 0, picture.getWidth(), picture.getHeight(), 272 + keyW * 14, 1440,
                         picture.getWidth(), picture.getHeight());
    }
    const int pitchClassOfWhite[] = { 0, 2, 4, 5, 7, 9, 11 };
    // C and F share the "cf" cut, E and B the "eb" cut, and D, G and A the "dga" cut. The last
    // white key uses "topc" instead.
    const auto shapeOf = [] (int pc) { return pc == 0 || pc == 5 ? "cf" : pc == 4 || pc == 11 ? "eb" : "dga"; };
    // Notes count semitones from the first C: 4 is E, 7 is G, 12 is the next C and 18 is F#,
    // matching the sheet's label.
    const auto held = [] (int note) { return note == 4 || note == 7 || note == 12 || note == 18; };
    for (int i = 0; i < whites; ++i)
    {
        const auto pc = pitchClassOfWhite[i % 7];
        // For example, i = 8 is octave 1, pitch class 2, which gives note 14.
        const auto note = (i / 7) * 12 + pc;
        const auto down = held (note);
        const juce::String shape = i == whites - 1 ? "topc" : shapeOf (pc);
        const auto key = load (dir, "key_white_" + shape + (down ? "_down" : "_up"));
        {
            juce::Graphics g (picture);
            g.drawImageAt (key, i * keyW, top);
        }
        if (down)
            addLight (picture, load (dir, "key_glow_white_" + shape + "_down"), { i * keyW, top, keyW, keyH },
                      juce::Colour (0xffe8402c), 0.8f * 2.6f);
    }
    // A black key follows each white except E and B. The last white has none, hence only whites -
    // 1 positions.
    for (int i = 0; i < whites - 1; ++i)
    {
        const auto pc = pitchClassOfWhite[i % 7];
        if (pc == 4 || pc == 11)
            continue;
        // A black key is its white plus one semitone. i = 10 (F, octave 1) gives 18, the held F#.
        const auto note = (i / 7) * 12 + pc + 1;
        const auto down = held (note);
        // Black keys are 32 wide at 2x, placed 16 pixels left of the boundary after white i.
        const auto x = (i + 1) * keyW - 16;
        {
            juce::Graphics g (picture);
            g.drawImageAt (load (dir, juce::String ("key_black") + (down ? "_down" : "_up")), x, top);
        }
        if (down)
            addLight (picture, load (dir, "key_glow_black_down"), { x, top, 32, 136 }, juce::Colour (0xffe8402c),
                      0.8f * 8);
    }
    // A 128 × 96 lit tile centred on white key 2's centre (x 140 - 64 = 76). It starts 48 rows
    // above the keys, so its top is clipped.
    addLight (picture, load (dir, "mouth_tile_lit"), { 2 * keyW + keyW / 2 - 64, top - 28 - 20, 128, 96 },
              juce::Colour (0xffe8402c), 1.0f);
    return picture;
}
// A three-slice at 2x across `width` design pixels: the ends keep their size, the middle stretches.
void drawThree (juce::Graphics& g, const juce::File& dir, const juce::String& pattern, int x, int y, int width)
{
    // Replaces "{part}" in the pattern with left, mid and right to get the three names.
    const auto left = load (dir, pattern.replace ("{part}", "left")),
               mid = load (dir, pattern.replace ("{part}", "mid"));
    const auto right = load (dir, pattern.replace ("{part}", "right"));
    // Draws nothing unless all three slices exist.
    if (! left.isValid() || ! mid.isValid() || ! right.isValid())
        return;
    // The width is in design pixels and doubled for 2x. The ends keep their size and the middle
    // fills the rest: a width of 156 is 312 pixels, so 2x ends of 44 and 28 leave 240 for the
    // stretched middle.
    const auto w = width * 2;
    g.drawImageAt (left, x, y);
    g.drawImage (mid, x + left.getWidth(), y, w - left.getWidth() - right.getWidth(), mid.getHeight(), 0, 0,
                 mid.getWidth(), mid.getHeight());
    g.drawImageAt (right, x + w - right.getWidth(), y);
}

// The frame's small hardware as the sill, the header and the drive page put it together, at 2x.
juce::Image assembleFrameParts (const juce::File& dir)
{
    juce::Image picture (juce::Image::ARGB, 1100, 330, true);
    {
        juce::Graphics g (picture);
        g.fillAll (background);
        // Switch keys as laid out for the sill: the wide key up and pressed, and the small key up,
        // each at its sill width.
        drawThree (g, dir, "switch32_{part}_up", 20, 20, 156);
        drawThree (g, dir, "switch32_{part}_down", 360, 20, 156);
        drawThree (g, dir, "switch28_{part}_up", 700, 24, 124);
        drawThree (g, dir, "slot_{part}", 20, 140, 200);
        for (int i = 0; i < 3; ++i)
            g.drawImageAt (load (dir, "slot_dimple"), 20 + 2 * (4 + 32 + 64 * i) - 4, 140 + 2 * (8 + 6) - 4);
        // The 20 × 28 thumb (40 × 56 at 2x) is centred on slot design x 100 and on 2x row 16,
        // which is design row 8, the channel's centre.
        g.drawImageAt (load (dir, "thumb_14x22"), 20 + 2 * (4 + 96) - 20, 140 + 16 - 28);
        g.drawImageAt (load (dir, "pin8"), 500, 140);
        g.drawImageAt (load (dir, "pin8"), 560, 140);
        drawThree (g, dir, "heat_housing_{part}", 20, 220, 490);
    }
    // The slit light goes only over the pressed key's left slice. 44 × 88 is that slice at 2x with
    // the default 22-wide end and 32 + 2 × 6 height, and the small key's map gets a dim 0.25.
    addLight (picture, load (dir, "switch32_slit_lit"), { 360, 20, 44, 88 }, juce::Colour (0xffe8402c), 0.7f);
    addLight (picture, load (dir, "switch28_slit_lit_up"), { 700, 24, 44, 80 }, juce::Colour (0xffe8402c), 0.25f);
    addLight (picture, load (dir, "pin8_lit"), { 560, 140, 32, 32 }, juce::Colour (0xffe8402c), 0.3f);
    // The input slit lit to about 0 dB, the output to -6 dB: the slit map masks a bar of light.
    juce::Image mask (juce::Image::ARGB, 980, 84, true);
    {
        juce::Graphics g (mask);
        drawThree (g, dir, "heat_slit_lit_{part}", 0, 0, 490);
    }
    const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < mask.getHeight(); ++y)
        for (int x = 0; x < mask.getWidth(); ++x)
            if (x > (y < 42 ? 640 : 560))
                m.setPixelColour (x, y, juce::Colours::black);
    addLight (picture, mask, { 20, 220, 980, 84 }, juce::Colour (0xffe8402c), 1.0f);
    return picture;
}
// The Play page's pieces at 1x on the chassis: the lens in the middle, a hero macro knob in each corner, the
// keys with a chord held, the macro row's knobs are hidden on that page. Not the editor: a check that the
// pieces belong together.
juce::Image assembleWindow (const juce::File& dir)
{
    // The window is composed at 1x: each 2x file is rescaled by at1x to its design size before it
    // is drawn.
    juce::Image window (juce::Image::ARGB, 1280, 860, true);
    const auto at1x = [&dir] (const juce::String& name, int w, int h)
    { return load (dir, name).rescaled (w, h, juce::Graphics::highResamplingQuality); };
    {
        juce::Graphics g (window);
        g.drawImageAt (at1x ("chassis_static", 1280, 860), 0, 0);
        // The 528-pixel lens and its reflection sit at x 376, so their centre 376 + 264 = 640 is
        // the window's middle.
        g.drawImageAt (at1x ("lens_static", 528, 528), 376, 144);
        g.drawImageAt (at1x ("lens_reflect", 528, 528), 376, 144);
        const juce::Point<int> corners[] = { { 128, 220 }, { 1008, 220 }, { 128, 454 }, { 1008, 454 } };
        const float values[] = { 0.25f, 0.6f, 0.0f, 1.0f };
        for (int i = 0; i < 4; ++i)
        {
            g.drawImageAt (at1x ("groove_144", 144, 144), corners[i].x, corners[i].y);
            // Hero frames run 0..95, so value 0.6 picks lround(57.0) = 57. The 126-pixel knob is
            // inset 9 to centre it in the 144-pixel groove.
            const auto frame = (int) std::lround (values[i] * 95);
            const auto name = "knob_hero_" + juce::String (frame).paddedLeft ('0', 3);
            g.drawImageAt (at1x (name, 126, 126), corners[i].x + 9, corners[i].y + 9);
        }
        const int pitchClassOfWhite[] = { 0, 2, 4, 5, 7, 9, 11 };
        // 36 whites of 28 pixels from x 136 end at 136 + 1008 = 1144, the same span as the mouth
        // box in the chassis shader.
        for (int i = 0; i < 36; ++i)
        {
            const auto pc = pitchClassOfWhite[i % 7];
            const juce::String shape = i == 35               ? "topc"
                                       : pc == 0 || pc == 5  ? "cf"
                                       : pc == 4 || pc == 11 ? "eb"
                                                             : "dga";
            g.drawImageAt (at1x ("key_white_" + shape + "_up", 28, 112), 136 + 28 * i, 732);
        }
        // Black keys are 16 wide, 8 pixels left of each boundary, and are skipped after E and B.
        for (int i = 0; i < 35; ++i)
            if (const auto pc = pitchClassOfWhite[i % 7]; pc != 4 && pc != 11)
                g.drawImageAt (at1x ("key_black_up", 16, 68), 136 + 28 * (i + 1) - 8, 732);
    }
    // Adds the lens lights after the drawing scope has ended, onto the composed pixels. Their
    // gains, 1 - 0.7v and 0.7v, always sum to 1.
    for (int i = 0; i < 4; ++i)
    {
        const juce::Point<int> corners[] = { { 128, 220 }, { 1008, 220 }, { 128, 454 }, { 1008, 454 } };
        const float values[] = { 0.25f, 0.6f, 0.0f, 1.0f };
        const auto frame = juce::String ((int) std::lround (values[i] * 95)).paddedLeft ('0', 3);
        addLight (window, load (dir, "knob_hero_lensidle_" + frame), { corners[i].x + 9, corners[i].y + 9, 126, 126 },
                  juce::Colours::white, 1 - 0.7f * values[i]);
        addLight (window, load (dir, "knob_hero_lens_" + frame), { corners[i].x + 9, corners[i].y + 9, 126, 126 },
                  juce::Colours::white, 0.7f * values[i]);
    }
    // White indices 14, 16 and 18 have pitch classes 0, 4 and 7, hence the "cf", "eb" and "dga"
    // cuts. Their "_up" glows are added, because the keys are drawn up.
    for (const auto white : { 14, 16, 18 }) // C4, E4, G4
        addLight (window,
                  load (dir, "key_glow_white_" +
                                 juce::String (white == 14   ? "cf"
                                               : white == 16 ? "eb"
                                                             : "dga") +
                                 "_up"),
                  { 136 + 28 * white, 732, 28, 112 }, juce::Colour (0xffe8402c), 0.8f * 2.6f);
    return window;
}
} // namespace

void writeContactSheets (const Catalogue& catalogue, const juce::File& artDir, const juce::File& sheetDir)
{
    sheetDir.createDirectory();
    // Keeps groups in the order they first appear in the catalogue. The map alone would sort them
    // by name.
    std::vector<juce::String> order;
    std::map<juce::String, std::vector<const Piece*>> groups;
    for (const auto& piece : catalogue.pieces)
    {
        if (groups.find (piece.group) == groups.end())
            order.push_back (piece.group);
        // Stores pointers into catalogue.pieces, which stay valid because the catalogue is const
        // here.
        groups[piece.group].push_back (&piece);
    }
    for (const auto& group : order)
    {
        const auto& members = groups[group];
        juce::Array<juce::Image> images;
        juce::StringArray labels;
        // Samples large groups so a sheet shows at most 31 pieces: 31 members give step 1 and all
        // 31, 32 give step 2 and 16, 40 give step 2 and 20.
        const auto step = std::max<size_t> (1, members.size() / 16);
        for (size_t i = 0; i < members.size(); i += step)
        {
            const auto* piece = members[i];
            // Pieces with a plainFile are read from that exact name. Others go through load's 2x
            // PNG and JPEG names.
            images.add (piece->plainFile.isNotEmpty()
                            ? juce::ImageFileFormat::loadFrom (artDir.getChildFile (piece->plainFile))
                            : load (artDir, piece->name));
            labels.add (piece->name);
        }
        // Every group holds at least one member, since it was created by a push, so dereferencing
        // the largest is valid.
        const auto largest = std::max_element (members.begin(), members.end(),
                                               [] (auto* a, auto* b) { return a->size1x.x < b->size1x.x; });
        // The tile is twice the widest member's 1x width, limited to 64..1400. The 1280-wide
        // chassis gives 2560, clipped to 1400.
        const auto tile = juce::jlimit (64, 1400, (int) std::lround ((*largest)->size1x.x * 2));
        writeSheet (sheetDir.getChildFile ("sheet_" + group.replaceCharacters (" /", "__") + ".png"), images, labels,
                    tile);
    }

    {
        juce::Array<juce::Image> images;
        images.add (assembleKeys (artDir));
        // Uses a tile as wide as the assembled image, so the image, which is wider than it is
        // tall, is drawn at full size (k = 1).
        writeSheet (sheetDir.getChildFile ("assembled_keys.png"), images, { "E, G, C and F# held" },
                    images[0].getWidth());
        // Reuses the one-element array for each assembled picture in turn.
        images.set (0, assembleWindow (artDir));
        writeSheet (sheetDir.getChildFile ("assembled_window.png"), images,
                    { "the Play page's pieces at 1x: chassis, lens, hero macros, keys with C E G lit" },
                    images[0].getWidth());
        images.set (0, assembleFrameParts (artDir));
        writeSheet (sheetDir.getChildFile ("assembled_frame_parts.png"), images,
                    { "switch keys up, down lit, small key dimmed; slot with thumb; pins; heat meter" },
                    images[0].getWidth());
    }

    // Knobs assembled with groove, ring light and lens lights over their travel.
    const auto strips = catalogue.source.section ("knobs")["strips"];
    // Reads knob strips from the "knobs" section. Without a "strips" array, no knob sheets are
    // written.
    if (const auto* list = strips.getArray())
        for (const auto& strip : *list)
        {
            const auto name = strip["name"].toString();
            const auto frames = (int) number (strip, "frames", 64);
            const auto groove = strip["sheetGroove"].toString();
            juce::Array<juce::Image> images;
            juce::StringArray labels;
            // Six states per strip: value, ring level, lens level, bipolar, and the label under
            // its cell.
            const struct
            {
                float value, ring, lens;
                bool bipolar;
                const char* label;
            } states[] = {
                { 0.0f, 0.25f, 0.0f, false, "min, idle" },         { 0.3f, 0.25f, 0.0f, false, "0.3, idle" },
                { 0.6f, 0.85f, 0.25f, false, "0.6, hover" },       { 1.0f, 1.0f, 1.0f, false, "max, pressed" },
                { 0.25f, 0.7f, 0.0f, true, "bipolar -0.5, warm" }, { 0.8f, 0.7f, 0.7f, true, "bipolar +0.6, lit lens" }
            };
            for (const auto& s : states)
            {
                // Bipolar states use the groove name with "_bi", so their ring map is
                // "<groove>_bi_ring".
                images.add (assembleKnob (artDir, name, frames, groove + (s.bipolar ? "_bi" : ""), s.value, s.ring,
                                          s.lens, s.bipolar));
                labels.add (s.label);
            }
            // Sizes the tile to the first assembled knob. If its frame was missing, a 64 tile is
            // used.
            writeSheet (sheetDir.getChildFile ("assembled_" + name + ".png"), images, labels,
                        images[0].isValid() ? images[0].getWidth() : 64);
        }
}
} // namespace vesk::artgen
