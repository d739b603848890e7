// The Drive page's estimate of the drive's heat without sound: the six drive characters run over one cycle of a
// quiet sine, in the page's own code.
#pragma once

#include <juce_core/juce_core.h>

namespace vesk::ui
{
struct DriveProbe
{
    // "Soft", "Tube", "Hard", "Fold", "Fuzz", "Even" for 0..5; the index is clamped.
    static juce::String typeName (int index);

    // The output power over the input power in dB of one cycle of a sine at −6 dBFS through character `type`
    // (0..5) at `driveDb`, `bias` 0..1, `mix` 0..1 and `outputDb`. Shares nothing with the engine.
    static float estimate (int type, float driveDb, float bias, float mix, float outputDb);
};
} // namespace vesk::ui
