// The Source page: its controls for three oscillators, which of them show, the dimming and the page's
// captions, sample line and status line.
#include "ui/pages/SourcePage.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Type.h"
#include "ui/frame/Chassis.h"
#include "ui/pages/PageLocal.h"
#include "ui/pages/SourceTablePicker.h"

namespace vesk::ui::pages
{
namespace
{
using Size = obj::KnobA::Size;

// Builds a parameter ID from a zero-based oscillator index, so oscId (0, "Engine") gives
// "osc1Engine" and oscId (2, "On") gives "osc3On". If the result matches no parameter, engine()
// falls back to 0 and refreshStates() treats the oscillator as off.
juce::String oscId (int osc, const char* suffix) { return "osc" + juce::String (osc + 1) + suffix; }
} // namespace

SourcePage::SourcePage (VeskAudioProcessor& owner)
    : processor (owner)
    , oscTabs ({ "Osc 1", "Osc 2", "Osc 3" }, { 648, 110, 192, 14 }, "Oscillator\nWhich oscillator the plate shows.")
    , viewTabs ({ "Sound", "Unison", "Pitch" }, { 1064, 110, 192, 14 },
                "View\nSound: the engine and its wave. Unison: the stacked copies. Pitch: tuning, FM, ring, sync and "
                "routing.")
    , wave (owner)
{
    // The wave view counts oscillators from 1, as show() does with o + 1. The show() at the end of
    // the constructor sets it again from the selected tab.
    wave.setOsc (1);
    setTitle ("Source");
    // The page lets clicks through to whatever is behind it, while its child controls still take
    // their own clicks.
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (oscTabs);
    addAndMakeVisible (viewTabs);
    // The tab index is ignored because show() reads both tab selections itself.
    oscTabs.onChange = [this] (int) { show(); };
    viewTabs.onChange = [this] (int) { show(); };
    // Every control of all three oscillators is made here and added hidden. From then on, changing
    // oscillator, view or engine only toggles visibility.
    for (int osc = 0; osc < 3; ++osc)
        build (osc);
    // build() adds every control hidden with addChildComponent, so nothing appears until this
    // first pass picks the selected oscillator's parts.
    show();
}

SourcePage::~SourcePage() = default;

juce::AudioProcessorValueTreeState& SourcePage::tree() const { return processor.parameterTree; }

// Each part is tagged with a view (0 Sound, 1 Unison, 2 Pitch) and an engine (0 Wavetable, 1
// Analog, 2 Sample, -1 any). Parts that share a rectangle differ in engine, so at most one of them
// shows. For example, Warp, Pulse width and the Sample view's Crossfade row never overlap on
// screen.
void SourcePage::build (int osc)
{
    const auto n = juce::String (osc + 1);
    const auto onTip = "Osc " + n + "\nTurns this oscillator on or off.";
    // The On switch is added once per view with the same parameter, so one copy is visible on
    // whichever view is chosen. add() gives each copy refreshStates() as its onChange.
    for (int view = 0; view < 3; ++view)
        add<obj::SwitchKey> (osc, view, -1,
                             obj::SwitchKey::Spec { oscId (osc, "On"), "Osc " + n, onTip, { 648, 146, 112, 32 }, {} });

    // The Engine selector lives on the Sound view only. Its change calls show() at once, so the
    // engine-tagged parts swap without waiting for another refresh.
    add<obj::SlideSelector> (osc, 0, -1,
                             words (oscId (osc, "Engine"), { "Wavetable", "Analog", "Sample" }, { 776, 154, 224, 16 },
                                    "Engine\nWavetable: scans one of 80 tables. Analog: one lane from sine to pulse. "
                                    "Sample: plays a file you load."))
        .onChange = [this] { show(); };

    // The picker, Load and Clear are not made from a parameter Spec, so they are built by hand and
    // pushed straight into parts.
    auto& parts = oscs[(size_t) osc].parts;
    // The picker takes the one-based oscillator number, matching its "oscNTable" state property.
    auto picker = std::make_unique<TablePicker> (processor, osc + 1, juce::Rectangle<int> { 1016, 146, 240, 32 });
    picker->setTooltip ("Table\nOne of Vesk's 80 wavetables. The arrows step through them; click the name to see "
                        "them all. Position scans its frames.");
    // Reads the stored table name now, so the picker shows the right name before it is first made
    // visible.
    picker->refresh();
    // Choosing a table changes the wave the lens draws, so the wave view is refreshed.
    picker->onChange = [this] { wave.refresh(); };
    addChildComponent (*picker);
    // The raw pointer stays valid while parts grows, because the vector moves the unique_ptr and
    // not the picker itself.
    oscs[(size_t) osc].picker = picker.get();
    // View 0 and engine 0: the picker shows only on the Sound view of a Wavetable oscillator,
    // across design x 1016 to 1256.
    parts.push_back ({ std::move (picker), { 1016, 146, 240, 32 }, 0, 0 });

    // Load and Clear sit at x 1152 to 1256 on the Sample engine only. That leaves 1016 to 1144 for
    // the sample line that paint() draws on the same row.
    auto load = std::make_unique<ActWord> ("Load", juce::Rectangle<int> { 1152, 146, 48, 32 });
    load->setTooltip ("Load\nLoad a WAV, AIFF or FLAC into this oscillator. You can also drop one on the plate.");
    load->onClick = [this] { openChooser(); };
    addChildComponent (*load);
    parts.push_back ({ std::move (load), { 1152, 146, 48, 32 }, 0, 2 });

    auto clear = std::make_unique<ActWord> ("Clear", juce::Rectangle<int> { 1204, 146, 52, 32 });
    clear->setTooltip ("Clear\nRemoves this oscillator's sample.");
    clear->onClick = [this] { clearSample(); };
    addChildComponent (*clear);
    parts.push_back ({ std::move (clear), { 1204, 146, 52, 32 }, 0, 2 });

    auto position =
        knob (osc, "WtPos", "Position", Size::hero, 0, 0, Kind::pct, "Position\nScans through the table's frames.");
    // Position is marked as a fraction from 0 to 1, labelled in percent.
    position.marks = { { 0.0, "0" }, { 0.5, "50" }, { 1.0, "100" } };
    // Position, Shape and Start share the hero slot and are told apart by engine 0, 1 and 2.
    add<obj::KnobA> (osc, 0, 0, std::move (position));
    auto shape = knob (osc, "AnaShape", "Shape", Size::hero, 0, 0, Kind::pct,
                       "Shape\nOne lane: sine, triangle, saw, pulse. Double-click for the sine.");
    shape.marks = { { 0.0, "Sine" }, { 0.333, "Tri" }, { 0.666, "Saw" }, { 1.0, "Pulse" } };
    add<obj::KnobA> (osc, 0, 1, std::move (shape));
    add<obj::KnobA> (osc, 0, 2,
                     knob (osc, "SmpStart", "Start", Size::hero, 0, 0, Kind::pct,
                           "Start\nWhere the sample begins, 0 to 100 % of its length (from the end when reversed)."));
    add<obj::KnobA> (osc, 0, 0,
                     knob (osc, "WtWarpMode", "Warp", Size::secondary, 952, 196, Kind::choice,
                           "Warp\nBends the table's frames: Bend, Sync, PWM, Formant, Mirror, Quantize or FM from its "
                           "sibling. Off leaves them as they are."));
    add<obj::KnobA> (osc, 0, 0,
                     knob (osc, "WtWarpAmt", "Warp amount", Size::secondary, 952, 336, Kind::pct,
                           "Warp amount\nHow far the warp goes."));
    add<obj::KnobA> (osc, 0, 1,
                     knob (osc, "AnaPw", "Pulse width", Size::secondary, 952, 196, Kind::pct,
                           "Pulse width\nThe pulse's duty, in the lane's pulse end."));
    add<obj::KnobA> (osc, 0, 1,
                     knob (osc, "AnaSync", "Sync", Size::secondary, 952, 336, Kind::semitones,
                           "Sync\nHard-sync pitch above the note, 0 to 48 semitones: the classic sync sweep."));
    add<obj::SlideSelector> (osc, 0, 2,
                             words (oscId (osc, "SmpLoop"), { "Off", "Loop", "X-fade" }, { 872, 244, 160, 16 },
                                    "Loop\nOff plays once; Loop repeats the loop; X-fade blends across the loop's "
                                    "seam."));
    add<obj::SwitchKey> (osc, 0, 2,
                         obj::SwitchKey::Spec { oscId (osc, "SmpReverse"),
                                                "Reverse",
                                                "Reverse\nPlays the sample backwards from its end.",
                                                { 896, 196, 112, 32 },
                                                {} });
    add<obj::KnobA> (osc, 0, 2,
                     knob (osc, "SmpXfade", "Crossfade", Size::secondary, 952, 336, Kind::pct,
                           "Crossfade\nHow much of the loop blends across its seam (X-fade loop)."));
    // Level and Pan carry engine -1, so they stay in place on the Sound view whatever engine is
    // chosen.
    add<obj::KnobA> (
        osc, 0, -1,
        knob (osc, "Level", "Level", Size::secondary, 1160, 196, Kind::pct, "Level\nThis oscillator's level."));
    add<obj::KnobA> (osc, 0, -1,
                     knob (osc, "Pan", "Pan", Size::secondary, 1160, 336, Kind::pan,
                           "Pan\nLeft to right. Double-click for the centre."));

    // Every Unison part has engine -1, so this view is the same for all three engines.
    auto voices = knob (osc, "UniCount", "Voices", Size::hero, 0, 0, Kind::count,
                        "Voices\nHow many stacked copies each note plays, 1 to 16.");
    // The Voices marks are given in voice counts, not in the 0 to 1 fractions used for Position.
    voices.marks = { { 1.0, "1" }, { 4.0, "4" }, { 8.0, "8" }, { 16.0, "16" } };
    add<obj::KnobA> (osc, 1, -1, std::move (voices));
    add<obj::SlideSelector> (osc, 1, -1,
                             words (oscId (osc, "UniStack"), { "Unison", "Octave", "Fifth" }, { 872, 200, 160, 16 },
                                    "Stack\nUnison: all copies at the note. Octave or Fifth: copies stacked an octave "
                                    "or a fifth apart."));
    add<obj::SlideSelector> (osc, 1, -1,
                             words (oscId (osc, "UniSpreadMode"), { "Stereo", "Phase", "Table", "Formant" },
                                    { 856, 340, 192, 16 },
                                    "Spread across\nWhat the copies differ in: stereo place, start phase, table "
                                    "position or formant."));
    add<obj::KnobA> (osc, 1, -1,
                     knob (osc, "UniDetune", "Detune", Size::secondary, 1112, 196, Kind::cents,
                           "Detune\nHow far the outer copies are detuned, 0 to 100 cents."));
    add<obj::KnobA> (
        osc, 1, -1,
        knob (osc, "UniSpread", "Spread", Size::secondary, 1208, 196, Kind::pct, "Spread\nHow far the copies spread."));
    add<obj::KnobA> (osc, 1, -1,
                     knob (osc, "UniBlend", "Blend", Size::secondary, 1112, 336, Kind::pct,
                           "Blend\nHow loud the outer copies are against the centre."));
    add<obj::KnobA> (osc, 1, -1,
                     knob (osc, "UniCurve", "Detune curve", Size::secondary, 1208, 336, Kind::choice,
                           "Detune curve\nHow the detune spreads across the copies: Linear, Exponential or Custom."));

    // The Pitch view's controls are also engine -1. Ring and Sync below sit in the picker's row,
    // but as view 2 they never show alongside the view-0 picker.
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Oct", "Octave", Size::secondary, 724, 196, Kind::count,
                           "Octave\n\xe2\x88\x92"
                           "4 to +4 octaves."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Semi", "Semitone", Size::secondary, 876, 196, Kind::semitones,
                           "Semitone\n\xe2\x88\x92"
                           "12 to +12."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Fine", "Fine", Size::secondary, 1028, 196, Kind::cents,
                           "Fine\n\xe2\x88\x92"
                           "100 to +100 cents."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Phase", "Phase", Size::secondary, 1180, 196, Kind::degrees,
                           "Phase\nWhere the wave starts (with Retrigger)."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "FmSource", "FM from", Size::secondary, 724, 336, Kind::choice,
                           "FM from\nWhich oscillator modulates this one's phase. Only a higher-numbered oscillator "
                           "that is on can (Osc 1 from Osc 2 or 3). Wavetable and Analog only."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "FmAmt", "FM amount", Size::secondary, 876, 336, Kind::pct,
                           "FM amount\nHow hard the FM source pushes."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Retrig", "Retrigger", Size::secondary, 1028, 336, Kind::choice,
                           "Retrigger\nFree: the wave runs on. Retrig: every note starts at Phase. Random: every note "
                           "starts somewhere new."));
    add<obj::KnobA> (osc, 2, -1,
                     knob (osc, "Route", "Route", Size::secondary, 1180, 336, Kind::choice,
                           "Route\nWhere this oscillator goes: Filter 1, Filter 2, both, or straight past the "
                           "filters."));
    add<obj::SwitchKey> (osc, 2, -1,
                         obj::SwitchKey::Spec { oscId (osc, "RingOn"),
                                                "Ring",
                                                "Ring\nMultiplies this oscillator by the one chosen in FM from, which "
                                                "must be higher-numbered and on. Does nothing while FM from is None.",
                                                { 1016, 146, 112, 32 },
                                                {} });
    add<obj::SwitchKey> (osc, 2, -1,
                         obj::SwitchKey::Spec { oscId (osc, "SyncOn"),
                                                "Sync",
                                                "Sync\nHard-syncs this oscillator to the next one's pitch: Osc 1 to "
                                                "Osc 2, Osc 2 to Osc 3, Osc 3 to Osc 1. Wavetable and Analog only.",
                                                { 1144, 146, 112, 32 },
                                                {} });
}

// The same rectangle fills both rectangle fields of the Spec. The tooltip literal is read with
// fromUTF8, so multibyte text in it survives.
obj::SlideSelector::Spec SourcePage::words (const juce::String& id, juce::StringArray list, juce::Rectangle<int> r,
                                            const char* tooltip)
{
    return { id, juce::String::fromUTF8 (tooltip), std::move (list), r, r };
}

int SourcePage::engine() const
{
    const auto* parameter = tree().getParameter (oscId (currentOsc(), "Engine"));
    // A missing parameter reads as engine 0. Otherwise the stored 0 to 1 value is converted to its
    // real value and rounded to the engine index.
    return parameter == nullptr ? 0 : juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
}

// A part is visible only when it belongs to the selected oscillator and view, and its engine is -1
// or the current one. For example, with the second oscillator's Sound view on the Sample engine,
// On, Engine, Start, Loop, Reverse, Crossfade, Level, Pan, Load and Clear show, while Position and
// the picker stay hidden.
void SourcePage::show()
{
    const auto o = currentOsc();
    const auto m = currentView();
    const auto u = engine();
    // The weak reference is checked after each setVisible, so a page deleted during the loop
    // returns before touching another member.
    const juce::WeakReference<SourcePage> self (this);
    for (int k = 0; k < 3; ++k)
    {
        for (auto& part : oscs[(size_t) k].parts)
        {
            // Parts of the other oscillators are hidden on every pass too. After any tab change,
            // only the selected oscillator's set remains visible.
            part.control->setVisible (k == o && part.view == m && (part.engine < 0 || part.engine == u));
            // Showing or hiding a control can reach code that deletes the page.
            if (self == nullptr)
                return;
        }
    }
    wave.setOsc (o + 1);
    // refreshStates() may call show() again when the engine differs from shownEngine. That inner
    // pass finds them equal, so the recursion stops after one level. Because shownEngine starts at
    // -1, the constructor's show() always runs twice.
    refreshStates();
    // The captions, sample line and status line in paint() depend on view and engine, so the whole
    // page is repainted.
    repaint();
}

void SourcePage::refreshStates()
{
    const auto* onParameter = tree().getParameter (oscId (currentOsc(), "On"));
    // A missing On parameter counts as off. Otherwise the switch is on when its converted value is
    // above 0.5.
    const auto on = onParameter != nullptr && onParameter->convertFrom0to1 (onParameter->getValue()) > 0.5f;
    // Only the current oscillator's knobs are dimmed or lit. The others catch up when their tab is
    // selected, because show() ends here.
    for (auto& part : oscs[(size_t) currentOsc()].parts)
        if (auto* k = dynamic_cast<obj::KnobA*> (part.control.get()))
            k->setSectionOn (on);

    const auto now = engine();
    // This catches an engine change that did not come through the selector's onChange, for example
    // when a switch or pageShown() calls in.
    if (now != shownEngine)
    {
        shownEngine = now;
        show();
        // The inner show() has already run refreshStates() to completion, including the revision
        // check below, so nothing more is needed here.
        return;
    }
    // A load, a clear or a restore moved the sample store: the sample and status lines follow.
    const auto revision = processor.engine.sampleStore.revision();
    if (revision != seenRevision)
    {
        seenRevision = revision;
        // Repaints only the band holding the sample line and status line, design x 1016 to 1256
        // and y 140 to 196.
        repaint (local ({ 1016, 140, 240, 56 }));
    }
}

void SourcePage::refreshWaveView() { wave.refresh(); }

void SourcePage::refreshTablePicker()
{
    // The pointer is set once per oscillator in build(), so this finds the current oscillator's
    // picker.
    if (auto* picker = oscs[(size_t) currentOsc()].picker)
        picker->refresh();
}

juce::Rectangle<int> SourcePage::local (juce::Rectangle<int> design) const { return localRect (*this, design); }

// Grows the plate by 8 to the left, top and right, and by 4 at the bottom. For example, a plate at
// 100, 100, 200 by 100 becomes 92, 92, 216 by 112, reaching right to 308 and down to 204.
juce::Rectangle<int> SourcePage::plateRect (const frame::Layout& table) const
{
    const auto& p = table.plate;
    return { p.getX() - 8, p.getY() - 8, p.getWidth() + 16, p.getHeight() + 12 };
}

void SourcePage::pageShown()
{
    // A hidden page skips its refresh. It runs again when the page is next shown.
    if (! isVisible())
        return;
    refreshWaveView();
    refreshTablePicker();
    refreshStates();
    // Repaints the top row, design x 648 to 1256 and y 140 to 180, where the On switch, picker and
    // sample line sit.
    repaint (local ({ 648, 140, 608, 40 }));
}

bool SourcePage::tick (float elapsedMs)
{
    // Animations advance only while the page is visible. The function returns false on every call.
    if (isVisible())
        for (auto* control : animated)
            control->tick (elapsedMs);
    return false;
}

void SourcePage::finishWakeNow()
{
    // Unlike tick(), this ignores visibility, so every animated control of all three oscillators
    // jumps to its end.
    for (auto* control : animated)
        control->finishNow();
}

void SourcePage::setWarm (bool isWarm)
{
    // Reaches every KnobA of all three oscillators, shown or hidden.
    for (auto* k : knobs)
        k->setWarm (isWarm);
}

void SourcePage::paint (juce::Graphics& g)
{
    const auto s = pageScale (*this);
    const auto view = currentView();
    // The Unison view draws only the captions under its two selectors. The Pitch view draws
    // nothing.
    if (view == 1)
    {
        g.setFont (type::regular (11.0f * s));
        g.setColour (theme::textDim);
        g.drawText ("Stack", local ({ 856, 222, 192, 14 }), juce::Justification::centred, false);
        g.drawText ("Spread across", local ({ 856, 362, 192, 14 }), juce::Justification::centred, false);
        return;
    }
    if (view != 0)
        return;

    const auto osc = currentOsc();
    const auto u = engine();
    if (u == 2)
    {
        const auto info = processor.engine.sampleStore.info (osc);
        // A sample counts as present when it has a positive length and is not missing. A missing
        // sample shows "Missing: " and its name, and an empty slot shows "No sample". The text is
        // right-aligned, so it ends just before Load.
        const auto present = info.length > 0 && ! info.missing;
        const auto line = present ? info.name : info.missing ? "Missing: " + info.name : juce::String ("No sample");
        g.setFont (type::regular (13.0f * s));
        g.setColour (present ? theme::textMid : theme::textDim);
        g.drawText (line, local ({ 1016, 146, 128, 32 }), juce::Justification::centredRight, true);
        g.setFont (type::regular (11.0f * s));
        g.setColour (theme::textDim);
        g.drawText ("Loop", local ({ 856, 266, 192, 14 }), juce::Justification::centred, false);
    }
    // Under the sample line (or the picker): why the last file was refused, on every engine, or the slot's
    // note (shortened, linked) on the Sample engine.
    if (u == 2 || refusedLast (osc))
    {
        const auto status = statusText (osc);
        if (status.isNotEmpty())
        {
            g.setFont (type::regular (11.0f * s));
            // A refused load is drawn in the furnace colour. Any other status is dim.
            g.setColour (refusedLast (osc) ? theme::furnace : theme::textDim);
            g.drawText (status, local ({ 1016, 178, 240, 14 }), juce::Justification::centredRight, true);
        }
    }
}

void SourcePage::resized()
{
    // The tabs keep their design rectangles in bounds, and local() maps them to page pixels.
    oscTabs.setBounds (local (oscTabs.bounds));
    viewTabs.setBounds (local (viewTabs.bounds));
    // Every part is placed, hidden ones included, so show() never needs a layout pass.
    for (auto& osc : oscs)
        for (auto& part : osc.parts)
            part.control->setBounds (local (part.rect));
}

bool SourcePage::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only a single file is accepted. Dragging two WAV files is refused as a whole.
    if (files.size() != 1)
        return false;
    // The path is not checked here, and the extension keeps its dot and is lowercased, so
    // "LOOP.WAV" gives ".wav".
    const auto extension = juce::File::createFileWithoutCheckingPath (files[0]).getFileExtension().toLowerCase();
    return extension == ".wav" || extension == ".aif" || extension == ".aiff" || extension == ".flac";
}

void SourcePage::filesDropped (const juce::StringArray& files, int, int)
{
    // juce::File expects an absolute path, so a relative drop is ignored. An accepted file goes to
    // the current oscillator, whatever engine the Sound view shows.
    if (files.size() != 1 || ! juce::File::isAbsolutePath (files[0]))
        return;
    loadSample (juce::File (files[0]));
}

SourcePage::ActWord::ActWord (juce::String word, juce::Rectangle<int> area)
    : text (std::move (word))
    , rect (area)
{
    setName (text);
}

void SourcePage::ActWord::mouseEnter (const juce::MouseEvent&)
{
    // hover only changes the word's colour in paint().
    hover = true;
    repaint();
}

void SourcePage::ActWord::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

// The action runs on release, not on press. A press dragged outside the word before release does
// nothing.
void SourcePage::ActWord::mouseUp (const juce::MouseEvent& e)
{
    // A release carries the buttons that were down, so the press gate reads it as it reads a press.
    if (! isPlainLeftPress (e.mods) || ! getLocalBounds().contains (e.getPosition()) || ! controlReady (*this))
        return;
    if (onClick)
        onClick();
}

void SourcePage::ActWord::paint (juce::Graphics& g)
{
    auto s = 1.0f;
    // Text scales with the chassis width against 1280, falling back to 1 without a chassis. A
    // 1920-wide chassis gives 1.5, so the font is 19.5.
    if (auto* chassis = dynamic_cast<juce::Component*> (frame::chassis::findChassisSource (*this)))
        s = (float) chassis->getWidth() / 1280.0f;
    g.setFont (type::regular (13.0f * s));
    g.setColour (hover ? theme::textHi : theme::textMid);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
} // namespace vesk::ui::pages
