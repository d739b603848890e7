// Locale-independent number reading for typed values.
#include "toolkit/NumberParse.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#if JUCE_MAC || JUCE_IOS
#include <xlocale.h>
#endif

namespace tessel2::ui
{
namespace
{
// The POSIX locale, made once: the process locale may use a decimal comma.
locale_t posixLocale()
{
    // Made once as a function-local static; newlocale gives a null locale when it fails, which the
    // caller checks below.
    static const locale_t locale = newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}
} // namespace

std::optional<float> parseNumberWithSuffix (const juce::String& text, const juce::String& suffix)
{
    auto trimmed = text.trim();
    // With suffix "dB", "12.5 dB" becomes "12.5" and "12.5DB" matches too; the space before the
    // suffix is trimmed away.
    if (suffix.isNotEmpty() && trimmed.endsWithIgnoreCase (suffix))
        trimmed = trimmed.dropLastCharacters (suffix.length()).trimEnd();
    if (trimmed.isEmpty())
        return std::nullopt;

    const std::string utf8 = trimmed.toStdString();
    const locale_t locale = posixLocale();
    if (locale == static_cast<locale_t> (nullptr))
        return std::nullopt;

    char* end = nullptr;
    // strtod_l only sets errno on failure, so it is cleared first to tell an overflow or underflow
    // from a stale error.
    errno = 0;
    const double number = strtod_l (utf8.c_str(), &end, locale);
    const bool rangeError = errno == ERANGE;
    // Reading must consume every byte: "1.5x" and "" are rejected.
    if (end == utf8.c_str() || end != utf8.c_str() + utf8.size() || rangeError)
        return std::nullopt;
    // A double such as 1e39 is finite but would become infinity as a float, so it is refused.
    if (! std::isfinite (number) || std::abs (number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;
    return (float) number;
}
} // namespace tessel2::ui
