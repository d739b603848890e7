// A strict JSON reader for files from outside, bounded in size and nesting depth.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace vesk::ui::art
{
struct JsonLimits
{
    size_t maxBytes = 4 * 1024 * 1024;
    int maxDepth = 64; // arrays and objects inside each other
};

/** Parses one JSON value (RFC 8259; a leading UTF-8 byte-order mark is skipped) into the framework's value
    type: objects as dynamic objects keeping their key order, arrays, strings, numbers (whole numbers as int or
    int64 where they fit), true, false, and null as a void value. Nothing for invalid UTF-8 or JSON, text past
    the value, input larger than the limit, nesting deeper than the limit, a string holding U+0000, a
    number beyond the range of double, or an empty object key. It never recurses deeper than the depth limit, so hostile
   input cannot exhaust the stack the way the framework's unbounded parser can. */
std::optional<juce::var> parseBoundedJson (const void* data, size_t size, const JsonLimits& limits = {});
} // namespace vesk::ui::art
