// Reading art contracts: the key table, applied in order, and the files that hold the pieces.
#include "ui/art/Contract.h"
#include "ui/art/BoundedJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace vesk::ui::art
{
namespace
{
// A string's leading number as the framework's conversion reads it (white space and a plus sign before it, anything
// after it ignored, no number at all gives 0), but read here: the framework keeps an exponent's digits in an int,
// which overflows on a long one. Empty when the number lies beyond a double's range.
std::optional<double> leadingNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    const char* first = utf8.data();
    const char* const last = first + utf8.size();
    if (first != last && *first == '+')
        ++first;
    double number = 0.0;
    const auto [end, error] = std::from_chars (first, last, number);
    if (error == std::errc::result_out_of_range)
        return std::nullopt;
    return error == std::errc() ? number : 0.0;
}

// The framework's numeric conversion (a string holding a number gives it; objects, arrays and nothing give 0),
// kept only when the result is a finite single-precision number.
std::optional<float> finite (const juce::var& value)
{
    const auto read = value.isString() ? leadingNumber (value.toString()) : std::optional<double> ((double) value);
    if (! read)
        return std::nullopt;
    const auto number = *read;
    if (! std::isfinite (number) || std::abs (number) > (double) std::numeric_limits<float>::max())
        return std::nullopt;
    return (float) number;
}

// A JSON array of at least n elements, of which the first n are used.
template <size_t n> std::optional<std::array<float, n>> firstOf (const juce::var& value)
{
    const auto* items = value.getArray();
    if (items == nullptr || (size_t) items->size() < n)
        return std::nullopt;
    std::array<float, n> result {};
    for (size_t i = 0; i < n; ++i)
    {
        const auto number = finite (items->getReference ((int) i));
        if (! number)
            return std::nullopt;
        result[i] = *number;
    }
    return result;
}

std::optional<float> positive (const juce::var& value)
{
    const auto number = finite (value);
    return number && *number > 0.0f ? number : std::nullopt;
}

std::optional<juce::Rectangle<float>> rectangleOf (const juce::var& value)
{
    if (auto a = firstOf<4> (value))
        return juce::Rectangle<float> ((*a)[0], (*a)[1], (*a)[2], (*a)[3]);
    return std::nullopt;
}

std::optional<juce::Point<float>> pairOf (const juce::var& value)
{
    if (auto a = firstOf<2> (value))
        return juce::Point<float> ((*a)[0], (*a)[1]);
    return std::nullopt;
}

// Fractions dropped; a count beyond int saturates rather than overflowing.
int wholeNumber (const juce::var& value)
{
    const auto number = (double) value;
    if (std::isnan (number))
        return 0;
    const auto truncated = std::trunc (number);
    if (truncated >= (double) std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (truncated <= (double) std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int) truncated;
}

juce::String textOf (const juce::var& value)
{
    if (value.isObject()) // arrays too: written as JSON rather than as the framework's object placeholder
        return juce::JSON::toString (value, true);
    return value.toString();
}
} // namespace

Contract parseContract (const juce::var& value)
{
    Contract c;
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return c;
    const auto& keys = object->getProperties();
    const auto has = [&] (const char* key) { return keys.contains (juce::Identifier (key)); };
    const auto at = [&] (const char* key) { return keys[juce::Identifier (key)]; };

    if (has ("kind"))
        c.kind = textOf (at ("kind"));
    if (const auto& masters = at ("masters"); masters.isObject())
        if (const auto& x2 = masters["x2"]; x2.isObject())
            if (auto px = firstOf<2> (x2["px"]))
                if (std::isfinite ((*px)[0] * 0.5f) && std::isfinite ((*px)[1] * 0.5f))
                    c.size1x = ArtSize { (*px)[0] * 0.5f, (*px)[1] * 0.5f };
    if (auto v = positive (at ("frame1xPx")))
        c.size1x = ArtSize { *v, *v };
    if (auto a = firstOf<2> (at ("size_1x")))
        c.size1x = ArtSize { (*a)[0], (*a)[1] };
    if (auto p = pairOf (at ("baseCentreFrac")))
        c.anchor = *p;
    if (auto p = pairOf (at ("anchor")))
        c.anchor = *p;
    if (auto v = positive (at ("skirtRadiusFrac")); v && std::isfinite (2.0f * *v))
        c.contentFrac = 2.0f * *v;
    if (auto k = positive (at ("knobPx")))
        if (auto f = positive (at ("frame1xPx")); f && std::isfinite (*k / *f))
            c.contentFrac = *k / *f;
    if (has ("content_frac"))
        if (auto v = finite (at ("content_frac")))
            c.contentFrac = *v;
    if (auto p = pairOf (at ("rotaryRangeDeg")))
        c.angleRange = *p;
    if (auto r = rectangleOf (at ("rect_1x")))
        c.rect1x = r;
    c.frames = has ("frames") ? wholeNumber (at ("frames")) : 0;
    if (auto p = pairOf (at ("angle_range")))
        c.angleRange = *p;
    if (auto a = firstOf<4> (at ("slice_1x")))
        c.slice1x = a;
    else if (auto b = firstOf<2> (at ("slice_1x")))
        c.slice1x = std::array<float, 4> { (*b)[0], 0.0f, (*b)[1], 0.0f };
    c.margin1x = has ("margin1xPx") ? finite (at ("margin1xPx")).value_or (0.0f) : 0.0f;
    for (const auto* key : { "cutRect1xPx", "rockerRect1xPx", "thumbRect1xPx" })
        if (auto r = rectangleOf (at (key)))
            c.innerRect1x = r;
    if (! c.innerRect1x && c.margin1x <= 0.0f)
        c.innerRect1x = rectangleOf (at ("slitRect1xPx"));
    if (! c.innerRect1x && c.size1x)
        if (auto v = positive (at ("outerDiameter1xPx")))
            c.innerRect1x =
                juce::Rectangle<float> (c.size1x->width / 2 - *v / 2, c.size1x->height / 2 - *v / 2, *v, *v);
    return c;
}

void addContractFile (const void* data, size_t size, std::map<juce::String, Contract>& contracts)
{
    const auto root = parseBoundedJson (data, size);
    if (! root || root->getDynamicObject() == nullptr)
        return;
    // An "assets" array counts as an object here too, and then holds no pieces.
    const auto& assetsValue = (*root)["assets"];
    auto* assets = assetsValue.isObject() ? assetsValue.getDynamicObject() : root->getDynamicObject();
    if (assets == nullptr)
        return;
    for (const auto& property : assets->getProperties())
    {
        const auto name = property.name.toString();
        if (property.value.isObject() && ! name.startsWith ("_"))
            contracts[name] = parseContract (property.value);
    }
}
} // namespace vesk::ui::art
