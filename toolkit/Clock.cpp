// The machine's real clocks behind the toolkit's clock interface.
#include "toolkit/Clock.h"

#include <chrono>

namespace tessel2
{
namespace
{
class SystemClock final : public Clock
{
public:
    juce::int64 wallMs() const override { return juce::Time::currentTimeMillis(); }

    double steadySeconds() const override
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    double frameSeconds() const override { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }
};
} // namespace

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}
} // namespace tessel2
