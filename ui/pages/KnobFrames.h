// The knob frames the pages share: where a hero, macro or secondary knob's frame, dial, value line and label
// sit in design pixels, so every page's knobs of one size line up the same way.
#pragma once

#include "ui/controls/KnobA.h"

namespace vesk::ui::pages
{
// A hero knob centred on the page with its frame's top at `top`: the big value line and wide marks, 300 pixels
// for the whole travel.
void placeHero (obj::KnobA::Spec& spec, int top = 200);

// A macro knob centred on `cx` with its frame's top at `top`.
void placeMacro (obj::KnobA::Spec& spec, int cx, int top);

// A secondary or small knob (its size left as given) centred on `cx` with its frame's top at `top`, 200 pixels
// for the whole travel.
void placeSecondary (obj::KnobA::Spec& spec, int cx, int top);
} // namespace vesk::ui::pages
