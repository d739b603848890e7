// The shape view: the current shape of one envelope or one LFO, drawn from its parameters inside the lens.
#pragma once

#include "toolkit/CachedRaster.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. Knows nothing of playing notes: it draws the parameters' current values and repaints
// when one of the parameters it draws changes, whatever changed it. Takes no clicks; designed 528 wide.
class GlassShape : public juce::Component
{
public:
    enum class Kind
    {
        envelope = 0,
        lfo = 1
    };

    explicit GlassShape (VeskAudioProcessor& processor);
    ~GlassShape() override;

    // Binds the view to envelope or LFO n (clamped to 1..4) and watches the parameters it draws.
    void setShape (Kind kind, int n);

    // The plot box the shape spans, in the view's own pixels: 1.6 R wide and 0.84 R tall about the centre.
    juce::Rectangle<float> plotBox() const;
    // The path `paint` strokes, in the view's own pixels.
    juce::Path shapePath() const;

    void paint (juce::Graphics&) override;

    VeskAudioProcessor& processor;
    Kind kind = Kind::envelope;
    int index = 1;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> watchers;

private:
    // The circle's clip and the two strokes, kept while the shape and the size stay the same.
    tessel2::CachedPathClip circleClip;
    tessel2::CachedPathStroke glowStroke, coreStroke;

    float value (const char* name) const;
    juce::Path envelopePath (juce::Rectangle<float> box) const;
    juce::Path lfoPath (juce::Rectangle<float> box) const;

    JUCE_DECLARE_NON_COPYABLE (GlassShape)
};
} // namespace vesk::ui::glass
