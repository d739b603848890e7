// Benchmarks of the glass drawing: a knob cap from the sprite cache (hit and miss), and painting a rotary slider
// and a wet pill into an image at scale 1 and 2.
#include "toolkit/GlassLookAndFeel.h"
#include "toolkit/GlassPrimitives.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
float scaleOf (const benchmark::State& state) { return (float) state.range (0); }

// A knob of 100 logical pixels has a 52 px cap.
void capSpriteHit (benchmark::State& state)
{
    tessel2::glass::GlassLookAndFeel look;
    look.capSpriteFor (52, scaleOf (state));
    for (auto _ : state)
        benchmark::DoNotOptimize (look.capSpriteFor (52, scaleOf (state)).getWidth());
}

// Two accents far apart share the size's one slot, so every call renders the cap again.
void capSpriteMiss (benchmark::State& state)
{
    tessel2::glass::GlassLookAndFeel look;
    const juce::Colour accents[] = { juce::Colour (0xffe8402c), juce::Colour (0xff3070ff) };
    int turn = 0;
    for (auto _ : state)
    {
        look.accent = accents[turn ^= 1];
        benchmark::DoNotOptimize (look.capSpriteFor (52, scaleOf (state)).getWidth());
    }
}

void paintRotarySlider (benchmark::State& state)
{
    tessel2::glass::GlassLookAndFeel look;
    look.accent = juce::Colour (0xffe8402c);
    look.accentCore = juce::Colour (0xffffede9);
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const auto scale = scaleOf (state);
    juce::Image image (juce::Image::ARGB, (int) (100 * scale), (int) (100 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    float proportion = 0.0f;
    for (auto _ : state)
    {
        proportion = proportion >= 1.0f ? 0.0f : proportion + 0.01f;
        look.drawRotarySlider (g, 0, 0, 100, 100, proportion, -2.4f, 2.4f, slider);
    }
}

void paintWetPill (benchmark::State& state)
{
    const auto scale = scaleOf (state);
    juce::Image image (juce::Image::ARGB, (int) (84 * scale), (int) (32 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    bool pressed = false;
    for (auto _ : state)
    {
        pressed = ! pressed;
        tessel2::glass::drawWetPill (g, { 2.6f, 2.6f, 78.8f, 26.8f }, juce::Colour (0xffe8402c),
                                     juce::Colour (0xffffede9), 12.0f, pressed);
    }
}
} // namespace

BENCHMARK (capSpriteHit)->Arg (1)->Arg (2);
BENCHMARK (capSpriteMiss)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintRotarySlider)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintWetPill)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
