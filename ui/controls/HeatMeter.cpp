// The heat meter: ballistics and peak hold, the cached housing and slit mask, the lit slits and the dB scale.
#include "ui/controls/HeatMeter.h"

#include "ui/art/ArtDrawing.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/controls/LightMaps.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <cmath>
#include <cstring>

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
constexpr float peakFallDbPerMs = 0.012f;
// Live levels stop this far beyond either end of the scale, so a bar returning from silence starts close by.
constexpr float overshootDb = 6.0f;
// A level counts as moving while it changes by more than this in one tick.
constexpr float stillDb = 0.01f;

// The scale runs from 6 design pixels inside the meter's left edge to 6 inside its right edge; the image
// starts 5 design pixels outside the meter.
constexpr float scaleStart = 11.0f;
constexpr float scaleInset = 12.0f;

void step (float target, float dt, float floorDb, float topDb, float& shown, float& peak, float& hold, bool& moving)
{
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
    if (juce::approximatelyEqual (shown, level) && juce::approximatelyEqual (peak, level))
        return false;
    shown = level;
    peak = level;
    hold = 0.0f;
    return true;
}

juce::String scaleNumber (float db)
{
    const int value = juce::roundToInt (db);
    if (value == 0)
        return "0";
    if (value > 0)
        return "+" + juce::String (value);
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + juce::String (-value);
}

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

juce::Rectangle<int> HeatMeter::region() const noexcept
{
    return design::local (config.meter.expanded (5), bounds, scale);
}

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

float HeatMeter::position (float db) const noexcept
{
    const float o = cacheScale * scale;
    const float f = juce::jlimit (0.0f, 1.0f, (db - config.floorDb) / (config.topDb - config.floorDb));
    return scaleStart * o + ((float) config.meter.getWidth() - scaleInset) * o * f;
}

std::array<int, 4> HeatMeter::positions() const noexcept
{
    return { { juce::roundToInt (position (shownIn)), juce::roundToInt (position (shownOut)),
               juce::roundToInt (position (peakIn)), juce::roundToInt (position (peakOut)) } };
}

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

void HeatMeter::finishNow()
{
    shownIn = targetIn;
    shownOut = targetOut;
    dirty = true;
}

void HeatMeter::resized()
{
    scale = design::windowScale (*this);
    housing = {};
}

void HeatMeter::rebuild (float p, juce::Rectangle<int> area)
{
    ++housingBuildCount;
    cachedRegion = area;
    cachedPixelScale = p;
    cacheScale = p;
    const int width = std::max (1, (int) std::ceil ((float) area.getWidth() * p));
    const int height = std::max (1, (int) std::ceil ((float) area.getHeight() * p));
    const auto transform = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()).scaled (p);

    housing = juce::Image (juce::Image::ARGB, width, height, true);
    bool drawn3 = false;
    {
        juce::Graphics hg (housing);
        hg.addTransform (transform);
        frame::chassis::paintUnder (hg, *this);
        drawn3 = art::drawThreeSlice (hg, housingArt, area.toFloat());
    }
    if (! drawn3)
    {
        housing = {};
        lit = {};
        slitMask.clear();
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
    lit = juce::Image (juce::Image::ARGB, width, height, false);
}

void HeatMeter::lightSlits (float p)
{
    const float o = cacheScale * scale;
    const float u = scaleStart * o;
    const float travel = std::max (((float) config.meter.getWidth() - scaleInset) * o, 1.0f);
    const float peakWidth = std::max (1.0f, design::roundAway (p));
    const int splitRow = juce::roundToInt (21.0f * scale * cacheScale);
    const float floorDb = config.floorDb;

    // One light profile along x per slit; the mask then shapes it row by row.
    const auto profile = [&] (float shown, float peak, std::vector<float>& values)
    {
        values.assign ((size_t) maskWidth, 0.0f);
        const float shownAt = position (shown);
        const float peakAt = position (peak);
        const bool hasPeak = peak > floorDb + 0.5f;
        const bool bar = mode == Mode::live && shown > floorDb + 0.1f;
        for (int x = 0; x < maskWidth; ++x)
        {
            const float m = (float) x + 0.5f;
            float value = 0.0f;
            const bool onPeak = hasPeak && peakAt - peakWidth <= m && m <= peakAt;
            if (bar)
            {
                if (m >= u - 2.0f * p)
                {
                    // Brighter towards the hot end of the scale.
                    const float t = juce::jlimit (0.0f, 1.0f, (m - u) / travel);
                    const float base = 0.85f * (0.28f + 0.72f * std::pow (t, 1.5f));
                    if (m <= shownAt)
                        value = base;
                    else if (m < shownAt + 1.0f)
                        value = (shownAt + 1.0f - m) * base; // the bar's end, anti-aliased
                }
                if (onPeak)
                    value = std::max (1.0f, value);
            }
            else if (onPeak)
            {
                value = mode == Mode::estimate ? 0.3f : 1.0f;
            }
            values[(size_t) x] = value;
        }
    };
    profile (shownIn, peakIn, inProfile);
    profile (shownOut, peakOut, outProfile);

    lightMap.resize ((size_t) maskWidth * (size_t) maskHeight);
    for (int y = 0; y < maskHeight; ++y)
    {
        const auto& values = y < splitRow ? inProfile : outProfile;
        const size_t rowStart = (size_t) y * (size_t) maskWidth;
        for (int x = 0; x < maskWidth; ++x)
            lightMap[rowStart + (size_t) x] = values[(size_t) x] * slitMask[rowStart + (size_t) x];
    }
    light::addMono (lit, {}, lightMap.data(), maskWidth, maskHeight, theme::furnace, 1.0f);
}

void HeatMeter::paint (juce::Graphics& g)
{
    const float p = design::pixelScale (g);
    const auto area = region();
    if (housing.isNull() || area != cachedRegion || ! juce::approximatelyEqual (p, cachedPixelScale))
        rebuild (p, area);

    if (housing.isValid())
    {
        cacheScale = p;
        {
            const juce::Image::BitmapData from (housing, juce::Image::BitmapData::readOnly);
            juce::Image::BitmapData to (lit, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < from.height; ++y)
                std::memcpy (to.getLinePointer (y), from.getLinePointer (y),
                             (size_t) from.width * (size_t) from.pixelStride);
        }
        drawn = positions();
        if (mode != Mode::off)
            lightSlits (p);
        if (! g.getClipBounds().isEmpty())
        {
            g.setOpacity (1.0f);
            g.drawImageTransformed (
                lit, juce::AffineTransform::scale (1.0f / p).translated ((float) area.getX(), (float) area.getY()));
        }
    }
    else
    {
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
        const float snapped = design::roundAway (x * p) / p;

        g.setColour (theme::seamDark);
        g.fillRect (juce::Rectangle<float> (snapped, tickTop, tickWidth, 3.0f * s));
        g.setColour (engraved);
        g.fillRect (juce::Rectangle<float> (snapped + tickWidth, tickTop, 1.0f / p, 3.0f * s));

        // The end numbers stay inside the scale; the others centre on their ticks.
        const auto text = scaleNumber (v);
        const float textWidth = font.getStringWidthFloat (text) + 2.0f;
        const int whole = juce::roundToInt (v);
        float boxLeft = x - textWidth * 0.5f;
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
