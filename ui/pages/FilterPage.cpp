// The Filter page: building both filters' controls, the model-dependent control sets, the captions and the
// routing-dependent balance knob.
#include "ui/pages/FilterPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/ParseLoose.h"
#include "ui/editor/Type.h"
#include "ui/pages/PageLocal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk::ui::pages
{
namespace
{
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();
constexpr int glassModel = 4;

// Captures the range, the percent flag and the off value by copy, so the returned parser stays
// usable after this call; each typed string goes to parseLoose with them.
std::function<std::optional<float> (const juce::String&)> looseParser (float lo, float hi, bool percent,
                                                                       float offValue = noOffValue)
{
    return [=] (const juce::String& typed) { return obj::fmt::parseLoose (typed, lo, hi, percent, offValue); };
}

// Cutoff and Material both take this spot at the centre of the plate; Cutoff is only in the
// standard set and Material only in the resonator set, so refreshStates never shows both. The
// 144-pixel knob rect holds the 112-pixel dial inset by 16 on each side, with the value and label
// rects below it.
obj::KnobA::Spec heroSpec (const juce::String& paramId, const juce::String& label, const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = paramId;
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = obj::KnobA::Size::hero;
    spec.knobRect = { 672, 200, 144, 144 };
    spec.dialRect = { 688, 216, 112, 112 };
    spec.valueRect = { 648, 352, 192, 32 };
    spec.labelRect = { 648, 386, 192, 14 };
    spec.bigValue = true;
    spec.dragPixels = 300.0f;
    spec.markRadius = 86.0f;
    return spec;
}

// Linear search; a set holds only a handful of knobs.
bool isIn (const std::vector<obj::KnobA*>& set, const obj::KnobA* knob)
{
    return std::find (set.begin(), set.end(), knob) != set.end();
}
} // namespace

FilterPage::FilterPage (VeskAudioProcessor& owner)
    : processor (owner)
    , tabs ({ "Filter 1", "Filter 2" }, { 648, 110, 176, 14 },
            "Filter\nWhich filter the plate shows. Both run per voice, after the oscillators.")
    , glass (owner)
{
    // The page itself takes no clicks; its child controls still do.
    setTitle ("Filter");
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (tabs);
    // Switching tabs goes through showFilter, which also retargets the glass.
    tabs.onChange = [this] (int index) { showFilter (index); };

    // Choice index 0 is Serial, 1 Parallel and 2 Split; refreshStates shows the balance knob only
    // at index 2.
    routing = std::make_unique<obj::SlideSelector> (
        tree(), obj::SlideSelector::Spec { "fltRouting",
                                           "Routing\nSerial: Filter 1 feeds Filter 2. Parallel: each filters what is "
                                           "routed to it. Split: Filter 1 left, Filter 2 right.",
                                           { "Serial", "Parallel", "Split" },
                                           { 1040, 106, 216, 16 },
                                           { 1040, 106, 216, 16 } });
    addAndMakeVisible (*routing);

    obj::KnobA::Spec balanceSpec;
    balanceSpec.paramId = "fltBalance";
    balanceSpec.label = "Balance";
    balanceSpec.tooltip = "Balance\nSplit only. Filter 1 plays on the left, Filter 2 on the right; turn left and "
                          "Filter 1 also fills the right side, turn right and Filter 2 fills the left. Centre: each "
                          "reaches halfway. Double-click for the centre.";
    balanceSpec.size = obj::KnobA::Size::small;
    balanceSpec.bipolar = true;
    balanceSpec.knobRect = { 1004, 131, 54, 54 };
    balanceSpec.dialRect = { 1011, 138, 40, 40 };
    balanceSpec.valueRect = { 1064, 139, 96, 16 };
    balanceSpec.labelRect = { 1064, 157, 96, 14 };
    balanceSpec.valueJustification = juce::Justification::left;
    balanceSpec.labelJustification = juce::Justification::left;
    balanceSpec.dragPixels = 160.0f;
    balanceSpec.detents = { 0.0 };
    balanceSpec.detentRadius = 0.03;
    // Shows which filter leads and by how much. Example: -0.374 gives n = 37, shown as "Filter 1
    // 37" with "%"; any value under 0.005 either way rounds to 0 and shows "Centre" with no unit.
    balanceSpec.format = [] (float value) -> format::Shown
    {
        const auto n = juce::roundToInt (std::abs (value) * 100.0f);
        if (n == 0)
            return { "Centre", {} };
        return { (value < 0.0f ? "Filter 1 " : "Filter 2 ") + juce::String (n), "%" };
    };
    // Typed text reads as a percentage of the -1..1 range, with 0, the centre, as the off value.
    balanceSpec.parse = looseParser (-1.0f, 1.0f, true, 0.0f);
    balance = std::make_unique<obj::KnobA> (tree(), std::move (balanceSpec));
    // Added hidden; refreshStates shows it only for Split.
    addChildComponent (*balance);

    // Both watches call refreshStates when routing or a model changes from anywhere (host, undo,
    // preset), not only from this page's controls.
    if (auto* parameter = tree().getParameter ("fltRouting"))
        routingWatch = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { refreshStates(); });
    for (int f = 0; f < 2; ++f)
        if (auto* parameter = tree().getParameter (id (f, "Model")))
            modelWatch[(size_t) f] =
                std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float) { refreshStates(); });

    // Both filters must be built before refreshStates, which dereferences each filter's switch,
    // dial, selector and follows key.
    build (0);
    build (1);

    shown = 0;
    // glass.shown counts filters from 1, so it is always shown + 1; stale makes the glass
    // recompute its drawing.
    glass.shown = 1;
    glass.stale = true;
    refreshStates();
    repaint();
}

FilterPage::~FilterPage()
{
    // Destroy what calls back into the page first.
    modelWatch[1].reset();
    modelWatch[0].reset();
}

juce::AudioProcessorValueTreeState& FilterPage::tree() const { return processor.parameterTree; }

// Example: id (1, "Cutoff") gives "flt2Cutoff".
juce::String FilterPage::id (int f, const char* key) { return "flt" + juce::String (f + 1) + key; }

// From the parameter itself, not the tree's raw value: a watch's callback can run before the tree has seen the
// change.
float FilterPage::plainValue (const juce::String& parameterId) const
{
    const auto* parameter = tree().getParameter (parameterId);
    // getValue is normalised to 0..1; convertFrom0to1 maps it back to the parameter's own range,
    // such as the model index. A missing parameter reads as 0.
    return parameter == nullptr ? 0.0f : parameter->convertFrom0to1 (parameter->getValue());
}

// Rounding turns the choice's plain value into its index; a missing parameter reads as 0, the SVF.
int FilterPage::model (int f) const { return juce::roundToInt (plainValue (id (f, "Model"))); }

// f must be 0 or 1, since it indexes the array unchecked. The search compares full ids, so it only
// finds knobs built for filter f.
obj::KnobA* FilterPage::knob (int f, const char* key) const
{
    const auto wanted = id (f, key);
    for (const auto& k : filters[(size_t) f].knobs)
        if (k->spec.paramId == wanted)
            return k.get();
    return nullptr;
}

void FilterPage::add (Filter& filter, obj::KnobA::Spec spec, bool standard, bool resonator)
{
    // Every knob on this page gets the same small, dim label, whatever the spec set before.
    spec.labelHeight = 11.0f;
    spec.labelColour = theme::textDim;
    auto made = std::make_unique<obj::KnobA> (tree(), std::move (spec));
    // Added hidden; refreshStates decides which knobs show.
    addChildComponent (*made);
    if (standard)
        filter.standard.push_back (made.get());
    if (resonator)
        filter.resonator.push_back (made.get());
    // The set vectors keep raw pointers; the knobs themselves are owned by filter.knobs and do not
    // move when that vector grows, because only the unique_ptrs move. A knob can be in both sets,
    // as Mix is.
    filter.knobs.push_back (std::move (made));
}

// Lays a knob out from its centre x and top. Example: cx 1112, top 196 gives knob {1076, 196, 72,
// 72}, dial {1084, 204, 56, 56}, value {1064, 270, 96, 16} and label {1064, 288, 96, 14}. The
// default reads 0..1 as a percentage; callers override format and parse where that does not fit,
// as Drive does.
obj::KnobA::Spec FilterPage::secondary (int f, const juce::String& label, const char* key, int cx, int top,
                                        const juce::String& tooltip) const
{
    obj::KnobA::Spec spec;
    spec.paramId = id (f, key);
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = obj::KnobA::Size::secondary;
    spec.knobRect = { cx - 36, top, 72, 72 };
    spec.dialRect = { cx - 28, top + 8, 56, 56 };
    spec.valueRect = { cx - 48, top + 74, 96, 16 };
    spec.labelRect = { cx - 48, top + 92, 96, 14 };
    spec.dragPixels = 200.0f;
    spec.format = [] (float value) { return format::pct (value); };
    spec.parse = looseParser (0.0f, 1.0f, true);
    return spec;
}

void FilterPage::build (int f)
{
    auto& filter = filters[(size_t) f];
    const auto n = juce::String (f + 1);

    // Both filters' switches share one rect; only the shown filter's is visible.
    filter.on = std::make_unique<obj::SwitchKey> (
        tree(),
        obj::SwitchKey::Spec {
            id (f, "On"), "Filter " + n, "Filter " + n + "\nTurns this filter on or off.", { 648, 146, 112, 32 }, {} });
    // The switch lights or dims its filter's knobs through refreshStates.
    filter.on->onChange = [this] { refreshStates(); };
    addChildComponent (*filter.on);
    // Registered here so tick and finishWakeNow drive its animation.
    animated.push_back (filter.on.get());

    auto cutoff = heroSpec (id (f, "Cutoff"), "Cutoff",
                            "Cutoff\nWhere the filter acts, 20 Hz to 20 kHz. Drag, or drag the point in the glass. "
                            "Shift is fine.");
    // Marks are in Hz, at the decades across the 20 Hz to 20 kHz range.
    cutoff.marks = { { 20.0, "20" }, { 200.0, "200" }, { 2000.0, "2k" }, { 20000.0, "20k" } };
    cutoff.format = [] (float value) { return format::hz (value); };
    cutoff.parse = looseParser (20.0f, 20000.0f, false);
    add (filter, std::move (cutoff), true, false);

    auto material = heroSpec (id (f, "GlassMaterial"), "Material",
                              "Material\nWhat the resonator is made of: glass, then metal in the middle, then wood.");
    material.marks = { { 0.0, "Glass" }, { 0.5, "Metal" }, { 1.0, "Wood" } };
    material.format = [] (float value) -> format::Shown
    {
        // Example: 0.4 shows "Metal 40" with "%"; below 0.25 reads Glass and 0.75 or more reads
        // Wood.
        const char* word = value < 0.25f ? "Glass" : value < 0.75f ? "Metal" : "Wood";
        return { juce::String (word) + " " + juce::String (juce::roundToInt (value * 100.0f)), "%" };
    };
    // The lenient reader passes over the words of the value text ("Metal 40 %") and keeps sign and exponent.
    material.parse = [] (const juce::String& typed)
    { return obj::fmt::parseLoose (typed, 0.0f, 1.0f, true, noOffValue); };
    add (filter, std::move (material), false, true);

    obj::IndexDial::Spec dial;
    dial.paramId = id (f, "Model");
    dial.label = "Model";
    dial.tooltip = "Model\nSVF, Ladder, Comb, Formant or the Glass resonator. Click a word, or turn the dial.";
    dial.dial = { 884, 204, 56, 56 };
    // Around the dial's right side at 30° to 150° from twelve o'clock, 30° apart, 58 pixels out.
    dial.angles = { 30.0f, 60.0f, 90.0f, 120.0f, 150.0f };
    // Words are placed around the dial's centre (912, 232). Example: 90° gives sin 1 and cos 0, so
    // the rect is {978, 224, 64, 16}; 30° gives {949, 174, 64, 16}. The +8 puts the rect's left
    // edge 8 pixels beyond the point, the -8 centres its 16-pixel height on it.
    for (const auto angle : dial.angles)
    {
        const auto a = juce::degreesToRadians (angle);
        dial.wordRects.push_back ({ juce::roundToInt (912.0f + 58.0f * std::sin (a) + 8.0f),
                                    juce::roundToInt (232.0f - 58.0f * std::cos (a) - 8.0f), 64, 16 });
    }
    dial.labelRect = { 884, 266, 56, 14 };
    // One note per model, in the same order as the angles and the model choice.
    dial.notes = { "Low, band or high pass, by Morph", "Warm 24 dB ladder, drive it hot",
                   "Pitched comb, metallic echoes", "Vowels, Morph sweeps them", "A resonator ringing at the note" };
    dial.noteRect = { 856, 300, 192, 14 };
    filter.model = std::make_unique<obj::IndexDial> (tree(), std::move (dial));
    // A click on the dial refreshes at once; the model watch covers changes made elsewhere.
    filter.model->onChange = [this] { refreshStates(); };
    addChildComponent (*filter.model);

    // Pairs of knobs share positions across the two sets: Resonance and Size, Drive and Position,
    // Morph and Damping, Keytrack and Shimmer. Only Mix is in both sets and so stays put when the
    // model switches to Glass.
    add (filter,
         secondary (f, "Resonance", "Reso", 1112, 196,
                    "Resonance\nEmphasis at the cutoff. The Ladder sings "
                    "near the top."),
         true, false);
    // Drive shows one decimal in dB and parses 0 to 24 as a plain number, not a percentage.
    auto drive = secondary (f, "Drive", "Drive", 1208, 196, "Drive\nHeat into the Ladder, 0 to 24 dB.");
    drive.format = [] (float value) -> format::Shown { return { format::num (value, 1), "dB" }; };
    drive.parse = looseParser (0.0f, 24.0f, false);
    add (filter, std::move (drive), true, false);
    add (filter,
         secondary (f, "Morph", "Morph", 1112, 336,
                    "Morph\nSVF: low pass, through band pass, to high pass. Formant: sweeps the vowel."),
         true, false);
    add (filter, secondary (f, "Mix", "Mix", 1208, 336, "Mix\nBlend of the unfiltered sound and the filtered one."),
         true, true);
    add (filter,
         secondary (f, "Keytrack", "Keytrack", 952, 336, "Keytrack\nHow far the cutoff follows the note you play."),
         true, false);
    add (
        filter,
        secondary (f, "Size", "GlassSize", 1112, 196, "Size\nThe resonator's body: small rings high, large rings low."),
        false, true);
    add (filter,
         secondary (f, "Position", "GlassPos", 1208, 196, "Position\nWhere it is struck; it picks which modes ring."),
         false, true);
    add (filter,
         secondary (f, "Damping", "GlassDamp", 1112, 336, "Damping\nHow fast the ring dies; the high modes go first."),
         false, true);
    add (filter,
         secondary (f, "Shimmer", "GlassShimmer", 952, 336,
                    "Shimmer\nA slow drift in the modes that keeps the ring alive."),
         false, true);

    // The resonator's Modes sits at the lower left, where the standard set shows the Slope
    // selector instead; the value is shown as a whole number.
    obj::KnobA::Spec modes;
    modes.paramId = id (f, "GlassModes");
    modes.label = "Modes";
    modes.tooltip = "Modes\nHow many partials ring, 4 to 64. More is richer and costs more.";
    modes.size = obj::KnobA::Size::small;
    modes.knobRect = { 657, 410, 54, 54 };
    modes.dialRect = { 664, 417, 40, 40 };
    modes.valueRect = { 720, 418, 110, 16 };
    modes.labelRect = { 720, 436, 110, 14 };
    modes.valueJustification = juce::Justification::left;
    modes.labelJustification = juce::Justification::left;
    modes.dragPixels = 160.0f;
    modes.format = [] (float value) -> format::Shown { return { juce::String (juce::roundToInt (value)), {} }; };
    modes.parse = looseParser (4.0f, 64.0f, false);
    add (filter, std::move (modes), false, true);

    // The follows key is only shown for the Glass model.
    filter.follows = std::make_unique<obj::SwitchKey> (
        tree(), obj::SwitchKey::Spec { id (f, "GlassKeytrack"),
                                       "Follows note",
                                       "Follows note\nOn: the resonator is tuned to each note you play. Off: it rings "
                                       "at one fixed pitch.",
                                       { 1144, 146, 112, 32 },
                                       {} });
    addChildComponent (*filter.follows);
    animated.push_back (filter.follows.get());

    // The slope selector is only shown for the models other than Glass.
    filter.slope = std::make_unique<obj::SlideSelector> (
        tree(), obj::SlideSelector::Spec { id (f, "Slope"),
                                           "Slope\nHow steep the SVF cuts: 12 dB or 24 dB an octave.",
                                           { "12 dB", "24 dB" },
                                           { 696, 426, 112, 16 },
                                           { 696, 426, 112, 16 } });
    addChildComponent (*filter.slope);
    animated.push_back (filter.slope.get());
}

void FilterPage::showFilter (int index)
{
    // Any index above 0 shows filter 2 and any other shows filter 1, so a stray index cannot reach
    // past the array.
    shown = index > 0 ? 1 : 0;
    // Only a real switch of filter ends a drag in the glass and marks it for redrawing.
    if (glass.shown != shown + 1)
    {
        glass.cancelInteraction();
        glass.shown = shown + 1;
        glass.stale = true;
        glass.repaint();
    }
    refreshStates();
    repaint();
}

void FilterPage::refreshStates()
{
    const juce::WeakReference<FilterPage> self (this);
    // A visibility change can reach code that deletes the page.
    const auto show = [&self] (juce::Component& c, bool visible)
    {
        if (c.isVisible() != visible)
            c.setVisible (visible);
        return self != nullptr;
    };

    // The balance knob shows only for Split (routing 2). Each show call returns false if the page
    // was deleted, and the method then stops without touching members.
    if (! show (*balance, juce::roundToInt (plainValue ("fltRouting")) == 2))
        return;

    for (int i = 0; i < 2; ++i)
    {
        auto& filter = filters[(size_t) i];
        const auto m = model (i);
        // s is whether filter i is the one on screen; the hidden filter's controls are all hidden.
        const auto s = i == shown;
        const auto on = plainValue (id (i, "On")) > 0.5f;
        const auto& active = m == glassModel ? filter.resonator : filter.standard;

        // Visits every knob of the filter: a knob shows only on the shown filter and in the active
        // set. Lighting is set only for knobs in the active set, so the others keep their last
        // lighting until their set is active again.
        for (auto& k : filter.knobs)
        {
            const auto inSet = isIn (active, k.get());
            if (! show (*k, s && inSet))
                return;
            if (inSet)
                k->setSectionOn (on);
        }
        // The || chain stops at the first show that finds the page deleted.
        if (! show (*filter.slope, s && m != glassModel) || ! show (*filter.follows, s && m == glassModel) ||
            ! show (*filter.on, s) || ! show (*filter.model, s))
            return;
        // The dial lights with the filter's switch; it repaints only on a change.
        if (filter.model->lit != on)
        {
            filter.model->lit = on;
            filter.model->repaint();
        }
        // Drive only acts in the Ladder (model 1), and Morph only in SVF (0) and Formant (3), so
        // each is dimmed in the other models.
        if (auto* drive = knob (i, "Drive"))
            drive->setDimmed (m != 1);
        if (auto* morph = knob (i, "Morph"))
            morph->setDimmed (m != 0 && m != 3);
    }
    // The captions depend on the shown filter's model, so the page repaints after every refresh.
    repaint();
}

juce::Rectangle<int> FilterPage::local (juce::Rectangle<int> design) const { return localRect (*this, design); }

juce::Rectangle<int> FilterPage::plateRect (const frame::Layout& table) const
{
    const auto& p = table.plate;
    // Grows the table's plate by 8 pixels on the left, top and right and by 4 at the bottom.
    return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
}

void FilterPage::pageShown() { refreshStates(); }

bool FilterPage::tick (float elapsedMs)
{
    // Controls only animate while the page is visible; the method always returns false.
    if (isVisible())
        for (auto* control : animated)
            control->tick (elapsedMs);
    return false;
}

void FilterPage::finishWakeNow()
{
    // Ends every registered animation at once, whether or not the page is visible.
    for (auto* control : animated)
        control->finishNow();
}

void FilterPage::setWarm (bool isWarm)
{
    // Only the knobs of both filters and the balance knob take the warm state.
    for (auto& filter : filters)
        for (auto& k : filter.knobs)
            k->setWarm (isWarm);
    balance->setWarm (isWarm);
}

juce::Component* FilterPage::glassContent() { return &glass; }

std::vector<FilterPage::Caption> FilterPage::captions() const
{
    const auto m = model (shown);
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    // The first two captions are always there; for Glass the list ends with them.
    std::vector<Caption> list { { "Routing", { 960, 107, 72, 14 }, juce::Justification::centredRight },
                                { m == glassModel ? "Rings at the note, per voice" : "Per voice, after the oscillators",
                                  { 776, 155, 220, 14 },
                                  left } };
    if (m == glassModel)
        return list;
    list.push_back ({ "Slope", { 648, 427, 44, 14 }, left });
    // The extra captions name where hidden-to-one-model controls act: "Ladder only" under Drive,
    // "SVF, Formant" under Morph, "SVF only" beside the slope. Example: model 2 (Comb) gives six
    // captions: Routing, the per-voice line, Slope and all three notes.
    if (m != 1)
        list.push_back ({ "Ladder only", { 1160, 304, 96, 14 }, centred });
    if (m == 1 || m == 2)
        list.push_back ({ "SVF, Formant", { 1064, 444, 96, 14 }, centred });
    if (m != 0)
        list.push_back ({ "SVF only", { 812, 427, 60, 14 }, left });
    return list;
}

void FilterPage::paint (juce::Graphics& g)
{
    // The caption font scales with the page, so captions track its size.
    const auto font = type::regular (11.0f * pageScale (*this));
    const auto all = captions();
    // captionTexts[i] is used for the caption at position i, so each position in the list draws
    // through its own slot on every paint.
    for (size_t i = 0; i < all.size(); ++i)
        obj::paintKeptText (g, captionTexts[i],
                            obj::KeptTextKey::of (all[i].text, font, theme::textDim, local (all[i].design).toFloat(),
                                                  all[i].justification),
                            getLocalBounds());
}

void FilterPage::resized()
{
    // Each control keeps its design rect in bounds; local maps that to page pixels. Hidden
    // controls are laid out too, so they are in place when refreshStates shows them.
    tabs.setBounds (local (tabs.bounds));
    routing->setBounds (local (routing->bounds));
    balance->setBounds (local (balance->bounds));
    for (auto& filter : filters)
    {
        filter.on->setBounds (local (filter.on->bounds));
        filter.model->setBounds (local (filter.model->bounds));
        filter.slope->setBounds (local (filter.slope->bounds));
        filter.follows->setBounds (local (filter.follows->bounds));
        for (auto& k : filter.knobs)
            k->setBounds (local (k->bounds));
    }
}
} // namespace vesk::ui::pages
