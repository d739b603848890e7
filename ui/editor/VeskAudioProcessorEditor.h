// The plug-in window: builds and wires every part of the user interface, switches the pages and the library
// overlay, runs the refresh timer and the frame clock, arbitrates gestures and handles keys and shortcuts.
#pragma once

#include "anneal/AnnealPanel.h"
#include "toolkit/Clock.h"
#include "toolkit/FrameWatchdog.h"
#include "toolkit/ShortcutSet.h"
#include "toolkit/ShortcutSheet.h"
#include "toolkit/TooltipHost.h"
#include "ui/controls/Interaction.h"
#include "ui/editor/FrameTick.h"
#include "ui/editor/PresetSteps.h"
#include "ui/editor/UpdateLink.h"
#include "ui/editor/VeskLookAndFeel.h"
#include "ui/frame/PagePlate.h"
#include "ui/frame/TuningTag.h"
#include "ui/frame/VeskFrame.h"
#include "ui/frame/VeskKeyboard.h"
#include "ui/library/LibraryView.h"
#include "ui/pages/DrivePage.h"
#include "ui/pages/EffectsPage.h"
#include "ui/pages/FilterPage.h"
#include "ui/pages/GlassPage.h"
#include "ui/pages/GlassWindow.h"
#include "ui/pages/MotionPage.h"
#include "ui/pages/OutputPage.h"
#include "ui/pages/SourcePage.h"
#include "ui/pages/VoicePage.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VeskAudioProcessor;

namespace vesk::ui::obj
{
class KnobA;
class SlideSelector;
class SwitchKey;
} // namespace vesk::ui::obj

// Message thread only. The processor outlives every editor made for it.
class VeskAudioProcessorEditor : public juce::AudioProcessorEditor, public vesk::ui::InteractionHost, public juce::Timer
{
public:
    // The clock drives the display pacing and the frame watchdog; tests pass one they move by hand.
    explicit VeskAudioProcessorEditor (VeskAudioProcessor& processor,
                                       const tessel2::Clock& clock = tessel2::systemClock());
    ~VeskAudioProcessorEditor() override;

    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType) override;
    void focusOfChildComponentChanged (FocusChangeType) override;
    void resized() override;

    bool prepareControl (juce::Component* keep) override;
    bool controlsReady() const override;
    void holdControls (bool hold) override;
    bool suspendTyping() override;
    void timerCallback() override;

    // Pages, the library overlay and preset stepping.
    void setPage (int page);
    void openBrowser();
    void closeLibrary();
    void stepPreset (int delta);
    void refreshPresetTitle();
    void refreshContextMark();
    bool libraryShowing() const { return frame.overlayShown; }

    // The frame clock: one display callback, and one frame of elapsed milliseconds.
    void displayFrame();
    void tickFrame (float elapsedMs);
    // The editor's own time: the milliseconds of every frame it has animated since it was made. Its animations
    // advance by it, so it says how far they are, however busy the machine: a stalled display advances it by at
    // most 100 ms a frame, so it trails the wall clock when frames come late.
    double frameTimeMs() const noexcept { return animatedMs; }
    void refreshSillState();

    // Keys.
    void buildShortcuts();
    void showShortcutSheet();
    bool shortcutSheetShowing() const { return shortcutSheet != nullptr && shortcutSheet->isVisible(); }

    // The options menu as it is shown, built without showing it.
    juce::PopupMenu buildOptionsMenu();
    void showOptionsMenu();
    void openAnneal();
    // The update notice's state and its open action's menu.
    vesk::ui::UpdateLink::State updateNoticeState() const;
    juce::PopupMenu buildUpdateMenu();
    // Shows the update notice's menu in place of the screen when set (tests).
    std::function<void (const juce::PopupMenu&)> updateMenuShower;

    void installPerformanceControls();
    // Chord Glide switched on without a glide time gets 0.18 s in the same undo step; true when it wrote both.
    bool chordGlideRule (bool switchOn);

    VeskAudioProcessor& audioProcessor;
    bool cancelling = false;
    int holdCount = 0;
    int currentPage = 0;

private:
    vesk::ui::VeskLookAndFeel lookAndFeel;
    bool rendererApplied = false;

public:
    vesk::ui::VeskKeyboard keyboard;
    vesk::ui::TuningTag tuningTag;
    vesk::ui::frame::VeskFrame frame;

    vesk::ui::pages::DrivePage drivePage;
    vesk::ui::pages::EffectsPage effectsPage;
    vesk::ui::pages::FilterPage filterPage;
    vesk::ui::pages::OutputPage outputPage;
    vesk::ui::pages::VoicePage voicePage;
    vesk::ui::pages::MotionPage motionPage;
    vesk::ui::pages::SourcePage sourcePage;
    vesk::ui::glass::GlassPage playPage;
    std::array<vesk::ui::frame::PagePlate*, 8> pages {};
    std::unique_ptr<vesk::ui::glass::GlassWindow> lensWindow;

    vesk::ui::obj::KnobA* glideKnob = nullptr;
    vesk::ui::obj::KnobA* outKnob = nullptr;
    vesk::ui::obj::SlideSelector* voiceModeSelector = nullptr;
    vesk::ui::obj::SwitchKey* chordGlideKey = nullptr;
    vesk::ui::obj::SwitchKey* cleanLegatoKey = nullptr;
    std::array<vesk::ui::obj::KnobA*, 4> macroKnobs {};
    std::array<bool, 4> macroRouted { true, true, true, true };
    vesk::ui::frameclock::WarmState warmth;
    std::vector<vesk::ui::obj::Animated*> animated;

    vesk::ui::library::LibraryView library;
    vesk::ui::AnnealPanel annealPanel;
    std::unique_ptr<vesk::ui::UpdateLink> updateLink;
    tessel2::ui::ShortcutSet shortcuts;
    std::unique_ptr<tessel2::ui::ShortcutSheet> shortcutSheet;
    vesk::ui::frameclock::DisplayPacing pacing;
    tessel2::ui::FrameWatchdog watchdog;
    tessel2::ui::TooltipHost tooltips;
    juce::VBlankAttachment vblank;

private:
    void setLensContent();
    void layOut();
    void openUpdateChoices();
    bool textEditorHasFocus() const;

    const tessel2::Clock& clock;
    double animatedMs = 0.0;
    bool layoutPending = false;
    bool isBeingTornDown = false;
    juce::String titleSound; // the name, pack and kind of the sound the header's title was made for
    JUCE_DECLARE_WEAK_REFERENCEABLE (VeskAudioProcessorEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessorEditor)
};
