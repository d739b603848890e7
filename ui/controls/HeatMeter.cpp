// The heat meter: ballistics and peak hold, the cached housing and slit mask, the lit slits and the dB scale.
#include "ui/controls/HeatMeter.h"

#include "toolkit/ImageBlit.h"
#include "ui/art/ArtDrawing.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/controls/LightMaps.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <algorithm>
#include <cmath>

namespace vesk::ui::obj
{
namespace
{
const juce::String housingArt = "heat_housing_{part}";
const juce::String slitArt = "heat_slit_lit_{part}";

// Meter ballistics: a fast rise so a transient shows, a slow fall so it can be read.
constexpr float riseMs = 10.0f;
constexpr float fallMs = 300.0f;
// The peak line stays for 1.5 s, then sinks by 12 dB a second.
constexpr float peakHoldMs = 1500.0f;
// 0.012 dB per millisecond is 12 dB a second.
constexpr float peakFallDbPerMs = 0.012f;
// Live levels stop this far beyond either end of the scale, so a bar returning from silence starts close by.
constexpr float overshootDb = 6.0f;
// A level counts as moving while it changes by more than this in one tick.
constexpr float stillDb = 0.01f;

// The scale runs from 6 design pixels inside the meter's left edge to 6 inside its right edge; the image
// starts 5 design pixels outside the meter.
constexpr float scaleStart = 11.0f;
constexpr float scaleInset = 12.0f;

// One-pole smoothing: each tick closes the fraction 1 − exp(−dt/tau) of the gap, so a 10 ms tick
// covers about 63 % of a rise but only about 3.3 % of a fall. The peak follows any rise and resets
// its hold time; otherwise the hold accumulates, and after 1.5 s the peak sinks, never below the
// shown level. moving is only ever set, so both calls of one tick share it.
void step (float target, float dt, float floorDb, float topDb, float& shown, float& peak, float& hold, bool& moving)
{
    // A target of −inf dB becomes floorDb − 6, so the shown level stays finite and a returning
    // signal climbs from near the scale.
    target = juce::jlimit (floorDb - overshootDb, topDb + overshootDb, target);
    const float before = shown;
    const float tau = target > shown ? riseMs : fallMs;
    shown += (1.0f - std::exp (-dt / tau)) * (target - shown);
    if (shown >= peak)
    {
        peak = shown;
        hold = 0.0f;
    }
    else
    {
        hold += dt;
        if (hold > peakHoldMs)
            peak = std::max (peak - peakFallDbPerMs * dt, shown);
    }
    moving = moving || std::abs (shown - before) > stillDb;
}

// Off and estimate show a level at once: the shown level and the peak both jump to it.
bool snap (float level, float& shown, float& peak, float& hold)
{
    // Reports whether anything changed, so setTargets marks the meter dirty only then.
    if (juce::approximatelyEqual (shown, level) && juce::approximatelyEqual (peak, level))
        return false;
    shown = level;
    peak = level;
    hold = 0.0f;
    return true;
}

// Rounds to whole dB; zero has no sign, positives get "+", negatives the literal prefix and then
// their magnitude.
juce::String scaleNumber (float db)
{
    const int value = juce::roundToInt (db);
    if (value == 0)
        return "0";
    if (value > 0)
        return "+" + juce::String (value);
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + juce::String (-value);
}

// The union of the meter grown by 5 and each non-empty label and scale rectangle; an empty one is
// skipped.
juce::Rectangle<int> boundsFor (const HeatMeter::Config& config)
{
    auto result = config.meter.expanded (5);
    for (auto r : { config.inLabel, config.outLabel, config.scaleRect })
        if (! r.isEmpty())
            result = result.isEmpty() ? r : result.getUnion (r);
    return result;
}
} // namespace

HeatMeter::HeatMeter (Config configIn)
    : config (std::move (configIn))
    , bounds (boundsFor (config))
{
    setTooltip (config.tooltip);
    setWantsKeyboardFocus (false);
}

HeatMeter::HeatMeter()
    : HeatMeter (Config())
{
}

HeatMeter::~HeatMeter() = default;

// The area of the housing image: the meter plus 5 design pixels on each side, in this component's
// pixels.
juce::Rectangle<int> HeatMeter::region() const noexcept
{
    return design::local (config.meter.expanded (5), bounds, scale);
}

// A mode change always marks the meter dirty. In live mode the targets are only recorded and tick
// approaches them; in any other mode both levels and peaks jump to them at once.
void HeatMeter::setTargets (Mode newMode, float inDb, float outDb)
{
    if (newMode != mode)
    {
        mode = newMode;
        dirty = true;
    }
    targetIn = inDb;
    targetOut = outDb;
    if (mode == Mode::live)
        return;
    if (snap (inDb, shownIn, peakIn, holdIn))
        dirty = true;
    if (snap (outDb, shownOut, peakOut, holdOut))
        dirty = true;
}

// Maps dB to x in housing-image pixels, where o is the physical pixel scale of the last build or
// paint times the window scale. Example: floor −60, top 0, meter width 200, o = 2: −30 dB gives f
// = 0.5 and 22 + 188 × 2 × 0.5 = 210.
float HeatMeter::position (float db) const noexcept
{
    const float o = cacheScale * scale;
    const float f = juce::jlimit (0.0f, 1.0f, (db - config.floorDb) / (config.topDb - config.floorDb));
    return scaleStart * o + ((float) config.meter.getWidth() - scaleInset) * o * f;
}

// Rounded pixel positions of both bars and peaks; tick compares them with those of the last paint.
std::array<int, 4> HeatMeter::positions() const noexcept
{
    return { { juce::roundToInt (position (shownIn)), juce::roundToInt (position (shownOut)),
               juce::roundToInt (position (peakIn)), juce::roundToInt (position (peakOut)) } };
}

// Only live mode steps the ballistics. It repaints when a rounded position changed since the last
// paint or the meter is dirty; the result tells the caller to keep ticking while it repaints or a
// level still moves.
bool HeatMeter::tick (float elapsedMs)
{
    bool moving = false;
    if (mode == Mode::live)
    {
        step (targetIn, elapsedMs, config.floorDb, config.topDb, shownIn, peakIn, holdIn, moving);
        step (targetOut, elapsedMs, config.floorDb, config.topDb, shownOut, peakOut, holdOut, moving);
    }
    if (positions() != drawn || dirty)
    {
        dirty = false;
        repaint (region().getIntersection (getLocalBounds()));
        return true;
    }
    return moving;
}

// Peaks are left as they are; dirty makes the next tick repaint.
void HeatMeter::finishNow()
{
    shownIn = targetIn;
    shownOut = targetOut;
    dirty = true;
}

void HeatMeter::resized()
{
    scale = design::windowScale (*this);
    // Dropping the housing makes the next paint rebuild it at the new scale.
    housing = {};
}

// Renders the chassis and the housing three-slice at the physical pixel scale p, then the slit art
// over black into a mask that is decoded per pixel. It finds the rows of each slit that hold any
// positive mask value and precomputes the bar brightness per column. When the housing art does not
// draw, every cache is cleared and paint uses its plain fallback.
void HeatMeter::rebuild (float p, juce::Rectangle<int> area)
{
    ++housingBuildCount;
    cachedRegion = area;
    cachedPixelScale = p;
    cacheScale = p;
    // Rounded up so the image covers a fractional edge pixel; never below 1.
    const int width = std::max (1, (int) std::ceil ((float) area.getWidth() * p));
    const int height = std::max (1, (int) std::ceil ((float) area.getHeight() * p));
    const auto transform = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (p);

    housing = juce::Image (juce::Image::ARGB, width, height, true);
    bool drawn3 = false;
    {
        juce::Graphics hg (housing);
        hg.addTransform (transform);
        // Painted first so transparent parts of the housing show the chassis beneath.
        frame::chassis::paintUnder (hg, *this);
        drawn3 = art::drawThreeSlice (hg, housingArt, area.toFloat());
    }
    if (! drawn3)
    {
        housing = {};
        lit = {};
        slitMask.clear();
        slitRows = {};
        return;
    }

    juce::Image mask (juce::Image::ARGB, width, height, false);
    mask.clear (mask.getBounds(), juce::Colours::black);
    {
        juce::Graphics mg (mask);
        mg.addTransform (transform);
        art::drawThreeSlice (mg, slitArt, area.toFloat());
    }
    slitMask = light::decodeMono (mask);
    maskWidth = width;
    maskHeight = height;
    // The per-paint composite: paint copies the housing into it and then adds the light.
    lit = juce::Image (juce::Image::ARGB, width, height, false);

    // Rows above 16 design pixels below the meter's top belong to the input slit, the rest to the output.
    const int splitRow = juce::jlimit (0, height, juce::roundToInt (21.0f * scale * cacheScale));
    // The smallest row range in [from, to) with any positive mask value; empty when none, which
    // makes lightSlit do nothing.
    const auto litRows = [this] (int from, int to)
    {
        juce::Range<int> rows;
        for (int y = from; y < to; ++y)
        {
            const auto* row = slitMask.data() + (size_t) y * (size_t) maskWidth;
            if (std::any_of (row, row + maskWidth, [] (float v) { return v > 0.0f; }))
                rows = rows.isEmpty() ? juce::Range<int> (y, y + 1) : rows.getUnionWith (juce::Range<int> (y, y + 1));
        }
        return rows;
    };
    slitRows = { litRows (0, splitRow), litRows (splitRow, height) };

    // Brighter towards the hot end of the scale.
    const float o = cacheScale * scale;
    const float u = scaleStart * o;
    const float travel = std::max (((float) config.meter.getWidth() - scaleInset) * o, 1.0f);
    barCurve.resize ((size_t) width);
    for (int x = 0; x < width; ++x)
    {
        // 0 at the scale's start and 1 at its end, sampled at the pixel centre.
        const float t = juce::jlimit (0.0f, 1.0f, ((float) x + 0.5f - u) / travel);
        // From 0.238 at the cold end to 0.85 at the hot end; halfway along, about 0.454.
        barCurve[(size_t) x] = 0.85f * (0.28f + 0.72f * std::pow (t, 1.5f));
    }
}

void HeatMeter::lightSlits (float p)
{
    lightSlit (p, shownIn, peakIn, slitRows[0]);
    lightSlit (p, shownOut, peakOut, slitRows[1]);
}

// Lights one slit: a profile along x (the bar up to the shown level, anti-aliased at its end, and the peak
// line), shaped row by row by the mask, added over just the rows and columns that receive light.
void HeatMeter::lightSlit (float p, float shown, float peak, juce::Range<int> rows)
{
    if (rows.isEmpty())
        return;
    const float floorDb = config.floorDb;
    const float u = scaleStart * cacheScale * scale;
    const float shownAt = position (shown);
    const float peakAt = position (peak);
    // About one design pixel wide in device pixels, never narrower than one.
    const float peakWidth = std::max (1.0f, design::roundAway (p));
    // A peak within 0.5 dB of the floor is not drawn; the bar shows only in live mode and more
    // than 0.1 dB above the floor.
    const bool hasPeak = peak > floorDb + 0.5f;
    const bool bar = mode == Mode::live && shown > floorDb + 0.1f;

    profile.assign ((size_t) maskWidth, 0.0f);
    int litColumns = 0;
    for (int x = 0; x < maskWidth; ++x)
    {
        const float m = (float) x + 0.5f;
        float value = 0.0f;
        const bool onPeak = hasPeak && peakAt - peakWidth <= m && m <= peakAt;
        if (bar)
        {
            // The bar begins 2p device pixels before the scale start.
            if (m >= u - 2.0f * p)
            {
                if (m <= shownAt)
                    value = barCurve[(size_t) x];
                else if (m < shownAt + 1.0f)
                    value = (shownAt + 1.0f - m) * barCurve[(size_t) x]; // the bar's end, anti-aliased
            }
            if (onPeak)
                value = std::max (1.0f, value);
        }
        else if (onPeak)
        {
            // Without a bar, an estimate peak is dim at 0.3; other peaks are full.
            value = mode == Mode::estimate ? 0.3f : 1.0f;
        }
        profile[(size_t) x] = value;
        if (value > 0.0f)
            litColumns = x + 1;
    }
    if (litColumns == 0)
        return;

    lightMap.resize ((size_t) litColumns * (size_t) rows.getLength());
    for (int y = rows.getStart(); y < rows.getEnd(); ++y)
    {
        const float* mask = slitMask.data() + (size_t) y * (size_t) maskWidth;
        float* out = lightMap.data() + (size_t) (y - rows.getStart()) * (size_t) litColumns;
        for (int x = 0; x < litColumns; ++x)
            out[x] = profile[(size_t) x] * mask[x];
    }
    // Added into the composite at the slit's first row, tinted with the furnace colour.
    light::addMono (lit, { 0, rows.getStart() }, lightMap.data(), litColumns, rows.getLength(), theme::furnace, 1.0f);
}

void HeatMeter::paint (juce::Graphics& g)
{
    const float p = design::pixelScale (g);
    const auto area = region();
    // A rebuild is needed when there is no housing, the region moved or resized, or the physical
    // pixel scale changed.
    if (housing.isNull() || area != cachedRegion || ! juce::approximatelyEqual (p, cachedPixelScale))
        rebuild (p, area);

    if (housing.isValid())
    {
        cacheScale = p;
        // Restoring the housing before each lighting keeps light from piling up over successive
        // paints.
        tessel2::copyPixels (housing, housing.getBounds(), lit, {});
        // Recorded even when the clip is empty, so tick sees this state as drawn.
        drawn = positions();
        if (mode != Mode::off)
            lightSlits (p);
        if (! g.getClipBounds().isEmpty())
        {
            g.setOpacity (1.0f);
            tessel2::drawImage (
                g, lit, juce::AffineTransform::scale (1.0f / p).translated ((float) area.getX(), (float) area.getY()));
        }
    }
    else
    {
        // The plain housing shows no levels; it counts as drawn for them, so ticks stop asking for it.
        drawn = positions();
        // The meter as a rounded rectangle with a corner of 4 design pixels.
        const auto housingRect = design::local (config.meter, bounds, scale).toFloat();
        const float corner = 4.0f * scale;
        g.setColour (theme::calvarin);
        if (corner > 0.0f)
            g.fillRoundedRectangle (housingRect, corner);
        else
            g.fillRect (housingRect);
    }

    g.setColour (theme::textDim);
    g.setFont (type::regular (11.0f * scale));
    g.drawText ("In", design::local (config.inLabel, bounds, scale), juce::Justification::centredLeft, false);
    g.drawText ("Out", design::local (config.outLabel, bounds, scale), juce::Justification::centredLeft, false);

    paintScale (g, p);
}

// Tick x mirrors position() in this component's pixels (window scale only) from the region's left
// edge. Each tick is a dark bar max(s, 1) wide and 3 design pixels tall, starting one design pixel
// above the scale row, with a one-device-pixel engraved line to its right.
void HeatMeter::paintScale (juce::Graphics& g, float p)
{
    const float s = scale;
    const auto scaleRow = design::local (config.scaleRect, bounds, scale);
    const auto font = type::regular (11.0f * s);
    g.setFont (font);
    const float left = (float) region().getX();
    const float tickWidth = std::max (s, 1.0f);
    const float tickTop = (float) scaleRow.getY() - s;
    const int floorWhole = juce::roundToInt (config.floorDb);
    const int topWhole = juce::roundToInt (config.topDb);
    const auto engraved = theme::textDim.withAlpha ((juce::uint8) 0x8C);

    for (const float v : config.ticks)
    {
        const float f = juce::jlimit (0.0f, 1.0f, (v - config.floorDb) / (config.topDb - config.floorDb));
        const float x = left + (scaleStart + ((float) config.meter.getWidth() - scaleInset) * f) * s;
        // Snapped to the device pixel grid.
        const float snapped = design::roundAway (x * p) / p;

        g.setColour (theme::seamDark);
        g.fillRect (juce::Rectangle<float> (snapped, tickTop, tickWidth, 3.0f * s));
        g.setColour (engraved);
        g.fillRect (juce::Rectangle<float> (snapped + tickWidth, tickTop, 1.0f / p, 3.0f * s));

        // The end numbers stay inside the scale; the others centre on their ticks.
        const auto text = scaleNumber (v);
        // Two pixels of slack beyond the measured text width.
        const float textWidth = font.getStringWidthFloat (text) + 2.0f;
        const int whole = juce::roundToInt (v);
        float boxLeft = x - textWidth * 0.5f;
        // A floor label starts 1 pixel left of its tick; a top label ends 1 pixel right of it.
        if (whole <= floorWhole)
            boxLeft = x - 1.0f;
        else if (whole >= topWhole)
            boxLeft = x - textWidth + 1.0f;
        const juce::Rectangle<int> box ((int) design::roundAway (boxLeft),
                                        (int) design::roundAway ((float) scaleRow.getY() + 2.0f * s),
                                        juce::roundToInt (textWidth), scaleRow.getHeight());
        g.drawText (text, box, juce::Justification::centred, false);
    }
}
} // namespace vesk::ui::obj
