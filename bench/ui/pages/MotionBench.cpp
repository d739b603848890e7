// Benchmarks of the Motion page: painting the shape view (a curved envelope, a smoothed LFO) at display scale
// 1 and 2, and the editor's three-times-a-second refresh of the matrix view with a full bank of routes.
#include "processor/ModKeys.h"
#include "support/PageRig.h"
#include "ui/pages/GlassShape.h"
#include "ui/pages/MotionPage.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_ShapePaint (benchmark::State& state)
{
    VeskAudioProcessor processor;
    for (const auto& [id, v] : std::initializer_list<std::pair<const char*, float>> {
             { "env1AttCurve", 0.6f }, { "env1DecCurve", -0.4f }, { "env1RelCurve", 0.8f }, { "lfo1Smooth", 0.5f } })
        vesk::bench::setPlain (processor, id, v);
    vesk::ui::glass::GlassShape view (processor);
    view.setBounds (0, 0, 528, 528);
    const auto lfo = state.range (0) == 1;
    view.setShape (lfo ? vesk::ui::glass::GlassShape::Kind::lfo : vesk::ui::glass::GlassShape::Kind::envelope, 1);
    vesk::bench::Canvas canvas ((float) state.range (1));
    for (auto _ : state)
        canvas.paint (view);
    state.SetLabel ((lfo ? "lfo, scale " : "envelope, scale ") + std::to_string ((int) canvas.scale));
}
BENCHMARK (BM_ShapePaint)
    ->Args ({ 0, 1 })
    ->Args ({ 0, 2 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 2 })
    ->Unit (benchmark::kMicrosecond);

void BM_MotionMatrixRefresh (benchmark::State& state)
{
    VeskAudioProcessor processor;
    for (int slot = 0; slot < 48; ++slot)
        processor.setModRoute (slot, "lfo1", vesk::modkeys::targetKey (slot), 0.0f, true);
    vesk::ui::pages::MotionPage page (processor);
    page.setView (2);
    for (auto _ : state)
    {
        page.refreshRoutes();
        page.refreshStates();
    }
}
BENCHMARK (BM_MotionMatrixRefresh)->Unit (benchmark::kMicrosecond);
} // namespace
