// The oscillator view: its analog lane, table frames and sample overview, compared with what the engine plays,
// its caching and its drawing.
#include "SourceTestSupport.h"
#include "sources/WavetableFactory.h"
#include "ui/editor/Theme.h"

namespace
{
using namespace vesk::test;
using vesk::ui::glass::GlassWave;
using GlassWaveTest = FrameTest;

std::vector<float> curveOf (GlassWave& view)
{
    view.updateCurve();
    return { view.curve.begin(), view.curve.end() };
}

// A processor on the clean patch, and a view of oscillator 1 on it.
struct WaveRig
{
    WaveRig()
        : harness (48000.0, 512, false)
        , view (*harness.processor)
    {
        cleanPatch (harness);
        view.setSize (528, 528);
        view.setOsc (1);
    }
    ProcessorHarness harness;
    GlassWave view;
};

// The mean distance in dB of the first `count` harmonic amplitudes of two cycles, each relative to its own
// strongest harmonic (floor -60 dB): 0 for the same timbre at any phase.
double harmonicDistanceDb (const std::vector<float>& a, const std::vector<float>& b, int count)
{
    const auto levels = [count] (const std::vector<float>& v)
    {
        std::vector<double> out;
        double strongest = 1.0e-12;
        const auto n = (double) v.size();
        for (int k = 1; k <= count; ++k)
        {
            double re = 0.0, im = 0.0;
            for (size_t i = 0; i < v.size(); ++i)
            {
                re += v[i] * std::cos (2.0 * juce::MathConstants<double>::pi * k * (double) i / n);
                im += v[i] * std::sin (2.0 * juce::MathConstants<double>::pi * k * (double) i / n);
            }
            out.push_back (std::hypot (re, im));
            strongest = std::max (strongest, out.back());
        }
        for (auto& level : out)
            level = 20.0 * std::log10 (std::max (level / strongest, 1.0e-3));
        return out;
    };
    const auto la = levels (a), lb = levels (b);
    double sum = 0.0;
    for (size_t i = 0; i < la.size(); ++i)
        sum += std::abs (la[i] - lb[i]);
    return sum / (double) la.size();
}

constexpr int lowNote = 45; // 110 Hz: long enough cycles that band-limiting leaves the shape
} // namespace

TEST_F (GlassWaveTest, AnalogLaneDrawsTheNamedShapes)
{
    struct Case
    {
        float shape;
        std::function<float (float)> want;
    };
    const auto pi2 = juce::MathConstants<float>::twoPi;
    const Case cases[] = {
        { 0.0f, [pi2] (float x) { return std::sin (pi2 * x); } },
        { 0.333f, [] (float x) { return 1.0f - 4.0f * std::abs (x - 0.5f); } },
        { 0.666f, [] (float x) { return 2.0f * x - 1.0f; } },
        { 1.0f, [] (float x) { return x < 0.5f ? 1.0f : -1.0f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        for (int i = 0; i < GlassWave::points; ++i)
        {
            const auto x = (float) i / 256.0f;
            EXPECT_NEAR (GlassWave::analogPoint (c.shape, x), c.want (x), 2.0e-5f) << i;
        }
    }
    // The triangle rises from -1 at the left edge to +1 in the middle; 0.5 is about half triangle, half saw.
    EXPECT_FLOAT_EQ (GlassWave::analogPoint (0.333f, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ (GlassWave::analogPoint (0.333f, 0.5f), 1.0f);
    const auto tri = 1.0f - 4.0f * std::abs (0.25f - 0.5f), saw = 2.0f * 0.25f - 1.0f;
    EXPECT_NEAR (GlassWave::analogPoint (0.5f, 0.25f), 0.5f * (tri + saw), 0.01f);
}

TEST_F (GlassWaveTest, AnalogCurveMatchesTheEngineCycle)
{
    WaveRig rig;
    rig.harness.setParameter ("osc1Engine", 1.0f);
    // The lane's corners and the sine-to-triangle stretch are drawn as played, up to where the cycle starts.
    // The drawn saw rises where the engine's falls (the same harmonics, heard alike), so from the saw on the
    // drawing is compared with the played cycle run backwards; the mixtures between the triangle and the
    // saw and between the saw and the pulse are drawings of the lane, not the played cycle.
    struct Case
    {
        float shape;
        bool backwards;
        double match;
        double harmonicsDb;
    };
    const Case cases[] = {
        { 0.0f, false, 0.999, 0.05 }, { 0.1665f, false, 0.99, 1.5 }, { 0.333f, false, 0.999, 0.05 },
        { 0.666f, true, 0.99, 0.1 },  { 1.0f, false, 0.99, 0.05 },
    };
    std::vector<std::vector<float>> played;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shape);
        rig.harness.setParameter ("osc1AnaShape", c.shape);
        auto drawn = curveOf (rig.view);
        if (c.backwards)
            std::reverse (drawn.begin(), drawn.end());
        const auto audio = playNote (rig.harness, lowNote, 0.3);
        played.push_back (oneCycle (audio, 48000.0, noteHz (lowNote), 9600, GlassWave::points));
        EXPECT_GT (shapeMatch (drawn, played.back()), c.match);
        EXPECT_LT (harmonicDistanceDb (drawn, played.back(), 8), c.harmonicsDb);
    }
    // The comparison tells the shapes apart: the sine's drawing does not match the played pulse or triangle.
    rig.harness.setParameter ("osc1AnaShape", 0.0f);
    const auto sine = curveOf (rig.view);
    EXPECT_LT (shapeMatch (sine, played.back()), 0.95);
    EXPECT_GT (harmonicDistanceDb (sine, played[2], 8), 10.0);
}

TEST_F (GlassWaveTest, TableFrameMatchesTheEngineCycle)
{
    WaveRig rig;
    const auto& recipes = vesk::WavetableFactory::recipes();
    ASSERT_EQ (recipes.size(), 80u);
    for (size_t index : { (size_t) 0, (size_t) 9, (size_t) 33, (size_t) 57, (size_t) 79 })
        for (auto position : { 0.0f, 1.0f })
        {
            const juce::String name (recipes[index].name);
            SCOPED_TRACE ((name + " at " + juce::String (position)).toStdString());
            rig.harness.processor->setOscTable (1, name);
            rig.harness.setParameter ("osc1WtPos", position);
            rig.view.refresh();
            const auto drawn = curveOf (rig.view);
            const auto audio = playNote (rig.harness, lowNote, 0.3);
            const auto played = oneCycle (audio, 48000.0, noteHz (lowNote), 9600, GlassWave::points);
            EXPECT_GT (shapeMatch (drawn, played), 0.95);
        }
}

TEST_F (GlassWaveTest, TableFrameIsTheNearestFrame)
{
    WaveRig rig;
    const auto& recipes = vesk::WavetableFactory::recipes();
    const auto it = std::find_if (recipes.begin(), recipes.end(), [] (const auto& r) { return r.frames == 8; });
    ASSERT_NE (it, recipes.end());
    rig.harness.processor->setOscTable (1, it->name);
    rig.view.refresh();
    // 7 × 0.5 = 3.5 goes to frame 4; 7 × 0.3 = 2.1 to frame 2; 1 to the last frame.
    for (const auto& [position, frame] : { std::pair { 0.5f, 4 }, std::pair { 0.3f, 2 }, std::pair { 1.0f, 7 } })
    {
        SCOPED_TRACE (position);
        rig.harness.setParameter ("osc1WtPos", position);
        const auto drawn = curveOf (rig.view);
        std::array<float, 2048> buffer {};
        it->render (buffer.data(), frame, 8);
        float peak = 1.0e-6f;
        for (auto v : buffer)
            peak = std::max (peak, std::abs (v));
        for (int k = 0; k < GlassWave::points; k += 17)
            EXPECT_FLOAT_EQ (drawn[(size_t) k], buffer[(size_t) (8 * k)] / peak);
    }

    // A name the catalogue does not hold draws a flat line; an empty name draws the default saw.
    rig.harness.processor->parameterTree.state.setProperty ("osc1Table", "No Such Table", nullptr);
    rig.view.refresh();
    for (auto v : curveOf (rig.view))
        ASSERT_EQ (v, 0.0f);
    rig.harness.processor->parameterTree.state.setProperty ("osc1Table", "", nullptr);
    rig.view.refresh();
    EXPECT_EQ (rig.view.tableName, "Init Saw");
    EXPECT_NE (curveOf (rig.view)[10], 0.0f);
}

TEST_F (GlassWaveTest, SampleOverviewMatchesWhatTheEnginePlays)
{
    WaveRig rig;
    ScratchFolder scratch;
    const auto file = scratch.file ("ramp.wav");
    // 220 Hz is found as the root (A3), so playing note 57 plays the file at its own speed.
    ASSERT_TRUE (writeWav (file, rampedSine (1, 24000, 48000.0, 220.0), 24));
    ASSERT_TRUE (rig.harness.processor->engine.sampleStore.importFile (0, file).loaded);
    rig.harness.setParameter ("osc1Engine", 2.0f);
    rig.view.refresh();
    const auto info = rig.harness.processor->engine.sampleStore.info (0);
    ASSERT_EQ (info.root, 57);
    ASSERT_EQ (info.overviewMax.size(), 512u);

    const auto audio = playNote (rig.harness, 57, 0.6);
    // The played output's highs over the same 512 stretches, against the drawn highs.
    std::vector<float> played (512), drawn (info.overviewMax.begin(), info.overviewMax.end());
    const auto stretch = 24000.0 / 512.0;
    for (int i = 0; i < 512; ++i)
    {
        float high = 0.0f;
        for (auto k = (int) (i * stretch); k < (int) ((i + 1) * stretch); ++k)
            high = std::max (high, audio[(size_t) k]);
        played[(size_t) i] = high;
    }
    // Plain correlation (no shift): the overview is not periodic.
    double dot = 0.0, ea = 0.0, eb = 0.0;
    for (size_t i = 0; i < 512; ++i)
    {
        dot += (double) drawn[i] * played[i];
        ea += (double) drawn[i] * drawn[i];
        eb += (double) played[i] * played[i];
    }
    EXPECT_GT (dot / std::sqrt (ea * eb), 0.99);
}

TEST_F (GlassWaveTest, CurveIsCachedUntilSomethingItDrawsChanges)
{
    WaveRig rig;
    rig.view.updateCurve();
    EXPECT_FALSE (rig.view.dirty);
    // The On switch is read at paint time only.
    rig.harness.setParameter ("osc1On", 0.0f);
    EXPECT_FALSE (rig.view.dirty);
    rig.harness.setParameter ("osc1WtPos", 0.4f);
    EXPECT_TRUE (rig.view.dirty);
    rig.view.updateCurve();
    // Another oscillator's parameters are not watched.
    rig.harness.setParameter ("osc2WtPos", 0.4f);
    EXPECT_FALSE (rig.view.dirty);
    // The table name and the sample store's revision are seen by refresh.
    rig.view.refresh();
    EXPECT_FALSE (rig.view.dirty);
    rig.harness.processor->setOscTable (1, vesk::WavetableFactory::recipes()[5].name);
    rig.view.refresh();
    EXPECT_TRUE (rig.view.dirty);
    rig.view.updateCurve();
    rig.harness.processor->engine.sampleStore.clear (2);
    rig.view.refresh();
    EXPECT_TRUE (rig.view.dirty);
    // setOsc clamps and re-binds.
    rig.view.setOsc (7);
    EXPECT_EQ (rig.view.osc, 3);
    EXPECT_EQ (rig.view.attachments.size(), 6u);
}

TEST_F (GlassWaveTest, DrawsInsideTheGlassAtTheScaledGeometry)
{
    WaveRig rig;
    auto& view = rig.view;
    const auto at = view.geometry();
    EXPECT_FLOAT_EQ (at.r, 240.0f);
    EXPECT_NEAR (at.trace.getWidth(), 393.6f, 1.0e-3f);
    EXPECT_NEAR (at.trace.getHeight(), 192.0f, 1.0e-3f);
    EXPECT_NEAR (at.trace.getCentreX(), 264.0f, 1.0e-3f);

    // The wave line is bright while the oscillator is on and half as strong while it is off.
    rig.harness.setParameter ("osc1Engine", 1.0f);
    rig.harness.setParameter ("osc1AnaShape", 0.0f);
    const auto crest = [&view, &at] (float scale)
    {
        const auto image = paintComponent (view, scale);
        // The sine's crest at a quarter of the trace.
        const auto x = (int) ((at.trace.getX() + at.trace.getWidth() * 0.25f) * scale);
        const auto y = (int) ((at.cy - at.trace.getHeight() / 2.0f) * scale);
        return brightest (image, { x - 2, y - 3, 5, 7 });
    };
    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        rig.harness.setParameter ("osc1On", 1.0f);
        const auto lit = crest (scale);
        rig.harness.setParameter ("osc1On", 0.0f);
        const auto dim = crest (scale);
        EXPECT_GT (lit.getFloatAlpha(), 0.85f);
        EXPECT_LT (dim.getFloatAlpha(), 0.65f);
    }

    // Nothing is drawn outside the circle.
    const auto image = paintComponent (view);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (525, 525).getAlpha(), 0);
}

TEST_F (GlassWaveTest, SampleViewShowsHintThenOverviewAndStart)
{
    WaveRig rig;
    auto& view = rig.view;
    rig.harness.setParameter ("osc1Engine", 2.0f);
    const auto at = view.geometry();
    const auto marker = [&] (float start)
    {
        rig.harness.setParameter ("osc1SmpStart", start);
        const auto image = paintComponent (view);
        // The marker stands above the trace area where nothing else is drawn.
        const auto y = (int) (at.trace.getY() - 3.0f);
        for (int x = 0; x < image.getWidth(); ++x)
            if (nearColour (image.getPixelAt (x, y), vesk::theme::furnace, 8) &&
                image.getPixelAt (x, y).getAlpha() > 200)
                return x;
        return -1;
    };
    EXPECT_EQ (marker (0.25f), -1); // an empty slot shows only the hint

    ScratchFolder scratch;
    const auto file = scratch.file ("tone.wav");
    ASSERT_TRUE (writeWav (file, rampedSine (2, 9600, 48000.0, 220.0)));
    const auto before = view.revision;
    ASSERT_TRUE (rig.harness.processor->engine.sampleStore.importFile (0, file).loaded);
    view.refresh();
    EXPECT_NE (view.revision, before);
    for (auto reverse : { 0.0f, 1.0f })
    {
        SCOPED_TRACE (reverse);
        rig.harness.setParameter ("osc1SmpReverse", reverse);
        EXPECT_EQ (marker (0.25f), (int) std::round (at.trace.getX() + 0.25f * at.trace.getWidth()));
    }
}
