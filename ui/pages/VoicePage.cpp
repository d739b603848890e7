// The Voice page: its sixteen controls, the view switch, the lit and caption rules and the page's captions.
#include "ui/pages/VoicePage.h"

#include "processor/VeskAudioProcessor.h"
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
// The default off value for looseParser. A NaN compares equal to no float, and on this page only
// the tune parser passes a real off value (0).
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();

// The bounds, percent flag and off value are captured by value, so the returned parser keeps
// working after this call returns. Each typed string is handed to parseLoose with them.
std::function<std::optional<float> (const juce::String&)> looseParser (float lo, float hi, bool percent,
                                                                       float offValue = noOffValue)
{
    return [=] (const juce::String& typed) { return obj::fmt::parseLoose (typed, lo, hi, percent, offValue); };
}

// Rounds to the nearest integer with no unit, so 3.6 shows as "4" and 1.2 as "1".
format::Shown wholeNumber (float value) { return { juce::String (juce::roundToInt (value)), {} }; }

// One decimal only where the value is visibly off a whole number.
int decimalsFor (float value) { return std::abs (value - std::round (value)) >= 0.005f ? 1 : 0; }

// Returns an empty array when the id names no parameter or a parameter that is not a choice. The
// rate format then shows empty text.
juce::StringArray choiceNames (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id)))
        return choice->choices;
    return {};
}

// Compares the parameter's real value, not its 0 to 1 form, against 0.5, so a switch at 1 counts
// as on. A missing parameter counts as off.
bool switchedOn (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* parameter = tree.getParameter (id);
    return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;
}

// The same area is given for both rectangles of the spec.
obj::SlideSelector::Spec selector (const char* id, const juce::String& tooltip, juce::StringArray words,
                                   juce::Rectangle<int> area)
{
    return { id, tooltip, std::move (words), area, area };
}
} // namespace

// Builds every control before the first setView, because showView can only show or hide controls
// already filed in the views. setView(0) then opens on the Arp view and reads the lit flags and
// caption once.
VoicePage::VoicePage (VeskAudioProcessor& owner)
    : processor (owner)
    , tabs ({ "Arp", "Voice" }, { 1128, 110, 128, 14 },
            "View\nArp: the arpeggiator. Voice: how notes become voices, glide, MPE, bend, tuning and drift.")
{
    setTitle ("Voice");
    // The page itself takes no clicks, so clicks on its empty areas pass through while its
    // children still receive theirs.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (tabs);
    // The tab index goes straight to setView, where any index above 0 means the Voice view.
    tabs.onChange = [this] (int index) { setView (index); };
    build();
    setView (0);
}

VoicePage::~VoicePage() = default;

juce::AudioProcessorValueTreeState& VoicePage::tree() { return processor.parameterTree; }

// Only placement comes from placeHero. Format and parse are left at the spec's defaults, so each
// hero caller sets them.
obj::KnobA::Spec VoicePage::hero (const juce::String& paramId, const juce::String& label, const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = paramId;
    spec.label = label;
    spec.tooltip = tooltip;
    placeHero (spec);
    return spec;
}

// Defaults to a percent display and a 0 to 1 parser. Octaves, bend range and tune override these
// after the call.
obj::KnobA::Spec VoicePage::secondary (const juce::String& paramId, const juce::String& label, int cx, int top,
                                       const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = paramId;
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = obj::KnobA::Size::secondary;
    placeSecondary (spec, cx, top);
    spec.format = [] (float value) { return format::pct (value); };
    spec.parse = looseParser (0.0f, 1.0f, true);
    return spec;
}

// Controls are filed in the order they are added. refreshStates walks these lists, and placeViews
// places them in the same order.
void VoicePage::build()
{
    // View 0: the arpeggiator.
    add<obj::SwitchKey> (0, obj::SwitchKey::Spec { "arpOn",
                                                   "Arpeggiator",
                                                   "Arpeggiator\nOn: the notes you hold play as a pattern at the Rate.",
                                                   { 648, 146, 112, 32 },
                                                   {} });
    add<obj::SwitchKey> (
        0, obj::SwitchKey::Spec { "arpLatch",
                                  "Latch",
                                  "Latch\nOn: the pattern keeps playing after you let go; a new chord replaces it.",
                                  { 1016, 146, 96, 32 },
                                  {} });

    auto rate = hero ("arpRateSync", "Rate", "Rate\nThe pattern's step, a note value in time with the song.");
    // The marks sit at choice indices 3, 6, 11 and 15. Their labels are written here, so they must
    // match the names the choice list holds at those positions.
    rate.marks = { { 3.0, "1/1" }, { 6.0, "1/4" }, { 11.0, "1/16" }, { 15.0, "1/64" } };
    const auto rates = choiceNames (tree(), "arpRateSync");
    // The knob value is rounded and clamped to the list. With 16 choices, 20.4 rounds to 20 and
    // shows the name at index 15.
    rate.format = [rates] (float value) -> format::Shown
    {
        if (rates.isEmpty())
            return { {}, {} };
        return { rates[juce::jlimit (0, rates.size() - 1, juce::roundToInt (value))], {} };
    };
    rate.parse = [rates] (const juce::String& typed) -> std::optional<float>
    {
        // Spaces are removed and case folded, so a typed " 1 / 16 " becomes "1/16" and matches a
        // choice spelled "1/16". The result is that choice's index as a float. Text matching no
        // choice gives nullopt.
        const auto wanted = typed.trim().removeCharacters (" ").toLowerCase();
        for (int i = 0; i < rates.size(); ++i)
            if (rates[i].toLowerCase() == wanted)
                return (float) i;
        return std::nullopt;
    };
    add<obj::KnobA> (0, std::move (rate));

    obj::IndexDial::Spec pattern;
    pattern.paramId = "arpMode";
    pattern.label = "Pattern";
    pattern.tooltip = "Pattern\nThe order the held notes play in. Click a word, or turn the dial.";
    pattern.dial = { 884, 204, 56, 56 };
    // Around the dial's right side at 30° to 150° from twelve o'clock, 24° apart, 58 pixels out.
    pattern.wordRects = { { 949, 174, 76, 16 }, { 967, 190, 76, 16 }, { 977, 212, 76, 16 },
                          { 977, 236, 76, 16 }, { 967, 258, 76, 16 }, { 949, 274, 76, 16 } };
    // One angle for each word rectangle and note, in the same order, 24 degrees apart.
    pattern.angles = { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f, 150.0f };
    pattern.labelRect = { 884, 266, 56, 14 };
    pattern.tickInner = 33.0f;
    pattern.tickOuter = 42.0f;
    pattern.notes = { "Lowest to highest",       "Highest to lowest",
                      "Up, then back down",      "In the order you played them",
                      "A random note each step", "The whole chord each step" };
    pattern.noteRect = { 856, 300, 192, 14 };
    // Changing the pattern refreshes the states like a switch key does. add only wires onChange
    // itself for switch keys.
    add<obj::IndexDial> (0, std::move (pattern)).onChange = [this] { refreshStates(); };

    auto octaves =
        secondary ("arpOctaves", "Octaves", 1112, 196, "Octaves\nHow many octaves the pattern climbs, 1 to 4.");
    // Overrides the secondary's percent display and parser with whole octaves from 1 to 4.
    octaves.format = wholeNumber;
    octaves.parse = looseParser (1.0f, 4.0f, false);
    add<obj::KnobA> (0, std::move (octaves));
    add<obj::KnobA> (
        0, secondary ("arpGate", "Gate", 1208, 196, "Gate\nHow long each step holds, as a share of the step."));
    add<obj::KnobA> (0, secondary ("arpSwing", "Swing", 1112, 336, "Swing\nDelays every other step for a shuffle."));
    add<obj::KnobA> (0,
                     secondary ("arpProb", "Chance", 1208, 336,
                                "Chance\nThe chance each step plays. Bounces repeat exactly (the dice are seeded)."));

    // View 1: voicing.
    auto voices = hero ("polyMax", "Voices", "Voices\nHow many notes can sound at once in Poly, 1 to 64.");
    voices.format = wholeNumber;
    voices.parse = looseParser (1.0f, 64.0f, false);
    voices.marks = { { 1.0, "1" }, { 8.0, "8" }, { 16.0, "16" }, { 32.0, "32" }, { 64.0, "64" } };
    add<obj::KnobA> (1, std::move (voices));

    add<obj::SlideSelector> (1, selector ("glideMode",
                                          "Glide measures\nTime: every slide takes the Glide time. Rate: the Glide "
                                          "time is per octave, so wider slides take longer.",
                                          { "Time", "Rate" }, { 888, 200, 128, 16 }));
    add<obj::SwitchKey> (1, obj::SwitchKey::Spec { "glideLegato",
                                                   "Legato only",
                                                   "Legato only\nOn: Mono glides only between notes that overlap. "
                                                   "Off: every new note glides from the last.",
                                                   { 896, 252, 112, 32 },
                                                   { 856, 288, 192, 14 } });
    add<obj::SlideSelector> (1, selector ("mpeEnable", "MPE\nAuto: on when the host sends MPE. On or Off: always.",
                                          { "Auto", "On", "Off" }, { 872, 364, 160, 16 }));

    auto bend = secondary ("bendRange", "Bend range", 1112, 196,
                           "Bend range\nHow far the pitch wheel bends, 0 to 48 semitones.");
    // 2.0 shows as "2" st and 2.5 as "2.5" st, because decimalsFor asks for a decimal only off
    // whole numbers.
    bend.format = [] (float value) -> format::Shown { return { format::num (value, decimalsFor (value)), "st" }; };
    bend.parse = looseParser (0.0f, 48.0f, false);
    // The knob catches near 2, 12 and 24 semitones, within 0.3 of each.
    bend.detents = { 2.0, 12.0, 24.0 };
    bend.detentRadius = 0.3;
    add<obj::KnobA> (1, std::move (bend));

    auto tune = secondary ("masterTune", "Tune", 1208, 196,
                           juce::String::fromUTF8 ("Tune\nFine tuning for the whole instrument, \xe2\x88\x92"
                                                   "100 to +100 cents."));
    tune.bipolar = true;
    tune.detents = { 0.0 };
    tune.detentRadius = 0.5;
    tune.format = [] (float value) -> format::Shown {
        // Only values above 0.05 get a plus, so 0.03 shows with no sign. The number's own text is
        // shown for values below zero.
        return { (value > 0.05f ? "+" : "") + format::num (value, decimalsFor (value)), "ct" };
    };
    // The only parser here with an off value, 0, and with a range reaching below zero.
    tune.parse = looseParser (-100.0f, 100.0f, false, 0.0f);
    add<obj::KnobA> (1, std::move (tune));

    add<obj::KnobA> (
        1, secondary ("drift", "Drift", 1112, 336, "Drift\nA slow analog wander in pitch. Seeded, so bounces repeat."));
    add<obj::KnobA> (1, secondary ("driftVariance", "Drift spread", 1208, 336,
                                   "Drift spread\nHow differently each voice drifts, as if each was built on a "
                                   "different day."));
}

void VoicePage::setView (int v)
{
    // showView reports false when a visibility change deleted the page. Return at once then, since
    // no member may be touched.
    if (! showView (v > 0 ? 1 : 0))
        return;
    refreshStates();
    repaint();
}

void VoicePage::refreshStates()
{
    // The Arp switch alone decides whether the Arp view's knobs and dial are lit.
    const auto arpOn = switchedOn (tree(), "arpOn");
    for (auto& entry : views[0])
    {
        if (auto* knob = dynamic_cast<obj::KnobA*> (entry.first.get()))
            knob->setSectionOn (arpOn);
        else if (auto* dial = dynamic_cast<obj::IndexDial*> (entry.first.get()); dial != nullptr && dial->lit != arpOn)
        {
            dial->lit = arpOn;
            dial->repaint();
        }
    }
    for (auto& entry : views[1])
    {
        auto* key = dynamic_cast<obj::SwitchKey*> (entry.first.get());
        // The Legato only key is found by its component name among the Voice view's controls.
        // Every other control is skipped.
        if (key == nullptr || key->getName() != "glideLegato")
            continue;
        const juce::String caption = key->isOn() ? "On: overlapping notes only" : "Off: every note glides";
        // Assigning and repainting only on a real change avoids a repaint on every refresh.
        if (key->caption != caption)
        {
            key->caption = caption;
            key->repaint();
        }
    }
}

// The switches can change while the page is hidden, so lit flags and caption are read again each
// time it shows.
void VoicePage::pageShown() { refreshStates(); }

// Advances animations only while visible, as tickControls checks, and always returns false.
bool VoicePage::tick (float elapsedMs)
{
    tickControls (elapsedMs);
    return false;
}

void VoicePage::paint (juce::Graphics& g)
{
    // The font size follows the page scale, so the captions grow with the window like the controls
    // do.
    g.setFont (type::regular (11.0f * pageScale (*this)));
    g.setColour (theme::textDim);
    const auto left = juce::Justification::centredLeft;
    // These captions belong to the page, not to a control, so paint must choose them by the
    // current view.
    if (view == 1)
    {
        g.drawText ("How notes become voices", local ({ 648, 155, 360, 14 }), left, false);
        g.drawText ("Glide measures", local ({ 856, 222, 192, 14 }), juce::Justification::centred, false);
        g.drawText ("MPE", local ({ 856, 386, 192, 14 }), juce::Justification::centred, false);
    }
    else
    {
        g.drawText ("Plays the notes you hold as a pattern", local ({ 776, 155, 240, 14 }), left, false);
    }
}

void VoicePage::resized()
{
    // The tabs stay outside the views, so they are placed on their own. placeViews places hidden
    // controls too, so a view switch needs no new layout.
    tabs.setBounds (local (tabs.bounds));
    placeViews();
}
} // namespace vesk::ui::pages
