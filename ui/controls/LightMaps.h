// Grey light maps from the artwork turned into light of any colour: decoded into linear-light values,
// then added, tinted and scaled, onto an image, so that overlapping lights add the way light does.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace vesk::ui::obj::light
{
// One linear-light value per pixel, row by row from the top: the green channel of an RGB or ARGB
// image (alpha ignored), the only channel of any other. Empty for a null image.
std::vector<float> decodeMono (const juce::Image& image);

// Adds the map (width × height values, rows of that width) onto the image with its top-left pixel at
// `origin`, tinted by the colour's red, green and blue and multiplied by `gain`, in linear light; the
// part outside the image is left out, values of 0.00001 or less change nothing. An ARGB image keeps
// its alpha and stays premultiplied. Nothing happens for a gain of 0 or less, a null map or image, or
// an image of another format.
void addMono (juce::Image& image, juce::Point<int> origin, const float* map, int width, int height, juce::Colour tint,
              float gain);
} // namespace vesk::ui::obj::light
