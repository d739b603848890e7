// The fixed chrome of the editor window: header, page rail, sill, macro row, key bed and the two cheeks, laid
// out from the design table over one cached chassis image; it places the current page, the lens window and
// the library overlay that the editor hands it.
#pragma once

#include "ui/frame/Chassis.h"
#include "ui/frame/HeaderBar.h"
#include "ui/frame/KeyBed.h"
#include "ui/frame/MacroRow.h"
#include "ui/frame/OctaveCheek.h"
#include "ui/frame/OutCheek.h"
#include "ui/frame/PagePlate.h"
#include "ui/frame/PageRail.h"
#include "ui/frame/Sill.h"

class VeskAudioProcessor;

namespace vesk::ui
{
class VeskKeyboard;
class TuningTag;
} // namespace vesk::ui

namespace vesk::ui::frame
{
class VeskFrame : public juce::Component, public chassis::ChassisSource, public juce::FileDragAndDropTarget
{
public:
    VeskFrame (VeskAudioProcessor& processor, VeskKeyboard& keyboard, TuningTag& tuningTag);
    ~VeskFrame() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void paintChassisInto (juce::Graphics& g) override;

    // Shows, hides and places the lens window, the sill, the macro row, the overlay and the current page for
    // the page's kind and the overlay's state. The editor calls it after every page switch and overlay change.
    void placeSlots();

    // The chassis image for the current size at a pixel scale, built when its key changed.
    const juce::Image& ensureChassis (float pixelScale);

    // A page lets clicks between its controls through to the frame, and the framework looks for a drop target
    // from the component under the point upwards, so a file dropped there reaches the frame: it goes on to the
    // current page when the page takes files and the overlay does not cover it.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    HeaderBar header;
    PageRail rail;
    Sill sill;
    MacroRow macroRow;
    KeyBed keyBed;
    OctaveCheek octaveCheek;
    OutCheek outCheek;

    // Set by the editor; not owned.
    WindowSlot* lensWindow = nullptr;
    PagePlate* page = nullptr;
    juce::Component* overlay = nullptr;
    bool overlayShown = false;

    float scale = 1.0f;
    // Whether the chassis is left unpainted under what its descendants cover opaquely (tests compare both ways).
    bool opaqueCovers = true;

private:
    juce::Image chassisImage;
    int chassisWidth = 0, chassisHeight = 0;
    float chassisPixelScale = 0.0f;
    bool placeholderDivider = false; // the art has no chassis picture: the divider is drawn over the placeholder

    // The chassis, leaving out what is covered (in the frame's coordinates) where it can.
    void paintChassis (juce::Graphics& g, const juce::RectangleList<int>& covered);
    void paintDivider (juce::Graphics& g) const;
    void paintPlaceholderChassis (juce::Graphics& g, float width, float height) const;
};
} // namespace vesk::ui::frame
