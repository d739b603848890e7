// Key bed art: glow from the voice records, and painting the keys through two cached images.
#include "ui/frame/KeyBedArt.h"

#include "toolkit/ImageBlit.h"
#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui::keys
{
namespace
{
// Glow levels below this count as dark, and changes smaller than it count as no change.
constexpr float glowFloor = 0.002f;
// How long a record whose sequence has not moved is still treated as current.
constexpr float staleLimitMs = 400.0f;
// One start-up sweep lights every rail tile along a half sine, peaking at sweepPeak.
constexpr float sweepMsTotal = 400.0f;
constexpr float sweepPeak = 0.12f;
// Time constants for glows moving toward brighter or darker targets.
constexpr float riseMs = 25.0f, fallMs = 90.0f;

// Index into the per-key arrays; only notes from lowestNote to highestNote are valid.
int indexOf (int note) { return note - KeyBedArt::lowestNote; }

// A rectangle in image pixels: left and top rounded down, right and bottom up.
juce::Rectangle<int> toPixels (juce::Rectangle<float> r, float ps)
{
    // Rounding outward makes the pixel rectangle cover every pixel the rectangle touches; for
    // example x from 10.3 to 20.2 at ps = 2 gives pixels 20 to 41.
    const int left = (int) std::floor (r.getX() * ps);
    const int top = (int) std::floor (r.getY() * ps);
    return juce::Rectangle<int>::leftTopRightBottom (left, top, (int) std::ceil (r.getRight() * ps),
                                                     (int) std::ceil (r.getBottom() * ps));
}

// Where a lit tile of the mouth rail is centred at x.
juce::Rectangle<float> tileRect (float x, juce::Rectangle<int> rail, float s)
{
    // A tile is 64 by 48 design pixels, centred on x and starting 14 above the rail's top.
    return { x - 32.0f * s, (float) rail.getY() - 14.0f * s, 64.0f * s, 48.0f * s };
}

bool sameTiles (const std::vector<KeyBedArt::Tile>& a, const std::vector<KeyBedArt::Tile>& b)
{
    // Equal only with the same count and exactly matching pitch and level at each position.
    return std::equal (a.begin(), a.end(), b.begin(), b.end(),
                       [] (const auto& x, const auto& y) { return x.pitch == y.pitch && x.level == y.level; });
}

} // namespace

KeyBedArt::KeyBedArt()
{
    // Reserved at construction so the clears and refills done each frame can reuse their storage.
    tiles.reserve (64);
    paintedTiles.reserve (64);
    tileArea.reserve (64);
    paintedTileArea.reserve (64);
    regions.reserve (256);
    for (auto& band : spans)
        band.reserve (256);
}

const juce::String& KeyBedArt::pieceName (int note, bool light) const
{
    // Picture up, picture down, light up, light down, for every key.
    static const auto names = []
    {
        std::array<std::array<juce::String, 4>, keyCount> n;
        for (int key = lowestNote; key <= highestNote; ++key)
        {
            const juce::String shape = isBlack (key) ? juce::String ("black") : "white_" + whiteShape (key);
            auto& row = n[(size_t) indexOf (key)];
            row = { "key_" + shape + "_up", "key_" + shape + "_down", "key_glow_" + shape + "_up",
                    "key_glow_" + shape + "_down" };
        }
        return n;
    }();
    // The column is 2 for the light picture plus 1 for a key held down; for example the light of a
    // held black key is column 3, key_glow_black_down.
    return names[(size_t) indexOf (note)][(light ? 2u : 0u) + (keyDown[(size_t) indexOf (note)] ? 1u : 0u)];
}

const std::vector<juce::Rectangle<int>>& KeyBedArt::staleRegions (juce::Rectangle<int> image, juce::Range<int> tileRows)
{
    // The image is split into three horizontal bands: rows above the tile rows, the tile rows, and
    // rows below. Each stale rectangle adds its columns to every band it reaches.
    const juce::Range<int> bandRows[3] = { { image.getY(), std::max (image.getY(), tileRows.getStart()) },
                                           tileRows.getIntersectionWith ({ image.getY(), image.getBottom() }),
                                           { std::min (image.getBottom(), tileRows.getEnd()), image.getBottom() } };
    juce::Range<int> used[3];
    bool anyUsed[3] = { false, false, false };
    for (auto& band : spans)
        band.clear();
    const auto add = [&] (juce::Rectangle<int> r)
    {
        r = r.getIntersection (image);
        if (r.isEmpty())
            return;
        for (size_t b = 0; b < 3; ++b)
        {
            const auto rows = bandRows[b].getIntersectionWith ({ r.getY(), r.getBottom() });
            if (rows.isEmpty())
                continue;
            // Each band's rows grow to the union of the rows any stale rectangle touched in it.
            used[b] = anyUsed[b] ? used[b].getUnionWith (rows) : rows;
            anyUsed[b] = true;
            spans[b].push_back ({ r.getX(), r.getRight() });
        }
    };
    // Keys whose glow changed since the last paint, using the pixel areas stored by that paint.
    for (int note = lowestNote; note <= highestNote; ++note)
        if (glow[(size_t) indexOf (note)] != paintedGlow[(size_t) indexOf (note)])
            add (keyArea[(size_t) indexOf (note)]);
    // When the tiles changed, both the new and the previously painted tile areas are stale, so old
    // tiles are erased as well as new ones drawn.
    if (! sameTiles (tiles, paintedTiles))
        for (const auto* list : { &tileArea, &paintedTileArea })
            for (const auto& area : *list)
                add (area);

    regions.clear();
    for (size_t b = 0; b < 3; ++b)
    {
        auto& band = spans[b];
        // Spans are sorted by start, then overlapping or touching ones are merged; for example
        // [10,20), [18,30) and [40,50) become [10,30) and [40,50).
        std::sort (band.begin(), band.end(), [] (const auto& x, const auto& y) { return x.getStart() < y.getStart(); });
        for (size_t i = 0; i < band.size();)
        {
            auto run = band[i++];
            while (i < band.size() && band[i].getStart() <= run.getEnd())
                run = run.getUnionWith (band[i++]);
            // Every merged span takes the band's whole used row range, not just the rows of its
            // own rectangles.
            regions.push_back (juce::Rectangle<int>::leftTopRightBottom (run.getStart(), used[b].getStart(),
                                                                         run.getEnd(), used[b].getEnd()));
        }
    }
    return regions;
}

bool KeyBedArt::available()
{
    auto& store = *art::Store::getInstance();
    // The art counts as available when these two key pictures are in the store.
    return store.has ("key_white_cf_up") && store.has ("key_black_up");
}

bool KeyBedArt::isBlack (int note)
{
    // Adding 12 before the second modulo keeps the pitch class in 0 to 11 even for negative notes.
    const int pitchClass = ((note % 12) + 12) % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

juce::String KeyBedArt::whiteShape (int note)
{
    // The top note has its own shape; the others go by pitch class: C and F are cf, E and B are
    // eb, and D, G and A are dga.
    if (note == highestNote)
        return "topc";
    switch (note % 12)
    {
    case 0:
    case 5:
        return "cf";
    case 4:
    case 11:
        return "eb";
    default:
        return "dga";
    }
}

bool KeyBedArt::advance (float dt, const juce::MidiKeyboardState& state)
{
    // Targets start dark each step; only voices in a current record raise them, so keys with no
    // voice fade out.
    std::array<float, keyCount> target {};
    tiles.clear();
    if (voiceRecords != nullptr)
    {
        const auto& record = voiceRecords->read();
        bool use = true;
        // An unchanged sequence adds up the time; after 400 ms the voices are ignored, the targets
        // stay zero and the glows decay.
        if (record.sequence == lastSequence)
        {
            staleMs += dt;
            // The engine stopped publishing (the host stopped processing): let the glows fade.
            use = staleMs < staleLimitMs;
        }
        else
        {
            lastSequence = record.sequence;
            staleMs = 0.0f;
        }
        for (const auto& voice : record.voices)
        {
            if (! use || voice.active == 0 || ! (voice.level > glowFloor))
                continue;
            // The square root lifts quiet voices; for example level 0.25 gives 0.5.
            const float level = std::sqrt (std::min (1.0f, voice.level));
            // A negative drive change gives 0.65 of the level; otherwise up to 0.35 more is added,
            // reaching the full amount at 18 dB; for example 9 dB at level 1 gives 0.825.
            const float brightness = voice.driveChangeDb < 0.0f
                                         ? 0.65f * level
                                         : (0.65f + 0.35f * std::min (1.0f, voice.driveChangeDb / 18.0f)) * level;
            const float note = (float) voice.displayNote;
            auto& noteTarget =
                target[(size_t) indexOf (juce::jlimit (lowestNote, highestNote, (int) voice.displayNote))];
            // A voice glides while its origin differs from its display note by more than 0.05 and
            // from its current pitch by more than 0.02.
            const bool gliding =
                std::abs (voice.originPitch - note) > 0.05f && std::abs (voice.originPitch - voice.pitch) > 0.02f;
            if (gliding)
            {
                // progress is the share of the glide done; for example origin 60, note 64 and
                // pitch 62 give 1 − (−2 / −4) = 0.5, so both keys get half the brightness and the
                // light passes from the origin key to the target key.
                const float progress =
                    juce::jlimit (0.0f, 1.0f, 1.0f - (voice.pitch - note) / (voice.originPitch - note));
                noteTarget = std::max (noteTarget, brightness * progress);
                const int from = (int) std::nearbyint (voice.originPitch);
                if (from >= lowestNote && from <= highestNote)
                {
                    auto& fromTarget = target[(size_t) indexOf (from)];
                    fromTarget = std::max (fromTarget, brightness * (1.0f - progress));
                }
            }
            else
            {
                noteTarget = std::max (noteTarget, brightness);
            }
            // One tile per sounding voice, at its current pitch clamped to 35.5 to 96.5.
            tiles.push_back ({ juce::jlimit (35.5f, 96.5f, voice.pitch), brightness });
        }
    }

    bool changed = false;
    float newSweep = 0.0f;
    // The sweep runs once, from this object's first steps: it rises to 0.12 at 200 ms and falls
    // back to 0 at 400 ms.
    if (sweepMs < sweepMsTotal)
    {
        sweepMs += dt;
        newSweep = std::max (0.0f, std::sin (juce::MathConstants<float>::pi * std::min (1.0f, sweepMs / sweepMsTotal)) *
                                       sweepPeak);
    }
    if (std::abs (newSweep - sweepLevel) > glowFloor)
        changed = true;
    sweepLevel = newSweep;

    for (int i = 0; i < keyCount; ++i)
    {
        const auto k = (size_t) i;
        const float old = glow[k];
        const float tau = target[k] > old ? riseMs : fallMs;
        // One-pole smoothing toward the target; for example a 16 ms step closes about 47% of the
        // gap when rising (tau 25) and about 16% when falling (tau 90).
        float next = old + (target[k] - old) * (1.0f - std::exp (-dt / tau));
        // A glow that has faded under the floor with no target is set to exactly zero, so it stops
        // counting as a change.
        if (next < glowFloor && target[k] <= 0.0f)
            next = 0.0f;
        glow[k] = next;
        // A key counts as down on any of the 16 channels; a change sets baseDirty because the up
        // and down pictures of white keys are part of the base image.
        const bool down = state.isNoteOnForChannels (0xffff, lowestNote + i);
        if (down != keyDown[k])
        {
            keyDown[k] = down;
            baseDirty = true;
            changed = true;
        }
        else if (std::abs (next - old) > glowFloor)
        {
            changed = true;
        }
    }

    // The tiles are reduced to one weighted sum; a move of more than 0.05 counts as a change worth
    // a repaint.
    float signature = 0.0f;
    for (const auto& tile : tiles)
        signature += tile.pitch * 13.0f + tile.level * 997.0f;
    if (std::abs (signature - tileSignature) > 0.05f)
    {
        tileSignature = signature;
        changed = true;
    }
    // The glows and tiles that moved are found by staleArea; only a new base needs the whole composite.
    return changed;
}

juce::RectangleList<int> KeyBedArt::staleArea (juce::Rectangle<int> bounds, juce::Rectangle<int> rail,
                                               const KeyRect& keyRect, const PitchX& pitchX, float s) const
{
    // The whole bed is returned whenever paint will rebuild the whole composite: a dirty composite
    // or base, no composite yet, or a sweep level that differs from the one painted.
    if (compositeDirty || baseDirty || composite.isNull() || paintedSweep != sweepLevel)
        return bounds;
    juce::RectangleList<int> stale;
    for (int note = lowestNote; note <= highestNote; ++note)
        if (glow[(size_t) indexOf (note)] != paintedGlow[(size_t) indexOf (note)])
            stale.add (keyRect (note));
    // Tile changes matter only when the lit tile picture exists; both old and new tiles are added
    // so the old ones are cleared.
    if (! sameTiles (tiles, paintedTiles) && art::Store::getInstance()->has ("mouth_tile_lit"))
        for (const auto* list : { &tiles, &paintedTiles })
            for (const auto& tile : *list)
                stale.add (tileRect (pitchX (tile.pitch), rail, s).getSmallestIntegerContainer());
    stale.clipTo (bounds);
    return stale;
}

void KeyBedArt::addRect (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, float amount)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || ! image.isValid())
        return;
    const auto& store = *art::Store::getInstance();
    // The colour is turned into linear light and scaled by amount, once for the whole rectangle.
    const float add[3] = { store.srgbToLinear[colour.getRed()] * amount, store.srgbToLinear[colour.getGreen()] * amount,
                           store.srgbToLinear[colour.getBlue()] * amount };
    const auto toSrgb = [&] (juce::uint8 channel, float extra)
    {
        const float sum = store.srgbToLinear[channel] + extra;
        // Each channel is added in linear light and mapped back through a 4096-entry table, with
        // the index clamped to 0 to 4095.
        return store.linearToSrgb[(size_t) std::min (4095, std::max (0, (int) (sum * 4095.0f + 0.5f)))];
    };
    juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                    juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y); // unpremultiplied
            pixels.setPixelColour (x, y,
                                   juce::Colour (toSrgb (c.getRed(), add[0]), toSrgb (c.getGreen(), add[1]),
                                                 toSrgb (c.getBlue(), add[2]), (juce::uint8) 255));
        }
}

void KeyBedArt::paint (juce::Graphics& g, juce::Component& bed, juce::Rectangle<int> keys, juce::Rectangle<int> rail,
                       const KeyRect& keyRect, const PitchX& pitchX, float s, std::optional<Mark> mark, int lowestTyped,
                       int highestTyped, juce::Rectangle<int> strip)
{
    // Both images are kept in physical pixels, so they stay sharp on scaled displays.
    const float ps = frame::chassis::physicalScale (g);
    const int width = std::max (1, (int) std::ceil ((float) bed.getWidth() * ps));
    const int height = std::max (1, (int) std::ceil ((float) bed.getHeight() * ps));

    // The base holds the chassis under the bed and the white keys; it is rebuilt when the size or
    // pixel scale changes, or when a key went up or down.
    if (base.isNull() || base.getWidth() != width || base.getHeight() != height ||
        ! frame::chassis::nearlyEqual (basePixelScale, ps) || baseDirty)
    {
        juce::Image fresh (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
        {
            juce::Graphics bg (fresh);
            bg.addTransform (juce::AffineTransform::scale (ps));
            frame::chassis::paintUnder (bg, bed);
            for (int note = lowestNote; note <= highestNote; ++note)
                if (! isBlack (note))
                    art::drawInRect (bg, pieceName (note, false), keyRect (note).toFloat());
        }
        base = juce::SoftwareImageType().convert (fresh);
        basePixelScale = ps;
        baseDirty = false;
        // A new base makes every composite pixel out of date.
        compositeDirty = true;
    }

    if (composite.isNull() || composite.getWidth() != width || composite.getHeight() != height)
    {
        // The new composite is not cleared, since compositeDirty makes the whole of it be composed
        // below.
        composite = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        compositeDirty = true;
    }

    // Rebuilds one region of the composite (image pixels) from the base, every step clipped to it: the result
    // matches a rebuild of the whole picture there, and the pixels outside are left as they are.
    const auto furnace = vesk::theme::furnace;
    const bool tilesLit = art::Store::getInstance()->has ("mouth_tile_lit");
    // Key areas in image pixels are worked out again every paint and kept for staleRegions to use
    // later.
    for (int note = lowestNote; note <= highestNote; ++note)
        keyArea[(size_t) indexOf (note)] = toPixels (keyRect (note).toFloat(), ps);
    const auto tileAt = [&] (float pitch) { return toPixels (tileRect (pitchX (pitch), rail, s), ps); };
    tileArea.clear();
    if (tilesLit)
        for (const auto& tile : tiles)
            tileArea.push_back (tileAt (tile.pitch));
    // Sweep tile areas are refreshed only while the sweep is visible.
    if (tilesLit && sweepLevel > glowFloor)
        for (int note = lowestNote; note <= highestNote; ++note)
            sweepArea[(size_t) indexOf (note)] = tileAt ((float) note);
    static const juce::String tileName ("mouth_tile_lit");
    // Order of layers: base copy, white key glows, black keys drawn over those glows, black key
    // glows, lit tiles, sweep, then the mark.
    const auto compose = [&] (juce::Rectangle<int> region)
    {
        tessel2::copyPixels (base, region, composite, region.getPosition());
        auto part = composite.getClippedImage (region);
        const auto at = region.getPosition();
        const auto light = [&] (const juce::String& name, juce::Rectangle<int> area, float gain)
        {
            if (area.intersects (region))
                art::addNamedLight (part, name, area - at, ps, furnace, gain);
        };
        for (int note = lowestNote; note <= highestNote; ++note)
        {
            const float level = glow[(size_t) indexOf (note)];
            if (! isBlack (note) && level > glowFloor)
                light (pieceName (note, true), keyArea[(size_t) indexOf (note)], level * 2.6f);
        }
        std::optional<juce::Graphics> cg;
        for (int note = lowestNote; note <= highestNote; ++note)
        {
            if (! isBlack (note) || ! keyArea[(size_t) indexOf (note)].intersects (region))
                continue;
            // A Graphics is made only if a black key touches this region, and it is set up once
            // for all of them.
            if (! cg.has_value())
            {
                cg.emplace (part);
                // The origin is shifted by the region's corner so that component coordinates
                // scaled by ps land in the right pixels of the clipped part.
                cg->setOrigin (-at);
                cg->addTransform (juce::AffineTransform::scale (ps));
            }
            art::drawInRect (*cg, pieceName (note, false), keyRect (note).toFloat());
        }
        // The Graphics is released before the lights and marks below write into the same pixels
        // directly.
        cg.reset();
        for (int note = lowestNote; note <= highestNote; ++note)
        {
            const float level = glow[(size_t) indexOf (note)];
            if (isBlack (note) && level > glowFloor)
                light (pieceName (note, true), keyArea[(size_t) indexOf (note)], level * 8.0f);
        }
        if (tilesLit)
        {
            for (size_t i = 0; i < tiles.size(); ++i)
                light (tileName, tileArea[i], tiles[i].level);
            if (sweepLevel > glowFloor)
                for (int note = lowestNote; note <= highestNote; ++note)
                    light (tileName, sweepArea[(size_t) indexOf (note)], sweepLevel);
        }
        if (mark.has_value() && ! mark->beyond)
        {
            // A mark inside the range adds an ice line in the rail and a faint ice wash over the
            // keys to the left of it.
            const float markX = std::round (pitchX (mark->pitch));
            addRect (part,
                     toPixels ({ markX, (float) rail.getY(), std::max (s, 1.0f), (float) rail.getHeight() }, ps) - at,
                     vesk::theme::ice, 0.85f);
            if (markX > (float) keys.getX())
                addRect (part,
                         toPixels ({ (float) keys.getX(), (float) keys.getY(), markX - (float) keys.getX(),
                                     (float) keys.getHeight() },
                                   ps) -
                             at,
                         vesk::theme::ice, 0.015f);
        }
    };

    // A full rebuild is done when the composite is dirty or the sweep changed; otherwise only the
    // stale regions are rebuilt. The tile rows come from a tile at x = 0, since only its rows are
    // used.
    if (compositeDirty || paintedSweep != sweepLevel)
        compose (composite.getBounds());
    else
    {
        const auto rows = toPixels (tileRect (0.0f, rail, s), ps);
        for (const auto& region : staleRegions (composite.getBounds(), { rows.getY(), rows.getBottom() }))
            compose (region);
    }
    compositeDirty = false;
    // The painted state is recorded so the next staleArea and staleRegions compare against what is
    // actually on screen.
    paintedGlow = glow;
    paintedTiles = tiles;
    paintedTileArea = tileArea;
    paintedSweep = sweepLevel;

    g.setOpacity (1.0f);
    // The composite is in physical pixels, so it is drawn scaled by 1 / ps back to component
    // coordinates.
    tessel2::drawImage (g, composite, juce::AffineTransform::scale (1.0f / ps));

    g.setColour (vesk::theme::textMid.withAlpha ((juce::uint8) 0xcc));
    g.setFont (vesk::ui::type::regular (11.0f * s));
    // Labels C2 to C6: note / 12 − 1 gives 2 for note 36 and 6 for note 84, each drawn near the
    // bottom of its key.
    for (int note = 36; note <= 84; note += 12)
    {
        const auto key = keyRect (note).toFloat();
        g.drawText ("C" + juce::String (note / 12 - 1),
                    juce::Rectangle<float> (key.getX(), key.getBottom() - 24.0f * s, key.getWidth(), 13.0f * s),
                    juce::Justification::centred, false);
    }

    const int lo = juce::jlimit (lowestNote, highestNote, lowestTyped);
    const int hi = juce::jlimit (lowestNote, highestNote, highestTyped);
    // The typing bracket is inset by s at each end, with a 3s tick rising at each end.
    const float left = (float) keyRect (lo).getX() + s;
    const float right = (float) keyRect (hi).getRight() - s;
    const float y = std::round ((float) strip.getY() + 4.0f * s);
    const float t = std::max (1.0f, std::round (s));
    g.setColour (vesk::theme::textMid.withAlpha ((juce::uint8) 0xbf));
    g.fillRect (juce::Rectangle<float> (left, y, right - left, t));
    g.fillRect (juce::Rectangle<float> (left, y - 3.0f * s, t, t + 3.0f * s));
    g.fillRect (juce::Rectangle<float> (right - t, y - 3.0f * s, t, t + 3.0f * s));
}
} // namespace vesk::ui::keys
