// Benchmarks of the glass graphs while a knob is dragged: the filter response view measuring both filters and
// painting, and the EQ view computing and painting its curve, at display scale 1 and 2.
#include "processor/VeskAudioProcessor.h"
#include "support/PageRig.h"
#include "ui/pages/GlassEq.h"
#include "ui/pages/GlassFilter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
using vesk::bench::Canvas;
using vesk::bench::setPlain;

// The repaints of a timed loop, out of line so that a profiler (callgrind --toggle-collect) counts them apart
// from the warm-up before the loop. The picture is not cleared between repaints: a clear of the whole picture
// (about half the time at scale 2) is not the graph's cost, and the graph's drawing costs the same over any
// picture.
[[gnu::noinline]] void repaintInLoop (juce::Component& view, Canvas& canvas) { canvas.paintOver (view); }

// Each iteration is one repaint after a change while a knob is dragged: filter 1's cutoff moves (arg 2 = 1), or,
// as after a preset load, both filters' cutoffs move (arg 2 = 2), or filter 1's Size moves (arg 2 = 3: the
// resonator's curve follows its size, not the cutoff, so only then does its curve change shape); the changed
// filters are measured again, then the picture is drawn.
void BM_FilterCurveMeasureAndPaint (benchmark::State& state)
{
    VeskAudioProcessor processor;
    setPlain (processor, "flt1Model", (float) state.range (1));
    setPlain (processor, "flt2On", 1.0f);
    setPlain (processor, "flt2Model", 1.0f);
    vesk::ui::glass::GlassFilter view (processor);
    view.setBounds (0, 0, 528, 528);
    const auto scale = (float) state.range (0);
    const auto changed = (int) state.range (2);
    Canvas canvas (scale);
    canvas.paintOver (view); // warms up: the glyphs and the first measurements
    int step = 0;
    for (auto _ : state)
    {
        const auto odd = (++step & 1) != 0;
        if (changed == 3)
            setPlain (processor, "flt1GlassSize", odd ? 0.48f : 0.52f);
        else
            setPlain (processor, "flt1Cutoff", odd ? 1200.0f : 1250.0f);
        if (changed == 2)
            setPlain (processor, "flt2Cutoff", odd ? 2400.0f : 2500.0f);
        repaintInLoop (view, canvas);
    }
    state.SetLabel ("scale " + std::to_string ((int) scale) + " model " + std::to_string (state.range (1)) + ", " +
                    (changed == 3 ? std::string ("filter 1's size")
                                  : std::to_string (changed) + (changed == 1 ? " filter" : " filters")) +
                    " changed");
}
BENCHMARK (BM_FilterCurveMeasureAndPaint)
    ->Args ({ 1, 0, 1 })
    ->Args ({ 2, 0, 1 })
    ->Args ({ 1, 4, 1 })
    ->Args ({ 2, 4, 1 })
    ->Args ({ 1, 4, 3 })
    ->Args ({ 2, 4, 3 })
    ->Args ({ 1, 0, 2 })
    ->Args ({ 2, 0, 2 })
    ->Unit (benchmark::kMicrosecond);

// Each iteration is one repaint after the Mid gain moved, as while its knob or point is dragged.
void BM_EqCurveComputeAndPaint (benchmark::State& state)
{
    VeskAudioProcessor processor;
    setPlain (processor, "fxEqOn", 1.0f);
    setPlain (processor, "eqMidGain", 6.0f);
    setPlain (processor, "eqLowGain", -4.0f);
    vesk::ui::glass::GlassEq view (processor);
    view.setBounds (0, 0, 528, 528);
    view.selected = 1;
    const auto scale = (float) state.range (0);
    Canvas canvas (scale);
    canvas.paintOver (view); // warms up: the glyphs
    int step = 0;
    for (auto _ : state)
    {
        setPlain (processor, "eqMidGain", (++step & 1) != 0 ? 6.0f : 6.5f);
        repaintInLoop (view, canvas);
    }
    state.SetLabel ("scale " + std::to_string ((int) scale));
}
BENCHMARK (BM_EqCurveComputeAndPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// The measurement alone, one filter, by model.
void BM_FilterMeasure (benchmark::State& state)
{
    VeskAudioProcessor processor;
    setPlain (processor, "flt1Model", (float) state.range (0));
    vesk::ui::glass::GlassFilter view (processor);
    for (auto _ : state)
        view.measure (1);
    state.SetLabel ("model " + std::to_string (state.range (0)));
}
BENCHMARK (BM_FilterMeasure)->DenseRange (0, 4)->Unit (benchmark::kMicrosecond);
} // namespace
