// The product's plain value entry: parser, typing through the host, look.
#include "ui/controls/PlainValueEntry.h"

#include "toolkit/BrandFont.h"
#include "toolkit/NumberParse.h"
#include "ui/controls/Format.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/Theme.h"

#include <cmath>

namespace vesk::ui
{
namespace
{
const juce::String degreeSign = juce::String::charToString ((juce::juce_wchar) 0x00b0);
}

// The text picks a suffix and a scale factor, parseNumberWithSuffix reads the number with that
// suffix, and the product is the value in the parameter's own unit; nullopt when the number does
// not read or the product is not finite.
std::optional<float> parsePlainValue (const juce::RangedAudioParameter& parameter, const juce::String& typed)
{
    // The typographic minus becomes an ASCII hyphen so the number parser sees a sign.
    const auto text = typed.trim().replace (format::minusSign(), "-");
    const auto id = parameter.getParameterID();
    // Only these parameter IDs accept the word "off", which reads as 0.
    const bool hasOff = id == "bassMonoHz" || id == "drvLowKeep" || (id.startsWith ("lfo") && id.endsWith ("Fade"));
    if (hasOff && text.equalsIgnoreCase ("off"))
        return 0.0f;

    const auto unit = unitFor (parameter);
    const bool amount = isAmount (parameter);
    juce::String suffix = unit;
    double multiplier = 1.0;
    // Example: "2.5k" on a hertz parameter keeps the suffix "k" and multiplier 1000, giving 2500;
    // "kHz" is tested first so it is not read as "k".
    if (unit == "Hz" && (text.endsWithIgnoreCase ("kHz") || text.endsWithIgnoreCase ("k")))
    {
        suffix = text.endsWithIgnoreCase ("kHz") ? "kHz" : "k";
        multiplier = 1000.0;
    }
    else if (unit == "ms" && text.endsWithIgnoreCase ("s") && ! text.endsWithIgnoreCase ("ms"))
    {
        suffix = "s"; // seconds typed into a millisecond parameter
        multiplier = 1000.0;
    }
    else if (unit == "s" && text.endsWithIgnoreCase ("ms"))
    {
        // Example: "250 ms" on a seconds parameter gives 250 × 0.001 = 0.25.
        suffix = "ms";
        multiplier = 0.001;
    }
    else if (unit == degreeSign)
    {
        // Example: "90" gives 90 / 360 = 0.25; the suffix stays the degree sign.
        multiplier = 1.0 / 360.0; // degrees typed into a phase of 0..1
    }
    else if (amount && text.endsWith ("%"))
    {
        suffix = "%";
        multiplier = 0.01;
    }

    const auto number = tessel2::ui::parseNumberWithSuffix (text, suffix);
    if (! number.has_value())
        return std::nullopt;

    const auto& range = parameter.getNormalisableRange();
    // A number already inside the range, such as 0.5 on 0..1, is kept as typed.
    if (amount && suffix != "%" && (*number < range.start || *number > range.end))
        multiplier = 0.01; // "50" on a 0..1 amount is 50 %
    // The product is formed in double and then narrowed; a result beyond float range becomes
    // infinite and is rejected below.
    const auto value = (float) (multiplier * (double) *number);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

// An empty name falls back to the parameter's name cut to 64 characters; the tooltip uses the name
// cut to 128.
PlainValueEntry::PlainValueEntry (juce::RangedAudioParameter& parameterToEdit, const juce::String& name,
                                  juce::UndoManager* undo)
    : tessel2::ui::ParameterValueEntry (parameterToEdit, name.isNotEmpty() ? name : parameterToEdit.getName (64),
                                        parameterToEdit.getName (128) + ": click or Return to type an exact value",
                                        undo)
{
    // Called in this constructor, resized runs this class's version, so the editor gets the brand
    // font and its inset bounds at once.
    resized();
    repaint();
    auto* p = &parameterToEdit;
    // The lambdas hold the parameter by pointer, so it must outlive the entry.
    setValueTextFunctions ([p] (float v) { return formatValue (*p, v); },
                           [p] (const juce::String& t) { return parsePlainValue (*p, t); });
    setColours (juce::Colour (0xff171b20), juce::Colour (0xffe4ddd2), vesk::theme::light);
    editor.setJustification (juce::Justification::centred);
    // The editor accepts at most 64 characters.
    editor.setInputRestrictions (64);
}

PlainValueEntry::~PlainValueEntry() { displayText = nullptr; }

// True only when this component and every parent up to the top are enabled; paint uses it to dim
// the resting text.
bool PlainValueEntry::enabledWithAncestors() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return false;
    return true;
}

// With a host, typing opens only if suspendTyping agrees; without one it opens directly. The host
// call may destroy this entry, which alive detects before the base beginEdit runs.
void PlainValueEntry::beginEdit()
{
    juce::Component::SafePointer<PlainValueEntry> alive (this);
    if (auto* host = findHost (*this))
        if (! host->suspendTyping())
            return;
    if (alive != nullptr)
        ParameterValueEntry::beginEdit();
}

void PlainValueEntry::mouseDown (const juce::MouseEvent& e)
{
    if (! isPlainLeftPress (e.mods))
        return;
    if (e.mods.isCommandDown())
        ParameterValueEntry::mouseDown (e); // the reset click, or typing without the host's release
    else
        beginEdit();
}

bool PlainValueEntry::keyPressed (const juce::KeyPress& key)
{
    // Return opens typing and is consumed; every other key goes to the base class.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        beginEdit();
        return true;
    }
    return ParameterValueEntry::keyPressed (key);
}

void PlainValueEntry::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The half-pixel inset puts one-pixel lines on pixel centres; widths are clamped at zero for
    // tiny sizes.
    const juce::Rectangle<float> r (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f));
    const bool focused = hasKeyboardFocus (true);

    if (editing)
    {
        g.setColour (juce::Colour (0xff12161c));
        g.fillRoundedRectangle (r, 3.0f);
    }

    // Frame colour by priority: error, then keyboard focus, then hover; with none of these no
    // frame is drawn.
    std::optional<juce::Colour> frame;
    if (showingError)
        frame = juce::Colour (0xffff8677);
    else if (focused)
        frame = vesk::theme::light.withAlpha ((juce::uint8) 0xb2);
    else if (isMouseOverOrDragging (true))
        frame = vesk::theme::light.withAlpha ((juce::uint8) 0x66);
    if (frame.has_value())
    {
        g.setColour (*frame);
        // Editing or an error frames the whole box; otherwise only an underline near the bottom
        // edge is drawn.
        if (editing || showingError)
            g.drawRoundedRectangle (r, 3.0f, 1.0f);
        else
            g.drawLine (2.5f, h - 1.5f, w - 2.5f, h - 1.5f, 1.0f);
    }

    if (! editing)
    {
        // The resting text is drawn only when not editing, since the editor shows the text while
        // typing.
        const auto text = displayText ? displayText (shownValue) : formatValue (parameter, shownValue);
        g.setColour (juce::Colour (enabledWithAncestors() ? 0xf0e4ddd2 : 0x66e4ddd2));
        g.setFont (tessel2::brandFont (fontHeight, false));
        g.drawText (text, juce::Rectangle<float> (1.0f, 0.0f, std::max (0.0f, w - 2.0f), h), justification, false);
    }

    if (showingError)
    {
        g.setColour (juce::Colour (0xffffb3a7));
        g.setFont (tessel2::brandFont (12.5f, false));
        // The mark takes up to 14 pixels at the right, the strip resized keeps free of the editor.
        const float markWidth = std::min (w, 14.0f);
        g.drawText ("!", juce::Rectangle<float> (w - markWidth, 0.0f, markWidth, h), juce::Justification::centred,
                    false);
    }
}

void PlainValueEntry::resized()
{
    editor.setFont (tessel2::brandFont (fontHeight, false));
    // The editor sits one pixel inside the frame on each side and leaves 14 pixels at the right
    // while an error shows.
    const int markWidth = showingError ? 14 : 0;
    editor.setBounds (1, 1, std::max (0, getWidth() - 2 - markWidth), std::max (0, getHeight() - 2));
}
} // namespace vesk::ui
