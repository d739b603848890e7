// Long test texts made of one piece repeated.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::test
{
inline juce::String repeated (const juce::String& piece, int count)
{
    juce::MemoryOutputStream text; // appending to a juce::String walks the whole text each time
    for (int i = 0; i < count; ++i)
        text << piece;
    return text.toUTF8();
}
} // namespace vesk::test
