// tools/fuzz/UpdateAnswerFuzz.h — the fuzz check of the update answer reader, shared by the libFuzzer entry
// (UpdateAnswerFuzz.cpp) and the unit tests that replay hostile answers through it.
#pragma once

#include "toolkit/updates/UpdateAnswer.h"
#include "toolkit/updates/WebAddress.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tolmar::updates::fuzz
{
inline void require (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "update answer check failed: %s\n", what);
    std::abort();
}

inline bool isKeepable (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || (*p >= 0x7f && *p <= 0x9f))
            return false;
    return text == text.trim();
}

/** Any bytes: the reader answers without a crash or sanitizer report, the same way twice, and whatever it
    keeps is a trimmed version without control characters and https addresses, which read back unchanged
    when written out as a new answer. Returns 0 as libFuzzer expects. */
inline int checkUpdateAnswer (const std::uint8_t* data, std::size_t size)
{
    const auto first = readAnswer (data, size);
    const auto second = readAnswer (data, size);
    require (first.error == second.error, "same input, same verdict");
    require (first.answer.latest == second.answer.latest && first.answer.page == second.answer.page &&
                 first.answer.download == second.answer.download,
             "same input, same answer");
    if (size > maxAnswerBytes)
        require (first.error == AnswerError::tooLong, "over-long input refused");
    if (first.error != AnswerError::none)
    {
        require (first.answer.latest.isEmpty() && first.answer.page.isEmpty() && first.answer.download.isEmpty(),
                 "a refused answer keeps nothing");
        return 0;
    }

    const auto& answer = first.answer;
    require (answer.latest.isNotEmpty() && isKeepable (answer.latest), "kept version");
    require (answer.page.isEmpty() || (isKeepable (answer.page) && isHttpsAddress (answer.page)), "kept page");
    require (answer.download.isEmpty() || (isKeepable (answer.download) && isHttpsAddress (answer.download)),
             "kept download");

    auto* download = new juce::DynamicObject();
    download->setProperty (platformName(), answer.download);
    auto* object = new juce::DynamicObject();
    object->setProperty ("latest", answer.latest);
    object->setProperty ("page", answer.page);
    object->setProperty ("download", juce::var (download));
    const auto text = juce::JSON::toString (juce::var (object), true).toStdString();
    const auto again = readAnswer (text.data(), text.size());
    require (again.error == AnswerError::none, "a written answer reads");
    require (again.answer.latest == answer.latest && again.answer.page == answer.page &&
                 again.answer.download == answer.download,
             "a written answer reads unchanged");
    return 0;
}
} // namespace tolmar::updates::fuzz
