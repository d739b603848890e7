// Benchmarks of the glass graphs while a knob is dragged: the filter response view measuring both filters and
// painting, and the EQ view computing and painting its curve, at display scale 1 and 2.
#include "processor/VeskAudioProcessor.h"
#include "ui/pages/GlassEq.h"
#include "ui/pages/GlassFilter.h"

#include <benchmark/benchmark.h>

namespace
{
void setPlain (VeskAudioProcessor& p, const char* id, float plain)
{
    auto* parameter = p.parameterTree.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Each iteration is one repaint after a cutoff change: both filters measured, then the picture drawn.
void BM_FilterCurveMeasureAndPaint (benchmark::State& state)
{
    VeskAudioProcessor processor;
    setPlain (processor, "flt1Model", (float) state.range (1));
    setPlain (processor, "flt2On", 1.0f);
    setPlain (processor, "flt2Model", 1.0f);
    vesk::ui::glass::GlassFilter view (processor);
    view.setBounds (0, 0, 528, 528);
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, (int) (528 * scale), (int) (528 * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        view.stale = true;
        image.clear (image.getBounds());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
    }
    state.SetLabel ("scale " + std::to_string ((int) scale) + " model " + std::to_string (state.range (1)));
}
BENCHMARK (BM_FilterCurveMeasureAndPaint)
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Args ({ 1, 4 })
    ->Args ({ 2, 4 })
    ->Unit (benchmark::kMicrosecond);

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
    juce::Image image (juce::Image::ARGB, (int) (528 * scale), (int) (528 * scale), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        view.paintEntireComponent (g, false);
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
