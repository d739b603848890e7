// Entry point of the benchmark suites that build components: the framework's GUI machinery (message manager,
// fonts, images) lives for the whole run, and the art store goes before it does.
#include "ui/art/Store.h"

#if VESK_BENCH_PRIVATE_HOME
#include "presets/ExpansionBank.h"
#include "toolkit/UserHome.h"

#include <cstdlib>
#endif

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
#if VESK_BENCH_PRIVATE_HOME
// For suites that run the whole window: it must never ask the network, nor read or write the user's own
// settings, so the run gets a scratch home of its own.
struct PrivateHome
{
    PrivateHome()
    {
        ::setenv ("TOLMAR_NO_UPDATE_CHECK", "1", 1);
        const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vesk-bench-home");
        home.createDirectory();
        tessel2::overrideUserHome (home);
        vesk::ui::ExpansionBank::overrideAccountHome (home.getFullPathName());
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~PrivateHome() { tessel2::overrideUserHome (std::nullopt); }
};
#endif
} // namespace

int main (int argc, char** argv)
{
#if VESK_BENCH_PRIVATE_HOME
    const PrivateHome home;
#endif
    juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vesk::ui::art::Store::deleteInstance();
    return 0;
}
