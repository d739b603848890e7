// On-screen keyboard: geometry, typing octave and the vector keys drawn without artwork.
#include "ui/frame/VeskKeyboard.h"

#include "toolkit/BrandFont.h"
#include "ui/editor/Theme.h"

#include <cmath>

namespace vesk::ui
{
namespace
{
// Black keys are 16/28 of a white key wide and 17/28 of the keys long.
constexpr float blackWidthShare = 0.5714286f;
constexpr float blackLengthShare = 0.60714287f;

// Pitch classes 1, 3, 6, 8 and 10 are the sharps, so note 61 gives 61 % 12 = 1 and is black. A
// black key's two neighbours are always white, which getKeyPosition relies on.
bool isBlack (int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// The alpha is clamped to 0..255 before the byte cast, so a computed value cannot wrap. For
// example, drawBlackNote passes round(255 × 0.30) = 77.
juce::Colour alpha (juce::Colour c, int a) { return c.withAlpha ((juce::uint8) juce::jlimit (0, 255, a)); }

// Both gradient points share the same x, so the fill changes only vertically, from top at yTop to
// bottom at yBottom. Parts of the area outside that span take the end colours. A corner above zero
// rounds the area instead of filling a plain rectangle.
void fillVertical (juce::Graphics& g, juce::Colour top, float yTop, juce::Colour bottom, float yBottom, float x,
                   juce::Rectangle<float> area, float corner = 0.0f)
{
    g.setGradientFill (juce::ColourGradient (top, x, yTop, bottom, x, yBottom, false));
    if (corner > 0.0f)
        g.fillRoundedRectangle (area, corner);
    else
        g.fillRect (area);
}
} // namespace

VeskKeyboard::VeskKeyboard (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
    , keyState (keyboardState)
{
    setMidiChannel (1);
    // The channel mask has all sixteen bits set, so notes held on any channel of the shared
    // keyboard state light their keys.
    setMidiChannelsToDisplay (0xffff);
    // The second argument lets the mouse's position on a key scale the velocity of clicked notes.
    // Typed notes always use 1.0 in keyStateChanged.
    setVelocity (1.0f, true);
    // This keeps the framework's key-press octave equal to typingOctave. stepTypingOctave updates
    // both together.
    setKeyPressBaseOctave (typingOctave);
    setAvailableRange (lowestNote, highestNote);
    setScrollButtonsVisible (false);
    // With middle C in octave 4, note 60 is named C4, which matches the "C" + (note / 12 − 1)
    // labels that drawWhiteNote writes.
    setOctaveForMiddleC (4);
    setBlackNoteLengthProportion (blackLengthShare);
    setBlackNoteWidthProportion (blackWidthShare);
    setName ("keyboard");
    setTitle ("Keyboard");
    // The component stays transparent so the key art beneath it shows wherever drawsOwnKeys leaves
    // keys unpainted.
    setOpaque (false);
    // The framework's background, shadow and separators would cover the key art underneath.
    for (int id : { (int) whiteNoteColourId, (int) shadowColourId, (int) keySeparatorLineColourId,
                    (int) upDownButtonBackgroundColourId })
        setColour (id, juce::Colours::transparentBlack);
}

// Going through focusLost sends each typed note its note-off on keyState by the same path as
// losing focus.
VeskKeyboard::~VeskKeyboard() { focusLost (juce::Component::focusChangedDirectly); }

void VeskKeyboard::paint (juce::Graphics& g)
{
    // With drawsOwnKeys false nothing is painted and only the artwork below shows. Mouse and key
    // handling still run in the base class.
    if (drawsOwnKeys)
        juce::MidiKeyboardComponent::paint (g);
}

void VeskKeyboard::resized()
{
    // Counts the white keys in the range so they fill the width exactly. For 36..96 that is five
    // octaves of 7 plus the top C, giving 36 keys, so a 1008-pixel keyboard gets 28-pixel keys.
    int whiteKeys = 0;
    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
        whiteKeys += isBlack (note) ? 0 : 1;
    // This skips an empty range or a zero width, either of which would divide by zero or give a
    // key width of zero.
    if (whiteKeys > 0 && getWidth() > 0)
    {
        const float width = (float) getWidth() / (float) whiteKeys;
        // setKeyWidth lays the keyboard out again, so it is called only when the width really
        // changed.
        if (! juce::approximatelyEqual (width, getKeyWidth()))
            setKeyWidth (width); // lays the keyboard out again
    }
    juce::MidiKeyboardComponent::resized();
}

juce::Range<float> VeskKeyboard::getKeyPosition (int midiNoteNumber, float targetKeyWidth) const
{
    // A black key's own width is targetKeyWidth × blackWidthShare, centred on the end of the white
    // key below it. With 28-pixel keys, note 61 spans 16 pixels, from 8 before the end of note 60
    // to 8 after it.
    if (! isBlack (midiNoteNumber))
        return juce::MidiKeyboardComponent::getKeyPosition (midiNoteNumber, targetKeyWidth);
    // Every black key sits centred on the boundary of the two white keys around it.
    const float edge = juce::MidiKeyboardComponent::getKeyPosition (midiNoteNumber - 1, targetKeyWidth).getEnd();
    const float width = targetKeyWidth * blackWidthShare;
    return { edge - width / 2.0f, edge + width / 2.0f };
}

// The flag is ignored and every typing key is polled on each call. Offset 0 ('a') plays 12 ×
// typingOctave, so at octave 5 'a' plays 60 and ';' (offset 16) plays 76.
bool VeskKeyboard::keyStateChanged (bool)
{
    static const char* const keys = "awsedftgyhujkolp;";
    bool used = false;
    for (int offset = typedKeys - 1; offset >= 0; --offset)
    {
        const int note = 12 * typingOctave + offset;
        // Offsets that land outside MIDI's 0..127 are skipped.
        if (note < 0 || note > 127)
            continue;
        if (isKeyDown (juce::KeyPress (keys[offset])))
        {
            // Only a newly pressed key sends a note-on, so repeated calls while it is held send
            // nothing more. typedNotes records what must later be released.
            if (! typedNotes[note])
            {
                typedNotes.setBit (note);
                keyState.noteOn (getMidiChannel(), note, 1.0f);
                used = true;
            }
        }
        else if (typedNotes[note])
        {
            typedNotes.clearBit (note);
            keyState.noteOff (getMidiChannel(), note, 0.0f);
            used = true;
        }
    }
    // True only when a note started or stopped, which tells the framework the key change was used.
    return used;
}

void VeskKeyboard::focusLost (FocusChangeType cause)
{
    // findNextSetBit returns −1 once no set bit remains, which ends the loop. Each held typed note
    // gets its note-off before the bits are cleared and the base class handles its own held notes.
    for (int note = typedNotes.findNextSetBit (0); note >= 0; note = typedNotes.findNextSetBit (note + 1))
        keyState.noteOff (getMidiChannel(), note, 0.0f);
    typedNotes.clear();
    juce::MidiKeyboardComponent::focusLost (cause);
}

juce::String VeskKeyboard::typingRangeShort() const
{
    // At octave 5 this builds "C" + 4 + an en dash + "E" + 5, giving "C4–E5". The first typed note
    // 12 × octave is C of octave − 1 under the middle-C-in-octave-4 naming, and the seventeenth,
    // 16 semitones higher, is E of the octave itself.
    return "C" + juce::String (typingOctave - 1) + juce::String::charToString (0x2013) + "E" +
           juce::String (typingOctave);
}

// 36 / 12 = 3, so at the lowest typing octave 'a' plays the range's bottom note.
int VeskKeyboard::lowestTypingOctave() const { return getRangeStart() / 12; }

int VeskKeyboard::highestTypingOctave() const
{
    // The top octave keeps all 17 typed notes inside the range: (96 − 16) / 12 = 6, so 'a' plays
    // 72 and ';' plays 88. The max keeps the top from falling below the bottom when the range is
    // shorter than 17 notes.
    return std::max (lowestTypingOctave(), (getRangeEnd() - (typedKeys - 1)) / 12);
}

void VeskKeyboard::stepTypingOctave (int delta)
{
    const int target = juce::jlimit (lowestTypingOctave(), highestTypingOctave(), typingOctave + delta);
    // A step that clamps back to the current octave, such as 6 + 1 at the top, releases nothing
    // and does not notify.
    if (target == typingOctave)
        return;
    // A held typed note would otherwise never get its note-off: its key now plays another note.
    focusLost (juce::Component::focusChangedDirectly);
    typingOctave = target;
    // The framework's octave is updated only after the release, so the old notes are switched off
    // under the old mapping.
    setKeyPressBaseOctave (target);
    if (onTypingOctaveChanged)
        onTypingOctaveChanged();
}

void VeskKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour, juce::Colour)
{
    // Proportions follow the whole component's height H, not the key area's. For H = 140 the lip
    // is max(9.8, 6) = 9.8 and the front face is max(18.2, 10) = 18.2. Pressed, the front shrinks
    // to 12.74 and the top face grows by the same amount.
    const float H = (float) getHeight();
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float lipDesign = std::max (0.07f * H, 6.0f);
    // The lip is capped at the key's height so body and front never go negative on a very short
    // key.
    const float lip = std::min (h, lipDesign);
    const float body = h - lip;
    const float front = std::min (body, std::max (0.13f * H, 10.0f) * (isDown ? 0.7f : 1.0f));
    const float top = body - front;
    const float yF = y + top, yL = y + body, cx = x + w / 2.0f;
    const auto black = juce::Colours::black, white = juce::Colours::white;
    const auto lamp = vesk::theme::light;

    fillVertical (g, juce::Colour (0xffefeae2), y, juce::Colour (0xffe1dbd1), yF, cx, { x, y, w, top });
    // The 14% strips at both edges of the top face fade from faint black to clear, shading the
    // key's sides.
    g.setGradientFill (
        juce::ColourGradient (alpha (black, 0x0f), x, y, black.withAlpha (0.0f), x + 0.14f * w, y, false));
    g.fillRect (x, y, 0.14f * w, top);
    g.setGradientFill (
        juce::ColourGradient (alpha (black, 0x0f), x + w, y, black.withAlpha (0.0f), x + w - 0.14f * w, y, false));
    g.fillRect (x + w - 0.14f * w, y, 0.14f * w, top);
    g.setColour (alpha (white, 0x0d));
    g.fillRect (x + 0.25f * w, y, 0.5f * w, top);
    if (isOver && ! isDown)
    {
        g.setColour (alpha (white, 0x14));
        g.fillRect (x, y, w, top);
    }
    if (isDown)
    {
        g.setColour (alpha (black, 0x0d));
        g.fillRect (x, y, w, top);
    }
    // A thin highlight sits on the top face's lower edge, dimmer while pressed.
    g.setColour (alpha (white, isDown ? 0x66 : 0x8c));
    g.fillRect (x + 0.5f, yF - 1.0f, w - 1.0f, 1.0f);
    fillVertical (g, juce::Colour (0xffc7c0b4), yF, juce::Colour (0xffafa79b), yL, cx, { x, yF, w, front });
    g.setColour (alpha (black, 0x80));
    g.fillRect (x, yL - 1.0f, w, 1.0f);
    // The dark lip band below the front face holds a recessed slot, which a pressed key lights in
    // the lamp colour.
    g.setColour (juce::Colour (0xff0a0d11));
    g.fillRect (x, yL, w, lip);
    g.setColour (alpha (black, 0x8c));
    g.fillRect (x, yL, w, 1.0f);
    const juce::Rectangle<float> slot (x + 3.0f, yL + 2.0f, w - 6.0f, 2.5f);
    g.setColour (juce::Colour (0xff020304));
    g.fillRoundedRectangle (slot, 1.0f);
    g.setColour (alpha (black, 0x99));
    g.fillRect (x + 3.0f, yL + 1.2f, w - 6.0f, 0.8f);
    g.setColour (alpha (white, 0x1a));
    g.fillRect (x + 4.0f, yL + 4.5f, w - 8.0f, 1.0f);
    if (isDown)
    {
        g.setColour (alpha (lamp.interpolatedWith (white, 0.7f), 0xf2));
        g.fillRoundedRectangle (slot, 1.0f);
        g.setColour (alpha (lamp, 0x73));
        g.fillRect (x + 2.0f, yL + 1.0f, w - 4.0f, 4.5f);
        // While pressed, the lamp glow rises from the lip up the front face and spills a little
        // onto the bottom of the top face.
        fillVertical (g, alpha (lamp, 0x80), yL, lamp.withAlpha (0.0f), yF - 1.0f, cx, { x, yF, w, front });
        fillVertical (g, alpha (lamp, 0x2e), yF, lamp.withAlpha (0.0f), yF - 0.4f * top, cx,
                      { x, yF - 0.42f * top, w, 0.42f * top });
    }
    // The right-edge seam uses lipDesign rather than the capped lip, so it stops where the lip
    // would start at full height.
    g.setColour (alpha (black, 0x61));
    g.fillRect (x + w - 1.0f, y, 1.0f, h - lipDesign);
    g.setColour (alpha (white, 0x14));
    g.fillRect (x + w, y, 1.0f, h - lipDesign);

    // Each C is labelled while up, for example note 60 as "C4". Keys ending within 20 pixels of
    // the component's right edge are left unlabelled.
    if (note % 12 == 0 && ! isDown && x + w < (float) getWidth() - 20.0f)
    {
        g.setColour (juce::Colour (0xd96e6a61));
        g.setFont (tessel2::brandFont (9.0f, false).withExtraKerningFactor (0.06f));
        g.drawText ("C" + juce::String (note / 12 - 1), juce::Rectangle<float> (x, yF, w, front).toNearestInt(),
                    juce::Justification::centred, false);
    }
}

void VeskKeyboard::drawBlackNote (int, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                                  juce::Colour)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float bx = x + 0.5f, bw = w - 1.0f;
    // hb is the key's height less up to 2 pixels and never below zero. For h = 80, hb is 78 and
    // the front face is 14.04 pixels, or 10.14 when pressed.
    const float hb = std::max (h, 0.0f) - std::min (std::max (h, 0.0f), 2.0f);
    const float off = isDown ? 2.0f : 3.0f;
    const float a = isDown ? 0.24f : 0.30f;
    const float front = std::min (hb, hb * (isDown ? 0.13f : 0.18f));
    const float top = hb - front;
    const float yF = y + top, side = 0.2f * bw, cx = bx + bw / 2.0f;
    const auto black = juce::Colours::black, white = juce::Colours::white;
    const auto lamp = vesk::theme::light;

    // The drop shadow's opacity is round(255 × 0.30) = 77 up, or 61 down, and its offset shrinks
    // from 3 to 2 pixels. The shadow tightening is what makes a pressed key look lower.
    g.setColour (alpha (black, (int) std::round (255.0f * a)));
    g.fillRoundedRectangle (bx + 0.17f * off, y + off, bw, hb, 2.5f);
    g.setColour (alpha (black, (int) std::round (255.0f * 0.4f * a)));
    g.fillRoundedRectangle (bx + 0.17f * off - 1.5f, y + off - 1.5f, bw + 3.0f, hb + 3.0f, 3.0f);
    g.setColour (alpha (black, 0x29));
    // Two wider, fainter shadows spread the key's shade over the white keys beside it.
    g.fillRoundedRectangle (x - 3.0f, y, bw + 7.0f, hb + 2.0f, 3.0f);
    g.setColour (alpha (black, 0x1a));
    g.fillRoundedRectangle (x - 6.0f, y, bw + 13.0f, hb + 3.0f, 3.5f);
    fillVertical (g, juce::Colour (0xff31363e), y, juce::Colour (0xff22262d), yF, cx, { bx, y, bw, top }, 2.0f);
    fillVertical (g, juce::Colour (0xff2b3037), y, juce::Colour (0xff1d2127), yF, cx,
                  { bx + side, y, bw - 2.0f * side, top });
    // The side strips are 20% of the body width each, lit on the left and shaded on the right,
    // with dark lines marking where they meet the centre.
    g.setColour (alpha (white, 0x0d));
    g.fillRect (bx, y, side, top);
    g.setColour (alpha (black, 0x1a));
    g.fillRect (bx + bw - side, y, side, top);
    g.setColour (alpha (black, 0x73));
    g.fillRect (bx + side, y + 1.0f, 1.0f, top - 1.0f);
    g.fillRect (bx + bw - side - 1.0f, y + 1.0f, 1.0f, top - 1.0f);
    g.setColour (alpha (white, 0x2e));
    g.fillRect (bx + side, y + 0.5f, bw - 2.0f * side, 1.0f);
    fillVertical (g, juce::Colour (isDown ? 0xff343941 : 0xff3c424b), yF, juce::Colour (0xff262b32), yF + front, cx,
                  { bx, yF, bw, front }, 2.0f);
    g.setColour (alpha (white, 0x4c));
    g.fillRect (bx + 1.0f, yF - 0.5f, bw - 2.0f, 1.0f);
    g.setColour (alpha (black, 0x8c));
    g.fillRect (bx + 1.0f, yF + front + 0.5f, bw - 2.0f, 1.0f);
    if (isOver && ! isDown)
    {
        g.setColour (alpha (white, 0x0f));
        g.fillRoundedRectangle (bx, y, bw, top, 2.0f);
    }
    if (isDown)
    {
        // While pressed, a lamp glow straddles the front face's top edge, and two short lit lines
        // run down the sides of the top face.
        fillVertical (g, alpha (lamp, 0x4c), yF + front, lamp.withAlpha (0.0f), yF - 1.5f * front, cx,
                      { bx, yF - 0.4f * front, bw, 1.8f * front }, 2.0f);
        g.setColour (alpha (lamp, 0x40));
        g.drawLine (bx + 0.7f, yF - 0.3f * top, bx + 0.7f, yF, 1.2f);
        g.drawLine (bx + bw - 0.7f, yF - 0.3f * top, bx + bw - 0.7f, yF, 1.2f);
    }
}
} // namespace vesk::ui
