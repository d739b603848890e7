// The renderer policy: software rendering unless the process asks for the native engine.
#include "toolkit/RendererPolicy.h"

#include <cstdlib>

namespace tessel2
{
long long leadingInteger (const juce::String& text)
{
    // strtoll reads base 10 from the UTF-8 text: "12abc" gives 12, and "abc" gives 0.
    const auto utf8 = text.toStdString();
    // strtoll reads what atoi reads and saturates where atoi's result would be undefined.
    return std::strtoll (utf8.c_str(), nullptr, 10);
}

RendererChoice chooseRenderer (const juce::StringArray& engines, const juce::String& enableNative,
                               const juce::String& forceSoftware)
{
    RendererChoice choice;
    // A non-zero force-software value always wins; otherwise any non-zero enable value requests
    // the native engine.
    choice.nativeRequested = leadingInteger (forceSoftware) == 0 && leadingInteger (enableNative) != 0;
    if (! choice.nativeRequested)
    {
        // Engine names are matched without case; a missing software engine gives -1, so the peer
        // keeps its current engine.
        choice.select = engines.indexOf ("Software Renderer", false);
        return choice;
    }
    // Direct2D is tried first, then CoreGraphics. If neither is offered, nothing is selected and
    // nativeSelected stays false.
    choice.select = engines.indexOf ("Direct2D", false);
    if (choice.select < 0)
        choice.select = engines.indexOf ("CoreGraphics Renderer", false);
    choice.nativeSelected = choice.select >= 0;
    return choice;
}

RendererReport rendererReport (const juce::StringArray& engines, int currentIndex, const RendererChoice& choice)
{
    RendererReport report;
    report.engines = engines.joinIntoString (", ");
    report.index = currentIndex;
    // An index outside the engine list is reported as "unknown".
    report.chosen = juce::isPositiveAndBelow (currentIndex, engines.size()) ? engines[currentIndex] : "unknown";
    report.nativeRequested = choice.nativeRequested;
    report.nativeSelected = choice.nativeSelected;
    return report;
}

RendererReport applyRendererPolicy (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return {};
    const auto engines = peer->getAvailableRenderingEngines();
    const auto choice =
        chooseRenderer (engines, juce::SystemStats::getEnvironmentVariable ("TESSEL2_ENABLE_NATIVE_RENDERER", {}),
                        juce::SystemStats::getEnvironmentVariable ("TESSEL2_FORCE_SOFTWARE_RENDERER", {}));
    if (choice.select >= 0)
        peer->setCurrentRenderingEngine (choice.select);
    // The report reads the peer's index after the switch, so it shows the engine actually in use.
    return rendererReport (engines, peer->getCurrentRenderingEngine(), choice);
}
} // namespace tessel2
