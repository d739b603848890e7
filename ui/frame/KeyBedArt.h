// The key bed's cached art state: the glow of every key, the lit tiles of the mouth rail, the start-up
// sweep, and the two images (chassis with white keys; everything else on top) the keys are painted from.
#pragma once

#include "engine/VoiceDisplay.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace vesk::ui::keys
{
class KeyBedArt
{
public:
    static constexpr int lowestNote = 36;
    static constexpr int highestNote = 96;
    static constexpr int keyCount = highestNote - lowestNote + 1;

    // A lit tile of the mouth rail: one per sounding voice.
    struct Tile
    {
        float pitch = 0.0f; // MIDI note, fractional during a glide
        float level = 0.0f;
    };

    // The pitch mark over the keys, as the painter takes it.
    struct Mark
    {
        float pitch = 0.0f;  // MIDI note
        bool beyond = false; // above the highest key
    };

    KeyBedArt();

    // True when the artwork has the key pictures ("key_white_cf_up" and "key_black_up").
    static bool available();

    // "cf" (C, F), "eb" (E, B), "dga" (D, G, A) or "topc" (the top key): the white key pictures' shapes.
    static juce::String whiteShape (int note);
    static bool isBlack (int note);

    // One frame-clock step: key glow targets from the newest voice records, the start-up sweep, glows
    // easing towards their targets, key-down flags from the keyboard state, the tiles. Sets baseDirty when a
    // key went up or down, and returns true when the key bed must be repainted.
    bool advance (float elapsedMs, const juce::MidiKeyboardState& state);

    using KeyRect = std::function<juce::Rectangle<int> (int note)>;
    using PitchX = std::function<float (float pitch)>;

    // Paints the keys from the cached images (rebuilt when stale), then the C labels and the typing-range
    // bracket. Of the rail only its top and height are used, of the strip only its top.
    void paint (juce::Graphics& g, juce::Component& bed, juce::Rectangle<int> keys, juce::Rectangle<int> rail,
                const KeyRect& keyRect, const PitchX& pitchX, float s, std::optional<Mark> mark, int lowestTyped,
                int highestTyped, juce::Rectangle<int> strip);

    // The parts of the bed, in its coordinates, whose cached picture no longer matches the glows, tiles and
    // sweep: a few key and tile rectangles, or all of `bounds` when the picture must be rebuilt whole.
    juce::RectangleList<int> staleArea (juce::Rectangle<int> bounds, juce::Rectangle<int> rail, const KeyRect& keyRect,
                                        const PitchX& pitchX, float s) const;

    // Adds colour × amount in linear light to every pixel of the rectangle (clipped to the image); pixels of an
    // image with alpha are read unpremultiplied and written opaque.
    static void addRect (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, float amount);

    const VoiceDisplayBuffer* source() const { return voiceRecords; }

    VoiceDisplayBuffer* voiceRecords = nullptr; // the engine's published voice records; set by the editor
    std::uint64_t lastSequence = 0;
    float staleMs = 0.0f;
    std::array<float, keyCount> glow {};
    std::array<bool, keyCount> keyDown {};
    std::vector<Tile> tiles;
    float tileSignature = 0.0f;
    float sweepMs = 0.0f;
    float sweepLevel = 0.0f;
    bool baseDirty = true;
    bool compositeDirty = true; // the whole composite must be rebuilt (a new base, size or mark)
    juce::Image base, composite;
    float basePixelScale = 0.0f;

private:
    // What the composite shows now: a region is rebuilt when its glows, tiles or sweep differ from these.
    std::array<float, keyCount> paintedGlow {};
    std::vector<Tile> paintedTiles;
    float paintedSweep = 0.0f;

    // Where each key, lit tile and sweep tile lies in the images' pixels, kept between paints so that a frame
    // allocates nothing; paintedTileArea is where the tiles the composite shows lie.
    std::array<juce::Rectangle<int>, keyCount> keyArea {}, sweepArea {};
    std::vector<juce::Rectangle<int>> tileArea, paintedTileArea, regions;
    std::array<std::vector<juce::Range<int>>, 3> spans;

    // The art piece of a key in its current pose: its picture, or its light map.
    const juce::String& pieceName (int note, bool light) const;

    // The regions of the composite (pixels) to rebuild for the keys and tiles that changed since the last paint:
    // three bands of rows (above the tiles' rows, the tiles' rows, below them), each cut into the runs of columns
    // that hold a change. Disjoint, so that no pixel is rebuilt twice, and few, however many keys and tiles moved.
    const std::vector<juce::Rectangle<int>>& staleRegions (juce::Rectangle<int> image, juce::Range<int> tileRows);
};
} // namespace vesk::ui::keys
