// The envelope and LFO shape view: its curves against the engine's own envelope and LFO levels over a rendered
// note, the drawn picture at 1280 wide, the drawing rules and what makes it repaint.
#include "ui/pages/GlassShape.h"
#include "support/ProcessorHarness.h"
#include "ui/frame/PaintingTestSupport.h"

#include <cmath>
#include <functional>

namespace
{
using namespace vesk::test;
using vesk::ui::glass::GlassShape;
using ShapeTest = FrameTest;

// The view as the lens holds it in a 1280-wide window: 528 pixels square.
constexpr int lensSide = 528;

struct Point
{
    float x, y;
};

// The stroked path as the straight pieces it is drawn with.
std::vector<Point> flatten (const juce::Path& path)
{
    std::vector<Point> points;
    juce::PathFlatteningIterator it (path, {}, 0.01f);
    while (it.next())
    {
        if (points.empty())
            points.push_back ({ it.x1, it.y1 });
        points.push_back ({ it.x2, it.y2 });
    }
    return points;
}

float distanceToPolyline (const std::vector<Point>& line, Point p)
{
    auto best = std::numeric_limits<float>::max();
    for (size_t i = 1; i < line.size(); ++i)
    {
        const juce::Line<float> piece (line[i - 1].x, line[i - 1].y, line[i].x, line[i].y);
        juce::Point<float> nearest;
        best = std::min (best, piece.getDistanceFromPoint ({ p.x, p.y }, nearest));
    }
    return best;
}

// One engine level at a time after note-on, in seconds.
struct Sample
{
    double seconds;
    float level;
};

// Plays middle C on a processor rendering 32-sample blocks (one control chunk each) and reads a level of the
// sounding voice after every block; the key is let go after `holdSeconds`.
std::vector<Sample> playNote (ProcessorHarness& harness, double holdSeconds, double totalSeconds,
                              const std::function<float (const vesk::Voice&)>& read)
{
    std::vector<Sample> samples;
    const auto blocks = (int) std::lround (totalSeconds * harness.sampleRate / harness.blockSize);
    const auto offBlock = (int) std::lround (holdSeconds * harness.sampleRate / harness.blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        if (b == offBlock)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        harness.render (harness.blockSize, midi);
        const vesk::Voice* sounding = nullptr;
        for (auto& voice : harness.processor->engine.voiceManager.voices)
            if (voice.note == 60 && voice.isActive())
                sounding = &voice;
        if (sounding == nullptr)
            break;
        samples.push_back ({ (double) (b + 1) * harness.blockSize / harness.sampleRate, read (*sounding) });
    }
    return samples;
}

struct EnvCase
{
    const char* name;
    float delay, attack, hold, decay, sustain, release, attCurve, decCurve, relCurve;
};

float widthOf (float seconds, float over, float floor)
{
    return std::max (std::log10 (1.0f + 9.0f * seconds / over), floor);
}

// Where the view puts time t (seconds after note-on) of a note let go at `off`: each segment's share of the
// width grows with the logarithm of its length, and time runs evenly within a segment.
float envelopeX (const EnvCase& c, juce::Rectangle<float> box, double t, double off)
{
    const std::array<float, 6> widths { widthOf (c.delay, 2.0f, 0.0f),
                                        widthOf (c.attack, 1.0f, 0.05f),
                                        widthOf (c.hold, 2.0f, 0.0f),
                                        widthOf (c.decay, 8.0f, 0.05f),
                                        0.3f,
                                        widthOf (c.release, 8.0f, 0.05f) };
    const std::array<double, 6> lengths {
        c.delay, c.attack, c.hold, c.decay, off - (c.delay + c.attack + c.hold + c.decay), c.release
    };
    auto sum = 0.0f;
    for (auto w : widths)
        sum += w;
    auto x = box.getX();
    auto start = 0.0;
    for (size_t i = 0; i < 6; ++i)
    {
        const auto w = widths[i] * box.getWidth() / sum;
        if (t <= start + lengths[i] || i == 5)
            return x + w * (float) std::clamp ((t - start) / lengths[i], 0.0, 1.0);
        x += w;
        start += lengths[i];
    }
    return x;
}

void setAll (VeskAudioProcessor& p, const juce::String& prefix,
             std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [name, value] : values)
        setParameter (p, prefix + name, value);
}

// Counts the engine's points whose drawn pixel, or one of its neighbours, carries the line's light.
int litNeighbourhoods (const juce::Image& image, const std::vector<Point>& points)
{
    int lit = 0;
    for (const auto& p : points)
    {
        bool found = false;
        for (int dy = -1; dy <= 1 && ! found; ++dy)
            for (int dx = -1; dx <= 1 && ! found; ++dx)
                found =
                    image.getPixelAt (juce::roundToInt (p.x) + dx, juce::roundToInt (p.y) + dy).getBrightness() > 0.6f;
        lit += found ? 1 : 0;
    }
    return lit;
}
} // namespace

TEST_F (ShapeTest, EnvelopeCurvesAgreeWithTheEngineWithinAPixel)
{
    const EnvCase cases[] = {
        { "straight", 0.0f, 0.3f, 0.0f, 0.5f, 0.6f, 0.4f, 0.0f, 0.0f, 0.0f },
        { "curved with delay and hold", 0.1f, 0.25f, 0.15f, 0.8f, 0.3f, 0.6f, 0.7f, -0.5f, 0.4f },
        { "strongest curves", 0.0f, 1.2f, 0.0f, 0.3f, 0.8f, 0.9f, -1.0f, 1.0f, -1.0f },
        { "fast start, no sustain", 0.05f, 0.02f, 0.0f, 0.4f, 0.0f, 0.2f, 1.0f, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        for (int n : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (c.name) + ", envelope " + juce::String (n));
            ProcessorHarness harness (48000.0, 32, false);
            auto& p = *harness.processor;
            const auto prefix = "env" + juce::String (n);
            setAll (p, prefix,
                    { { "Delay", c.delay },
                      { "Attack", c.attack },
                      { "Hold", c.hold },
                      { "Decay", c.decay },
                      { "Sustain", c.sustain },
                      { "Release", c.release },
                      { "AttCurve", c.attCurve },
                      { "DecCurve", c.decCurve },
                      { "RelCurve", c.relCurve },
                      { "Vel", 0.0f } });

            GlassShape view (p);
            view.setBounds (0, 0, lensSide, lensSide);
            view.setShape (GlassShape::Kind::envelope, n);
            const auto box = view.plotBox();
            const auto line = flatten (view.shapePath());

            const auto off = (double) (c.delay + c.attack + c.hold + c.decay) + 0.3;
            const auto samples = playNote (harness, off, off + c.release + 0.2,
                                           [n] (const vesk::Voice& v) { return v.env[(size_t) n - 1].value; });
            ASSERT_GT (samples.size(), 100u);

            std::vector<Point> engine;
            auto worst = 0.0f;
            for (const auto& s : samples)
            {
                if (s.seconds > off + c.release)
                    break;
                const Point at { envelopeX (c, box, s.seconds, off), box.getBottom() - s.level * box.getHeight() };
                worst = std::max (worst, distanceToPolyline (line, at));
                engine.push_back (at);
            }
            EXPECT_LE (worst, 1.0f);
            RecordProperty (("worstPx " + juce::String (c.name) + " env" + juce::String (n))
                                .replaceCharacter (' ', '_')
                                .toStdString(),
                            juce::String (worst, 3).toStdString());

            // The painted picture carries the line where the engine's levels fall.
            const auto image = paintComponent (view);
            EXPECT_GE (litNeighbourhoods (image, engine), (int) engine.size() * 99 / 100);
        }
    }
}

TEST_F (ShapeTest, LfoWavesAgreeWithTheEngineWithinAPixel)
{
    struct LfoCase
    {
        const char* name;
        int shape;
        float phase;
    };
    const LfoCase cases[] = { { "Sine", 0, 0.0f },     { "Sine from its top", 0, 0.25f },
                              { "Triangle", 1, 0.1f }, { "Saw", 2, 0.0f },
                              { "Square", 3, 0.1f },   { "Custom", 5, 0.6f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorHarness harness (48000.0, 32, false);
        auto& p = *harness.processor;
        setAll (p, "lfo3",
                { { "Shape", (float) c.shape }, { "Phase", c.phase }, { "RateHz", 2.0f }, { "Smooth", 0.0f } });
        GlassShape view (p);
        view.setBounds (0, 0, lensSide, lensSide);
        view.setShape (GlassShape::Kind::lfo, 3);
        const auto box = view.plotBox();
        const auto line = flatten (view.shapePath());
        ASSERT_EQ (line.size(), 240u);

        // Two cycles at 2 Hz: the view's whole width is the first second of the note.
        const auto samples = playNote (harness, 2.0, 1.0, [] (const vesk::Voice& v) { return v.lfo[2].value; });
        ASSERT_GT (samples.size(), 1000u);
        const auto step = box.getWidth() / 239.0f;
        auto worst = 0.0f;
        int compared = 0;
        std::vector<Point> engine;
        for (const auto& s : samples)
        {
            const auto cycles = 2.0 * s.seconds;
            const Point at { box.getX() + (float) (cycles / 2.0) * box.getWidth(),
                             box.getCentreY() - s.level * box.getHeight() * 0.5f };
            // The view draws 240 points: within one step of a kink (a jump of Saw or Square, a Triangle's turn)
            // its line cuts across between two of them, so there it may stand up to two steps off.
            auto nearKink = false;
            for (int k = -2; k < 8; ++k)
            {
                const auto kink =
                    (c.shape == 3 || c.shape == 1 ? 0.5 * k : (c.shape == 2 ? (double) k : -10.0)) - c.phase;
                const auto kinkX = box.getX() + (float) (kink / 2.0) * box.getWidth();
                nearKink = nearKink || std::abs (at.x - kinkX) <= step;
            }
            const auto off = distanceToPolyline (line, at);
            if (nearKink)
            {
                EXPECT_LE (off, 2.0f * step);
                continue;
            }
            worst = std::max (worst, off);
            engine.push_back (at);
            ++compared;
        }
        EXPECT_GT (compared, 1400);
        EXPECT_LE (worst, 1.0f);
        RecordProperty ((juce::String ("worstPx ") + c.name).replaceCharacter (' ', '_').toStdString(),
                        juce::String (worst, 3).toStdString());
        const auto image = paintComponent (view);
        EXPECT_GE (litNeighbourhoods (image, engine), (int) engine.size() * 99 / 100);
    }
}

TEST_F (ShapeTest, EnvelopeDrawingRules)
{
    VeskAudioProcessor p;
    GlassShape view (p);
    view.setBounds (0, 0, lensSide, lensSide);
    view.setShape (GlassShape::Kind::envelope, 1);
    const auto box = view.plotBox();
    EXPECT_NEAR (box.getWidth(), 384.0f, 0.001f);
    EXPECT_NEAR (box.getHeight(), 201.6f, 0.001f);

    // All times at 0 with sustain 1: attack, decay and release keep their floor of 0.05 and the plateau takes
    // 0.3 of 0.45 of the width.
    setAll (p, "env1",
            { { "Delay", 0.0f },
              { "Attack", 0.0f },
              { "Hold", 0.0f },
              { "Decay", 0.001f },
              { "Sustain", 1.0f },
              { "Release", 0.001f },
              { "AttCurve", 0.0f },
              { "DecCurve", 0.0f },
              { "RelCurve", 0.0f } });
    auto line = flatten (view.shapePath());
    ASSERT_EQ (line.size(), 7u);
    EXPECT_NEAR (line[5].x - line[4].x, box.getWidth() * 0.3f / 0.45f, 0.01f);
    EXPECT_NEAR (line[4].y, box.getY(), 0.01f);
    EXPECT_NEAR (line.back().x, box.getRight(), 0.01f);

    // A 20 s attack takes log10 (181) of the units and dominates.
    setParameter (p, "env1Attack", 20.0f);
    line = flatten (view.shapePath());
    EXPECT_NEAR ((line[2].x - line[1].x) / box.getWidth(), std::log10 (181.0f) / (std::log10 (181.0f) + 0.4f), 0.001f);

    // Sustain 0 draws the decay to the baseline and the release along it.
    setParameter (p, "env1Attack", 0.1f);
    setParameter (p, "env1Sustain", 0.0f);
    line = flatten (view.shapePath());
    EXPECT_NEAR (line[4].y, box.getBottom(), 0.01f);
    EXPECT_NEAR (line[6].y, box.getBottom(), 0.01f);

    // A fast attack bows up early, a slow release bows down late.
    setParameter (p, "env1Sustain", 0.5f);
    setParameter (p, "env1AttCurve", 1.0f);
    setParameter (p, "env1RelCurve", -1.0f);
    setParameter (p, "env1Release", 2.0f);
    line = flatten (view.shapePath());
    const auto yAt = [&line] (float x)
    {
        for (size_t i = 1; i < line.size(); ++i)
            if (line[i].x >= x && line[i - 1].x <= x && line[i].x > line[i - 1].x)
                return juce::jmap (x, line[i - 1].x, line[i].x, line[i - 1].y, line[i].y);
        return std::numeric_limits<float>::quiet_NaN();
    };
    const auto attackStart = box.getX(), attackEnd = attackStart + (line.size() > 2 ? 0.0f : 0.0f);
    juce::ignoreUnused (attackEnd);
    const auto sum = widthOf (0.1f, 1.0f, 0.05f) + widthOf (0.6f, 8.0f, 0.05f) + 0.3f + widthOf (2.0f, 8.0f, 0.05f);
    const auto unit = box.getWidth() / sum;
    const auto attackMid = attackStart + 0.5f * widthOf (0.1f, 1.0f, 0.05f) * unit;
    EXPECT_LT (yAt (attackMid), box.getCentreY() - 0.3f * box.getHeight()); // well above the straight line's middle
    const auto releaseStart = box.getRight() - widthOf (2.0f, 8.0f, 0.05f) * unit;
    const auto releaseMid = 0.5f * (releaseStart + box.getRight());
    // Half way through its time a slow release has barely left the sustain level (a straight one is half way).
    EXPECT_LT (yAt (releaseMid), box.getBottom() - 0.4f * box.getHeight());
}

TEST_F (ShapeTest, LfoDrawingRules)
{
    VeskAudioProcessor p;
    GlassShape view (p);
    view.setBounds (0, 0, lensSide, lensSide);
    view.setShape (GlassShape::Kind::lfo, 1);
    const auto box = view.plotBox();
    const auto half = box.getHeight() * 0.5f;

    // Square with Smooth 1: each point closes 8 % of the gap; the flip at the half cycle has less than 1 % left
    // when the next one comes, about 60 points later.
    setAll (p, "lfo1", { { "Shape", 3.0f }, { "Phase", 0.0f }, { "Smooth", 1.0f } });
    auto line = flatten (view.shapePath());
    ASSERT_EQ (line.size(), 240u);
    EXPECT_NEAR (line[0].y, box.getCentreY() - half, 0.01f);
    const auto level = [&] (size_t i) { return (box.getCentreY() - line[i].y) / half; };
    EXPECT_NEAR (level (59), 1.0f, 0.001f);
    EXPECT_NEAR (level (60), 0.84f, 0.001f);
    EXPECT_NEAR (level (119), -1.0f + 2.0f * std::pow (0.92f, 60.0f), 0.002f);
    EXPECT_LT (level (119) + 1.0f, 0.02f);
    setParameter (p, "lfo1Smooth", 0.0f);
    line = flatten (view.shapePath());
    EXPECT_NEAR (level (59), 1.0f, 0.001f);
    EXPECT_NEAR (level (60), -1.0f, 0.001f);

    // Custom plays a sine; Phase 0.25 starts at the top.
    setAll (p, "lfo1", { { "Shape", 5.0f }, { "Phase", 0.25f } });
    line = flatten (view.shapePath());
    EXPECT_NEAR (level (0), 1.0f, 0.001f);

    // S&H: a new level each quarter cycle, the same on every paint.
    setAll (p, "lfo1", { { "Shape", 4.0f }, { "Phase", 0.0f } });
    line = flatten (view.shapePath());
    EXPECT_EQ (level (1), level (29));
    EXPECT_NE (level (29), level (31));
    const auto again = flatten (view.shapePath());
    for (size_t i = 0; i < line.size(); ++i)
        ASSERT_EQ (line[i].y, again[i].y);

    // Numbers outside 1..4 are clamped.
    view.setShape (GlassShape::Kind::lfo, 7);
    EXPECT_EQ (view.index, 4);
    view.setShape (GlassShape::Kind::envelope, 0);
    EXPECT_EQ (view.index, 1);
    EXPECT_EQ (view.watchers.size(), 9u);
    view.setShape (GlassShape::Kind::lfo, 2);
    EXPECT_EQ (view.watchers.size(), 3u);
}

TEST_F (ShapeTest, RepaintsWhenADrawnParameterMovesAndOnlyThen)
{
    // Counts the view's whole repaints: a repaint of a component with a cached image invalidates the cache.
    struct RepaintCount : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return ++count, false; }
        bool invalidate (const juce::Rectangle<int>&) override { return false; }
        void releaseResources() override {}
        int count = 0;
    };
    VeskAudioProcessor p;
    GlassShape view (p);
    view.setBounds (0, 0, lensSide, lensSide);
    auto* counter = new RepaintCount();
    view.setCachedComponentImage (counter);
    view.setVisible (true);
    counter->count = 0;

    view.setShape (GlassShape::Kind::envelope, 2);
    EXPECT_EQ (counter->count, 1);
    setParameter (p, "env3Decay", 5.0f);
    setParameter (p, "env2Loop", 1.0f);
    EXPECT_EQ (counter->count, 1);
    setParameter (p, "env2Decay", 5.0f);
    EXPECT_EQ (counter->count, 2);
    setParameter (p, "env2RelCurve", -0.5f);
    EXPECT_EQ (counter->count, 3);

    view.setShape (GlassShape::Kind::lfo, 1);
    const auto afterSwitch = counter->count;
    setParameter (p, "env2Decay", 1.0f);
    setParameter (p, "lfo1RateHz", 9.0f);
    EXPECT_EQ (counter->count, afterSwitch);
    setParameter (p, "lfo1Phase", 0.5f);
    EXPECT_EQ (counter->count, afterSwitch + 1);
}
