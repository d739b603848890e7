// The Effects page's mechanism: the strip, panel switching, the enable and dim rules, drawing and placement.
#include "ui/pages/EffectsPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Type.h"
#include "ui/pages/PageLocal.h"

namespace vesk::ui::pages
{
namespace
{
// The rack's effects in their standard order: the strip's words, the panels and the on switches.
const char* const onIds[] = { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                              "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };

// Compares the parameter's plain, denormalised value. A missing parameter counts as false.
bool plainAbove (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, float threshold)
{
    const auto* parameter = tree.getParameter (id);
    return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) > threshold;
}

// Searches the panel's knobs linearly and returns nullptr when the id is absent.
obj::KnobA* knobById (EffectsPage::Effect& panel, const char* id)
{
    for (auto& knob : panel.knobs)
        if (knob->spec.paramId == id)
            return knob.get();
    return nullptr;
}
} // namespace

EffectsPage::EffectsPage (VeskAudioProcessor& owner)
    : processor (owner)
    , words ({ "EQ", "Compressor", "Saturation", "Chorus", "Phaser", "Flanger", "Delay", "Reverb", "Utility" },
             { 648, 110, 608, 14 },
             "Effects\nThe rack, in the order the sound passes through it. Click one to show its controls. Bright: "
             "on. Dim: off.")
    , glass (std::make_unique<glass::GlassEq> (owner))
{
    // build() must run before show(0), since show walks the panels that build fills. onReturn is
    // set after the glass exists.
    words.setTitle ("Effects");
    words.setWantsKeyboardFocus (true);
    words.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setName ("Effects");
    setTitle ("Effects");
    // The page itself takes no clicks, so only its child controls receive them.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (words);
    words.isOn = [this] (int i) { return fxOn (i); };
    words.onChange = [this] (int i) { show (i); };
    build();
    glass->onReturn = [this] (int node) { typeEqValue (node); };
    show (0);
}

EffectsPage::~EffectsPage()
{
    // The glass goes first. animated is cleared before the controls it points into are destroyed.
    // Panels are then emptied in reverse order.
    glass.reset();
    animated.clear();
    for (auto i = effects.size(); i-- > 0;)
    {
        auto& panel = effects[i];
        panel.notes.clear();
        panel.extras.clear();
        panel.knobs.clear();
        panel.on.reset();
    }
}

juce::AudioProcessorValueTreeState& EffectsPage::tree() const { return processor.parameterTree; }

obj::KnobA& EffectsPage::addKnob (Effect& panel, obj::KnobA::Spec knobSpec)
{
    panel.knobs.push_back (std::make_unique<obj::KnobA> (tree(), std::move (knobSpec)));
    auto& knob = *panel.knobs.back();
    addChildComponent (knob);
    return knob;
}

// The index is clamped to 0..8, so an out-of-range strip index reads the nearest effect's switch.
bool EffectsPage::fxOn (int i) const { return plainAbove (tree(), onIds[juce::jlimit (0, 8, i)], 0.5f); }

bool EffectsPage::cmpOtt() const { return plainAbove (tree(), "cmpMode", 0.5f); }

void EffectsPage::show (int n)
{
    current = juce::jlimit (0, 8, n);
    const juce::WeakReference<EffectsPage> self (this);
    // A visibility change can reach code that deletes the page.
    const auto setShown = [&self] (juce::Component& c, bool shown)
    {
        c.setVisible (shown);
        return self != nullptr;
    };
    // Every control of every panel is set: shown for the current panel, hidden for the rest.
    for (int i = 0; i < 9; ++i)
    {
        auto& panel = effects[(size_t) i];
        const bool shown = i == current;
        if (panel.on != nullptr && ! setShown (*panel.on, shown))
            return;
        for (auto& knob : panel.knobs)
            if (! setShown (*knob, shown))
                return;
        for (auto& extra : panel.extras)
            if (! setShown (*extra.first, shown))
                return;
    }
    // This must follow the visibility loop, which shows both delay knob pairs. refreshStates hides
    // the pair the sync does not pick.
    refreshStates();
    if (self == nullptr)
        return;
    repaint();
    // glassContent depends on `current`, so the owner is told the glass may have changed.
    if (glassChanged)
        glassChanged();
}

void EffectsPage::refreshStates()
{
    for (int i = 0; i < 9; ++i)
    {
        auto& panel = effects[(size_t) i];
        const bool on = fxOn (i);
        for (auto& knob : panel.knobs)
            knob->setSectionOn (on);
        for (auto& extra : panel.extras)
            if (auto* dial = dynamic_cast<obj::IndexDial*> (extra.first.get()); dial != nullptr && dial->lit != on)
            {
                dial->lit = on;
                dial->repaint();
            }
    }

    auto& compressor = effects[1];
    const bool ott = cmpOtt();
    // Clean mode dims Upward and Downward. OTT dims Ratio.
    if (auto* ratio = knobById (compressor, "cmpRatio"))
        ratio->setDimmed (ott);
    for (const auto* id : { "cmpUpAmt", "cmpDownAmt" })
        if (auto* knob = knobById (compressor, id))
            knob->setDimmed (! ott);

    // The time and note-value knobs of one side share a place: only the one the sync picks shows.
    const bool sync = plainAbove (tree(), "dlySync", 0.5f);
    const juce::WeakReference<EffectsPage> self (this);
    const std::initializer_list<std::pair<const char*, bool>> shared {
        { "dlyTimeL", false }, { "dlyTimeR", false }, { "dlyDivL", true }, { "dlyDivR", true }
    };
    for (const auto& [id, wantsSync] : shared)
    {
        if (auto* knob = knobById (effects[6], id))
        {
            // A knob shows only on the delay panel and only when its flag matches the sync. For
            // example, with sync on, dlyDivL and dlyDivR show.
            knob->setVisible (current == 6 && sync == wantsSync);
            if (self == nullptr)
                return;
        }
    }

    const bool legacy = (bool) tree().state.getProperty ("satMixLegacy", false);
    if (auto* satMix = knobById (effects[2], "satMix"))
        satMix->setDimmed (legacy);

    if (dcSwitch != nullptr)
    {
        // The caption is compared first, so the switch repaints only when On/Off flips.
        const juce::String caption = dcSwitch->isOn() ? "On" : "Off";
        if (dcSwitch->caption != caption)
        {
            dcSwitch->caption = caption;
            dcSwitch->repaint();
        }
    }

    // A note lies outside every control's bounds, so none of their repaints clears or draws it.
    for (auto& note : effects[(size_t) current].notes)
    {
        const bool shown = ! note.when || note.when();
        if (shown != note.isShown)
        {
            note.isShown = shown;
            repaint (local (note.rect));
        }
    }

    words.repaint();
}

void EffectsPage::typeEqValue (int node)
{
    // Glass node 0 edits knob 0 (Low), node 1 edits knob 2 (Mid gain, skipping Mid freq), and any
    // other node edits knob 3 (High).
    const size_t position = node == 0 ? 0 : node == 1 ? 2 : 3;
    auto& eq = effects[0];
    if (position < eq.knobs.size() && eq.knobs[position]->valueText != nullptr)
        eq.knobs[position]->valueText->beginEdit();
}

juce::Rectangle<int> EffectsPage::local (juce::Rectangle<int> design) const { return localRect (*this, design); }

juce::Rectangle<int> EffectsPage::plateRect (const frame::Layout& table) const
{
    const auto& p = table.plate;
    // The plate grows 8 pixels left, top and right, and 4 pixels at the bottom.
    return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
}

void EffectsPage::pageShown() { refreshStates(); }

// The controls are ticked only while the page is visible, and the result is always false.
bool EffectsPage::tick (float elapsedMs)
{
    if (isVisible())
        for (auto* control : animated)
            control->tick (elapsedMs);
    return false;
}

void EffectsPage::finishWakeNow()
{
    for (auto* control : animated)
        control->finishNow();
}

void EffectsPage::setWarm (bool isWarm)
{
    for (auto& panel : effects)
        for (auto& knob : panel.knobs)
            knob->setWarm (isWarm);
}

// Only the EQ panel puts content in the glass.
juce::Component* EffectsPage::glassContent() { return current == 0 ? glass.get() : nullptr; }

void EffectsPage::paint (juce::Graphics& g)
{
    g.setFont (type::regular (11.0f * pageScale (*this)));
    g.setColour (theme::textDim);
    const auto& panel = effects[(size_t) current];
    // Each panel's one-line description is drawn at a fixed design position, clipped to its
    // lineWidth.
    g.drawText (panel.line, local ({ 776, 155, panel.lineWidth, 14 }), juce::Justification::centredLeft, false);
    for (const auto& note : panel.notes)
        if (! note.when || note.when())
            g.drawText (note.text, local (note.rect), note.justification, false);
}

void EffectsPage::resized()
{
    // Every control is placed, visible or not, so switching panels needs no new layout.
    words.setBounds (local (words.bounds));
    for (auto& panel : effects)
    {
        if (panel.on != nullptr)
            panel.on->setBounds (local (panel.on->bounds));
        for (auto& knob : panel.knobs)
            knob->setBounds (local (knob->bounds));
        for (auto& [control, design] : panel.extras)
            control->setBounds (local (design));
    }
}
} // namespace vesk::ui::pages
