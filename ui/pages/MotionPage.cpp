// The Motion page: its word rows, the envelope and LFO controls, the view switch, the Rate swap and captions.
#include "ui/pages/MotionPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/DesignGeometry.h"
#include "ui/controls/ParseLoose.h"
#include "ui/editor/Type.h"
#include "ui/pages/KnobFrames.h"
#include "ui/pages/PageLocal.h"

#include <cmath>
#include <limits>

namespace vesk::ui::pages
{
namespace
{
// This quiet NaN is passed as parseLoose's last argument, where the bipolar knobs pass 0.0f.
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();

juce::StringArray bankWords()
{
    juce::StringArray words;
    // Six banks of eight slots, 48 in all, matching the 8 * bank + row slot scheme: b = 0 gives 1
    // and 8, and b = 5 gives 41 and 48, joined by one separator character.
    for (int b = 0; b < 6; ++b)
        words.add (juce::String (8 * b + 1) + juce::String::charToString ((juce::juce_wchar) 0x2013) +
                   juce::String (8 * b + 8));
    return words;
}

// A number as typed, sign and exponent kept, with "ms" read as thousandths; words and units drop out.
std::optional<float> typedNumber (const juce::String& typed)
{
    // The bounds span the whole float range, so no value is refused here and each caller does its
    // own range check.
    return obj::fmt::parseLoose (typed, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), false,
                                 noOffValue);
}

// Seconds within lo..hi; "250ms" is 0.25. A hair outside is taken in, anything further is refused.
std::optional<float> typedSeconds (const juce::String& typed, float lo, float hi)
{
    const auto v = typedNumber (typed);
    // The tolerance lets rounding noise in: with lo 0.001 and hi 30, "30.000005" passes and is
    // clamped to 30, while "31" gives nullopt.
    if (! v.has_value() || *v < lo - 0.00001f || *v > hi + 0.00001f)
        return std::nullopt;
    return juce::jlimit (lo, hi, *v);
}

// Degrees 0..360 as a share of a turn.
std::optional<float> typedDegrees (const juce::String& typed)
{
    const auto v = typedNumber (typed);
    // Values from 0 to 360 map onto 0..1: "90" gives 0.25, and "361" or "-5" is refused.
    if (! v.has_value() || *v < 0.0f || *v > 360.0f)
        return std::nullopt;
    return *v / 360.0f;
}

format::Shown curveText (float v)
{
    // The magnitude is rounded to a whole percent. For example, -0.374 gives 37 and "Slow 37". Any
    // value under 0.005 either way rounds to 0 and reads "Even".
    const auto n = (int) std::nearbyint (std::abs (v) * 100.0f);
    if (n == 0)
        return { "Even", {} };
    return { (v < 0.0f ? "Slow " : "Fast ") + juce::String (n), "%" };
}

juce::StringArray choiceNames (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    // The list is empty when the parameter is missing or is not a choice parameter. The Rate Sync
    // knob then shows nothing and refuses everything typed.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)))
        return choice->choices;
    return {};
}

bool switchedOn (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    const auto* parameter = tree.getParameter (id);
    // The normalised value is converted to the parameter's own range before the 0.5 test. A
    // missing parameter counts as off.
    return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;
}

obj::SwitchKey::Spec key (const juce::String& id, const juce::String& label, const juce::String& tooltip,
                          juce::Rectangle<int> face)
{
    // The fifth field is left empty.
    return { id, label, tooltip, face, {} };
}
} // namespace

// envTabs and lfoTabs share one rect, and setView shows at most one of them. Every tab strip and
// control starts hidden until setView(0) sets the visibility.
MotionPage::MotionPage (VeskAudioProcessor& owner)
    : processor (owner)
    , viewTabs ({ "Envelopes", "LFOs", "Matrix" }, { 1016, 110, 240, 14 },
                "View\nEnvelopes and LFOs move things over time; the Matrix routes them (and macros, velocity, the "
                "wheels) to what they move.")
    , envTabs ({ "Env 1", "Env 2", "Env 3", "Env 4" }, { 648, 110, 256, 14 },
               "Envelope\nEnv 1 shapes every note's volume; Env 2, 3 and 4 move what the Matrix routes them to.")
    , lfoTabs ({ "LFO 1", "LFO 2", "LFO 3", "LFO 4" }, { 648, 110, 256, 14 }, "LFO\nWhich LFO the plate shows.")
    , bankTabs (bankWords(), { 648, 110, 352, 14 }, "Routes\nSix pages of eight routes: 1 to 8, 9 to 16, and so on.")
    , shape (owner)
{
    // -1 marks a row with no target chosen, the same value clearRow and switchBank reset to.
    pickedTarget.fill (-1);
    shape.setOpaque (false);
    shape.setShape (glass::GlassShape::Kind::envelope, 1);
    setTitle ("Motion");
    setInterceptsMouseClicks (false, true);
    for (auto* tabs : { &viewTabs, &envTabs, &lfoTabs, &bankTabs })
        addChildComponent (*tabs);
    viewTabs.setVisible (true);
    viewTabs.onChange = [this] (int i) { setView (i); };
    // A change of envelope, LFO or bank re-runs setView with the current view, and setView notices
    // a bank change and switches banks there.
    envTabs.onChange = lfoTabs.onChange = bankTabs.onChange = [this] (int) { setView (view); };
    for (int e = 0; e < 4; ++e)
    {
        buildEnv (e);
        buildLfo (e);
    }
    for (int r = 0; r < 8; ++r)
        buildRow (r);
    // setView walks the rows, so it must run after every row is built.
    setView (0);
}

MotionPage::~MotionPage() = default;

juce::AudioProcessorValueTreeState& MotionPage::tree() { return processor.parameterTree; }

obj::KnobA::Spec MotionPage::knob (const juce::String& id, const juce::String& label, obj::KnobA::Size size, int x,
                                   int y, const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = size;
    // Hero knobs take their place from placeHero and ignore x and y. All other sizes use x and y.
    switch (size)
    {
    case obj::KnobA::Size::hero:
        placeHero (spec);
        break;
    case obj::KnobA::Size::macro:
        placeMacro (spec, x, y);
        break;
    case obj::KnobA::Size::secondary:
    case obj::KnobA::Size::small:
        placeSecondary (spec, x, y);
        break;
    }
    // Percent display and a 0..1 parse are the defaults. timeKnob, curveKnob and the LFO code
    // replace them where a knob needs something else.
    spec.format = [] (float v) { return format::pct (v); };
    spec.parse = [] (const juce::String& typed) { return obj::fmt::parseLoose (typed, 0.0f, 1.0f, true, noOffValue); };
    return spec;
}

// Only format and parse are replaced, so the placement from knob() stays. The parse refuses times
// outside lo..hi.
obj::KnobA::Spec MotionPage::timeKnob (obj::KnobA::Spec spec, float lo, float hi)
{
    spec.format = [] (float v) { return format::seconds (v); };
    spec.parse = [lo, hi] (const juce::String& typed) { return typedSeconds (typed, lo, hi); };
    return spec;
}

obj::KnobA::Spec MotionPage::curveKnob (obj::KnobA::Spec spec)
{
    // A bipolar knob with a detent at 0 and radius 0.03, so a drag ending near the centre lands
    // exactly on "Even".
    spec.bipolar = true;
    spec.detents = { 0.0 };
    spec.detentRadius = 0.03;
    spec.format = curveText;
    spec.parse = [] (const juce::String& typed) { return obj::fmt::parseLoose (typed, -1.0f, 1.0f, true, 0.0f); };
    return spec;
}

void MotionPage::buildEnv (int e)
{
    auto& list = envControls[(size_t) e];
    // Parameter ids take the form "env<n><suffix>", so e = 1 gives "env2Attack".
    const auto id = [e] (const char* suffix) { return "env" + juce::String (e + 1) + suffix; };
    using Size = obj::KnobA::Size;

    addTo<obj::KnobA> (list, timeKnob (knob (id ("Attack"), "Attack", Size::macro, 724, 180,
                                             "Attack\nHow long the rise takes, 0 to 20 s."),
                                       0.0f, 20.0f));
    addTo<obj::KnobA> (list, timeKnob (knob (id ("Decay"), "Decay", Size::macro, 876, 180,
                                             "Decay\nHow long it falls to the Sustain level, 1 ms to 30 s."),
                                       0.001f, 30.0f));
    addTo<obj::KnobA> (list, knob (id ("Sustain"), "Sustain", Size::macro, 1028, 180,
                                   "Sustain\nThe level held while the key is down."));
    addTo<obj::KnobA> (list, timeKnob (knob (id ("Release"), "Release", Size::macro, 1180, 180,
                                             "Release\nHow long it fades after you let go, 1 ms to 30 s."),
                                       0.001f, 30.0f));
    addTo<obj::KnobA> (list, timeKnob (knob (id ("Delay"), "Delay", Size::secondary, 698, 340,
                                             "Delay\nA wait before the attack starts, 0 to 2 s."),
                                       0.0f, 2.0f));
    addTo<obj::KnobA> (list, timeKnob (knob (id ("Hold"), "Hold", Size::secondary, 798, 340,
                                             "Hold\nHow long it stays at the top before the decay, 0 to 2 s."),
                                       0.0f, 2.0f));
    addTo<obj::KnobA> (list, curveKnob (knob (id ("AttCurve"), "Attack curve", Size::secondary, 898, 340,
                                              "Attack curve\nSlow start to the left, fast start to the right.")));
    addTo<obj::KnobA> (list, curveKnob (knob (id ("DecCurve"), "Decay curve", Size::secondary, 998, 340,
                                              "Decay curve\nThe shape of the fall to Sustain.")));
    addTo<obj::KnobA> (list, curveKnob (knob (id ("RelCurve"), "Release curve", Size::secondary, 1098, 340,
                                              "Release curve\nThe shape of the fade after you let go.")));
    addTo<obj::KnobA> (list, knob (id ("Vel"), "Velocity", Size::secondary, 1198, 340,
                                   "Velocity\nHow much harder playing raises this envelope."));
    // Each control is stored with its design rect, which resized maps and setView shows or hides
    // as part of this envelope's list.
    addTo<obj::SwitchKey> (list, key (id ("Loop"), "Loop",
                                      "Loop\nOn: the envelope repeats from the attack while the key is held.",
                                      { 1144, 146, 112, 32 }));
}

void MotionPage::buildLfo (int e)
{
    auto& list = lfoControls[(size_t) e];
    const auto id = [e] (const char* suffix) { return "lfo" + juce::String (e + 1) + suffix; };
    using Size = obj::KnobA::Size;

    addTo<obj::SwitchKey> (list, key (id ("Sync"), "Sync",
                                      "Sync\nOn: the LFO runs at a note value in time with the song. Off: at the "
                                      "Rate in Hz.",
                                      { 648, 146, 96, 32 }))
        .onChange = [this] { refreshStates(); };
    addTo<obj::SwitchKey> (list, key (id ("OneShot"), "One-shot",
                                      "One-shot\nOn: it runs once per note, then stops, like an extra envelope.",
                                      { 760, 146, 96, 32 }));
    addTo<obj::SwitchKey> (list, key (id ("PerVoice"), "Per voice",
                                      "Per voice\nOn: every note starts its own LFO. Off: one LFO moves every note "
                                      "together.",
                                      { 872, 146, 96, 32 }));

    // Both Rate knobs are heroes in the same place. refreshStates keeps at most one of them
    // visible.
    auto hz = knob (id ("RateHz"), "Rate", Size::hero, 0, 0, "Rate\nHow fast it moves, 0.01 to 200 Hz.");
    hz.marks = { { 0.1, "0.1" }, { 1.0, "1" }, { 10.0, "10" }, { 100.0, "100" } };
    hz.format = [] (float v) { return format::hz (v); };
    hz.parse = [] (const juce::String& typed)
    { return obj::fmt::parseLoose (typed, 0.01f, 200.0f, false, noOffValue); };
    addTo<obj::KnobA> (list, std::move (hz));

    auto sync = knob (id ("RateSync"), "Rate", Size::hero, 0, 0, "Rate\nThe LFO's note value while Sync is on.");
    sync.marks = { { 3.0, "1/1" }, { 6.0, "1/4" }, { 11.0, "1/16" }, { 15.0, "1/64" } };
    const auto notes = choiceNames (processor.parameterTree, id ("RateSync"));
    sync.format = [notes] (float v) -> format::Shown
    {
        if (notes.isEmpty())
            return { {}, {} };
        // The value is rounded to the nearest choice index and clamped into the list, so 5.6 shows
        // choice 6.
        return { notes[juce::jlimit (0, notes.size() - 1, (int) std::nearbyint (v))], {} };
    };
    sync.parse = [notes] (const juce::String& typed) -> std::optional<float>
    {
        // Spaces are stripped and case is ignored on the typed side, so " 1/ 4 " becomes "1/4" and
        // is compared with each choice name in lower case.
        const auto wanted = typed.trim().removeCharacters (" ").toLowerCase();
        for (int i = 0; i < notes.size(); ++i)
            if (notes[i].toLowerCase() == wanted)
                return (float) i;
        return std::nullopt;
    };
    addTo<obj::KnobA> (list, std::move (sync));

    obj::IndexDial::Spec dial;
    dial.paramId = id ("Shape");
    dial.label = "Shape";
    dial.tooltip = "Shape\nSine, Triangle, Saw (falling), Square, S&H (a random step each cycle) or Custom (plays a "
                   "sine).";
    dial.dial = { 884, 204, 56, 56 };
    // Six angles 24 degrees apart, from 30 to 150, one for each shape and note.
    dial.angles = { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f, 150.0f };
    // The words lie on an arc of radius 58 about the dial's centre (912, 232), to its right.
    for (auto angle : dial.angles)
    {
        const auto a = juce::degreesToRadians (angle);
        // The 8-unit offsets shift each word box from its arc point. At 30 degrees, sin is 0.5 and
        // cos about 0.866, which gives x 912 + 29 + 8 = 949 and y about 232 - 50.2 - 8 = 173.8,
        // both passed through roundEven.
        dial.wordRects.push_back ({ obj::design::roundEven (912.0f + 58.0f * std::sin (a) + 8.0f),
                                    obj::design::roundEven (232.0f - 58.0f * std::cos (a) - 8.0f), 72, 16 });
    }
    dial.labelRect = { 884, 266, 56, 14 };
    dial.tickInner = 33.0f;
    dial.tickOuter = 42.0f;
    dial.notes = { "Smooth and round",         "Straight up and down",     "Falls, then jumps back",
                   "Flips between two levels", "A random step each cycle", "Custom (plays a sine for now)" };
    dial.noteRect = { 856, 300, 192, 14 };
    addTo<obj::IndexDial> (list, std::move (dial));

    auto phase =
        knob (id ("Phase"), "Phase", Size::secondary, 1112, 196, "Phase\nWhere in its cycle it starts at each note.");
    phase.format = [] (float v) -> format::Shown {
        // The 0..1 value shows as whole degrees, so 0.25 reads 90. typedDegrees is its inverse.
        return { format::num (v * 360.0f, 0), juce::String::fromUTF8 ("\xc2\xb0") };
    };
    phase.parse = typedDegrees;
    addTo<obj::KnobA> (list, std::move (phase));
    addTo<obj::KnobA> (
        list, knob (id ("Smooth"), "Smooth", Size::secondary, 1208, 196, "Smooth\nRounds the corners; tames S&H."));
    addTo<obj::KnobA> (list, timeKnob (knob (id ("Fade"), "Fade in", Size::secondary, 1112, 336,
                                             "Fade in\nHow long after each note the LFO reaches full depth, up to 5 "
                                             "s. Off at 0."),
                                       0.0f, 5.0f));
}

void MotionPage::setView (int v)
{
    // Out-of-range views are clamped, so any caller value lands on 0, 1 or 2.
    view = juce::jlimit (0, 2, v);
    const juce::WeakReference<MotionPage> self (this);
    // Any visibility change can reach code that deletes the page.
    const auto show = [&self] (juce::Component& c, bool visible)
    {
        if (c.isVisible() != visible)
            c.setVisible (visible);
        // The lambda skips setVisible when nothing changes and reports whether the page still
        // exists after the call.
        return self != nullptr;
    };

    // The order matters: tabs, then controls, then the bank switch, then rows. Each step stops as
    // soon as the page is deleted.
    if (! show (envTabs, view == 0) || ! show (lfoTabs, view == 1) || ! show (bankTabs, view == 2))
        return;
    for (size_t e = 0; e < 4; ++e)
    {
        for (auto& entry : envControls[e])
            if (! show (*entry.first, view == 0 && (int) e == envTabs.getSelected()))
                return;
        for (auto& entry : lfoControls[e])
            if (! show (*entry.first, view == 1 && (int) e == lfoTabs.getSelected()))
                return;
    }
    // A bank tab change reaches here through bankTabs.onChange. bank still holds the old
    // selection, so the mismatch triggers the switch.
    if (bankTabs.getSelected() != bank)
    {
        switchBank();
        if (self == nullptr)
            return;
    }
    // The Clear words are not in this list. refreshRoutes sets their visibility.
    for (auto& row : rows)
        for (juce::Component* c : { (juce::Component*) row.source.get(), (juce::Component*) row.target.get(),
                                    (juce::Component*) row.depth.get() })
            if (c != nullptr && ! show (*c, view == 2))
                return;

    // In the Matrix view the shape is left unchanged, and glassContent returns no content for that
    // view.
    if (view == 0)
        shape.setShape (glass::GlassShape::Kind::envelope, envTabs.getSelected() + 1);
    else if (view == 1)
        shape.setShape (glass::GlassShape::Kind::lfo, lfoTabs.getSelected() + 1);

    // Routes are refreshed first, then the Rate knobs. Both can change visibility, so the page is
    // checked after each.
    refreshRoutes();
    if (self == nullptr)
        return;
    refreshStates();
    if (self == nullptr)
        return;
    repaint();
    // glassChanged is called last, once the view and shape are final.
    if (glassChanged)
        glassChanged();
}

void MotionPage::refreshStates()
{
    const juce::WeakReference<MotionPage> self (this);
    for (int e = 0; e < 4; ++e)
    {
        const auto sync = switchedOn (processor.parameterTree, "lfo" + juce::String (e + 1) + "Sync");
        const auto shown = view == 1 && e == lfoTabs.getSelected();
        for (auto& entry : lfoControls[(size_t) e])
        {
            // Only knobs are checked. The Rate knobs are found by component names ending in
            // "RateHz" or "RateSync".
            auto* rate = dynamic_cast<obj::KnobA*> (entry.first.get());
            if (rate == nullptr)
                continue;
            const auto isHz = rate->getName().endsWith ("RateHz"), isSync = rate->getName().endsWith ("RateSync");
            if (! isHz && ! isSync)
                continue;
            // A Rate knob shows only for the selected LFO in the LFO view: RateSync while Sync is
            // on, RateHz otherwise.
            const auto wanted = shown && (isHz ? ! sync : sync);
            if (rate->isVisible() != wanted)
            {
                rate->setVisible (wanted);
                if (self == nullptr)
                    return;
            }
        }
    }
}

juce::Rectangle<int> MotionPage::local (juce::Rectangle<int> design) const { return localRect (*this, design); }

juce::Rectangle<int> MotionPage::plateRect (const frame::Layout& table) const
{
    const auto& p = table.plate;
    // The plate grows 8 units on the left, right and top and 4 at the bottom. For example, a plate
    // (100, 50, 200, 80) becomes (92, 42, 216, 92).
    return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
}

// Brings the rows and the Rate knobs up to date with the current state when the page is shown,
// stopping if the first refresh deleted the page.
void MotionPage::pageShown()
{
    const juce::WeakReference<MotionPage> self (this);
    refreshRoutes();
    if (self != nullptr)
        refreshStates();
}

bool MotionPage::tick (float elapsedMs)
{
    // Animation advances only while the page is visible, and the method always returns false.
    if (isVisible())
        for (auto* control : animated)
            control->tick (elapsedMs);
    return false;
}

void MotionPage::finishWakeNow()
{
    // Every animated control is finished, whether or not the page is visible.
    for (auto* control : animated)
        control->finishNow();
}

void MotionPage::setWarm (bool isWarm)
{
    for (auto* k : knobs)
        k->setWarm (isWarm);
}

// The shape serves as glass content in the envelope and LFO views. The Matrix view has none.
juce::Component* MotionPage::glassContent() { return view < 2 ? &shape : nullptr; }

void MotionPage::paint (juce::Graphics& g)
{
    g.setFont (type::regular (11.0f * pageScale (*this)));
    g.setColour (theme::textDim);
    const auto left = juce::Justification::centredLeft;
    if (view == 0)
    {
        // Env 1's caption differs from the other envelopes', matching their roles in envTabs'
        // tooltip.
        g.drawText (envTabs.getSelected() == 0 ? "Shapes every note's volume" : "Moves what the Matrix routes it to",
                    local ({ 648, 155, 360, 14 }), left, false);
    }
    else if (view == 2)
    {
        g.drawText ("Source", local ({ 680, 140, 190, 14 }), left, false);
        g.drawText ("Target", local ({ 892, 140, 200, 14 }), left, false);
        g.drawText ("Depth", local ({ 1100, 140, 90, 14 }), left, false);
        // Slot numbers are 1-based and follow the bank, so row 0 of the second bank reads "9".
        for (int r = 0; r < 8; ++r)
            g.drawText (juce::String (8 * bankTabs.getSelected() + r + 1), local ({ 648, 172 + 40 * r, 24, 16 }), left,
                        false);
    }
}

void MotionPage::resized()
{
    // Every rect is stored in design coordinates and mapped through local, so the layout scales
    // with the page.
    for (auto* tabs : { &viewTabs, &envTabs, &lfoTabs, &bankTabs })
        tabs->setBounds (local (tabs->bounds));
    for (auto* lists : { &envControls, &lfoControls })
        for (auto& list : *lists)
            for (auto& [control, design] : list)
                control->setBounds (local (design));
    for (auto& row : rows)
    {
        // A row is skipped until both its depth knob and its words exist.
        if (row.depth == nullptr || row.source == nullptr)
            continue;
        // The depth knob's own bounds field supplies its design rect, while the words use their
        // design rects.
        row.depth->setBounds (local (row.depth->bounds));
        for (auto* word : { row.source.get(), row.target.get(), row.clear.get() })
            word->setBounds (local (word->design));
    }
}
} // namespace vesk::ui::pages
