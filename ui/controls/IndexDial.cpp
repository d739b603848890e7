// The choice dial: word hits, the face drag, wheel and keys, and the cached face with its lights.
#include "ui/controls/IndexDial.h"

#include "toolkit/ImageBlit.h"
#include "ui/art/ArtDrawing.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"

#include <cmath>

namespace vesk::ui::obj
{
namespace
{
// Base name of the face's art; frame names come from it through art::Store::frameName, and
// renderFace adds "_lensidle" and "_lens" for the two light layers.
const juce::String faceArt = "knob_secondary";
// One choice per this many design pixels of drag, right and up raising it.
constexpr float dragStepPixels = 24.0f;
// Words take clicks a little to their left, where the eye reads them as starting.
constexpr int wordLeftReach = 10;
// The face glows while dragged, faintly under the pointer; cached in steps of 1/40.
constexpr float hoverGlow = 0.25f;
// Glow is rounded to whole fortieths for the cache key, so the hover glow of 0.25 becomes step 10,
// full glow step 40 and no glow step 0; the face is recomposited only when the step changes.
constexpr float glowSteps = 40.0f;

// Moves only the left edge, so the right edge stays put: a word at x 100, 40 wide becomes x 90, 50
// wide.
juce::Rectangle<int> widenedWord (juce::Rectangle<int> word) { return word.withLeft (word.getX() - wordLeftReach); }

// The component's design area: the dial grown by a quarter of its width on every side, which holds
// the face region that paintFace draws, joined with the label, the widened words and the note. A
// 40 × 40 dial at (100, 100) gives (90, 90, 60, 60) before the joins.
juce::Rectangle<int> boundsFor (const IndexDial::Spec& spec)
{
    const int quarter = spec.dial.getWidth() / 4;
    auto result = spec.dial.expanded (quarter, quarter);
    const auto join = [&result] (juce::Rectangle<int> r)
    {
        // An empty rectangle means "none" in the spec, so it is left out of the union.
        if (! r.isEmpty())
            result = result.isEmpty() ? r : result.getUnion (r);
    };
    join (spec.labelRect);
    for (const auto& word : spec.wordRects)
        join (widenedWord (word));
    join (spec.noteRect);
    return result;
}
} // namespace

// The pixel scale is a float and is compared approximately; every other field must match exactly.
bool IndexDial::FaceKey::operator== (const FaceKey& other) const noexcept
{
    return frame == other.frame && glowStep == other.glowStep && lit == other.lit && region == other.region &&
           juce::approximatelyEqual (pixelScale, other.pixelScale);
}

// bounds is declared before spec, so it is built from specIn before specIn is moved into spec.
IndexDial::IndexDial (juce::AudioProcessorValueTreeState& tree, Spec specIn)
    : bounds (boundsFor (specIn))
    , spec (std::move (specIn))
{
    auto* parameter = tree.getParameter (spec.paramId);
    jassert (parameter != nullptr); // every dial names a parameter of the tree
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float value) { valueChanged (value); }, tree.undoManager);
    // Only a choice parameter fills the word list; otherwise choices stays empty and lastIndex is
    // 0.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        choices = choice->choices;

    setName (spec.paramId);
    setTitle (spec.label);
    setTooltip (spec.tooltip);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);

    // Runs after choices is filled, so the first valueChanged clamps against the real choice
    // count.
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

// Dropping the attachment first stops its callback, which captures this, while every other member
// still exists.
IndexDial::~IndexDial() { attachment.reset(); }

// Never below 0: three choices give 2, none give 0.
int IndexDial::lastIndex() const noexcept { return std::max (choices.size(), 1) - 1; }

juce::Rectangle<int> IndexDial::toLocal (juce::Rectangle<int> design) const noexcept
{
    return design::local (design, bounds, scale);
}

void IndexDial::valueChanged (float value)
{
    // The host value is rounded and clamped, so 1.6 shows choice 2 and 7.0 with three choices
    // shows choice 2; an unchanged index neither repaints nor runs onChange.
    const int newIndex = juce::jlimit (0, lastIndex(), (int) std::lround (value));
    if (newIndex == index)
        return;
    index = newIndex;
    repaint();
    if (onChange)
        onChange();
}

// index is not set here; it follows in valueChanged when the attachment reports the new value.
// Writes are skipped when clamping leaves the index unchanged, so an arrow key at an end sends
// nothing to the host.
void IndexDial::write (int newIndex)
{
    newIndex = juce::jlimit (0, lastIndex(), newIndex);
    if (newIndex != index && attachment != nullptr)
        attachment->setValueAsCompleteGesture ((float) newIndex);
}

void IndexDial::cancelInteraction() { dragging = false; }

juce::Rectangle<int> IndexDial::wordRect (int i) const
{
    if (i < 0 || i >= (int) spec.wordRects.size())
        return {};
    return toLocal (spec.wordRects[(size_t) i]);
}

int IndexDial::wordAt (juce::Point<float> at) const
{
    // Only words that have both a rectangle and a choice take hits; with no choices one word still
    // counts.
    const int count = std::min ((int) spec.wordRects.size(), std::max (choices.size(), 1));
    for (int i = 0; i < count; ++i)
    {
        const auto r = toLocal (widenedWord (spec.wordRects[(size_t) i])).toFloat();
        // Half-open test, so two touching word rectangles never both claim a point.
        if (at.x >= r.getX() && at.x < r.getRight() && at.y >= r.getY() && at.y < r.getBottom())
            return i;
    }
    return -1;
}

juce::Point<float> IndexDial::dialCentre() const { return toLocal (spec.dial).toFloat().getCentre(); }

float IndexDial::dialRadius() const { return (float) toLocal (spec.dial).getWidth() * 0.5f; }

bool IndexDial::onFace (juce::Point<float> at) const { return at.getDistanceFrom (dialCentre()) <= dialRadius(); }

// Points inside the bounds but off the words and the disc are not this component's, so they reach
// whatever lies behind it.
bool IndexDial::hitTest (int x, int y)
{
    const juce::Point<float> at ((float) x, (float) y);
    return wordAt (at) >= 0 || onFace (at);
}

void IndexDial::mouseMove (const juce::MouseEvent& e)
{
    const int word = wordAt (e.position);
    const bool overFace = onFace (e.position);
    // Repaints only when the hovered word or the face hover flips, not on every move.
    if (word != hoverWord || overFace != hoverDial)
    {
        hoverWord = word;
        hoverDial = overFace;
        repaint();
    }
}

void IndexDial::mouseExit (const juce::MouseEvent&)
{
    hoverWord = -1;
    hoverDial = false;
    repaint();
}

void IndexDial::mouseDown (const juce::MouseEvent& e)
{
    // With no attachment the dial is inert; passesPressGate can also refuse the press.
    if (attachment == nullptr || ! passesPressGate (*this, e.mods))
        return;
    const int word = wordAt (e.position);
    if (word >= 0)
    {
        dragging = false;
        if (word != index)
            write (word);
    }
    else
    {
        // Any press that is not on a word lands on the face (hitTest admits nothing else) and
        // starts a drag measured from the current choice.
        dragging = true;
        dragStart = index;
    }
    repaint();
}

void IndexDial::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    // Measured from the press point, not from the last event, so the drag sets an absolute offset
    // from dragStart. Up is negative y, hence x minus y: at scale 1, 30 right and 20 up gives 50,
    // and 50 / 24 truncates to 2 steps; 30 left gives −1.25, which truncates to −1.
    const auto offset = e.position - e.mouseDownPosition;
    const int travel = juce::roundToInt (offset.x) - juce::roundToInt (offset.y);
    const int steps = (int) ((float) travel / (dragStepPixels * scale));
    const int target = juce::jlimit (0, lastIndex(), dragStart + steps);
    if (target != index)
        write (target);
}

void IndexDial::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
}

void IndexDial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& details)
{
    // Only the sign of the wheel's steps is used.
    const int steps = wheel.step (details, e.eventTime);
    if (steps == 0 || attachment == nullptr || ! controlReady (*this))
        return;
    // One choice per wheel event, however far the wheel went: choices are few and far apart.
    write (index + (steps > 0 ? 1 : -1));
}

bool IndexDial::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // A key at either end is still consumed: write clamps and sends nothing.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        write (index + 1);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        write (index - 1);
    else
        return false;
    return true;
}

// The window scale drives the drag step, the text sizes and the tick and bar lengths.
void IndexDial::resized() { scale = design::windowScale (*this); }

juce::Image IndexDial::renderFace (const FaceKey& key, int frame, juce::Rectangle<float> frameRect, float glow)
{
    ++faceRenderCount;
    const float p = key.pixelScale;
    // The image covers the region at device resolution, rounded up and at least 1 × 1 pixel.
    juce::Image image (juce::Image::ARGB, std::max (1, (int) std::ceil ((float) key.region.getWidth() * p)),
                       std::max (1, (int) std::ceil ((float) key.region.getHeight() * p)), true);
    bool drawn = false;
    {
        juce::Graphics ig (image);
        // The scale and then the origin let the drawing calls below use local coordinates.
        ig.addTransform (juce::AffineTransform::scale (p));
        ig.setOrigin (-key.region.getPosition());
        frame::chassis::paintUnder (ig, *this);
        if (! frameRect.isEmpty())
            drawn = art::drawInRect (ig, art::Store::frameName (faceArt, frame), frameRect);
        // When the art frame cannot be drawn, a plain titanium disc stands in and no lights are
        // added.
        if (! drawn)
        {
            const auto disc = toLocal (spec.dial).toFloat();
            ig.setColour (theme::titanium);
            ig.fillRoundedRectangle (disc, disc.getWidth() * 0.5f);
        }
    }
    if (drawn && key.lit)
    {
        // The frame rectangle moved into the image: the region's origin is subtracted, then the
        // result is scaled by the pixel scale.
        const auto lightArea = ((frameRect - key.region.getPosition().toFloat()) * p).toNearestInt();
        // The two lens layers cross-fade: at hover glow 0.25 the idle lens shows at 0.75 and the
        // lit lens at 0.25; at 0 or 1 only one layer is drawn.
        if (glow < 1.0f)
            art::addNamedLight (image, art::Store::frameName (faceArt + "_lensidle", frame), lightArea, p,
                                juce::Colours::white, 1.0f - glow);
        if (glow > 0.0f)
            art::addNamedLight (image, art::Store::frameName (faceArt + "_lens", frame), lightArea, p,
                                juce::Colours::white, glow);
    }
    return image;
}

void IndexDial::paintFace (juce::Graphics& g)
{
    const bool hasAngle = index < (int) spec.angles.size();
    // An index with no angle points straight up. The shift by 135 maps −135°…+135° onto the
    // strip's 0…1, so an upright pointer picks the strip's middle (135 / 270 = 0.5).
    const float angle = (hasAngle ? spec.angles[(size_t) index] : 0.0f) + 135.0f;
    // Full glow only while dragging a lit dial, a faint glow when hovering a lit one, and none
    // when the dial is unlit.
    float glow = 0.0f;
    if (dragging)
        glow = lit ? 1.0f : 0.0f;
    else if (hoverDial && lit)
        glow = hoverGlow;

    int frame = 0;
    const auto dial = toLocal (spec.dial).toFloat();
    const auto frameRect = art::stripRect (faceArt, angle / 270.0f, dial.getCentre(), dial.getWidth(), frame);

    const float quarter = dial.getWidth() * 0.25f;
    // The region is clipped to the component, so a face outside it draws nothing and renders
    // nothing.
    const auto region = dial.expanded (quarter).getSmallestIntegerContainer().getIntersection (getLocalBounds());
    if (region.isEmpty())
        return;

    FaceKey key;
    key.frame = frame;
    key.glowStep = juce::roundToInt (glow * glowSteps);
    key.lit = lit;
    key.region = region;
    key.pixelScale = design::pixelScale (g);
    // A face is rendered only on a cache miss; faceRenderCount counts these misses.
    if (faceImage.isNull() || ! (key == faceKey))
    {
        faceKey = key;
        faceImage = renderFace (key, frame, frameRect, glow);
    }
    g.setOpacity (1.0f);
    // Scaled back by the pixel scale, so each image pixel lands on one device pixel at the
    // region's origin.
    tessel2::drawImage (
        g, faceImage,
        juce::AffineTransform::scale (1.0f / key.pixelScale).translated ((float) region.getX(), (float) region.getY()));
}

void IndexDial::paint (juce::Graphics& g)
{
    const float s = scale;
    paintFace (g);

    const int n = choices.size();
    const auto centre = dialCentre();
    if (spec.tickOuter > spec.tickInner)
    {
        const int count = std::min ((int) spec.angles.size(), std::max (n, 1));
        for (int i = 0; i < count; ++i)
        {
            const float a = juce::degreesToRadians (spec.angles[(size_t) i]);
            // 0° points up and angles run clockwise because y grows downward: 90° gives (1, 0),
            // pointing right.
            const juce::Point<float> direction (std::sin (a), -std::cos (a));
            if (i == index)
                g.setColour (lit ? theme::textHi : theme::textMid);
            else
                g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xB2));
            // The tick line is at least 1 pixel wide at small scales.
            g.drawLine ({ centre + direction * (spec.tickInner * s), centre + direction * (spec.tickOuter * s) },
                        std::max (s, 1.0f));
        }
    }

    const auto font = type::regular (13.0f * s);
    const int words = std::min ((int) spec.wordRects.size(), std::max (n, 1));
    for (int i = 0; i < words; ++i)
    {
        const auto r = wordRect (i);
        // A word rectangle beyond the choice list draws empty text.
        const auto text = i < n ? choices[i] : juce::String();
        const auto colour = i == index       ? (lit ? theme::textHi : theme::textMid)
                            : i == hoverWord ? theme::textMid
                                             : theme::textDim;
        // The text box is sized to the word itself plus 2 pixels, not the whole word rectangle.
        const int width = juce::roundToInt (font.getStringWidthFloat (text) + 2.0f);
        paintKeptText (g, wordTexts[(size_t) i],
                       KeptTextKey::of (text, font, colour,
                                        juce::Rectangle<int> (r.getX(), r.getY(), width, r.getHeight()).toFloat(),
                                        juce::Justification::centredLeft),
                       getLocalBounds());
    }

    if (index < words)
    {
        // The bar under the shown word: never longer than the word, and it stops short of a word beside it.
        const auto r = wordRect (index);
        const float textWidth = font.getStringWidthFloat (index < n ? choices[index] : juce::String());
        // At scale 1, a 50-pixel word with the next word 18 pixels to its right: min (20, 50) is
        // 20, then min (18 − 4, 20) is 14, then max (14, 6) is 14.
        float length = std::min (20.0f * s, textWidth);
        if (index + 1 < words)
        {
            const auto next = wordRect (index + 1);
            // Only a next word to the right and on roughly the same row, within 20 scaled pixels,
            // shortens the bar.
            if (next.getX() > r.getX() && (float) (next.getY() - r.getY()) < 20.0f * s)
                length = std::max (std::min ((float) (next.getX() - r.getX()) - 4.0f * s, length), 6.0f * s);
        }
        g.setColour (theme::furnace.withAlpha (lit ? (juce::uint8) 0xFF : (juce::uint8) 0x59));
        g.fillRect (juce::Rectangle<float> ((float) r.getX(), design::roundAway ((float) r.getBottom() + s),
                                            design::roundAway (length), 2.0f * s));
    }

    const auto small = type::regular (11.0f * s);
    if (! spec.labelRect.isEmpty())
        paintKeptText (g, labelText,
                       KeptTextKey::of (spec.label, small, theme::textDim, toLocal (spec.labelRect).toFloat(),
                                        juce::Justification::centred),
                       getLocalBounds());
    // The note is drawn only when notes has an entry for the shown choice.
    if (! spec.noteRect.isEmpty() && index < spec.notes.size())
        paintKeptText (g, noteText,
                       KeptTextKey::of (spec.notes[index], small, lit ? theme::textMid : theme::textDim,
                                        toLocal (spec.noteRect).toFloat(), juce::Justification::centred),
                       getLocalBounds());

    // Focus is marked by a faint 1-pixel line under the dial, inset by 8 scaled pixels at each
    // end.
    if (hasKeyboardFocus (false))
    {
        const auto dial = toLocal (spec.dial).toFloat();
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0x80));
        g.fillRect (juce::Rectangle<float> (dial.getX() + 8.0f * s, dial.getBottom() + 3.0f * s,
                                            dial.getWidth() - 16.0f * s, 1.0f));
    }
}
} // namespace vesk::ui::obj
