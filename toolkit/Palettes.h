// The toolkit's fixed colour palettes: the dark neutral set, the glass set every control is drawn from, and
// the meter, graph and accent-family colours.
#pragma once

#include <juce_graphics/juce_graphics.h>

// Every translation unit gets its own copy of these constants (namespace-scope const), filled during static
// initialisation before any component exists. Shades are derived from them only with withAlpha, brighter and
// darker, at the place that draws.
namespace tessel2
{
namespace colours
{
const juce::Colour background { 0xff060709 };
const juce::Colour panel { 0xff111317 };
const juce::Colour panelRaised { 0xff1d2229 };
const juce::Colour line { 0xff38424c };
const juce::Colour text { 0xffdde3e8 };
const juce::Colour textBright { 0xfff8fbff };
const juce::Colour textDim { 0xff8a9099 };
const juce::Colour accent { 0xffff4a2b };
const juce::Colour accentWarm { 0xffff7d57 };
const juce::Colour accentAmber { 0xffffb06b };
const juce::Colour accentDeep { 0xffff6d52 };
} // namespace colours

namespace glass
{
const juce::Colour field { 0xff050608 };
const juce::Colour glassBg { 0xff0b0d11 };
const juce::Colour bar { 0xff14161c };
const juce::Colour chip { 0xff1b1f26 };
const juce::Colour chipHi { 0xff242933 };
const juce::Colour line { 0xff272c35 };
const juce::Colour lineSoft { 0xff1a1e25 };
const juce::Colour textHi { 0xfff2f5f8 };
const juce::Colour textMid { 0xffc4cad3 };
const juce::Colour textDim { 0xff79818c };
const juce::Colour textFaint { 0xff4e555f };
const juce::Colour textOnLight { 0xff0b0d11 };
const juce::Colour meterLo { 0xff23384f };
const juce::Colour meterHi { 0xff86d4f2 };
const juce::Colour meterPeak { 0xffc6d6e4 };
const juce::Colour meterTrack { 0xff10141a };
const juce::Colour waveLo { 0xff141c28 };
const juce::Colour waveHi { 0xff32475f };
} // namespace glass

namespace theme
{
namespace meter
{
const juce::Colour rms { 0xff45e6a5 };
const juce::Colour track { 0xff0b0e12 };
const juce::Colour tick = colours::line.withAlpha ((juce::uint8) 0x73);
} // namespace meter

namespace graph
{
const juce::Colour grid = colours::line.withAlpha ((juce::uint8) 0x2e);
const juce::Colour gridZero = colours::line.withAlpha ((juce::uint8) 0x57);
const juce::Colour curve { 0xff55d6ff };
const juce::Colour curveFill { 0x4755d6ff };
const juce::Colour backdrop = juce::Colour (0xff000000).withAlpha ((juce::uint8) 0x2e);
} // namespace graph

namespace accentFamily
{
const juce::Colour eq { 0xff55d6ff };
const juce::Colour modulation { 0xffb98cff };
} // namespace accentFamily
} // namespace theme
} // namespace tessel2
