// The Motion page's matrix view: the eight rows, their menus, the route writes, Clear and the bank switch.
#include "ui/pages/MotionPage.h"

#include "processor/ModKeys.h"
#include "processor/VeskAudioProcessor.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/controls/ParseLoose.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/pages/ModNames.h"

#include <mutex>

namespace vesk::ui::pages
{
namespace
{
// This is the child of the parameter tree's state that holds the routes. Each route is a child
// carrying the "slot", "src" and "dst" properties read below.
const juce::Identifier modRoutesId ("MODROUTES");

// Where each group of targets is offered, in the order the menu lists the groups.
const std::array<std::pair<const char*, int>, 5> targetGroups { { { "Oscillators", modtarget::filterBase },
                                                                  { "Filters", modtarget::envBase },
                                                                  { "Envelopes", modtarget::lfoRateBase },
                                                                  { "LFOs", modtarget::subLevel },
                                                                  { "Sub, noise, drive, more", numModTargets } } };

// Returns the first group whose upper bound lies above the target. For example, a target between
// filterBase and envBase returns 1, "Filters".
int groupOf (int target)
{
    for (size_t g = 0; g < targetGroups.size(); ++g)
        if (target < targetGroups[g].second)
            return (int) g;
    // Targets at or beyond numModTargets fall into the last group rather than out of range.
    return (int) targetGroups.size() - 1;
}

// The first route of the list, of any type, whose slot is the given one.
juce::ValueTree routeFor (const juce::ValueTree& routes, int slot)
{
    // An invalid routes tree yields no children, so the result is then invalid too. A route
    // without a slot reads as -1 and never matches a real slot.
    for (const auto& child : routes)
        if ((int) child.getProperty ("slot", -1) == slot)
            return child;
    return {};
}
} // namespace

// The design rect stays in design coordinates, and MotionPage::resized maps it to local bounds
// whenever the page is laid out.
MotionPage::MenuWord::MenuWord (juce::Rectangle<int> designRect, const juce::String& placeholderText,
                                const juce::String& tooltip, std::function<void()> action)
    : design (designRect)
    , placeholder (placeholderText)
    , onClick (std::move (action))
{
    setTooltip (tooltip);
}

void MotionPage::MenuWord::setText (const juce::String& newText)
{
    // An unchanged text returns early, which skips the repaint.
    if (text == newText)
        return;
    text = newText;
    repaint();
}

void MotionPage::MenuWord::paint (juce::Graphics& g)
{
    // The font and the underline offset both scale with the window, so the word keeps its design
    // proportions at any size.
    const auto s = obj::design::windowScale (*this);
    const auto font = type::regular (13.0f * s);
    g.setFont (font);
    // A hovered word is bright, a word with chosen text is mid, and the placeholder is dim.
    g.setColour (hovered ? theme::textHi : text.isNotEmpty() ? theme::textMid : theme::textDim);
    const auto shown = text.isNotEmpty() ? text : placeholder;
    // The fixed suffix is drawn after two spaces, for the placeholder and the chosen text alike.
    g.drawText (shown + juce::String::fromUTF8 ("  \xe2\x8c\x84"), getLocalBounds(), juce::Justification::centredLeft,
                true);
    if (hovered)
    {
        g.setColour (theme::textDim.withAlpha ((juce::uint8) 0xB2));
        // The underline spans only the shown text, not the suffix, clamped to the component's
        // width, and sits 9 scaled units below the vertical centre.
        const auto width = std::min ((int) std::ceil (font.getStringWidthFloat (shown)), getWidth());
        g.fillRect (0, juce::roundToInt ((float) getHeight() * 0.5f + 9.0f * s), width, 1);
    }
}

void MotionPage::MenuWord::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void MotionPage::MenuWord::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void MotionPage::MenuWord::mouseDown (const juce::MouseEvent& event)
{
    // Only a left click acts, and only when controlReady allows it.
    if (! event.mods.isLeftButtonDown() || ! controlReady (*this))
        return;
    // prepareControl runs before onClick, so the safe pointer is checked afterwards and a word
    // deleted during that call is never used.
    const juce::Component::SafePointer<MenuWord> self (this);
    if (! prepareControl (*this) || self == nullptr || ! onClick)
        return;
    onClick();
}

void MotionPage::buildRow (int r)
{
    auto& row = rows[(size_t) r];
    // Rows sit 40 design units apart from y 168, so row 2 lands at y 248.
    const auto y = 168 + 40 * r;
    row.source = std::make_unique<MenuWord> (
        juce::Rectangle<int> { 680, y, 200, 24 }, "Choose a source",
        "Source\nWhat moves the target: an envelope, an LFO, a macro, velocity, the wheels.",
        [this, r] { pickSource (r); });
    row.target = std::make_unique<MenuWord> (juce::Rectangle<int> { 892, y, 200, 24 }, "Choose a target",
                                             "Target\nWhat the source moves.", [this, r] { pickTarget (r); });
    // The Clear word has no placeholder. Its text is assigned directly and never changes, and
    // refreshRoutes alone decides whether it is visible.
    row.clear = std::make_unique<MenuWord> (juce::Rectangle<int> { 1200, y, 56, 24 }, juce::String(),
                                            "Clear\nRemoves this route.", [this, r] { clearRow (r); });
    row.clear->text = "Clear";
    // All three words start hidden. setView shows the source and target words in the Matrix view.
    for (auto* word : { row.source.get(), row.target.get(), row.clear.get() })
        addChildComponent (*word);
    bindDepth (r);
}

void MotionPage::bindDepth (int r)
{
    auto& row = rows[(size_t) r];
    // The slot follows the selected bank: bank 2, row 3 gives slot 19 and the parameter
    // "mod20Depth".
    const auto slot = 8 * bankTabs.getSelected() + r;
    if (row.depth != nullptr)
    {
        // The old knob leaves the knobs list before it is destroyed, so setWarm never reaches a
        // deleted knob.
        knobs.erase (std::remove (knobs.begin(), knobs.end(), row.depth.get()), knobs.end());
        removeChildComponent (row.depth.get());
        row.depth.reset();
    }

    obj::KnobA::Spec spec;
    spec.paramId = "mod" + juce::String (slot + 1) + "Depth";
    spec.label = "Depth";
    spec.size = obj::KnobA::Size::small;
    spec.bipolar = true;
    spec.tooltip = "Depth\nHow far the source moves the target, either way. Double-click for none.";
    // The dial sits 6 units above its row's words, and its value readout sits 4 units below the
    // words' top.
    spec.dialRect = { 1104, 162 + 40 * r, 36, 36 };
    spec.valueRect = { 1146, 172 + 40 * r, 52, 16 };
    spec.valueJustification = juce::Justification::left;
    spec.dragPixels = 160.0f;
    spec.detents = { 0.0 };
    spec.detentRadius = 0.03;
    spec.format = [] (float v)
    {
        auto shown = format::pct (v);
        // Only values above 0.005 get a "+", so a depth that displays as zero carries no sign.
        if (v > 0.005f)
            shown.value = "+" + shown.value;
        return shown;
    };
    spec.parse = [] (const juce::String& typed) { return obj::fmt::parseLoose (typed, -1.0f, 1.0f, true, 0.0f); };

    row.depth = std::make_unique<obj::KnobA> (processor.parameterTree, std::move (spec));
    addChildComponent (*row.depth);
    knobs.push_back (row.depth.get());
    // If the page already has a parent, it is laid out again so the new knob gets its bounds at
    // once.
    if (getParentComponent() != nullptr)
        resized();
}

// bindDepth re-binds every row to the new bank's parameters. The picks are cleared because they
// belonged to the old bank's slots.
void MotionPage::switchBank()
{
    bank = bankTabs.getSelected();
    pickedSource.fill (0);
    pickedTarget.fill (-1);
    // With routeShown false, refreshRoutes cannot mistake the new bank's empty slots for routes
    // that were removed.
    routeShown.fill (false);
    const juce::WeakReference<MotionPage> self (this);
    for (int r = 0; r < 8; ++r)
    {
        bindDepth (r);
        // Adding and removing children can reach code that deletes the page, so the loop stops if
        // that happened.
        if (self == nullptr)
            return;
    }
}

juce::PopupMenu MotionPage::sourceMenu (int r) const
{
    juce::PopupMenu menu;
    // Ids start at 1, which leaves out None, and each id equals its ModSource value, so
    // chooseSource stores the result as it is. The current pick is ticked.
    for (int id = 1; id < numModSources; ++id)
        menu.addItem (id, format::modSourceName ((ModSource) id), true, id == pickedSource[(size_t) r]);
    return menu;
}

juce::PopupMenu MotionPage::targetMenu (int r) const
{
    std::array<juce::PopupMenu, targetGroups.size()> groups;
    for (int t = 0; t < numModTargets; ++t)
        groups[(size_t) groupOf (t)].addItem (t + 1, format::modTargetName (t), true, t == pickedTarget[(size_t) r]);
    juce::PopupMenu menu;
    for (size_t g = 0; g < groups.size(); ++g)
        menu.addSubMenu (targetGroups[g].first, groups[g]);
    return menu;
}

void MotionPage::pickSource (int r)
{
    const juce::WeakReference<MotionPage> self (this);
    // The menu runs asynchronously, and the weak reference makes a result that arrives after the
    // page is gone do nothing.
    sourceMenu (r).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (rows[(size_t) r].source.get()),
                                  [self, r] (int result)
                                  {
                                      if (auto* page = self.get())
                                          page->chooseSource (r, result);
                                  });
}

void MotionPage::pickTarget (int r)
{
    const juce::WeakReference<MotionPage> self (this);
    targetMenu (r).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (rows[(size_t) r].target.get()),
                                  [self, r] (int result)
                                  {
                                      if (auto* page = self.get())
                                          page->chooseTarget (r, result);
                                  });
}

void MotionPage::chooseSource (int r, int result)
{
    // A result of 0 (menu dismissed) or one outside the source range leaves the row unchanged.
    if (result <= 0 || result >= numModSources || r < 0 || r >= 8)
        return;
    pickedSource[(size_t) r] = result;
    apply (r);
}

void MotionPage::chooseTarget (int r, int result)
{
    if (result <= 0 || result > numModTargets || r < 0 || r >= 8)
        return;
    // Converts the menu id back to the target index.
    pickedTarget[(size_t) r] = result - 1;
    apply (r);
}

void MotionPage::apply (int r)
{
    const auto s = pickedSource[(size_t) r], t = pickedTarget[(size_t) r];
    // A route is written only once the row has both a source and a target. Until then
    // refreshRoutes just shows the half-made choice.
    if (s != 0 && t >= 0)
        processor.setModRoute (8 * bankTabs.getSelected() + r, modkeys::sourceKey ((ModSource) s),
                               modkeys::targetKey (t), 0.0f, true, false);
    refreshRoutes();
}

void MotionPage::clearRow (int r)
{
    // clearRow works on the same slot scheme as bindDepth and apply: 8 per bank plus the row.
    const auto slot = 8 * bankTabs.getSelected() + r;
    {
        // The state tree is edited and the processor re-synced while stateWriteLock is held.
        const std::scoped_lock lock (processor.stateWriteLock);
        auto routes = processor.parameterTree.state.getChildWithName (modRoutesId);
        if (routes.isValid())
        {
            // The loop removes every route in this slot, not just the first, and runs backwards so
            // that each removal leaves the indices still to visit unchanged.
            for (int i = routes.getNumChildren(); --i >= 0;)
                if ((int) routes.getChild (i).getProperty ("slot", -1) == slot)
                    routes.removeChild (i, nullptr);
            processor.syncRoutesFromState();
        }
    }
    // The picks are reset as well, so a half-made row is cleared too.
    pickedSource[(size_t) r] = 0;
    pickedTarget[(size_t) r] = -1;
    refreshRoutes();
}

void MotionPage::refreshRoutes()
{
    const auto routes = processor.parameterTree.state.getChildWithName (modRoutesId);
    const juce::WeakReference<MotionPage> self (this);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        auto& row = rows[r];
        // A row without source and target words is skipped.
        if (row.source == nullptr)
            continue;
        const auto route = routeFor (routes, 8 * bankTabs.getSelected() + (int) r);
        const auto routed = route.isValid();
        if (routed)
        {
            // A stored route replaces the row's picks with its source and target, mapped back from
            // their keys.
            pickedSource[r] = modkeys::sourceIndex (route.getProperty ("src", "none").toString());
            pickedTarget[r] = modkeys::targetIndex (route.getProperty ("dst", "none").toString());
        }
        else if (routeShown[r])
        {
            // The route this row showed was removed elsewhere (a preset, a restored state): the row clears. Only
            // a half-made row of the user's survives a refresh.
            pickedSource[r] = 0;
            pickedTarget[r] = -1;
        }
        // routeShown records what this refresh showed, so the next refresh can tell a removed
        // route from one that was never made.
        routeShown[r] = routed;

        row.source->setText (pickedSource[r] != 0 ? format::modSourceName ((ModSource) pickedSource[r])
                                                  : juce::String());
        row.target->setText (pickedTarget[r] >= 0 ? format::modTargetName (pickedTarget[r]) : juce::String());
        if (row.depth != nullptr)
            row.depth->setDimmed (! routed);
        // Clear appears only in the Matrix view, and only on rows that have a route.
        const auto clearShown = view == 2 && routed;
        if (row.clear->isVisible() != clearShown)
        {
            row.clear->setVisible (clearShown);
            // Changing visibility can reach code that deletes the page, so the method stops if the
            // page is gone.
            if (self == nullptr)
                return;
        }
    }
}
} // namespace vesk::ui::pages
