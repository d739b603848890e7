// Which rendering engine the editor's window uses: the software renderer, unless the process asks for the
// native engine.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessel2
{
struct RendererReport
{
    juce::String engines; // the peer's engine names joined with ", "; empty without a peer
    juce::String chosen;  // the engine in use afterwards; "unknown" for an invalid index; empty without a peer
    int index = -1;       // the peer's engine index afterwards; -1 without a peer
    bool nativeRequested = false;
    bool nativeSelected = false;
};

/** What the policy decides for a peer offering `engines`, given the texts of the process variables
    TESSEL2_ENABLE_NATIVE_RENDERER and TESSEL2_FORCE_SOFTWARE_RENDERER (each read as a leading integer, so a
    missing, empty or non-numeric value is 0; forcing software wins). */
struct RendererChoice
{
    int select = -1; // the engine index to switch to; -1 keeps the peer's current engine
    bool nativeRequested = false;
    bool nativeSelected = false;
};

RendererChoice chooseRenderer (const juce::StringArray& engines, const juce::String& enableNative,
                               const juce::String& forceSoftware);

/** The report once the peer offering `engines` runs engine `currentIndex`. */
RendererReport rendererReport (const juce::StringArray& engines, int currentIndex, const RendererChoice& choice);

/** The leading integer of a text as the C library's atoi reads it (optional spaces and sign, then digits); 0
    when there is none. Values beyond the int range are clamped rather than undefined. */
long long leadingInteger (const juce::String& text);

/** Applies the policy to the component's window peer and reports the result; the empty report without a peer.
    Message thread. */
RendererReport applyRendererPolicy (juce::Component& component);
} // namespace tessel2
