// The oscillator view: the cached curve of the shown oscillator and its drawing inside the glass.
#include "ui/pages/GlassWave.h"

#include "engine/osc/AnalogOsc.h"
#include "processor/VeskAudioProcessor.h"
#include "sources/WavetableFactory.h"
#include "toolkit/ImageBlit.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <cmath>

namespace vesk::ui::glass
{
namespace
{
// These are suffixes appended to "osc" plus the oscillator number; a change to any of them marks
// the curve dirty.
constexpr const char* watched[] = { "WtPos", "AnaShape", "AnaPw", "Engine", "SmpStart", "SmpLoop", "SmpReverse" };

// The analog oscillator's tables, built the same way as the engine's but owned here: the view draws before the
// engine is prepared, and never reads tables that a prepare on another thread may be writing.
const AnalogTables& drawnTables()
{
    // The tables are built once, on the first call, and are shared by every view after that.
    static const auto tables = []
    {
        AnalogTables built;
        built.build();
        return built;
    }();
    return tables;
}

// The richest level whose harmonics the drawing's points still resolve.
int drawnLevel()
{
    int level = 0;
    // The loop stops at the first level whose harmonic limit is at most half of `points`, which is
    // the most harmonics that many samples per cycle can hold.
    while (Wavetable::harmonicLimit (level) > GlassWave::points / 2)
        ++level;
    return level;
}

juce::Colour withAlpha (juce::Colour colour, juce::uint8 alpha)
{
    return juce::Colour (colour.getRed(), colour.getGreen(), colour.getBlue(), alpha);
}
} // namespace

GlassWave::GlassWave (VeskAudioProcessor& owner)
    : processor (owner)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

GlassWave::~GlassWave()
{
    // The attachments are destroyed newest first, in the body, before any other member goes.
    while (! attachments.empty())
        attachments.pop_back();
}

void GlassWave::setOsc (int n)
{
    // The number is clamped to 1..3, and the attachments are rebuilt for that oscillator; missing
    // ids are skipped.
    osc = juce::jlimit (1, 3, n);
    while (! attachments.empty())
        attachments.pop_back();
    for (const auto* suffix : watched)
    {
        auto* parameter = processor.parameterTree.getParameter ("osc" + juce::String (osc) + suffix);
        if (parameter == nullptr)
            continue;
        attachments.push_back (std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this] (float)
            {
                dirty = true;
                repaint();
            },
            nullptr));
    }
    // A new oscillator always draws its own wave, even on the same table: the view lives in the lens window,
    // which no repaint of the page reaches.
    dirty = true;
    repaint();
    // Picks up the new oscillator's table name and the sample store revision, neither of which an
    // attachment watches.
    refresh();
}

void GlassWave::refresh()
{
    // The table name is a state property, not a parameter, so within this view only `refresh`
    // notices when it changes.
    const auto stored = processor.parameterTree.state.getProperty ("osc" + juce::String (osc) + "Table").toString();
    // An empty name plays the default table, so it draws as one.
    const auto name = stored.isEmpty() ? juce::String ("Init Saw") : stored;
    const auto seen = processor.engine.sampleStore.revision();
    if (name != tableName || seen != revision)
    {
        tableName = name;
        revision = seen;
        dirty = true;
        repaint();
    }
}

float GlassWave::param (const char* suffix) const
{
    const auto* value = processor.parameterTree.getRawParameterValue ("osc" + juce::String (osc) + suffix);
    return value == nullptr ? 0.0f : value->load();
}

void GlassWave::updateCurve()
{
    // Only recomputes while dirty. Bumping `curveVersion` makes the next `Look` differ, so `paint`
    // redraws the cached picture.
    if (! dirty)
        return;
    dirty = false;
    ++curveVersion;
    if (juce::roundToInt (param ("Engine")) == 1)
    {
        // The cycle the analog oscillator plays from phase 0, scaled like a table frame to its peak.
        const auto& tables = drawnTables();
        const auto shape = param ("AnaShape");
        const auto width = param ("AnaPw");
        const auto level = drawnLevel();
        // The tiny starting peak keeps the division finite on a silent cycle. The loop normalises
        // the curve to ±1.
        float peak = 0.000001f;
        for (int i = 0; i < points; ++i)
        {
            // Phase i / points covers one cycle without repeating its endpoint.
            curve[(size_t) i] = AnalogOsc::shapeRead (tables, shape, width, (double) i / (double) points, level);
            peak = std::max (peak, std::abs (curve[(size_t) i]));
        }
        for (auto& value : curve)
            value /= peak;
        return;
    }
    // A name that matches no recipe leaves this flat line.
    curve.fill (0.0f);
    for (const auto& recipe : WavetableFactory::recipes())
    {
        if (tableName != recipe.name)
            continue;
        const auto frames = recipe.frames;
        // For example, with 64 frames and WtPos 0.5, round(31.5) gives frame 32; `jlimit` keeps
        // the result within 0..frames − 1.
        const auto frame = juce::jlimit (0, frames - 1, (int) std::round ((float) (frames - 1) * param ("WtPos")));
        std::array<float, 2048> buffer {};
        recipe.render (buffer.data(), frame, frames);
        float peak = 0.000001f;
        for (auto sample : buffer)
            peak = std::max (peak, std::abs (sample));
        for (int k = 0; k < points; ++k)
            curve[(size_t) k] = buffer[(size_t) (8 * k)] / peak;
        return;
    }
}

GlassWave::Geometry GlassWave::geometry() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto s = w / 528.0f;
    // `r` is 240 at the 528-pixel design width. The trace box is 1.64 r by 0.8 r about the centre.
    const auto cx = w / 2.0f, cy = h / 2.0f, r = 240.0f * s;
    return { s, cx, cy, r, { cx - 0.82f * r, cy - 0.4f * r, 1.64f * r, 0.8f * r } };
}

bool GlassWave::Look::operator== (const Look& other) const
{
    // Start and store revision only count for the sample engine, because `paint` zeroes them
    // otherwise. Parameter and table changes reach the comparison through `curveVersion`.
    return width == other.width && height == other.height && pixelScale == other.pixelScale && engine == other.engine &&
           on == other.on && start == other.start && storeRevision == other.storeRevision &&
           curveVersion == other.curveVersion;
}

void GlassWave::paint (juce::Graphics& g)
{
    // Runs before the size check, so the dirty flag clears even while the view has no area.
    updateCurve();
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    Look look;
    look.width = getWidth();
    look.height = getHeight();
    look.pixelScale = frame::chassis::physicalScale (g);
    look.engine = juce::roundToInt (param ("Engine"));
    look.on = param ("On") > 0.5f;
    look.start = look.engine == 2 ? param ("SmpStart") : 0.0f;
    look.storeRevision = look.engine == 2 ? processor.engine.sampleStore.revision() : 0;
    look.curveVersion = curveVersion;
    const auto ps = look.pixelScale;
    if (! picture.isValid() || ! (look == pictured))
    {
        // The picture is stored at physical pixels: 528 wide at scale 2 gives a 1056-pixel image.
        picture = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) look.width * ps),
                               juce::roundToInt ((float) look.height * ps), true);
        juce::Graphics layer (picture);
        layer.addTransform (juce::AffineTransform::scale (ps));
        paintLayer (layer);
        pictured = look;
    }
    // Only the band the trace, its marker and its name occupy holds paint.
    const auto at = geometry();
    // The band widens the trace by 8 s on each side and reaches 30 s below it, enough for the
    // sample name (drawn from +14 s, 14 s tall) and the start marker (6 s past each end).
    const auto band = at.trace.expanded (8.0f * at.s, 8.0f * at.s)
                          .withBottom (at.trace.getBottom() + 30.0f * at.s)
                          .getSmallestIntegerContainer()
                          .getIntersection (getLocalBounds());
    // The band is taken in picture pixels. The translation and the 1/ps scale bring it back onto
    // the band at one picture pixel per physical pixel.
    const auto source = (band.toFloat() * ps).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    const juce::Graphics::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.reduceClipRegion (band);
    tessel2::drawImage (
        g, picture.getClippedImage (source),
        juce::AffineTransform::translation ((float) source.getX(), (float) source.getY()).scaled (1.0f / ps));
}

void GlassWave::paintLayer (juce::Graphics& g)
{
    const auto at = geometry();
    const juce::Graphics::ScopedSaveState saved (g);
    juce::Path glass;
    glass.addEllipse (at.cx - at.r, at.cy - at.r, 2.0f * at.r, 2.0f * at.r);
    glassClip.reduce (g, glass);

    const auto& t = at.trace;
    g.setColour (withAlpha (theme::textFaint, 0x73));
    g.fillRect (juce::Rectangle<float> (t.getX(), std::round (at.cy), t.getWidth(), std::max (1.0f, at.s)));

    if (juce::roundToInt (param ("Engine")) == 2)
    {
        paintSample (g, at);
        return;
    }
    juce::Path wave;
    for (int i = 0; i < points; ++i)
    {
        // Points span the trace edge to edge inclusive; a curve value of +1 reaches the trace's
        // top.
        const juce::Point<float> p (t.getX() + (float) i * t.getWidth() / (float) (points - 1),
                                    at.cy - curve[(size_t) i] * t.getHeight() / 2.0f);
        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }
    g.setColour (withAlpha (theme::furnace, 0x38));
    g.strokePath (wave,
                  juce::PathStrokeType (5.0f * at.s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    // The core line is dimmer (alpha 128) while the oscillator is off.
    g.setColour (withAlpha (theme::lightCore, param ("On") > 0.5f ? 240 : 128));
    g.strokePath (wave,
                  juce::PathStrokeType (1.6f * at.s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void GlassWave::paintSample (juce::Graphics& g, const Geometry& at)
{
    const auto info = processor.engine.sampleStore.info (osc - 1);
    const auto& t = at.trace;
    if (info.length <= 0 || info.missing)
    {
        g.setFont (type::regular (13.0f * at.s));
        g.setColour (theme::textMid);
        g.drawText ("Drop a WAV, AIFF or FLAC on the plate, or Load", t.toNearestInt(), juce::Justification::centred,
                    false);
        return;
    }
    const auto& low = info.overviewMin;
    const auto& high = info.overviewMax;
    // Only the length shared by the min and max overviews is drawn.
    const auto n = (int) std::min (low.size(), high.size());
    if (n > 0)
    {
        float peak = 0.000001f;
        for (int i = 0; i < n; ++i)
            peak = std::max ({ peak, std::abs (low[(size_t) i]), std::abs (high[(size_t) i]) });
        // Scaled so that the loudest overview value reaches the trace's edge.
        const auto k = (t.getHeight() / 2.0f) / peak;
        const auto step = t.getWidth() / (float) std::max (1, n - 1);
        juce::Path outline;
        // Traces the maxima left to right, then the minima right to left, and closes the path into
        // one filled band.
        outline.startNewSubPath (t.getX(), at.cy - high[0] * k);
        for (int i = 1; i < n; ++i)
            outline.lineTo (t.getX() + (float) i * step, at.cy - high[(size_t) i] * k);
        for (int i = n - 1; i >= 0; --i)
            outline.lineTo (t.getX() + (float) i * step, at.cy - low[(size_t) i] * k);
        outline.closeSubPath();
        g.setColour (withAlpha (theme::lightCore, 0x33));
        g.fillPath (outline);
        g.setColour (withAlpha (theme::lightCore, 0xd9));
        g.strokePath (outline,
                      juce::PathStrokeType (1.0f * at.s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    g.setColour (theme::furnace);
    // The start marker sits at the SmpStart fraction of the trace width, rounded to a whole pixel
    // and at least 1 px wide.
    g.fillRect (juce::Rectangle<float> (std::round (t.getX() + param ("SmpStart") * t.getWidth()),
                                        t.getY() - 6.0f * at.s, std::max (1.0f, 1.5f * at.s),
                                        t.getHeight() + 12.0f * at.s));
    g.setFont (type::regular (11.0f * at.s));
    g.setColour (theme::textMid);
    g.drawText (
        info.name,
        juce::Rectangle<float> (t.getX(), t.getBottom() + 14.0f * at.s, t.getWidth(), 14.0f * at.s).toNearestInt(),
        juce::Justification::centred, true);
}
} // namespace vesk::ui::glass
