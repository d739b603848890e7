// The lens: reading the audio thread's scope ring and voice records, smoothing them into a picture, painting it.
#include "ui/pages/LensView.h"

#include "processor/VeskAudioProcessor.h"
#include "toolkit/ImageBlit.h"
#include "toolkit/PixelBands.h"
#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"
#include "ui/pages/NoteNames.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vesk::ui::glass
{
namespace
{
// Turns the engine's scope ring and voice records into a round live display, advanced once per
// frame through tick. Each tick copies the ring and uses the lowest audible voice's pitch to size
// a waveform stretch that starts at a rising zero crossing. It also turns the newest 2048 samples
// into 132 log-spaced spectrum bands. Every value eases toward its target with exponential
// smoothers scaled by the elapsed time, so the frame rate changes only the step size. paint draws
// the glass, the spectrum clipped to the disc, the trace when nothing is hosted, and the held
// notes' name. paintOverChildren lays the reflection over everything, and pixel probes keyed on
// size, scale and art set limit the reflection's clip and give the opaque cover.
constexpr float designSize = 528.0f;
constexpr float designRadius = 240.0f;
// The spectrum's floor in dB: bands start here and sink back here in silence, and paint maps
// −90..0 dB onto bar height.
constexpr float silentDb = -90.0f;

// The fraction of the way to a target that a first-order smoother with time constant `tauMs` covers in dt.
float approach (float dt, float tauMs) noexcept { return 1.0f - std::exp (-dt / tauMs); }

float smoothstep (float x) noexcept { return x * x * (3.0f - 2.0f * x); }
} // namespace

LensView::LensView (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Vesk glass");
    setDescription ("The sound, live: the waveform across the middle, the spectrum rising from the bottom.");
    setInterceptsMouseClicks (false, false);
    setOpaque (false);
    // Without this the bands would start at 0 dB, a full spectrum, instead of empty.
    bands.fill (silentDb);
    // Dividing by 2047 (fftSize − 1) makes both end samples of the window exactly zero.
    for (int n = 0; n < fftSize; ++n)
        window[(size_t) n] = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) n / 2047.0f);
    // Band i sits at 30·600^(i/131) Hz, so band 0 is at 30 Hz and band 131 at 18 kHz. Each band is
    // about 1.05 times the last, roughly 14 bands per octave.
    for (int i = 0; i < bandCount; ++i)
        bandHz[(size_t) i] = (double) (float) (30.0 * std::pow (600.0, (double) i / 131.0));
}

LensView::~LensView()
{
    // Detaches a hosted component that still exists; the lens does not own it, so it must not be
    // left with this lens as its parent.
    if (content != nullptr)
        removeChildComponent (content.getComponent());
}

// Returns false until the ring has been filled once. The write count modulo 4096 is the slot the
// next write goes to, which is the oldest sample; for example, 10000 writes start the copy at slot
// 1808.
bool LensView::copyRing()
{
    auto& engine = processor.engine;
    const auto written = engine.scopeWriteCount.load (std::memory_order_acquire);
    if (written < (std::uint64_t) ringSize)
        return false;
    const auto first = (size_t) (written % (std::uint64_t) ringSize);
    // Acquire on every sample: one written by a later block brings that block's claim with it, and no load
    // of the copy moves past the check below.
    for (size_t k = 0; k < (size_t) ringSize; ++k)
        samples[k] = engine.scopeRing[(first + k) % (size_t) ringSize].load (std::memory_order_acquire);
    // A block begun during the copy may have overwritten part of it: keep the copy only if none was.
    return engine.scopeClaimCount.load (std::memory_order_relaxed) == written;
}

// Returns true while anything visible still changes. Once everything has decayed below its
// thresholds, it returns true once more for a clean repaint, then false until a signal or a name
// returns.
bool LensView::tick (float elapsedMs)
{
    // A non-finite or negative time becomes 0, and a long gap counts as at most 100 ms, so one
    // late frame cannot jump a smoother most of the way.
    const auto dt = std::isfinite (elapsedMs) ? juce::jlimit (0.0f, 100.0f, elapsedMs) : 0.0f;

    // Notes from the voices that are audible; the lowest pitch gives the waveform its period.
    const auto& record = processor.engine.voiceDisplay.read();
    std::array<int, maxNotes> notes {};
    int noteCount = 0;
    // Marks "no audible voice"; updateTrace treats any value at or above 1e8 as none and falls
    // back to 110 Hz.
    float lowest = 1.0e9f;
    for (const auto& voice : record.voices)
    {
        if (voice.active == 0 || voice.level < 0.02f)
            continue;
        lowest = std::min (lowest, voice.pitch);
        const int note = voice.displayNote;
        // Keeps distinct notes only, up to 16; voices beyond that still count toward the lowest
        // pitch.
        if (noteCount < maxNotes &&
            std::find (notes.begin(), notes.begin() + noteCount, note) == notes.begin() + noteCount)
            notes[(size_t) noteCount++] = note;
    }
    // Sorted, so the same set of notes compares equal whatever the voice order.
    std::sort (notes.begin(), notes.begin() + noteCount);

    const bool valid = copyRing();
    float peak = 0.0f;
    // The peak is taken over the newest 2048 samples, the same stretch the spectrum analyses.
    if (valid)
        for (int k = ringSize - fftSize; k < ringSize; ++k)
            peak = std::max (peak, std::abs (samples[(size_t) k]));
    const bool signal = valid && peak > 0.0001f;
    lastHadSignal = signal;

    float glowTarget = 0.0f;
    if (signal)
    {
        updateTrace (dt, lowest);
        updateBands (dt);
        // 0.8 plus 0.6 times the peak, capped at 1; for example, peak 0.1 gives 0.86, and any peak
        // from 1/3 up gives full glow.
        glowTarget = std::min (1.0f, 0.8f + 0.6f * peak);
    }
    else
    {
        // Without a signal there is no trigger to report. The trace shrinks with a 140 ms time
        // constant and the bands sink to the floor over 260 ms.
        lastStart = lastLength = 0;
        const auto shrink = std::exp (-dt / 140.0f);
        for (auto& point : trace)
            point *= shrink;
        const auto fall = approach (dt, 260.0f);
        for (auto& band : bands)
            band += (silentDb - band) * fall;
    }
    // Glow rises with a 40 ms time constant and falls with 220 ms, so it flares quickly and
    // lingers.
    glow += (glowTarget - glow) * approach (dt, glowTarget > glow ? 40.0f : 220.0f);

    // heldCount starts at −1, so the first tick always runs the namer, even for an empty list;
    // after that it runs only when the sorted notes differ.
    if (noteCount != heldCount || ! std::equal (notes.begin(), notes.begin() + noteCount, heldNotes.begin()))
    {
        heldNotes = notes;
        heldCount = noteCount;
        heldName = nameNotes (std::span<const int> (notes.data(), (size_t) noteCount));
    }
    float alphaTarget = 0.0f;
    if (heldName.isNotEmpty())
    {
        // Shared text storage: the same name held frame after frame costs no allocation.
        text = heldName;
        textAge = 0.0f;
        alphaTarget = 1.0f;
    }
    else
    {
        // Once the name is empty, the target equals the current alpha, so the last text holds for
        // 500 ms before fading. textAge starts huge, so a fresh lens shows nothing.
        textAge += dt;
        alphaTarget = textAge < 500.0f ? textAlpha : 0.0f;
    }
    textAlpha += (alphaTarget - textAlpha) * approach (dt, 90.0f);

    if (signal)
    {
        active = true;
        return true;
    }
    // The trace's largest magnitude, used below to judge whether it is still visible.
    const auto largestTrace = std::abs (
        *std::max_element (trace.begin(), trace.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    const auto highestBand = *std::max_element (bands.begin(), bands.end());
    // −89 dB is within 1 dB of the floor; anything above it still draws a bar worth repainting.
    if (glow > 0.004f || largestTrace > 0.002f || highestBand > -89.0f || textAlpha > 0.01f)
    {
        active = true;
        return true;
    }
    // Already settled: no repaint is needed.
    if (! active)
        return false;
    // Settle: one last repaint of a clean lens, then nothing until there is something to show again.
    glow = textAlpha = 0.0f;
    trace.fill (0.0f);
    bands.fill (silentDb);
    active = false;
    return true;
}

// Picks the stretch length from the lowest held pitch and starts it at a rising zero crossing, so
// a steady tone stands still between frames. It then resamples the stretch to 240 points. For
// example, MIDI note 45 at 48 kHz is 110 Hz: a period of 436 samples and a length of 872.
void LensView::updateTrace (float dt, float lowestPitch)
{
    const auto sampleRate = processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 48000.0;
    // MIDI pitch to Hz with note 69 at 440 Hz; with no audible voice the sentinel yields 110 Hz.
    const auto freq = lowestPitch < 1.0e8f ? 440.0 * std::pow (2.0, ((double) lowestPitch - 69.0) / 12.0) : 110.0;
    // freq is floored at 20 Hz, so the period never exceeds sampleRate/20 samples before the clamp
    // to 16..1500.
    const auto periodSamples = (int) std::lround (sampleRate / std::max (freq, 20.0));
    const auto p = juce::jlimit (16, 1500, periodSamples);
    // Two periods of a low note; a high note gets a fixed 4 ms stretch (at 48 kHz) of several periods.
    const auto length = periodSamples >= 96 ? std::min (2 * p, 2496) : 192;

    // The latest start that keeps the stretch clear of the ring's last sample. The search walks
    // back at most one period plus one sample, and keeps s0 when it finds no crossing.
    const auto s0 = ringSize - 1 - length;
    int start = s0;
    for (int k = s0; k >= s0 - p - 1; --k)
    {
        if (samples[(size_t) (k - 1)] < 0.0f && samples[(size_t) k] >= 0.0f)
        {
            start = k;
            break;
        }
    }
    lastStart = start;
    lastLength = length;

    // Starting at 0.0001 keeps the division below finite for silent stretches; the gain clamp then
    // caps magnification at 12.
    float largest = 0.0001f;
    for (int k = start; k < start + length; ++k)
        largest = std::max (largest, std::abs (samples[(size_t) k]));
    // Quiet sounds are magnified until their peak reaches 0.8; loud ones are never shrunk.
    const auto gainTarget = juce::jlimit (1.0f, 12.0f, 0.8f / largest);
    gain += (gainTarget - gain) * approach (dt, 160.0f);

    const auto follow = approach (dt, 24.0f);
    // Dividing by tanh(1.2) maps an input of 1 after gain to exactly 1, while larger values
    // saturate softly instead of clipping.
    const auto norm = std::tanh (1.2f);
    for (int i = 0; i < tracePoints; ++i)
    {
        // Spreads the 240 points so point 0 is the trigger and point 239 is start + length − 1.
        // Each point then eases toward its new value with a 24 ms time constant.
        const auto pos = (float) start + (float) i * (float) (length - 1) / 239.0f;
        // Clamping to ringSize − 2 keeps the j + 1 read for linear interpolation inside the ring.
        const auto j = juce::jlimit (0, ringSize - 2, (int) pos);
        const auto a = samples[(size_t) j];
        const auto v = a + (samples[(size_t) j + 1] - a) * (pos - (float) j);
        const auto y = std::tanh (1.2f * v * gain) / norm;
        trace[(size_t) i] += (y - trace[(size_t) i]) * follow;
    }
}

// Windows the newest 2048 samples into the first half of the working buffer and zeroes the rest,
// which the frequency-only transform uses as scratch. Each band takes its loudest bin between the
// geometric midpoints to its neighbours.
void LensView::updateBands (float dt)
{
    for (int k = 0; k < fftSize; ++k)
        fftData[(size_t) k] = samples[(size_t) (ringSize - fftSize + k)] * window[(size_t) k];
    std::fill (fftData.begin() + fftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data(), true);

    const auto sampleRate = processor.getSampleRate();
    // Without a sample rate, the bin width assumes 48 kHz: 48000/2048 Hz.
    const auto binHz = sampleRate > 0.0 ? sampleRate / (double) fftSize : 23.4375;
    std::array<float, bandCount> raw {};
    for (int i = 0; i < bandCount; ++i)
    {
        const auto f = bandHz[(size_t) i];
        const auto lowEdge = i == 0 ? bandHz[0] : std::sqrt (bandHz[(size_t) i - 1] * f);
        const auto highEdge =
            i == bandCount - 1 ? bandHz[(size_t) bandCount - 1] : std::sqrt (f * bandHz[(size_t) i + 1]);
        // Bin 0 (DC) is never read. At 48 kHz, band 0's low edge of 30 Hz gives lo = floor(1.28) =
        // 1, and its high edge near 30.7 Hz gives hi = 2.
        const auto lo = juce::jlimit (1, 1023, (int) std::floor (lowEdge / binHz));
        const auto hi = std::max (lo, std::min (1023, (int) std::ceil (highEdge / binHz)));
        float mag = 0.0f;
        for (int k = lo; k <= hi; ++k)
            mag = std::max (mag, fftData[(size_t) k]);
        mag /= 512.0f; // a full-scale sine through the Hann window reads about 1
        // A zero magnitude or anything below the floor reads as −90 dB, so the log never sees
        // zero.
        const auto db = mag > 0.0f ? std::max (silentDb, 20.0f * std::log10 (mag)) : silentDb;
        // +3 dB per octave around 1 kHz, so that a bright sound reads level rather than falling away.
        raw[(size_t) i] = db + 3.0f * (float) std::log2 (f / 1000.0);
    }
    // A 1-2-3-4-3-2-1 triangular kernel summing to 16 blurs each band with three neighbours per
    // side; the edge bands repeat the end value.
    constexpr std::array<float, 7> weights { 1.0f, 2.0f, 3.0f, 4.0f, 3.0f, 2.0f, 1.0f };
    for (int i = 0; i < bandCount; ++i)
    {
        float sum = 0.0f;
        for (int d = -3; d <= 3; ++d)
            sum += weights[(size_t) (d + 3)] * raw[(size_t) juce::jlimit (0, bandCount - 1, i + d)];
        bandTargets[(size_t) i] = sum / 16.0f;
    }
    // Bars jump up with a 28 ms time constant and sink over 300 ms, so peaks stay readable.
    const auto rise = approach (dt, 28.0f);
    const auto fall = approach (dt, 300.0f);
    for (int i = 0; i < bandCount; ++i)
    {
        auto& band = bands[(size_t) i];
        const auto target = bandTargets[(size_t) i];
        band += (target - band) * (target > band ? rise : fall);
    }
}

// Each of the 40 ticks re-reads the ring and voices, so the lens converges on the current sound
// rather than on old history.
void LensView::finishWakeNow()
{
    for (int i = 0; i < 40; ++i)
        tick (16.7f);
    repaint();
}

// Setting the same component again does nothing. Otherwise the old content is detached, and the
// new content is added over the whole lens and kept that size by resized.
void LensView::setContent (juce::Component* newContent)
{
    if (content.getComponent() == newContent)
        return;
    if (content != nullptr)
        removeChildComponent (content.getComponent());
    content = newContent;
    if (newContent != nullptr)
    {
        addAndMakeVisible (newContent);
        newContent->setBounds (getLocalBounds());
    }
    // With content the lens passes clicks to it; without, the scope takes none at all.
    setInterceptsMouseClicks (false, newContent != nullptr);
    repaint();
}

void LensView::resized()
{
    if (content != nullptr)
        content->setBounds (getLocalBounds());
}

void LensView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;
    // Everything is laid out against a 528-pixel design with a 240-pixel glass radius, scaled to
    // the actual width.
    const auto s = w / designSize;
    const auto cx = w / 2.0f, cy = h / 2.0f;
    const auto r = designRadius * s;
    const auto disc = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r);

    drawGlass (g);

    std::array<float, bandCount> heights {};
    float tallest = 0.0f;
    for (int i = 0; i < bandCount; ++i)
    {
        // Maps −90..0 dB onto 0..1, eases it, and scales it to at most 0.46 of the disc's
        // diameter; for example, −45 dB gives 0.46·0.5 = 0.23.
        heights[(size_t) i] = 0.46f * smoothstep (juce::jlimit (0.0f, 1.0f, (bands[(size_t) i] + 90.0f) / 90.0f));
        tallest = std::max (tallest, heights[(size_t) i]);
    }
    // When every bar is under 0.004 of the diameter, the clip and both paths are skipped.
    if (tallest >= 0.004f)
    {
        // Only the spectrum reaches the rim; the trace and the name lie well inside the glass by construction,
        // and drawing them unclipped spares the costly path clip.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addEllipse (disc);
        g.reduceClipRegion (clip);
        const auto left = cx - r, right = cx + r, bottom = cy + r;
        juce::Path edge;
        for (int i = 0; i < bandCount; ++i)
        {
            // The 132 bands span the disc's full width, band 0 at its left edge and band 131 at
            // its right.
            const auto x = left + (float) i * 2.0f * r / 131.0f;
            const auto y = bottom - 2.0f * r * heights[(size_t) i];
            if (i == 0)
                edge.startNewSubPath (x, y);
            else
                edge.lineTo (x, y);
        }
        juce::Path area;
        // The area starts and ends 2 pixels below the rim, so its closing edge falls outside the
        // elliptical clip.
        area.startNewSubPath (left, bottom + 2.0f);
        area.lineTo (left, bottom - 2.0f * r * heights[0]);
        for (int i = 1; i < bandCount; ++i)
            area.lineTo (left + (float) i * 2.0f * r / 131.0f, bottom - 2.0f * r * heights[(size_t) i]);
        area.lineTo (right, bottom + 2.0f);
        area.closeSubPath();

        juce::ColourGradient fill (theme::furnace.withAlpha ((juce::uint8) 0x24), cx, cy,
                                   theme::lightDeep.withAlpha ((juce::uint8) 0x75), cx, bottom, false);
        fill.addColour (0.6, theme::lightDeep.interpolatedWith (theme::furnace, 0.35f).withAlpha ((juce::uint8) 0x42));
        g.setGradientFill (fill);
        g.fillPath (area);
        g.setColour (theme::furnace.withAlpha ((juce::uint8) 0xb8));
        g.strokePath (edge,
                      juce::PathStrokeType (1.25f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (content == nullptr)
    {
        juce::Path line;
        for (int i = 0; i < tracePoints; ++i)
        {
            // sin^0.6 is zero at both ends and flat in the middle, so the trace meets the centre
            // line at the edges.
            const auto taper =
                std::pow (std::max (0.0f, std::sin (juce::MathConstants<float>::pi * (float) i / 239.0f)), 0.6f);
            // The trace spans 96 % of the radius either side of the centre.
            const auto x = cx - 0.96f * r + (float) i * 1.92f * r / 239.0f;
            // A trace value of 1 rises 0.4 radius above the centre, which keeps it well inside the
            // glass.
            const auto y = cy - 0.4f * r * trace[(size_t) i] * taper;
            if (i == 0)
                line.startNewSubPath (x, y);
            else
                line.lineTo (x, y);
        }
        // A wide, faint halo under the line, skipped once glow has nearly gone.
        if (glow > 0.01f)
        {
            g.setColour (theme::furnace.withAlpha (
                (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (0.24f * glow * 255.0f))));
            g.strokePath (line,
                          juce::PathStrokeType (5.0f * s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        // With glow 0 the line is faint text colour; with glow 1 it is near-opaque core light, and
        // it thickens from 1 to 1.7 design pixels.
        g.setColour (
            theme::textFaint.withAlpha ((juce::uint8) 0x8c)
                .interpolatedWith (theme::lightCore.withAlpha ((juce::uint8) 0xf5), juce::jlimit (0.0f, 1.0f, glow)));
        g.strokePath (line, juce::PathStrokeType ((1.0f + 0.7f * glow) * s, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    if (textAlpha >= 0.01f && text.isNotEmpty())
    {
        g.setFont (type::light (22.0f * s));
        g.setColour (theme::textMid.withAlpha (juce::jlimit (0.0f, 1.0f, 0.9f * textAlpha)));
        // The name sits in a band near the top of the glass, 1.2 radius wide.
        g.drawText (text, juce::Rectangle<float> (cx - 0.6f * r, cy - 0.8f * r, 1.2f * r, 30.0f * s),
                    juce::Justification::centred, false);
    }
}

// Rebuilds the picture only when there is none or the size or display scale changed. It is drawn
// in device pixels and then scaled back by 1/pixelScale.
void LensView::drawVectorGlass (juce::Graphics& g)
{
    const auto pixelScale = frame::chassis::physicalScale (g);
    if (glassImage.isNull() || glassSize != getLocalBounds() ||
        ! frame::chassis::nearlyEqual (pixelScale, glassPixelScale))
    {
        glassSize = getLocalBounds();
        glassPixelScale = pixelScale;
        glassImage = juce::Image (juce::Image::ARGB, std::max (1, (int) std::ceil ((float) getWidth() * pixelScale)),
                                  std::max (1, (int) std::ceil ((float) getHeight() * pixelScale)), true,
                                  juce::SoftwareImageType());
        juce::Graphics ig (glassImage);
        ig.addTransform (juce::AffineTransform::scale (pixelScale));
        const auto w = (float) getWidth(), h = (float) getHeight();
        const auto s = w / designSize;
        const auto cx = w / 2.0f, cy = h / 2.0f;
        const auto r = designRadius * s;
        const auto c = theme::calvarin;
        // Lightened 20 % toward white, alpha kept.
        const auto lift = [] (juce::uint8 channel)
        { return (juce::uint8) juce::roundToInt (255.0f - 0.8f * (255.0f - (float) channel)); };
        const auto lit = juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
        // A radial gradient from the lightened colour at the upper left to the plain colour toward
        // the lower right.
        ig.setGradientFill (
            juce::ColourGradient (lit, cx - 0.4f * r, cy - 0.5f * r, c, cx + 0.3f * r, cy + 0.6f * r, true));
        const auto disc = juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r);
        ig.fillEllipse (disc);
        ig.setColour (theme::seamCatch);
        ig.drawEllipse (disc, 1.5f * s);
    }
    tessel2::drawImage (g, glassImage, juce::AffineTransform::scale (1.0f / glassPixelScale));
}

void LensView::drawGlass (juce::Graphics& g)
{
    // The glass art comes first; the vector disc is drawn only when the art could not be drawn.
    if (! art::drawInRect (g, "lens_static", getLocalBounds().toFloat()))
        drawVectorGlass (g);
}

namespace
{
// What `draw` puts on a clear picture of the component's size at a display scale.
template <typename Draw> juce::Image probeOf (const juce::Component& c, float pixelScale, Draw&& draw)
{
    // Returns an invalid image when `draw` reports nothing drawn, which callers read as no art.
    juce::Image probe (juce::Image::ARGB, std::max (1, (int) std::ceil ((float) c.getWidth() * pixelScale)),
                       std::max (1, (int) std::ceil ((float) c.getHeight() * pixelScale)), true,
                       juce::SoftwareImageType());
    juce::Graphics pg (probe);
    pg.addTransform (juce::AffineTransform::scale (pixelScale));
    return draw (pg) ? probe : juce::Image();
}

constexpr int bandRows = 8;
} // namespace

bool LensView::ArtKey::operator== (const ArtKey& other) const
{
    // Scales compare nearly equal to absorb float noise, and the art set compares by pointer, so a
    // new store instance invalidates the probes.
    return size == other.size && frame::chassis::nearlyEqual (pixelScale, other.pixelScale) && store == other.store;
}

LensView::ArtKey LensView::artKey (float pixelScale) const
{
    return { getLocalBounds(), pixelScale, art::Store::getInstance() };
}

void LensView::findReflection (float pixelScale)
{
    // The key is stored before probing, so missing art is probed once per key rather than on every
    // paint.
    reflectionKey = artKey (pixelScale);
    const auto probe = probeOf (*this, pixelScale,
                                [this] (juce::Graphics& pg)
                                { return art::drawInRect (pg, "lens_reflect", getLocalBounds().toFloat()); });
    // Two device pixels of margin, so that the soft edge of a clip at a fractional scale falls on clear pixels
    // only; outside the clip every pixel of the reflection is clear, and drawing it there changes nothing.
    reflectionShown = probe.isValid()
                          ? tessel2::toLogicalPixels (tessel2::drawnBands (probe, bandRows), pixelScale, true, 2)
                          : juce::RectangleList<int>();
}

juce::RectangleList<int> LensView::opaqueCover (float pixelScale)
{
    // Only whole-number scales of at least 1 report a cover; a fractional scale returns none.
    if (! (pixelScale >= 1.0f && pixelScale == std::round (pixelScale)))
        return {};
    if (const auto key = artKey (pixelScale); ! (key == coverKey))
    {
        coverKey = key;
        cover.clear();
        // An empty lens has no pixels to probe and keeps an empty cover.
        if (! getLocalBounds().isEmpty())
        {
            const auto probe = probeOf (*this, pixelScale,
                                        [this] (juce::Graphics& pg)
                                        {
                                            drawGlass (pg);
                                            return true;
                                        });
            cover = tessel2::toLogicalPixels (tessel2::opaqueBands (probe, bandRows), pixelScale, false);
        }
    }
    return cover;
}

void LensView::paintOverChildren (juce::Graphics& g)
{
    const auto pixelScale = frame::chassis::physicalScale (g);
    // Drawn after the children, so the reflection also lies over hosted content.
    if (! (artKey (pixelScale) == reflectionKey))
        findReflection (pixelScale);
    if (reflectionShown.isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (reflectionShown);
    art::drawInRect (g, "lens_reflect", getLocalBounds().toFloat());
}
} // namespace vesk::ui::glass
