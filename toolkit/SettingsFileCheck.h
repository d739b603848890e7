// The check a settings file passes before the framework's properties reader may see it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace tessel2::ui::detail
{
/** The largest settings file read; the real one holds a handful of short values. */
constexpr std::size_t settingsFileByteLimit = 64 * 1024;

/** True when `text` is a small, plain XML document with the root "PROPERTIES": valid UTF-8 without NUL, at most
    settingsFileByteLimit bytes, an optional leading XML declaration, comments, elements nested at most 8 deep
    with quoted attributes, balanced tags, and only the predefined and numeric character references. A document
    type, entity declarations, CDATA and processing instructions are refused: the framework's reader must never
    meet them in a file from outside. */
bool isPlainSettingsText (const char* text, std::size_t size);

enum class SettingsFileState
{
    absent,     // nothing at the path
    accepted,   // a regular file whose text passed isPlainSettingsText
    refused,    // something the framework's reader must not see: not a regular file, too large, or not plain
    unreadable, // a folder, or a file that cannot be opened: the framework cannot read it either
};

/** Looks at the file without following it into devices or pipes, reading at most the byte limit plus one. */
SettingsFileState inspectSettingsFile (const juce::File& file);
} // namespace tessel2::ui::detail
