// The chassis art objects the slot hosts draw for an empty slot: an art knob over its groove, and a switch
// key with its lit cap. Both cache what they draw in an object patch.
#pragma once

#include "ui/frame/Chassis.h"

namespace vesk::ui::frame::objects
{
// Draws the knob filmstrip's frame for `value` (0..1) centred on the knob rectangle, over its groove when a
// groove name is given, with the frame's idle lens light. Rectangles are in the owner's coordinates. False,
// drawing nothing, when the knob art is missing or lies wholly outside the owner.
bool knob (juce::Graphics& g, juce::Component& owner, chassis::ObjectPatch& patch, const juce::String& grooveName,
           juce::Rectangle<float> grooveRect, const juce::String& knobName, float value,
           juce::Rectangle<float> knobRect);

// Draws the three-slice switch key `name` up or down across the key rectangle and, with a glow above 0, its
// left cap lit by the slit light (the cap cached in the patch). False when the key art is missing.
bool switchKey (juce::Graphics& g, juce::Component& owner, chassis::ObjectPatch& patch, const juce::String& name,
                juce::Rectangle<float> keyRect, bool down, float glow);

// The plain knob drawn when the knob art is missing: a dark ring inside the well and a metal disc.
void plainKnob (juce::Graphics& g, juce::Rectangle<float> well, juce::Rectangle<float> knobRect);
} // namespace vesk::ui::frame::objects
