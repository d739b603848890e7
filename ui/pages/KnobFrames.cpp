// The knob frames the pages share.
#include "ui/pages/KnobFrames.h"

namespace vesk::ui::pages
{
// Fills a knob spec's rectangles in design pixels for three sizes. Each puts the dial inset inside
// the knob rectangle, with the value line and label stacked below. Hero uses a fixed x (knob
// 672..816, centred on 744) and sets the big value and mark radius. Macro and secondary centre on
// cx, and secondary keeps the spec's own size.
void placeHero (obj::KnobA::Spec& spec, int top)
{
    spec.size = obj::KnobA::Size::hero;
    spec.knobRect = { 672, top, 144, 144 };
    spec.dialRect = { 688, top + 16, 112, 112 };
    spec.valueRect = { 648, top + 152, 192, 32 };
    spec.labelRect = { 648, top + 186, 192, 14 };
    spec.bigValue = true;
    spec.dragPixels = 300.0f;
    spec.markRadius = 86.0f;
}

void placeMacro (obj::KnobA::Spec& spec, int cx, int top)
{
    spec.size = obj::KnobA::Size::macro;
    spec.knobRect = { cx - 48, top, 96, 96 };
    spec.dialRect = { cx - 40, top + 8, 80, 80 };
    spec.valueRect = { cx - 60, top + 98, 120, 16 };
    spec.labelRect = { cx - 60, top + 116, 120, 14 };
    spec.dragPixels = 220.0f;
}

void placeSecondary (obj::KnobA::Spec& spec, int cx, int top)
{
    spec.knobRect = { cx - 36, top, 72, 72 };
    spec.dialRect = { cx - 28, top + 8, 56, 56 };
    spec.valueRect = { cx - 48, top + 74, 96, 16 };
    spec.labelRect = { cx - 48, top + 92, 96, 14 };
    spec.dragPixels = 200.0f;
}
} // namespace vesk::ui::pages
