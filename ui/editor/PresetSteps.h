// Stepping through the ordered list of sounds, and the header's sub-line that says what the current sound is.
#pragma once

#include "presets/PresetCatalog.h"

#include <optional>
#include <vector>

namespace vesk::ui::presetsteps
{
// The item `delta` steps on from the current sound, wrapping at both ends; from a sound that is not in the list,
// the first item forwards and the last backwards. The current sound matches its pack id exactly, its name
// ignoring case and its kind (a user file or not), or else only the first two. -1 for an empty list.
int target (const std::vector<PresetCatalog::Item>& items, const juce::String& name, const juce::String& pack,
            bool isUser, int delta);

// "Bass · Factory", "Lead · Pack 1.2", "User", "Default sound" for "Init", else "Sound". A user sound is never
// taken for a factory one of the same name.
juce::String subLine (const juce::String& name, const juce::String& pack, bool isUser);

// The key bed's pitch mark: the drive's low-keep frequency on the Play and Drive pages while the drive is on.
struct Mark
{
    float hz = 0.0f;
    juce::String label;
};
std::optional<Mark> contextMark (int page, float driveOn, float lowKeepHz);
} // namespace vesk::ui::presetsteps
