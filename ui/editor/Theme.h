// The product's palette: the fixed colours every painter of the editor draws with.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Inline variables: one instance each for the whole program, initialised in the order they stand here
// (lightDim and furnace are derived from light).
namespace vesk::theme
{
inline const juce::Colour lightCore { 0xffffede9 };
inline const juce::Colour lightDeep { 0xff8e1a0c };
inline const juce::Colour light { 0xffe8402c };
inline const juce::Colour lightDim = light.withMultipliedBrightness (0.58f);
inline const juce::Colour ground { 0xff0b0d11 };
inline const juce::Colour ice { 0xffb4c3d2 };
inline const juce::Colour satin { 0xff141519 };
inline const juce::Colour calvarin { 0xff07080a };
inline const juce::Colour titanium { 0xff34363b };
inline const juce::Colour seamDark { 0xff08090b };
inline const juce::Colour seamCatch { 0xff24262c };
inline const juce::Colour textHi { 0xfff2f5f8 };
inline const juce::Colour textMid { 0xffc4cad3 };
inline const juce::Colour textDim { 0xff828a96 };
inline const juce::Colour textFaint { 0xff5a616c };
inline const juce::Colour furnace = light;

namespace section
{
inline const juce::Colour osc { 0xffe8402c };
inline const juce::Colour filter { 0xff55d6ff };
inline const juce::Colour mod { 0xffb98cff };
inline const juce::Colour arp { 0xff86efc1 };
inline const juce::Colour fx { 0xffff6e9c };
inline const juce::Colour master { 0xfff2ede8 };
} // namespace section
} // namespace vesk::theme
