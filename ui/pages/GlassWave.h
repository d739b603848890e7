// The oscillator view inside the lens: one frame of the wavetable, one cycle of the analog lane, or the
// overview of the loaded sample with its start marker and name.
#pragma once

#include "toolkit/CachedRaster.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::glass
{
// Message thread only. The drawn wave is cached and recomputed only after a watched parameter, the table
// name or the sample store's revision changed.
class GlassWave : public juce::Component
{
public:
    static constexpr int points = 256;

    explicit GlassWave (VeskAudioProcessor& processor);
    ~GlassWave() override;

    // Shows oscillator n (clamped to 1..3) and watches its parameters.
    void setOsc (int n);
    // Marks the wave dirty when the oscillator's table name or the sample store moved on.
    void refresh();
    // The oscillator's parameter in its own units; 0 when it does not exist.
    float param (const char* suffix) const;
    // Recomputes the curve now when it is dirty.
    void updateCurve();

    void paint (juce::Graphics&) override;

    VeskAudioProcessor& processor;
    int osc = 1;
    juce::String tableName;
    std::uint32_t revision = 0;
    std::array<float, points> curve {};
    bool dirty = true;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;

    // Geometry at the current size: the glass's centre and radius and the trace area.
    struct Geometry
    {
        float s, cx, cy, r;
        juce::Rectangle<float> trace;
    };
    Geometry geometry() const;

private:
    // The glass's round clip, kept while the size stays the same.
    tessel2::CachedPathClip glassClip;
    // The lens repaints every frame while it moves; the drawing changes far less often, so it is kept as a
    // picture at the context's pixel density and drawn again until something it shows changes.
    struct Look
    {
        int width = 0, height = 0;
        float pixelScale = 0.0f;
        int engine = -1;
        bool on = false;
        float start = -1.0f;
        std::uint32_t storeRevision = 0;
        std::uint64_t curveVersion = 0;
        bool operator== (const Look& other) const;
    };

    void paintLayer (juce::Graphics& g);
    void paintSample (juce::Graphics& g, const Geometry& at);

    juce::Image picture;
    Look pictured;
    std::uint64_t curveVersion = 0;

    JUCE_DECLARE_NON_COPYABLE (GlassWave)
};
} // namespace vesk::ui::glass
