// Window frame: layout, slot placement and the chassis.
#include "ui/frame/VeskFrame.h"

#include "toolkit/ImageBlit.h"
#include "toolkit/OpaqueCover.h"
#include "toolkit/PaintShortcuts.h"
#include "ui/art/ArtDrawing.h"
#include "ui/editor/Theme.h"
#include "ui/frame/TuningTag.h"
#include "ui/frame/VeskKeyboard.h"

#include <cmath>

namespace vesk::ui::frame
{
namespace
{
// The key bed spans the key band between the two cheeks.
const juce::Rectangle<int> keyBedDesign = juce::Rectangle<int>::leftTopRightBottom (136, 720, 1144, 860);
} // namespace

VeskFrame::VeskFrame (VeskAudioProcessor& processor, VeskKeyboard& keyboard, TuningTag& tuningTag)
    : header (tuningTag)
    , rail (processor)
    , sill (processor)
    , macroRow (processor)
    , keyBed (keyboard)
    , octaveCheek (keyboard)
    , outCheek (processor)
{
    setTitle ("Vesk");
    sill.setTitle ("Voice");
    outCheek.setTitle ("Out");
    setOpaque (true);
    for (juce::Component* child :
         std::initializer_list<juce::Component*> { &sill, &macroRow, &keyBed, &octaveCheek, &outCheek, &rail, &header })
        addAndMakeVisible (child);
}

VeskFrame::~VeskFrame() { chassisImage = {}; }

namespace
{
juce::FileDragAndDropTarget* dropTargetOf (juce::Component* page, bool overlayShown)
{
    if (page == nullptr || overlayShown || ! page->isShowing())
        return nullptr;
    return dynamic_cast<juce::FileDragAndDropTarget*> (page);
}
} // namespace

bool VeskFrame::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* target = dropTargetOf (page, overlayShown);
    return target != nullptr && target->isInterestedInFileDrag (files);
}

void VeskFrame::filesDropped (const juce::StringArray& files, int x, int y)
{
    // Only a drop between the page's own controls: anything else in front of the plate keeps its drops.
    const juce::Point<int> at (x, y);
    auto* target = dropTargetOf (page, overlayShown);
    if (target == nullptr || ! page->getBounds().contains (at) || getComponentAt (at) != this ||
        ! target->isInterestedInFileDrag (files))
        return;
    const auto local = page->getLocalPoint (this, at);
    target->filesDropped (files, local.x, local.y);
}

void VeskFrame::resized()
{
    const auto& t = layout();
    scale = scaleForWidth ((float) getWidth());
    header.setBounds (scaled (t.header, scale));
    rail.setBounds (scaled (t.rail, scale));
    sill.setBounds (scaled (t.sill, scale));
    macroRow.setBounds (scaled (t.macroRow, scale));
    octaveCheek.setBounds (scaled (t.octaveCheek, scale));
    outCheek.setBounds (scaled (t.outCheek, scale));
    keyBed.setBounds (scaled (keyBedDesign, scale));
    placeSlots();
}

void VeskFrame::placeSlots()
{
    const auto& t = layout();
    const bool legacy = page != nullptr && page->isLegacy();
    const bool fullDeck = page != nullptr && page->fullDeck();
    const bool deckShows = ! fullDeck && ! overlayShown;
    if (lensWindow != nullptr)
    {
        lensWindow->setVisible (deckShows);
        lensWindow->setBounds (scaled (legacy ? t.legacyLens : t.lens, scale));
    }
    sill.setVisible (deckShows);
    macroRow.setVisible (deckShows);
    if (overlay != nullptr)
        overlay->setBounds (scaled (t.body, scale));
    if (page != nullptr)
        page->setBounds (scaled (page->plateRect (t), scale));
}

void VeskFrame::paint (juce::Graphics& g)
{
    // The chassis is most of a repaint's memory traffic; where the lens's glass and the knobs' pictures will cover
    // it whatever lies beneath, it is not painted first.
    const float ps = chassis::physicalScale (g);
    paintChassis (g, opaqueCovers && tessel2::paintShortcutsAllowed()
                         ? tessel2::coveredByDescendants (*this, ps, g.getClipBounds())
                         : juce::RectangleList<int>());
}

void VeskFrame::paintChassisInto (juce::Graphics& g) { paintChassis (g, {}); }

void VeskFrame::paintChassis (juce::Graphics& g, const juce::RectangleList<int>& covered)
{
    const float ps = chassis::physicalScale (g);
    const auto& image = ensureChassis (ps);
    if (image.isNull())
        return;
    g.setOpacity (1.0f);
    tessel2::drawImage (g, image, juce::AffineTransform::scale (1.0f / ps), covered);
    paintDivider (g);
}

const juce::Image& VeskFrame::ensureChassis (float pixelScale)
{
    if (chassisImage.isValid() && getWidth() == chassisWidth && getHeight() == chassisHeight &&
        chassis::nearlyEqual (pixelScale, chassisPixelScale))
        return chassisImage;
    chassisWidth = getWidth();
    chassisHeight = getHeight();
    chassisPixelScale = pixelScale;
    // Opaque, on the window's ground: the frame is opaque, and an opaque picture is copied into each repaint
    // instead of blended, which at display scale 2 is most of the window's paint.
    juce::Image fresh (juce::Image::RGB, std::max (1, (int) std::ceil ((float) chassisWidth * pixelScale)),
                       std::max (1, (int) std::ceil ((float) chassisHeight * pixelScale)), false,
                       juce::SoftwareImageType());
    {
        juce::Graphics g (fresh);
        g.fillAll (vesk::theme::satin);
        g.addTransform (juce::AffineTransform::scale (pixelScale));
        const juce::Rectangle<float> whole (0.0f, 0.0f, (float) chassisWidth, (float) chassisHeight);
        if (! art::drawInRect (g, "chassis_static", whole))
            paintPlaceholderChassis (g, whole.getWidth(), whole.getHeight());
    }
    placeholderDivider = ! art::Store::getInstance()->has ("chassis_static");
    chassisImage = fresh;
    return chassisImage;
}

void VeskFrame::paintDivider (juce::Graphics& g) const
{
    // It parts the page plate from the sill: a full-deck page and the library overlay have neither, and the
    // line would run across them. The table's height of 3 is not used.
    if (! placeholderDivider || (page != nullptr && page->fullDeck()) || overlayShown)
        return;
    const float s = scale;
    const float x = (float) roundEdge (648.0f * s);
    const float w = std::max (1.0f, (float) roundEdge (1256.0f * s) - x);
    const float y = (float) roundEdge (494.0f * s);
    const float dark = std::max (s, 1.0f);
    g.setColour (vesk::theme::seamDark);
    g.fillRect (juce::Rectangle<float> (x, y, w, dark));
    g.setColour (vesk::theme::seamCatch);
    g.fillRect (juce::Rectangle<float> (x, y + dark, w, 1.0f));
}

void VeskFrame::paintPlaceholderChassis (juce::Graphics& g, float width, float height) const
{
    const float s = width / (float) designWidth;
    g.setColour (vesk::theme::satin);
    g.fillRect (0.0f, 0.0f, width, height);
    const auto& t = layout();
    // Dark above, light-catching below: under the header, under the rail and over the key band.
    for (int row : { t.header.getBottom(), t.railLastRow + 1, t.keyBand.getY() })
    {
        const int r = roundEdge ((float) row * s);
        g.setColour (vesk::theme::seamDark);
        g.fillRect (0.0f, (float) (r - 1), width, 1.0f);
        g.setColour (vesk::theme::seamCatch);
        g.fillRect (0.0f, (float) r, width, 1.0f);
    }
}
} // namespace vesk::ui::frame
