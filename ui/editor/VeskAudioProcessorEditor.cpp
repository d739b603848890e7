// The plug-in window: construction, teardown, visibility, the interaction host, painting and layout.
#include "ui/editor/VeskAudioProcessorEditor.h"

#include "processor/VeskAudioProcessor.h"
#include "toolkit/RendererPolicy.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"

namespace
{
// The default 1280 × 860 sits inside these limits. With the fixed ratio of about 1.488, the
// minimum width 1120 gives a height of about 752.5, close to the minimum height.
constexpr int minWidth = 1120, maxWidth = 1920, minHeight = 752, maxHeight = 1290;
} // namespace

// frame receives keyboard and tuningTag, and playPage receives frame.macroRow, so these parts must
// already be constructed when they are passed.
VeskAudioProcessorEditor::VeskAudioProcessorEditor (VeskAudioProcessor& owner, const tessel2::Clock& clockToUse)
    : juce::AudioProcessorEditor (owner)
    , audioProcessor (owner)
    , keyboard (owner.keyboardState)
    , tuningTag (owner)
    , frame (owner, keyboard, tuningTag)
    , drivePage (owner)
    , effectsPage (owner)
    , filterPage (owner)
    , outputPage (owner)
    , voicePage (owner)
    , motionPage (owner)
    , sourcePage (owner)
    , playPage (owner, frame.macroRow)
    , library (owner)
    , annealPanel (owner)
    , watchdog (clockToUse)
    , tooltips (*this, 700)
    , vblank (this, [this] { displayFrame(); })
    , clock (clockToUse)
{
    // The product's regular face, when it loaded, draws every framework text in the window.
    if (auto* faces = vesk::ui::type::Faces::getInstance(); faces != nullptr && faces->regularFace != nullptr)
        lookAndFeel.setDefaultSansSerifTypeface (faces->regularFace);
    setLookAndFeel (&lookAndFeel);
    setOpaque (true);
    addAndMakeVisible (frame);

    // The lens window is a child of frame and stays behind the sill. The slots are placed again so
    // the new window gets its bounds.
    lensWindow = std::make_unique<vesk::ui::glass::GlassWindow> (owner);
    frame.lensWindow = lensWindow.get();
    frame.addAndMakeVisible (*lensWindow);
    lensWindow->toBehind (&frame.sill);
    frame.placeSlots();
    frame.keyBed.art.voiceRecords = &owner.engine.voiceDisplay;

    pages = { &playPage, &voicePage, &sourcePage, &filterPage, &drivePage, &effectsPage, &outputPage, &motionPage };
    for (size_t i = 0; i < pages.size(); ++i)
    {
        auto* page = pages[i];
        // Null entries and pages already listed earlier are skipped, so a page named twice is
        // added and wired only once.
        if (page == nullptr || std::find (pages.begin(), pages.begin() + (long) i, page) != pages.begin() + (long) i)
            continue;
        frame.addChildComponent (*page);
        // Stacking from back to front is lens window, then page, then sill.
        page->toBehind (&frame.sill);
        lensWindow->toBehind (page);
        page->glassChanged = [this] { setLensContent(); };
    }
    frame.rail.onSelect = [this] (vesk::ui::frame::PageId page) { setPage ((int) page); };

    installPerformanceControls();

    auto& header = frame.header;
    header.rocker.onStep = [this] (int delta) { stepPreset (delta); };
    header.title.onClick = [this] { openBrowser(); };
    header.saveKey.onClick = [this]
    {
        // The Library is opened first so its name field is showing before it takes the focus.
        if (! library.isVisible())
            openBrowser();
        library.nameField.grabKeyboardFocus();
    };
    header.libraryKey.onClick = [this]
    {
        if (library.isVisible())
            closeLibrary();
        else
            openBrowser();
    };
    header.optionsKey.onClick = [this] { showOptionsMenu(); };
    header.notice.onOpen = [this] { openUpdateChoices(); };
    keyboard.onTypingOctaveChanged = [this]
    {
        frame.octaveCheek.placeChevrons();
        frame.octaveCheek.repaint();
        frame.keyBed.repaint();
    };
    keyboard.setTooltip (
        "Keyboard\nPlay with the mouse or the computer keys (a w s e d f t g y h u j k o l p ;). Z and "
        "X shift the octave.");

    frame.overlay = &library;
    frame.addChildComponent (library);
    // The slots are placed once more now that the overlay is set.
    frame.placeSlots();
    library.onSoundLoaded = [this]
    {
        refreshPresetTitle();
        refreshSillState();
        playPage.refreshMacros();
    };
    library.onCloseRequest = [this] { closeLibrary(); };

    addChildComponent (annealPanel);

    // Update checks run only while the window shows, and each change refreshes the header notice.
    updateLink = std::make_unique<vesk::ui::UpdateLink> ([this] { return isShowing(); },
                                                         [this] { frame.header.notice.refresh(); });
    header.notice.setSource (
        [this]
        {
            const auto state = updateNoticeState();
            return vesk::ui::frame::UpdateNotice::State { state.available, state.dismissed, state.latest };
        });

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (1280, 860);
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (1280.0 / 860.0);

    buildShortcuts();
    setWantsKeyboardFocus (true);

    // currentPage holds a value other than 0 when setPage(0) runs, so the first call moves from
    // one page to another.
    currentPage = 7;
    setPage (0);
    refreshPresetTitle();

    watchdog.isActive = [this] { return isShowing(); };
    watchdog.onTick = [this] (float elapsedMs) { tickFrame (elapsedMs); };
    // The frame tick runs at 30 Hz only while the window shows, and this editor's own timer runs
    // every 333 ms.
    watchdog.startTimerHz (30);
    startTimer (333);
}

VeskAudioProcessorEditor::~VeskAudioProcessorEditor()
{
    watchdog.stopTimer();
    // The notice's source captures this editor, so it is cleared before any part goes.
    frame.header.notice.setSource ({});
    // Open gestures are ended while every part still exists; after that, cancelling blocks any new
    // round.
    prepareControl (nullptr);
    // From here on no control may start: parts are about to go.
    cancelling = true;
    isBeingTornDown = true;
    // No part may hold the focus while the parts go: the framework would report its loss to a half-gone editor.
    if (hasKeyboardFocus (true))
        giveAwayKeyboardFocus();
    // Any keys still held by computer typing are released before teardown goes on.
    keyboard.focusLost (focusChangedDirectly);
    // The look-and-feel is detached before the member it points to is destroyed.
    setLookAndFeel (nullptr);
}

void VeskAudioProcessorEditor::visibilityChanged()
{
    // The renderer policy is retried here too, because a peer may exist by now.
    parentHierarchyChanged();
    if (isVisible())
        return;
    // When the window is hidden, typing is suspended, and gestures are ended only if the editor
    // survived that.
    if (suspendTyping())
        prepareControl (nullptr);
}

void VeskAudioProcessorEditor::parentHierarchyChanged()
{
    if (rendererApplied)
        return;
    tessel2::applyRendererPolicy (*this);
    // The flag is set only once a peer exists, so the policy is applied again on every call until
    // the window is on screen.
    rendererApplied = getPeer() != nullptr;
}

void VeskAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (vesk::theme::satin); }

void VeskAudioProcessorEditor::resized()
{
    // A resize that arrives while gestures are being ended is laid out once they have ended.
    if (! prepareControl (nullptr))
    {
        // The layout is deferred until prepareControl finishes, but never during teardown.
        layoutPending = ! isBeingTornDown;
        return;
    }
    layOut();
}

void VeskAudioProcessorEditor::layOut()
{
    layoutPending = false;
    frame.setBounds (getLocalBounds());
    annealPanel.setBounds (getLocalBounds());
}

void VeskAudioProcessorEditor::setLensContent()
{
    if (lensWindow == nullptr)
        return;
    // currentPage is clamped to the eight page slots before indexing.
    auto* page = pages[(size_t) juce::jlimit (0, 7, currentPage)];
    lensWindow->lens.setContent (page != nullptr ? page->glassContent() : nullptr);
}

// Ends every interaction group's gesture except inside keep. It returns false when a round is
// already running or when the editor was deleted during a cancel.
bool VeskAudioProcessorEditor::prepareControl (juce::Component* keep)
{
    if (cancelling)
        return false;
    juce::WeakReference<VeskAudioProcessorEditor> self (this);
    cancelling = true;

    // Every group of the window, those on hidden pages and closed overlays too; a group inside a group is
    // the outer group's business.
    std::vector<juce::Component::SafePointer<juce::Component>> groups;
    // Recursion stops at a group, because nested groups belong to it, and it skips keep's whole
    // subtree.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c == keep)
            return;
        if (dynamic_cast<vesk::ui::InteractionGroup*> (&c) != nullptr)
        {
            // SafePointers are used because cancelling one group may delete another before its
            // turn.
            groups.emplace_back (&c);
            return;
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (*this);

    for (auto& group : groups)
    {
        if (auto* g = dynamic_cast<vesk::ui::InteractionGroup*> (group.getComponent()))
            g->cancelInteraction();
        // A cancel callback may have deleted the editor. The weak reference detects this, and no
        // member is touched after that.
        if (self == nullptr)
            return false;
    }
    cancelling = false;
    // A resize that arrived during the round is laid out now.
    if (layoutPending)
        layOut();
    return true;
}

bool VeskAudioProcessorEditor::controlsReady() const { return ! cancelling && holdCount == 0; }

// The count never goes below zero, so an extra release cannot leave the controls permanently held.
void VeskAudioProcessorEditor::holdControls (bool hold) { holdCount = juce::jmax (0, holdCount + (hold ? 1 : -1)); }

bool VeskAudioProcessorEditor::suspendTyping()
{
    juce::WeakReference<VeskAudioProcessorEditor> self (this);
    // Losing focus may run callbacks that delete the editor, and the weak reference reports
    // whether it survived.
    keyboard.focusLost (focusChangedDirectly);
    return self != nullptr;
}
