// Benchmarks of the processing pages: the drive heat probe, one frame of the Drive page's heat display (idle and
// with a voice sounding), and the Effects and Output pages' state refresh the editor runs three times a second.
#include "processor/VeskAudioProcessor.h"
#include "ui/pages/DrivePage.h"
#include "ui/pages/DriveProbe.h"
#include "ui/pages/EffectsPage.h"
#include "ui/pages/OutputPage.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_DriveProbeEstimate (benchmark::State& state)
{
    const auto type = (int) state.range (0);
    float drive = 12.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (vesk::ui::DriveProbe::estimate (type, drive, 0.4f, 1.0f, 0.0f));
        drive = drive > 35.0f ? 0.0f : drive + 0.25f;
    }
    state.SetLabel (vesk::ui::DriveProbe::typeName (type).toStdString());
}
BENCHMARK (BM_DriveProbeEstimate)->DenseRange (0, 5)->Unit (benchmark::kMicrosecond);

struct DriveRig
{
    DriveRig()
    {
        page.setBounds (0, 0, 624, 396);
        page.setVisible (true);
        auto* on = processor.parameterTree.getParameter ("drvOn");
        on->setValueNotifyingHost (1.0f);
        page.pageShown();
    }
    VeskAudioProcessor processor;
    vesk::ui::pages::DrivePage page { processor };
};

// A frame with nothing changed: no probe runs, only the meter and the keys tick.
void BM_DrivePageTickIdle (benchmark::State& state)
{
    DriveRig rig;
    for (auto _ : state)
        benchmark::DoNotOptimize (rig.page.tick (16.7f));
}
BENCHMARK (BM_DrivePageTickIdle)->Unit (benchmark::kMicrosecond);

// A frame while sixteen voices sound: the records are scanned for the loudest one.
void BM_DrivePageTickLive (benchmark::State& state)
{
    DriveRig rig;
    float level = 0.3f;
    for (auto _ : state)
    {
        auto& frame = rig.processor.engine.voiceDisplay.writeFrame();
        for (size_t i = 0; i < 16; ++i)
        {
            frame.voices[i].active = 1;
            frame.voices[i].level = level + 0.01f * (float) i;
            frame.voices[i].driveChangeDb = 6.0f + (float) i * 0.1f;
        }
        rig.processor.engine.voiceDisplay.publish();
        rig.processor.engine.peakVoiceLevel.store (level);
        level = level > 0.6f ? 0.3f : level + 0.001f;
        benchmark::DoNotOptimize (rig.page.tick (16.7f));
    }
}
BENCHMARK (BM_DrivePageTickLive)->Unit (benchmark::kMicrosecond);

void BM_EffectsPageRefreshStates (benchmark::State& state)
{
    VeskAudioProcessor processor;
    vesk::ui::pages::EffectsPage page (processor);
    for (auto _ : state)
        page.refreshStates();
}
BENCHMARK (BM_EffectsPageRefreshStates)->Unit (benchmark::kMicrosecond);

void BM_OutputPageRefreshStates (benchmark::State& state)
{
    VeskAudioProcessor processor;
    vesk::ui::pages::OutputPage page (processor);
    for (auto _ : state)
        page.refreshStates();
}
BENCHMARK (BM_OutputPageRefreshStates)->Unit (benchmark::kMicrosecond);
} // namespace
