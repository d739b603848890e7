// Header bar layout and painting.
#include "ui/frame/HeaderBar.h"

#include "toolkit/BrandFont.h"
#include "ui/art/ArtDrawing.h"
#include "ui/frame/Layout.h"
#include "ui/frame/Logo.h"

namespace vesk::ui::frame
{
// The tag is kept by pointer and added as a child, but the header never deletes it.
HeaderBar::HeaderBar (juce::Component& tag)
    : tuningTag (&tag)
{
    setTitle ("Header");
    saveKey.setTooltip ("Save\nOpens the Library on the save row; name and tag the sound there.");
    libraryKey.setTooltip (
        "Library\nBrowse, play and save sounds. The keys keep playing while it is open; Esc closes it.");
    optionsKey.setTooltip ("Options\nTooltips, keyboard shortcuts, tuning, Anneal from audio and Check for updates.");
    addAndMakeVisible (rocker);
    addAndMakeVisible (title);
    addAndMakeVisible (saveKey);
    addAndMakeVisible (*tuningTag);
    addAndMakeVisible (libraryKey);
    // The notice shows and hides itself on refresh.
    addChildComponent (notice);
    addAndMakeVisible (optionsKey);
}

HeaderBar::~HeaderBar()
{
    // Takes the editor's tag out of the child list without deleting it.
    if (tuningTag != nullptr)
        removeChildComponent (tuningTag);
}

void HeaderBar::resized()
{
    const auto& t = layout();
    // The scale is stored because paint reads it instead of working it out again, so paint relies
    // on resized having run first.
    const float s = scaleForWidth ((float) getWidth());
    scale = s;
    const auto origin = t.header.getPosition();
    // Maps a design rectangle, given relative to the header's design origin, into header-local
    // pixels at scale s.
    const auto place = [&] (juce::Rectangle<int> design) { return scaledWithin (design, s, origin); };

    rocker.setBounds (place (t.rocker));
    const int w = rocker.getWidth(), h = rocker.getHeight();
    // The left half gets the rounded-down half and the right half the rest, so an odd width leaves
    // no gap; for example w = 41 gives 20 and 21.
    rocker.previous.setBounds (0, 0, w / 2, h);
    rocker.next.setBounds (w / 2, 0, w - w / 2, h);
    for (auto* glyph : { &rocker.previous, &rocker.next })
    {
        // Each chevron gets the header's scale and its centre in its own coordinates; it is
        // repainted by hand because these are plain fields with no setter.
        glyph->glyphScale = s;
        glyph->glyphCentre = { (float) glyph->getWidth() / 2.0f, (float) h / 2.0f };
        glyph->repaint();
    }

    // One box runs from the top of the title row to the bottom of the sub line, so the name and
    // the line under it share one component.
    title.setBounds (place (t.title.withBottom (t.subLine.getBottom())));
    saveKey.setScale (s);
    saveKey.setBounds (place (t.saveKey));
    if (tuningTag != nullptr)
        tuningTag->setBounds (place (t.tuningTag));
    libraryKey.setScale (s);
    libraryKey.setBounds (place (t.libraryKey));

    const auto slot = place (t.noticeSlot);
    // The dot is 8 design pixels square and 12 below the slot's top; for example s = 1.5 gives a
    // 12-pixel dot 18 pixels down.
    const int dotSide = roundEdge (8.0f * s);
    const juce::Rectangle<int> dot (slot.getX(), slot.getY() + roundEdge (12.0f * s), dotSide, dotSide);
    notice.place (s, slot, dot, art::frameAround ("pin8", dot.toFloat()));

    optionsKey.setScale (s);
    optionsKey.setBounds (place (t.optionsKey));
}

void HeaderBar::paint (juce::Graphics& g)
{
    const auto& t = layout();
    // Uses the scale stored by the last resized, not a fresh value.
    const float s = scale;
    const auto origin = t.header.getPosition();

    const auto image = tolmar::logo();
    if (image.isValid())
    {
        const auto area = scaledWithin (t.logo, s, origin).toFloat();
        // k first fits the logo's height, then shrinks to fit the width if the image would be too
        // wide; for example a 100 by 30 area with a 400 by 100 image gives k = 0.3 and a width of
        // 120, so k becomes 0.25 and the logo is 100 by 25, centred with 2.5 pixels above.
        float k = area.getHeight() / (float) image.getHeight();
        if (k * (float) image.getWidth() > area.getWidth())
            k = area.getWidth() / (float) image.getWidth();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        logoPicture.draw (
            g, image, juce::AffineTransform::scale (k).translated (
                       area.getX(), area.getY() + (area.getHeight() - k * (float) image.getHeight()) / 2.0f));
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (scaledWithin (t.separator, s, origin));

    const auto word = scaledWithin (t.productWord, s, origin);
    // The product word goes through the kept-text cache, keyed by its text, font, colour, box and
    // justification; the box is 90 design pixels wide, and that width is kept from going below
    // zero.
    obj::paintKeptText (
        g, productWord,
        obj::KeptTextKey::of ("VESK", tessel2::brandFont (13.0f * s, false).withExtraKerningFactor (0.3f),
                              juce::Colour (0xd9f2ede8),
                              juce::Rectangle<int> (word.getX(), word.getY(), std::max (0, roundEdge (90.0f * s)),
                                                    word.getHeight())
                                  .toFloat(),
                              juce::Justification::centredLeft),
        getLocalBounds());
}
} // namespace vesk::ui::frame
