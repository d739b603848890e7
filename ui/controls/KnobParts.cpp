// The art knob's parts: the step feel by parameter, the dial's slider and the value line.
#include "ui/controls/KnobA.h"

#include "ui/editor/Type.h"

#include <cmath>

namespace vesk::ui::obj
{
// The checks run in order and the first match wins. Any parameter whose interval is 1 or more
// steps by whole units, whatever its id. Exact names are tested before the pieces they contain, so
// "outGain" steps by half decibels before the "Gain" rule can apply.
tessel2::ui::FeelSpec knobFeelFor (const juce::RangedAudioParameter& parameter)
{
    using Kind = tessel2::ui::FeelSpec::Kind;
    const auto id = parameter.getParameterID();
    const auto& range = parameter.getNormalisableRange();
    // Matches any piece anywhere in the id, ignoring case; the exact-name check below is
    // case-sensitive.
    const auto contains = [&] (std::initializer_list<const char*> pieces)
    {
        for (auto* piece : pieces)
            if (id.containsIgnoreCase (piece))
                return true;
        return false;
    };
    const auto is = [&] (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            if (id == name)
                return true;
        return false;
    };
    // Every feel shares a snap tolerance of 0.15, a detent at 0 and a default value.
    const auto feel = [] (Kind kind, double step, double fineStep, double origin, double fineDrag, double snapStep,
                          double anchorRadius)
    {
        tessel2::ui::FeelSpec f;
        f.kind = kind;
        f.step = step;
        f.fineStep = fineStep;
        f.origin = origin;
        f.fineDragFactor = fineDrag;
        f.snapInterval = snapStep;
        f.snapTolerance = 0.15;
        f.detentValue = 0.0;
        f.detentRadius = anchorRadius;
        f.hasDefault = true;
        return f;
    };

    if (range.interval >= 1.0f)
        return feel (Kind::additive, 1.0, 1.0, 0.0, 1.0, 0.0, 0.0);
    // A semitone and a tenth of one, on a grid through 440 Hz.
    if (contains ({ "Cutoff", "FiltFreq", "MidFreq", "RateHz" }) || is ({ "dlyHp", "dlyLp" }))
        return feel (Kind::multiplicative, 1.0594630943592953, 1.0057929410678534, 440.0, 0.1, 0.0, 0.0);
    // Drags land on whole decibels within 0.15 dB, and on 0 dB within 0.35 dB.
    if (is ({ "outGain", "utlGain", "drvOutGain" }))
        return feel (Kind::additive, 0.5, 0.1, 0.0, 0.1, 1.0, 0.35);
    if (contains ({ "Gain", "Threshold", "Drive" }))
        return feel (Kind::additive, 1.0, 0.1, 0.0, 0.1, 1.0, 0.35);
    if (contains ({ "Fine", "Detune" }) || is ({ "masterTune" }))
        return feel (Kind::additive, 10.0, 1.0, 0.0, 0.1, 0.0, 0.0);
    // Each coarse step multiplies the ratio by 1.12, and each fine step by 1.025.
    if (contains ({ "Ratio" }))
        return feel (Kind::multiplicative, 1.12, 1.025, 1.0, 0.1, 0.0, 0.0);
    // These multiplicative time steps apply only to ranges starting above zero; a time range from
    // 0 falls through to the fraction feel.
    if (range.start > 0.0f && (contains ({ "Attack", "Decay", "Release", "Hold", "Delay" }) ||
                               id.endsWithIgnoreCase ("Rate") || id.startsWith ("dlyTime") || is ({ "glideTime" })))
        return feel (Kind::multiplicative, 1.1, 1.02, 1.0, 0.1, 0.0, 0.0);
    // The fallback steps by 0.05, or 0.01 when fine.
    return feel (Kind::fraction, 0.05, 0.01, 0.0, 0.1, 0.0, 0.0);
}

KnobSlider::KnobSlider() = default;

KnobSlider::~KnobSlider() { onPointer = nullptr; }

// Each pointer handler runs the base handling first and then onPointer, so the callback sees the
// updated hover or press state.
void KnobSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    if (onPointer)
        onPointer();
}

void KnobSlider::mouseExit (const juce::MouseEvent& e)
{
    // The base handling may destroy the slider, so the safe pointer is checked before touching
    // onPointer.
    juce::Component::SafePointer<KnobSlider> alive (this);
    juce::Slider::mouseExit (e);
    if (alive != nullptr && onPointer)
        onPointer();
}

void KnobSlider::mouseDown (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<KnobSlider> alive (this);
    PrecisionSlider::mouseDown (e);
    if (alive != nullptr && onPointer)
        onPointer();
}

void KnobSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Component::SafePointer<KnobSlider> alive (this);
    PrecisionSlider::mouseUp (e);
    if (alive != nullptr && onPointer)
        onPointer();
}

// Pixel centres are tested. On a 40 × 40 dial, (0, 0) gives 19.5² + 19.5² = 760.5 > 400 and
// misses, while (20, 0) gives 380.5 and hits.
bool KnobSlider::hitTest (int x, int y)
{
    // The inscribed circle: presses in the corners of the dial's square reach the page behind.
    const float dx = (float) x + 0.5f - (float) getWidth() / 2.0f;
    const float dy = (float) y + 0.5f - (float) getHeight() / 2.0f;
    const float radius = (float) std::min (getWidth(), getHeight()) / 2.0f;
    return dx * dx + dy * dy <= radius * radius;
}

// The off zone wins first: with [0, 0.05), 0.03 lands on 0. With detents set, the feel's own
// snapping is skipped. Drags within the radius land on a detent unless fine mode is on, so radius
// 0.02 pulls 0.015 to 0.
double KnobSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    if (offZone.has_value() && offZone->first <= attemptedValue && attemptedValue < offZone->second)
        return offZone->first;
    if (! detents.empty() && detentRadius > 0.0)
    {
        const bool dragging = dragMode != notDragging || getThumbBeingDragged() >= 0;
        if (dragging && ! fineActive)
            for (double detent : detents)
                if (std::abs (attemptedValue - detent) <= detentRadius)
                    return detent;
        return attemptedValue;
    }
    return FeelSlider::snapValue (attemptedValue, dragMode);
}

ValueText::ValueText (juce::RangedAudioParameter& p, juce::UndoManager* undo)
    : PlainValueEntry (p, {}, undo)
{
    valueJustification = juce::Justification::horizontallyCentred;
}

ValueText::~ValueText() { format = nullptr; }

// While typing, only the box behind the editor is drawn; the editor draws the text.
void ValueText::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    if (editing)
    {
        // The half-pixel inset lays the one-pixel outline on whole pixels.
        const juce::Rectangle<float> box (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
        const float corner = 3.0f * scale;
        g.setColour (vesk::theme::calvarin);
        if (corner > 0.0f)
            g.fillRoundedRectangle (box, corner);
        else
            g.fillRect (box);
        g.setColour (vesk::theme::textDim.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (box, corner, 1.0f);
        return;
    }

    // The parameter's own text depends on the value alone; a format may read other state, so it is asked
    // every time.
    if (! format && ! (plainShown.has_value() && plainShown->first == shownValue))
        plainShown.emplace (shownValue, formatValue (parameter, shownValue));
    const auto shown = format ? format (shownValue) : vesk::ui::format::Shown { plainShown->second, {} };
    KeptTextKey key;
    key.text = shown.value;
    key.unitText = shown.unit;
    key.font = bigValue ? type::light (valuePx * scale) : type::regular (valuePx * scale);
    key.unitFont = type::regular (unitPx * scale);
    key.colour = valueColour;
    key.unitColour = unitColour;
    key.area = { 0.0f, 0.0f, w, h };
    // A bit above the justification flags marks the big layout in the key.
    key.flags = valueJustification.getFlags() | (bigValue ? 0x10000 : 0);
    key.scale = scale;
    // Where the text lands is kept with its pictures: the same key puts it in the same place.
    paintKeptText (g, text, cacheText, key, getLocalBounds(),
                   [this, &shown, &key] (juce::Graphics& tg)
                   {
                       const auto [x, width] = paintShown (tg, shown, key);
                       textX = x;
                       textWidth = width;
                   });

    // The underline sits at the bottom edge under the text's last painted place, shown on hover or
    // keyboard focus.
    if (isMouseOver (true) || hasKeyboardFocus (true))
    {
        g.setColour (vesk::theme::textDim.withAlpha ((juce::uint8) 0xb2));
        g.fillRect (juce::Rectangle<float> (textX, h - std::max (scale, 1.0f), textWidth, 1.0f));
    }
}

// The big layout places the value and unit itself, with a 4 × scale gap. Anything not left-aligned
// is centred: value 30, unit 10 and width 100 at scale 1 give a total of 44 and x = round(50 - 22)
// = 28.
std::pair<float, float> ValueText::paintShown (juce::Graphics& g, const format::Shown& shown,
                                               const KeptTextKey& key) const
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    if (bigValue)
    {
        const auto& valueFont = key.font;
        const auto& unitFont = key.unitFont;
        const float valueWidth = valueFont.getStringWidthFloat (shown.value);
        const float total =
            valueWidth + (shown.unit.isNotEmpty() ? 4.0f * scale + unitFont.getStringWidthFloat (shown.unit) : 0.0f);
        const float x =
            valueJustification.testFlags (juce::Justification::left) ? 0.0f : std::round (w / 2.0f - total / 2.0f);
        // Centres the ascent vertically, nudged down by 0.3 of the descent, and rounds to a whole
        // pixel.
        const float baseline = std::round (h / 2.0f + valueFont.getAscent() / 2.0f - 0.3f * valueFont.getDescent());
        g.setColour (valueColour);
        g.setFont (valueFont);
        g.drawSingleLineText (shown.value, (int) x, (int) baseline);
        if (shown.unit.isNotEmpty())
        {
            g.setColour (unitColour);
            g.setFont (unitFont);
            g.drawSingleLineText (shown.unit, (int) std::round (x + valueWidth + 4.0f * scale), (int) baseline);
        }
        return { x, total };
    }
    // Other layouts leave drawing to drawValueUnit. The left edge is then worked out from the same
    // justification and the returned width.
    const float width = type::drawValueUnit (g, shown.value, shown.unit, { 0.0f, 0.0f, w, h }, valueJustification,
                                             valueColour, unitColour, valuePx * scale, unitPx * scale);
    float x = 0.0f;
    if (valueJustification.testFlags (juce::Justification::horizontallyCentred))
        x = std::round (w / 2.0f - width / 2.0f);
    else if (valueJustification.testFlags (juce::Justification::right))
        x = w - width;
    return { x, width };
}

void ValueText::resized()
{
    // The typing box uses a fixed 13-pixel design font and sits 1 pixel inside the painted border.
    editor.setFont (type::regular (13.0f * scale));
    const auto wanted = valueJustification.testFlags (juce::Justification::left)
                            ? juce::Justification (juce::Justification::centredLeft)
                            : juce::Justification (juce::Justification::centred);
    // The editor's justification is reset only when the wanted one differs from the last one
    // applied.
    if (wanted.getFlags() != boxJustificationFlags)
    {
        boxJustificationFlags = wanted.getFlags();
        editor.setJustification (wanted);
    }
    editor.setBounds (1, 1, std::max (0, getWidth() - 2), std::max (0, getHeight() - 2));
    editor.setColour (juce::TextEditor::backgroundColourId, vesk::theme::calvarin);
    editor.setColour (juce::TextEditor::textColourId, vesk::theme::textHi);
    editor.setColour (juce::TextEditor::highlightColourId, vesk::theme::furnace.withAlpha ((juce::uint8) 0x59));
    editor.setColour (juce::CaretComponent::caretColourId, vesk::theme::furnace);
}
} // namespace vesk::ui::obj
