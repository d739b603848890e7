// The Output page: its fourteen controls, the view switch, the governor and soft-clip captions and the lighting.
#include "ui/pages/OutputPage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/controls/ParseLoose.h"
#include "ui/editor/Type.h"
#include "ui/pages/KnobFrames.h"
#include "ui/pages/PageLocal.h"

#include <limits>

namespace vesk::ui::pages
{
namespace
{
// NaN marks a parser with no off value; the noise Color parser passes 0 instead.
constexpr float noOffValue = std::numeric_limits<float>::quiet_NaN();

// Captures the bounds by value, so the returned parser outlives this call.
std::function<std::optional<float> (const juce::String&)> looseParser (float lo, float hi, bool percent,
                                                                       float offValue = noOffValue)
{
    return [=] (const juce::String& typed) { return obj::fmt::parseLoose (typed, lo, hi, percent, offValue); };
}

// refreshStates runs after every change and every governor poll, so an unchanged caption is
// skipped to avoid a repaint.
void setCaption (obj::SwitchKey& key, const juce::String& text)
{
    if (key.caption == text)
        return;
    key.caption = text;
    key.repaint();
}
} // namespace

// Order: the tabs and their callback first, then every control, then setView (0). That last call
// needs the controls to exist, because it refreshes their captions and lighting.
OutputPage::OutputPage (VeskAudioProcessor& owner)
    : processor (owner)
    , viewTabs ({ "Output", "Sub", "Noise" }, { 1064, 110, 192, 14 },
                "View\nOutput: level, quality and the master ceiling. Sub: the sub oscillator. Noise: the noise "
                "source.")
{
    setName ("Output");
    setTitle ("Output");
    // The page itself takes no clicks; its children still do.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (viewTabs);
    viewTabs.onChange = [this] (int v) { setView (v); };
    build();
    setView (0);
}

OutputPage::~OutputPage() = default;

juce::AudioProcessorValueTreeState& OutputPage::tree() const { return processor.parameterTree; }

obj::KnobA::Spec OutputPage::hero (const juce::String& id, const juce::String& label, const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.tooltip = tooltip;
    placeHero (spec);
    return spec;
}

obj::KnobA::Spec OutputPage::secondary (const juce::String& id, const juce::String& label, int cx, int cy,
                                        const juce::String& tooltip)
{
    obj::KnobA::Spec spec;
    spec.paramId = id;
    spec.label = label;
    spec.tooltip = tooltip;
    spec.size = obj::KnobA::Size::secondary;
    // The knob is placed 36 design pixels above the given centre: Color at (952, 232) passes y
    // 196.
    placeSecondary (spec, cx, cy - 36);
    return spec;
}

obj::SlideSelector::Spec OutputPage::words (const juce::String& id, juce::StringArray wordList,
                                            juce::Rectangle<int> area, const juce::String& tooltip)
{
    // The one area serves as both of the spec's rectangles.
    return { id, tooltip, std::move (wordList), area, area };
}

juce::String OutputPage::governorText (int level)
{
    static const char* const texts[] = { "On: full quality", "On: Ultra eased off", "On: running at Eco",
                                         "On: shedding voices" };
    // Out-of-range engine levels clamp to the ends: 5 reads "On: shedding voices" and -1 reads
    // "On: full quality".
    return texts[juce::jlimit (0, 3, level)];
}

void OutputPage::build()
{
    // View 0: the end of the chain.
    add<obj::SwitchKey> (0, obj::SwitchKey::Spec { "softClipOn",
                                                   "Soft clip",
                                                   "Soft clip\nA gentle ceiling on the master, after the effects and "
                                                   "the Clipper, so peaks round off instead of going over.",
                                                   { 1104, 200, 112, 32 },
                                                   { 1064, 236, 192, 14 } });
    add<obj::SwitchKey> (0,
                         obj::SwitchKey::Spec { "governorOn",
                                                "Auto governor",
                                                "Auto governor\nIf the computer can't keep up, Vesk eases off Ultra, "
                                                "then Eco, then voices, before the audio ever drops out.",
                                                { 1104, 290, 112, 32 },
                                                { 1064, 326, 192, 14 } });

    auto out = hero ("outGain", "Out",
                     format::minusBeforeNumbers (
                         "Out\nVesk's master output, -60 to +12 dB. The same control as Out beside the keys."));
    out.format = [] (float value) -> format::Shown { return { format::num (value, 1), "dB" }; };
    out.parse = looseParser (-60.0f, 12.0f, false);
    out.marks = { { -60.0, format::minusBeforeNumbers ("-60") },
                  { -24.0, format::minusBeforeNumbers ("-24") },
                  { -12.0, format::minusBeforeNumbers ("-12") },
                  { 0.0, "0" },
                  { 12.0, "+12" } };
    // Together with the 0.3 radius, these detents give the knob catch points at -12, -6 and 0 dB.
    out.detents = { -12.0, -6.0, 0.0 };
    out.detentRadius = 0.3;
    add<obj::KnobA> (0, std::move (out));

    obj::IndexDial::Spec quality;
    quality.paramId = "quality";
    quality.label = "Quality";
    quality.tooltip = "Quality\nEco, Standard or Ultra. Bounces always render at Ultra.";
    quality.dial = { 884, 228, 56, 56 };
    // At 45°, 90° and 135° from twelve o'clock, 58 pixels out from the dial's centre (912, 256).
    quality.wordRects = { { 961, 207, 72, 16 }, { 978, 248, 72, 16 }, { 961, 289, 72, 16 } };
    quality.angles = { 45.0f, 90.0f, 135.0f };
    quality.labelRect = { 884, 290, 56, 14 };
    quality.tickInner = 33.0f;
    quality.tickOuter = 42.0f;
    quality.notes = { "Lighter: half the unison", "The everyday setting", "The finest, for bouncing" };
    quality.noteRect = { 856, 324, 192, 14 };
    // Made directly: the dial is neither animated nor a source of refreshes.
    auto dial = std::make_unique<obj::IndexDial> (tree(), std::move (quality));
    addChildComponent (*dial);
    const auto dialBounds = dial->bounds;
    // Filed in view 0 so it shows, hides and is placed with the rest. It bypasses add, so it gets
    // no onChange hook and is not in the knob list.
    views[0].emplace_back (std::move (dial), dialBounds);

    // View 1: the sub oscillator.
    add<obj::SwitchKey> (
        1,
        obj::SwitchKey::Spec { "subOn", "Sub", "Sub\nTurns the sub oscillator on or off.", { 648, 146, 112, 32 }, {} });
    auto subLevel = hero ("subLevel", "Level", "Level\nHow loud the sub is.");
    subLevel.format = [] (float value) { return format::pct (value); };
    // Percent parsing over 0..1, the same as the noise Level knob.
    subLevel.parse = looseParser (0.0f, 1.0f, true);
    add<obj::KnobA> (1, std::move (subLevel));
    add<obj::SlideSelector> (1, words ("subWave", { "Sine", "Triangle", "Square" }, { 856, 268, 192, 16 },
                                       "Wave\nSine is the cleanest low end; Triangle and Square add buzz you hear on "
                                       "small speakers."));
    add<obj::SlideSelector> (1,
                             words ("subOct", { format::minusBeforeNumbers ("-1"), format::minusBeforeNumbers ("-2") },
                                    { 904, 360, 96, 16 }, "Octave\nOne or two octaves below the note."));

    // View 2: the noise source.
    add<obj::SwitchKey> (
        2, obj::SwitchKey::Spec {
               "noiseOn", "Noise", "Noise\nTurns the noise source on or off.", { 648, 146, 112, 32 }, {} });
    auto noiseLevel = hero ("noiseLevel", "Level", "Level\nHow loud the noise is.");
    noiseLevel.format = [] (float value) { return format::pct (value); };
    noiseLevel.parse = looseParser (0.0f, 1.0f, true);
    add<obj::KnobA> (2, std::move (noiseLevel));
    auto color = secondary ("noiseColor", "Color", 952, 232,
                            "Color\nDarker to the left, brighter to the right; white in the centre.");
    // Bipolar with a detent at 0 and an off value of 0, so the centre setting stands for white
    // noise.
    color.bipolar = true;
    color.format = [] (float value) { return format::tone (value); };
    color.parse = looseParser (-1.0f, 1.0f, true, 0.0f);
    color.detents = { 0.0 };
    color.detentRadius = 0.03;
    add<obj::KnobA> (2, std::move (color));
    add<obj::SlideSelector> (2, words ("noiseFiltType", { "Off", "LP", "HP", "BP" }, { 872, 336, 160, 16 },
                                       "Filter\nThe noise's own filter: off, low pass, high pass or band pass."));
    // refreshStates dims this knob whenever the noise filter type is Off or missing.
    auto frequency =
        secondary ("noiseFiltFreq", "Frequency", 1160, 232, "Frequency\nWhere the noise filter acts, 20 Hz to 20 kHz.");
    frequency.format = [] (float value) { return format::hz (value); };
    frequency.parse = looseParser (20.0f, 20000.0f, false);
    add<obj::KnobA> (2, std::move (frequency));
    add<obj::SwitchKey> (2, obj::SwitchKey::Spec { "noiseKeytrack",
                                                   "Keytrack",
                                                   "Keytrack\nOn: the noise filter follows the note you play.",
                                                   { 1104, 336, 112, 32 },
                                                   { 1064, 372, 192, 14 } });
}

void OutputPage::setView (int v)
{
    // When showView returns false, nothing more happens. Otherwise the captions and lighting are
    // refreshed and the page repaints its per-view text.
    if (! showView (juce::jlimit (0, 2, v)))
        return;
    refreshStates();
    repaint();
}

bool OutputPage::param (const juce::String& id) const
{
    const auto* parameter = tree().getParameter (id);
    // A missing parameter reads as off. A switch reads on at a plain value of 1.
    return parameter != nullptr && parameter->convertFrom0to1 (parameter->getValue()) > 0.5f;
}

void OutputPage::refreshStates()
{
    // Captions are chosen by parameter id. The dynamic_cast skips the Out knob and the Quality
    // dial in this list.
    for (auto& entry : views[0])
    {
        auto* key = dynamic_cast<obj::SwitchKey*> (entry.first.get());
        if (key == nullptr)
            continue;
        if (key->getSpec().paramId == "softClipOn")
            setCaption (*key, key->isOn() ? "On: peaks round off" : "Off");
        else if (key->getSpec().paramId == "governorOn")
            setCaption (*key, key->isOn() ? governorText (processor.engine.governorLevel.load()) : "Off");
    }

    const bool subOn = param ("subOn");
    const bool noiseOn = param ("noiseOn");
    // Lists 1 and 2 are the Sub and Noise views. Their knobs light from subOn and noiseOn
    // respectively.
    for (int list = 1; list < 3; ++list)
        for (auto& entry : views[(size_t) list])
            if (auto* knob = dynamic_cast<obj::KnobA*> (entry.first.get()))
                knob->setSectionOn (list == 1 ? subOn : noiseOn);

    // Index 0 is the first word in noiseFiltType's list, "Off". A missing parameter also counts as
    // off.
    const auto* filterType = tree().getParameter ("noiseFiltType");
    const bool filterOff =
        filterType == nullptr || juce::roundToInt (filterType->convertFrom0to1 (filterType->getValue())) == 0;
    for (auto* knob : knobs)
        if (knob->spec.paramId == "noiseFiltFreq")
            knob->setDimmed (filterOff);
}

void OutputPage::pageShown() { refreshStates(); }

bool OutputPage::tick (float elapsedMs)
{
    // A hidden page neither animates nor polls.
    if (! isVisible())
        return false;
    tickControls (elapsedMs);
    // The clock keeps running on the other views, so a return to the Output view polls at once.
    governorClock += elapsedMs;
    // Polls only on the Output view, once the clock passes 300 ms. At 16.7 ms per tick that is the
    // 18th tick, at 300.6 ms. A poll refreshes only when the level has changed.
    if (view == 0 && governorClock > 300.0f)
    {
        governorClock = 0.0f;
        const auto level = processor.engine.governorLevel.load();
        if (level != governorLevel)
        {
            governorLevel = level;
            refreshStates();
        }
    }
    // The page never reports that it needs further ticks.
    return false;
}

void OutputPage::paint (juce::Graphics& g)
{
    // Text sizes follow the page scale, so the captions grow with the window.
    g.setFont (type::regular (11.0f * pageScale (*this)));
    g.setColour (theme::textDim);
    const auto left = juce::Justification::centredLeft;
    const auto centred = juce::Justification::centred;
    if (view == 0)
    {
        // Design coordinates are mapped by local, in the same way the controls are placed.
        g.drawText ("The end of the chain, after the effects", local ({ 648, 155, 280, 14 }), left, false);
    }
    else if (view == 1)
    {
        g.drawText ("One octave or two below the note", local ({ 776, 155, 280, 14 }), left, false);
        g.drawText ("Wave", local ({ 856, 300, 192, 14 }), centred, false);
        g.drawText ("Octave", local ({ 856, 392, 192, 14 }), centred, false);
    }
    else
    {
        g.drawText ("Noise beside the oscillators, through its own filter", local ({ 776, 155, 280, 14 }), left, false);
        g.drawText ("Noise filter", local ({ 856, 360, 192, 14 }), centred, false);
    }
}

void OutputPage::resized()
{
    // The tabs sit outside the view lists, so they are placed here; placeViews places every view's
    // controls, shown or hidden.
    viewTabs.setBounds (local (viewTabs.bounds));
    placeViews();
}
} // namespace vesk::ui::pages
