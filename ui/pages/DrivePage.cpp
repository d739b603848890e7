// The Drive page: its eighteen controls, the view switch, the lighting and Bias rules and the captions.
#include "ui/pages/DrivePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/ParseLoose.h"
#include "ui/editor/Type.h"
#include "ui/pages/DriveProbe.h"
#include "ui/pages/KnobFrames.h"
#include "ui/pages/PageLocal.h"

#include <cmath>
#include <limits>

namespace vesk::ui::pages
{
namespace
{
// The off value for parsers of controls that have no off position.
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();

using Parser = std::function<std::optional<float> (const juce::String&)>;

Parser looseParser (float lo, float hi, bool percent, float offValue = noOffValue)
{
    // The bounds, the percent flag and the off value are captured by copy, so the returned parser
    // outlives this call and can sit in a spec.
    return [=] (const juce::String& typed) { return obj::fmt::parseLoose (typed, lo, hi, percent, offValue); };
}

// Only numbers take the minus sign: the tooltips also hold hyphenated words.

format::Shown decibels (float value) { return { format::num (value, 1), "dB" }; }
format::Shown percent (float value) { return format::pct (value); }

// Low Keep and Bass Mono: off below 20 Hz, where the knob's first stretch parks.
format::Shown offOrHertz (float value)
{
    // Example: 12 shows Off and 80.4 shows 80 Hz; the 20 Hz threshold matches offZone and isOff in
    // lowKeepSpec and bassMonoSpec.
    if (value < 20.0f)
        return { "Off", {} };
    return { juce::String (juce::roundToInt (value)), "Hz" };
}

std::optional<float> parseOffOrHertz (const juce::String& typed)
{
    // The range is 0 to 300 Hz, with 0 as the off value.
    auto value = obj::fmt::parseLoose (typed, 0.0f, 300.0f, false, 0.0f);
    // A typed number between 0 and 20 would land in the off stretch, so it is raised to 20; typing
    // 12 gives 20 Hz, while 0 stays off.
    if (value.has_value() && *value > 0.0f && *value < 20.0f)
        value = 20.0f;
    return value;
}

format::Shown semitones (float value)
{
    // Under 0.05 semitones counts as off, the same threshold as Knock's isOff.
    if (std::abs (value) < 0.05f)
        return { "Off", {} };
    // Whole numbers drop the decimal: 12.003 shows +12 st and 12.4 shows +12.4 st; negative values
    // carry only the sign that format::num gives them.
    const int decimals = std::abs (value - std::round (value)) <= 0.005f ? 0 : 1;
    return { (value > 0.0f ? "+" : "") + format::num (value, decimals), "st" };
}

// The sweep's duration: "ms" or "s" as typed; a bare number above 1 is milliseconds, up to 1 seconds. A value
// outside 1 ms to 1 s is refused rather than clamped, since a typed "2 s" is no slip of the hand.
std::optional<float> parseDuration (const juce::String& typed)
{
    auto text = typed.trim().toLowerCase();
    std::optional<float> factor;
    // The ms suffix is tested before s, since every text ending in ms also ends in s.
    if (text.endsWith ("ms"))
    {
        factor = 0.001f;
        text = text.dropLastCharacters (2);
    }
    else if (text.endsWith ("s"))
    {
        factor = 1.0f;
        text = text.dropLastCharacters (1);
    }
    // The bounds given to parseLoose span every finite float, so the range check below decides
    // alone what is refused.
    const auto number = obj::fmt::parseLoose (text, -std::numeric_limits<float>::max(),
                                              std::numeric_limits<float>::max(), false, noOffValue);
    if (! number.has_value())
        return std::nullopt;
    // Example: 250 with no unit is over 1, so it becomes 0.25 s; 0.5 with no unit stays 0.5 s; 2s
    // keeps factor 1, gives 2 s and is refused.
    const float seconds = *number * factor.value_or (*number > 1.0f ? 0.001f : 1.0f);
    if (! std::isfinite (seconds) || seconds < 0.001f || seconds > 1.0f)
        return std::nullopt;
    return seconds;
}

obj::KnobA::Spec freshSpec (const juce::String& id, const juce::String& label, const juce::String& tooltip)
{
    // The defaults every knob on the page starts from; callers change the size, the placement, the
    // format and the parse.
    obj::KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = obj::KnobA::Size::small;
    spec.dragPixels = 200.0f;
    spec.labelHeight = 11.0f;
    spec.labelColour = theme::textDim;
    return spec;
}

obj::KnobA::Spec heroShape (const juce::String& id, const juce::String& label, const juce::String& tooltip)
{
    auto spec = freshSpec (id, label, tooltip);
    // The hero knob of each view goes through placeHero with 148, so Drive, Knock and the
    // Clipper's Drive sit in the same place in their views.
    placeHero (spec, 148);
    return spec;
}

// A secondary knob whose frame's top-left corner is (x, y).
obj::KnobA::Spec secondaryShape (const juce::String& id, const juce::String& label, int x, int y,
                                 const juce::String& tooltip)
{
    auto spec = freshSpec (id, label, tooltip);
    spec.size = obj::KnobA::Size::secondary;
    placeSecondary (spec, x + 36, y);
    return spec;
}

obj::KnobA::Spec secondarySpec (const juce::String& id, const juce::String& label, int x, int y,
                                const juce::String& tooltip)
{
    auto spec = secondaryShape (id, label, x, y, tooltip);
    // Decay alone is a duration, shown by format::seconds and parsed by parseDuration; Curve and
    // Knee are fractions shown and typed as percent.
    if (id == "pEnvDecay")
    {
        spec.format = [] (float value) { return format::seconds (value); };
        spec.parse = parseDuration;
    }
    else
    {
        spec.format = percent;
        // Percent knobs store 0 to 1, and the parser is told that the typed number is a
        // percentage.
        spec.parse = looseParser (0.0f, 1.0f, true);
    }
    return spec;
}

obj::KnobA::Spec heroSpec()
{
    auto spec =
        heroShape ("drvDrive", "Drive",
                   "Drive\nHow hard each voice is driven, 0 to 36 dB. Drag; Shift for fine; double-click resets.");
    spec.format = decibels;
    spec.parse = looseParser (0.0f, 36.0f, false);
    // The marks run to 36, the end of the range, while the detents stop at 24.
    spec.marks = { { 0.0, "0" }, { 6.0, "6" }, { 12.0, "12" }, { 24.0, "24" }, { 36.0, "36" } };
    spec.detents = { 0.0, 6.0, 12.0, 24.0 };
    spec.detentRadius = 0.35;
    return spec;
}

obj::KnobA::Spec smallSpec()
{
    // The tooltip set here is swapped by refreshStates, which runs at the end of the constructor
    // and picks one of its two texts whenever the slider exists and its tooltip differs.
    auto spec = freshSpec ("drvBias", "Bias",
                           "Bias\nAdds asymmetry (even harmonics) to Tube, Fuzz and Even, 0 to 100 %. No effect in "
                           "Soft, Hard or Fold.");
    // Bias is placed by hand rather than by a shape helper, a small dial with its value and label
    // left-justified to its right.
    spec.knobRect = { 865, 306, 54, 54 };
    spec.dialRect = { 872, 313, 40, 40 };
    spec.valueRect = { 928, 314, 120, 16 };
    spec.labelRect = { 928, 332, 120, 14 };
    spec.valueJustification = juce::Justification::left;
    spec.labelJustification = juce::Justification::left;
    spec.dragPixels = 160.0f;
    spec.format = percent;
    spec.parse = looseParser (0.0f, 1.0f, true);
    return spec;
}

obj::KnobA::Spec lowKeepSpec()
{
    auto spec = secondaryShape (
        "drvLowKeep", "Low Keep", 1076, 148,
        "Low Keep\nKeeps the lows below this frequency clean under any drive, 20 to 300 Hz. Off at full left.");
    spec.format = offOrHertz;
    spec.parse = parseOffOrHertz;
    // The off stretch, isOff and offOrHertz all switch at 20 Hz, so the arc, the lit state and the
    // text agree.
    spec.offZone = std::make_pair (0.0, 20.0);
    spec.isOff = [] (float value) { return value < 20.0f; };
    return spec;
}

obj::KnobA::Spec toneSpec()
{
    auto spec = secondaryShape ("drvTone", "Tone", 1172, 148,
                                "Tone\nDarker to the left, brighter to the right; flat in the centre. Double-click "
                                "for flat.");
    // Tone is centred on zero, −1 to +1, typed as a percentage, with 0 as its off value and a
    // narrow detent at flat.
    spec.bipolar = true;
    spec.format = [] (float value) { return format::tone (value); };
    spec.parse = looseParser (-1.0f, 1.0f, true, 0.0f);
    spec.detents = { 0.0 };
    spec.detentRadius = 0.03;
    return spec;
}

obj::KnobA::Spec mixSpec()
{
    auto spec =
        secondaryShape ("drvMix", "Mix", 1076, 266, "Mix\nBlend of the clean voice and the driven one, 0 to 100 %.");
    spec.format = percent;
    spec.parse = looseParser (0.0f, 1.0f, true);
    return spec;
}

obj::KnobA::Spec outputSpec()
{
    auto spec = secondaryShape (
        "drvOutGain", "Output", 1172, 266,
        format::minusBeforeNumbers (
            "Output\nLevel after the drive, -24 to +12 dB. Wheel steps 0.5 dB; double-click for 0 dB."));
    spec.format = decibels;
    spec.parse = looseParser (-24.0f, 12.0f, false);
    spec.marks = { { 0.0, "0" } };
    spec.markRadius = 45.0f;
    spec.detents = { -12.0, -6.0, 0.0, 6.0, 12.0 };
    spec.detentRadius = 0.3;
    return spec;
}

obj::IndexDial::Spec typeSpec()
{
    obj::IndexDial::Spec spec;
    spec.paramId = "drvType";
    spec.label = "Type";
    spec.tooltip = "Type\nThe drive's character: Soft, Tube, Hard, Fold, Fuzz or Even. Click a word, or turn the dial.";
    // The dial is centred on (912, 216), the point the word rectangles are measured from.
    spec.dial = { 884, 188, 56, 56 };
    // At 30° to 150° from twelve o'clock, 24° apart: each word starts 8 pixels right of the point 58 pixels out
    // from the dial's centre (912, 216), centred on it.
    spec.wordRects = { { 949, 158, 60, 16 }, { 967, 174, 60, 16 }, { 977, 196, 60, 16 },
                       { 977, 220, 60, 16 }, { 967, 242, 60, 16 }, { 949, 258, 60, 16 } };
    // The six angles, words and notes share one order, the character index 0 to 5: Soft, Tube,
    // Hard, Fold, Fuzz, Even.
    spec.angles = { 30.0f, 54.0f, 78.0f, 102.0f, 126.0f, 150.0f };
    spec.labelRect = { 884, 250, 56, 14 };
    spec.tickInner = 33.0f;
    spec.tickOuter = 42.0f;
    spec.notes = { "Smooth, round saturation",   "Warm, asymmetric tube glow",  "Tight, bright hard clip",
                   "Folds the wave over itself", "Pulse fuzz, Bias sets growl", "Even-harmonic growl" };
    spec.noteRect = { 856, 282, 192, 14 };
    return spec;
}

obj::KnobA::Spec knockSpec()
{
    auto spec = heroShape (
        "pEnvAmt", "Knock",
        format::minusBeforeNumbers ("Knock\nHow far each note's pitch starts from the note, -48 to +48 semitones, and "
                                    "sweeps in. Above the note it falls like an 808's knock; below, it rises. Off "
                                    "at 0. Double-click for Off."));
    spec.bipolar = true;
    spec.format = semitones;
    spec.parse = looseParser (-48.0f, 48.0f, false, 0.0f);
    // The negative marks go through minusBeforeNumbers too, so their labels match the tooltip's
    // minus sign.
    spec.marks = { { -48.0, format::minusBeforeNumbers ("-48") },
                   { -24.0, format::minusBeforeNumbers ("-24") },
                   { 0.0, "0" },
                   { 24.0, "+24" },
                   { 48.0, "+48" } };
    spec.detents = { -24.0, -12.0, 0.0, 12.0, 24.0 };
    spec.detentRadius = 0.35;
    // Under 0.05 semitones counts as off, the same threshold that makes semitones print Off.
    spec.isOff = [] (float value) { return std::abs (value) < 0.05f; };
    return spec;
}

obj::KnobA::Spec clipDriveSpec()
{
    auto spec = heroShape ("clipDrive", "Drive",
                           "Drive\nHow hard the master is pushed into the clipper, 0 to 24 dB. Drag; Shift for fine; "
                           "double-click resets.");
    spec.format = decibels;
    spec.parse = looseParser (0.0f, 24.0f, false);
    spec.marks = { { 0.0, "0" }, { 6.0, "6" }, { 12.0, "12" }, { 18.0, "18" }, { 24.0, "24" } };
    spec.detents = { 0.0, 6.0, 12.0, 18.0 };
    spec.detentRadius = 0.35;
    return spec;
}

obj::KnobA::Spec bassMonoSpec()
{
    auto spec = secondaryShape ("bassMonoHz", "Bass Mono", 1124, 148,
                                "Bass Mono\nEverything below this frequency plays in mono on the master, 20 to 300 "
                                "Hz. Off at full left. It works with the Clipper on or off.");
    spec.format = offOrHertz;
    spec.parse = parseOffOrHertz;
    spec.offZone = std::make_pair (0.0, 20.0);
    spec.isOff = [] (float value) { return value < 20.0f; };
    return spec;
}

obj::SwitchKey::Spec keySpec (const char* id, const char* label, const char* tooltip, juce::Rectangle<int> face,
                              juce::Rectangle<int> caption = {})
{
    // The caption defaults to an empty rectangle; only the On slides key is given one.
    return { id, label, tooltip, face, caption };
}

void setLit (obj::IndexDial& dial, bool lit)
{
    // An unchanged state returns early, so refreshStates can run on every change without
    // repainting the dial.
    if (dial.lit == lit)
        return;
    dial.lit = lit;
    dial.repaint();
}

} // namespace

DrivePage::DrivePage (VeskAudioProcessor& owner)
    : processor (owner)
    , onKey (owner.parameterTree,
             keySpec ("drvOn", "Drive",
                      "Drive\nTurns the per-voice drive on or off. It sits after the filter, so each note distorts on "
                      "its own.",
                      { 648, 104, 112, 32 }))
    , drive (owner.parameterTree, heroSpec())
    , type (owner.parameterTree, typeSpec())
    , bias (owner.parameterTree, smallSpec())
    , lowKeep (owner.parameterTree, lowKeepSpec())
    , tone (owner.parameterTree, toneSpec())
    , mix (owner.parameterTree, mixSpec())
    , output (owner.parameterTree, outputSpec())
    , viewTabs ({ "Drive", "Knock", "Clipper" }, { 1064, 110, 192, 14 },
                "View\nDrive: the per-voice drive. Knock: a pitch sweep into every note. Clipper: the master clipper "
                "and Bass Mono.")
    , knock (owner.parameterTree, knockSpec())
    , decay (owner.parameterTree, secondarySpec ("pEnvDecay", "Decay", 916, 148,
                                                 "Decay\nHow long the sweep takes to land on the note, 1 ms to 1 s."))
    , curve (owner.parameterTree,
             secondarySpec ("pEnvCurve", "Curve", 916, 266,
                            "Curve\nThe sweep's shape: 0 % falls in a straight line; higher drops fast first, then "
                            "settles."))
    , slidesKey (owner.parameterTree,
                 keySpec ("pEnvLegato", "On slides",
                          "On slides\nOff: Knock sweeps only notes that start fresh. On: legato slides get the sweep "
                          "too.",
                          { 1104, 148, 112, 32 }, { 1064, 184, 192, 14 }))
    , clipKey (owner.parameterTree,
               keySpec ("clipOn", "Clipper",
                        "Clipper\nTurns the master clipper on or off. It sits after the effects and Bass Mono and "
                        "keeps peaks just under 0 dB.",
                        { 648, 104, 112, 32 }))
    , clipDrive (owner.parameterTree, clipDriveSpec())
    , knee (owner.parameterTree,
            secondarySpec ("clipSoft", "Knee", 916, 148,
                           "Knee\nHow softly the clipper rounds the peaks: 0 % is a hard corner, 100 % the softest."))
    , bassMono (owner.parameterTree, bassMonoSpec())
{
    // The page ignores clicks itself but lets its children take them.
    setName ("Drive");
    setTitle ("Drive");
    setInterceptsMouseClicks (false, true);

    // The Drive view's controls start visible, matching view 0; the Knock and Clipper controls
    // below are added hidden.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &onKey, &drive, &type, &bias, &lowKeep, &tone,
                                                                        &mix, &output, &heat })
        addAndMakeVisible (c);
    // Any key or Type change goes through refreshStates, which relights the sections and
    // recaptions Bias.
    onKey.onChange = [this] { refreshStates(); };
    type.onChange = [this] { refreshStates(); };
    addAndMakeVisible (viewTabs);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &knock, &decay, &curve, &slidesKey, &clipKey,
                                                                        &clipDrive, &knee, &bassMono })
        addChildComponent (c);
    slidesKey.onChange = [this] { refreshStates(); };
    clipKey.onChange = [this] { refreshStates(); };
    viewTabs.onChange = [this] (int v) { setView (v); };
    // Running refreshStates once here sets the lighting, the slides caption and the Bias tooltip
    // from the stored parameters before the page is shown.
    refreshStates();
}

DrivePage::~DrivePage() = default;

void DrivePage::setView (int v)
{
    // Out-of-range views are clamped, so 5 shows the Clipper and −1 shows Drive.
    view = juce::jlimit (0, 2, v);
    const juce::WeakReference<DrivePage> self (this);
    // Each control is paired with the view that shows it; onKey and clipKey share one face
    // rectangle, so only one of them is visible at a time.
    const std::initializer_list<std::pair<juce::Component*, int>> controls {
        { &onKey, 0 },     { &drive, 0 },   { &type, 0 },      { &bias, 0 },  { &lowKeep, 0 }, { &tone, 0 },
        { &mix, 0 },       { &output, 0 },  { &heat, 0 },      { &knock, 1 }, { &decay, 1 },   { &curve, 1 },
        { &slidesKey, 1 }, { &clipKey, 2 }, { &clipDrive, 2 }, { &knee, 2 },  { &bassMono, 2 }
    };
    for (const auto& [control, onView] : controls)
    {
        // A visibility change can reach code that deletes the page.
        control->setVisible (onView == view);
        if (self == nullptr)
            return;
    }
    // The heat is not sampled outside the Drive view, so the estimate is dropped and the readout
    // forced, and they are rebuilt on return.
    estimateValid = false;
    readoutChanged = true;
    refreshStates();
    repaint();
}

bool DrivePage::biasActs() const
{
    const int t = type.getIndex();
    // 50 has bits 1, 4 and 5 set, which are Tube, Fuzz and Even: index 1 gives 50 >> 1 = 25, odd,
    // so Bias acts; index 2 gives 12, even, so it does not.
    return t >= 0 && t < 6 && ((50 >> t) & 1) != 0;
}

void DrivePage::refreshStates()
{
    const bool driveOn = onKey.isOn();
    // Drive's six knobs light with the drive key, and the Type dial follows it through setLit.
    for (auto* knob : { &drive, &bias, &lowKeep, &tone, &mix, &output })
        knob->setSectionOn (driveOn);
    setLit (type, driveOn);

    const bool clipOn = clipKey.isOn();
    clipDrive.setSectionOn (clipOn);
    knee.setSectionOn (clipOn);

    const juce::String slides = slidesKey.isOn() ? "Slides too" : "Fresh notes only";
    // The caption is changed and repainted only when its text differs.
    if (slidesKey.caption != slides)
    {
        slidesKey.caption = slides;
        slidesKey.repaint();
    }

    const bool acts = biasActs();
    bias.setDimmed (! acts);
    const juce::String biasTip =
        acts ? "Bias\nAdds asymmetry (even harmonics) to Tube, Fuzz and Even, 0 to 100 %."
             : "Bias\nNo effect in Soft, Hard or Fold. Still adjustable; it acts when you pick Tube, Fuzz or Even.";
    if (bias.slider != nullptr && bias.slider->getTooltip() != biasTip)
        bias.slider->setTooltip (biasTip);

    // A change of type or key can change the readout, so the next tick repaints it; the repaint
    // below covers the Bias caption drawn at y 348.
    readoutChanged = true;
    repaint (local ({ 928, 346, 120, 18 }));
}

juce::Rectangle<int> DrivePage::local (juce::Rectangle<int> design) const { return localRect (*this, design); }

juce::Rectangle<int> DrivePage::plateRect (const frame::Layout& table) const
{
    const auto& p = table.plate;
    // The plate grows by 8 pixels on the left, top and right and by 4 below.
    return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
}

void DrivePage::paint (juce::Graphics& g)
{
    // Every font size is multiplied by the page scale, so text grows with the editor.
    const float s = pageScale (*this);
    g.setFont (type::regular (11.0f * s));
    g.setColour (theme::textDim);
    const auto left = juce::Justification::centredLeft;
    if (view == 0)
    {
        g.drawText ("Per voice, after the filter", local ({ 776, 113, 264, 14 }), left, false);
        // The caption follows biasActs, naming the current character when Bias has no effect.
        const auto caption =
            biasActs() ? juce::String ("Adds even harmonics") : "Not used by " + DriveProbe::typeName (type.getIndex());
        g.drawText (caption, local ({ 928, 348, 120, 14 }), left, false);
        // The readout is painted only in the Drive view, where stepHeat keeps its shown values
        // current.
        paintReadout (g, s);
    }
    else if (view == 1)
    {
        g.drawText ("A pitch sweep into every note", local ({ 648, 113, 392, 14 }), left, false);
    }
    else
    {
        g.drawText ("On the master, after the effects", local ({ 776, 113, 264, 14 }), left, false);
        g.drawText ("Lows in mono below this", local ({ 1064, 258, 192, 14 }), juce::Justification::centred, false);
    }
}

void DrivePage::resized()
{
    // Each control keeps its design rectangle in bounds, which local maps to page pixels; hidden
    // controls are placed too, so a view switch needs no layout.
    for (auto* knob :
         { &drive, &bias, &lowKeep, &tone, &mix, &output, &knock, &decay, &curve, &clipDrive, &knee, &bassMono })
        knob->setBounds (local (knob->bounds));
    onKey.setBounds (local (onKey.bounds));
    type.setBounds (local (type.bounds));
    heat.setBounds (local (heat.bounds));
    slidesKey.setBounds (local (slidesKey.bounds));
    clipKey.setBounds (local (clipKey.bounds));
    viewTabs.setBounds (local (viewTabs.bounds));
}
} // namespace vesk::ui::pages
