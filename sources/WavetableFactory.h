// The built-in wavetables: 80 named recipes rendered into band-limited tables on demand.
#pragma once

#include "sources/Wavetable.h"

#include <functional>
#include <vector>

namespace vesk
{
/** The names are stored in presets and the saved state, so a name must always give the same table:
    every recipe is a fixed formula with fixed seeds. */
class WavetableFactory
{
public:
    struct Recipe
    {
        const char* name; // lives for the whole process
        int frames;       // 4 or 8
        /** Writes the 2048 samples of frame f of F (frame, f, F). Stateless, so frames may be rendered in
            any order or alone (the editor's preview renders one). */
        std::function<void (float*, int, int)> render;
    };

    /** The catalogue, in the order the editor lists it; built on first use, then read-only (any thread). */
    static const std::vector<Recipe>& recipes();

    /** True when a recipe carries exactly this name (case-sensitive, whole string). */
    static bool has (const juce::String& name);

    /** The named table, rendered, normalised to a peak of 1 and band-limited; the one-frame default saw
        for a name without a recipe. removeDc applies only to the tables whose shapes carry an offset
        (the sweeps and bends listed in the source). Allocates: message thread only. */
    static Wavetable make (const juce::String& name, bool removeDc);

    /** True for the tables whose shapes carry a constant offset; only these ever have it removed. */
    static bool removesDc (const juce::String& name);

    /** Every recipe name, in catalogue order. */
    static const juce::StringArray& names();

private:
    static std::vector<Recipe> build();
};
} // namespace vesk
