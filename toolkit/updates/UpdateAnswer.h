// toolkit/updates/UpdateAnswer.h — reads the update service's answer: a bounded JSON reader and the
// version, page and download address the checker keeps.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tolmar::updates
{
/** The most answer bytes the checker accepts; a longer answer is a failed check. */
inline constexpr std::size_t maxAnswerBytes = 16384;

/** The deepest nesting of arrays and objects the reader follows. The answer needs two levels; the limit
    keeps the reader's recursion small whatever the service sends. */
inline constexpr int maxAnswerDepth = 16;

/** The longest number text the reader takes. */
inline constexpr int maxNumberCharacters = 24;

enum class AnswerError
{
    none,
    tooLong,       ///< more than maxAnswerBytes
    notJson,       ///< not well-formed JSON text in UTF-8
    tooDeep,       ///< nesting beyond maxAnswerDepth
    hugeNumber,    ///< a number text beyond maxNumberCharacters, or not finite as a double
    notObject,     ///< well-formed, but not an object
    noVersion,     ///< no version named
    badText,       ///< a kept text with a control character
    addressRefused ///< a page or download address that is not https
};

struct Answer
{
    juce::String latest;   ///< newest version, trimmed, never empty
    juce::String page;     ///< web page of that version: empty or https
    juce::String download; ///< download address for this platform: empty or https
};

struct AnswerRead
{
    Answer answer;
    AnswerError error = AnswerError::none;
};

/** Reads an answer body. The version is the text of "latest", else of the platform's version member
    ("linuxVersion" or "macVersion"), else of "version"; the download address is the platform's member of
    a "download" object. A member's text is a string's value or a number's own text; other values read as
    empty. Nothing is kept unless the whole body is valid. */
AnswerRead readAnswer (const void* data, std::size_t size);
} // namespace tolmar::updates
