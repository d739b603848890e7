// Value texts of the performance controls.
#include "ui/editor/PerformanceText.h"

#include "ui/controls/ParseLoose.h"

#include <limits>

namespace vesk::ui::performance
{
bool glideIsOff (float seconds) noexcept { return seconds <= 0.0005f; }

format::Shown glideText (float seconds)
{
    if (glideIsOff (seconds))
        return { "Off", {} };
    return format::seconds (seconds);
}

std::optional<float> parseGlide (const juce::String& typed)
{
    const auto text = typed.trim().toLowerCase();
    if (text == "off")
        return 0.0f;
    const auto inMs = text.endsWith ("ms");
    const auto withS = text.endsWith ("s");
    // Sign and exponent count like everywhere else ("-2" is below the range, "1e3" is 1000); "ms" is applied by
    // the reader.
    const auto n = obj::fmt::parseLoose (text, std::numeric_limits<float>::lowest(), std::numeric_limits<float>::max(),
                                         false, std::numeric_limits<float>::quiet_NaN());
    if (! n)
        return std::nullopt;
    // A bare number is read the way people type glide times: small ones as seconds, larger ones as ms.
    const auto value = ! inMs && ! withS && *n > 5.0f ? *n / 1000.0f : *n;
    if (value < 0.0f || value > 5.0f)
        return std::nullopt;
    return value;
}

format::Shown macroText (float amount, bool routed)
{
    if (! routed)
        return { "Not assigned", {} };
    return format::pct (amount);
}

std::optional<float> parseMacro (const juce::String& text)
{
    return obj::fmt::parseLoose (text, 0.0f, 1.0f, true, std::numeric_limits<float>::quiet_NaN());
}

format::Shown outputText (float db) { return { format::num (db, 1), "dB" }; }

std::optional<float> parseOutput (const juce::String& text)
{
    return obj::fmt::parseLoose (text, -60.0f, 12.0f, false, std::numeric_limits<float>::quiet_NaN());
}
} // namespace vesk::ui::performance
