// The one validating UTF-8 decoder for text from outside: files, host documents, pasted texts.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace vesk::text
{
/** The number of leading bytes that are a UTF-8 byte-order mark (3 or 0). */
std::size_t byteOrderMarkLength (const char* bytes, std::size_t size) noexcept;

/** True when the bytes are strict UTF-8: every sequence complete and in its shortest form, no surrogate
    halves, nothing above U+10FFFF, and (unless allowed) no NUL character. A byte-order mark is a
    character like any other here. */
bool isValidUtf8 (const char* bytes, std::size_t size, bool allowNul = false) noexcept;

/** Decodes a file's bytes as text: one leading byte-order mark is skipped (a file of nothing but the
    mark is empty text) and the rest must be strict UTF-8 without NUL. Nothing when it is not, or when it
    holds more than the framework's string sizes (2 GiB). The framework's string is only ever made
    from bytes that passed this check. */
std::optional<juce::String> decodeUtf8 (const void* bytes, std::size_t size);
} // namespace vesk::text
