// Page rail: station geometry, pointer handling, painting and tooltips.
#include "ui/frame/PageRail.h"

#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Theme.h"
#include "ui/editor/Type.h"
#include "ui/frame/Layout.h"

#include <cmath>

namespace vesk::ui::frame
{
PageRail::PageRail (VeskAudioProcessor& owner)
    : processor (owner)
{
    setTitle ("Pages");
    setWantsKeyboardFocus (false);
}

// Stations are 140 by 40 design pixels, at x = 24 + 156·i with 16-pixel gaps. Station 7 spans x
// 1116..1256.
juce::Rectangle<int> PageRail::stationDesignRect (int station) { return { 24 + 156 * station, 52, 140, 40 }; }

juce::Rectangle<int> PageRail::stationRect (int station) const
{
    // The scale comes from the rail's width, and the station is placed relative to the rail's
    // design origin.
    return scaledWithin (stationDesignRect (station), scaleForWidth ((float) getWidth()), layout().rail.getPosition());
}

// Returns the first station that contains the point, or −1 when none does.
int PageRail::stationAt (juce::Point<int> point) const
{
    for (int i = 0; i < pageCount; ++i)
        if (stationRect (i).contains (point))
            return i;
    return -1;
}

// Repaints only when the hovered station changes. The pointing cursor shows only over a station.
void PageRail::mouseMove (const juce::MouseEvent& event)
{
    const int station = stationAt (event.getPosition());
    if (station == hovered)
        return;
    hovered = station;
    setMouseCursor (station >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void PageRail::mouseExit (const juce::MouseEvent&)
{
    if (hovered == -1)
        return;
    hovered = -1;
    repaint();
}

// Clicks between stations are ignored, as are all clicks when no onSelect is set.
void PageRail::mouseDown (const juce::MouseEvent& event)
{
    const int station = stationAt (event.getPosition());
    if (station >= 0 && onSelect)
        onSelect (pageFromIndex (station));
}

void PageRail::paint (juce::Graphics& g)
{
    const float s = scaleForWidth ((float) getWidth());
    const auto font = vesk::ui::type::regular (13.0f * s);
    const float fontHeight = font.getHeight();
    for (int i = 0; i < pageCount; ++i)
    {
        const auto r = stationRect (i);
        // The current page is brightest, then the hovered page; all others are dim.
        const auto colour =
            i == current ? vesk::theme::textHi : i == hovered ? vesk::theme::textMid : vesk::theme::textDim;
        // The name's cap height (0.6305147 of the font height) is centred on the station; halves round away
        // from zero.
        const float cx = std::round ((float) r.getX() + (float) r.getWidth() / 2.0f);
        const float by = std::round ((float) r.getY() + (float) r.getHeight() / 2.0f + 0.6305147f * fontHeight / 2.0f);
        obj::paintKeptText (g, names[(size_t) i],
                            obj::KeptTextKey::lineAt (pageName (pageFromIndex (i)), font, colour, { (int) cx, (int) by },
                                                      juce::Justification::horizontallyCentred),
                            getLocalBounds());
        if (i == current)
        {
            // The current page's underline is 20 design pixels wide, centred on the name, 7 design
            // pixels below the baseline and at least one pixel thick.
            const float e = std::round (20.0f * s);
            g.setColour (vesk::theme::furnace);
            g.fillRect (juce::Rectangle<float> (std::round (cx - e / 2.0f), by + std::round (7.0f * s), e,
                                                std::max (std::round (2.0f * s), 1.0f)));
        }
    }
}

// For example, with hovered 3 the tooltip reads "Filter", a newline, the summary followed by ". ",
// then "Key 4.". An empty summary is left out.
juce::String PageRail::getTooltip()
{
    if (hovered < 0 || hovered >= pageCount)
        return {};
    const auto page = pageFromIndex (hovered);
    const auto summary = summaryFor (page, processor);
    return pageName (page) + "\n" + (summary.isNotEmpty() ? summary + ". " : juce::String()) + "Key " +
           juce::String (hovered + 1) + ".";
}

namespace
{
const juce::String dot = " " + juce::String::charToString (0xb7) + " ";

float valueOf (VeskAudioProcessor& processor, const juce::String& id)
{
    // An absent parameter reads as 0.
    const auto* value = processor.parameterTree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

// A switch counts as on above 0.5.
bool isOn (VeskAudioProcessor& processor, const juce::String& id) { return valueOf (processor, id) > 0.5f; }

juce::String choiceText (VeskAudioProcessor& processor, const juce::String& id)
{
    // The raw value is the choice index, rounded to the nearest integer. A parameter that is not a
    // choice, or an index outside its choices, gives empty text.
    const auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameterTree.getParameter (id));
    if (choice == nullptr)
        return {};
    const int index = (int) std::nearbyint (valueOf (processor, id));
    return juce::isPositiveAndBelow (index, choice->choices.size()) ? choice->choices[index] : juce::String();
}

juce::String property (VeskAudioProcessor& processor, const juce::Identifier& name, const juce::String& fallback)
{
    return processor.parameterTree.state.getProperty (name, fallback).toString();
}

juce::String joined (const juce::StringArray& words)
{
    return words.isEmpty() ? juce::String ("Off") : words.joinIntoString (dot);
}

juce::String voiceSummary (VeskAudioProcessor& p)
{
    // Mode 1 is Mono and mode 0 is Poly with its voice count; any other mode is Legato. Chord
    // Glide wins over Glide, which shows only above 0.0005.
    const int mode = (int) valueOf (p, "voiceMode");
    juce::String text = mode == 1   ? juce::String ("Mono")
                        : mode == 0 ? "Poly " + juce::String ((int) valueOf (p, "polyMax"))
                                    : juce::String ("Legato");
    if (isOn (p, "polyGlide"))
        text << dot << "Chord Glide";
    else if (valueOf (p, "glideTime") > 0.0005f)
        text << dot << "Glide";
    return text;
}

juce::String sourceSummary (VeskAudioProcessor& p)
{
    juce::StringArray words;
    // Only oscillators that are on are listed. Engine 1 is Analog, engine 0 is the table name with
    // every "Init " removed (an absent table gives "Saw"), and any other engine is Sample.
    for (int n = 1; n <= 3; ++n)
    {
        const juce::String osc = "osc" + juce::String (n);
        if (! isOn (p, osc + "On"))
            continue;
        const int engine = (int) valueOf (p, osc + "Engine");
        if (engine == 1)
            words.add ("Analog");
        else if (engine == 0)
        {
            // An empty name is the engine's default table, as an absent one is.
            const auto table = property (p, osc + "Table", {});
            words.add ((table.isEmpty() ? juce::String ("Init Saw") : table).replace ("Init ", ""));
        }
        else
            words.add ("Sample");
    }
    if (isOn (p, "subOn"))
        words.add ("Sub");
    if (isOn (p, "noiseOn"))
        words.add ("Noise");
    return joined (words);
}

juce::String filterSummary (VeskAudioProcessor& p)
{
    // Only the first filter that is on is summarised, so filter 2 shows only when filter 1 is off.
    const int n = isOn (p, "flt1On") ? 1 : isOn (p, "flt2On") ? 2 : 0;
    if (n == 0)
        return "Off";
    const juce::String flt = "flt" + juce::String (n);
    return choiceText (p, flt + "Model") + " " + cutoffText (valueOf (p, flt + "Cutoff"));
}

juce::String driveSummary (VeskAudioProcessor& p)
{
    if (! isOn (p, "drvOn"))
        return "Off";
    // The drive is rounded to whole decibels.
    return choiceText (p, "drvType") + " " + juce::String ((int) std::nearbyint (valueOf (p, "drvDrive"))) + " dB";
}

juce::String effectsSummary (VeskAudioProcessor& p)
{
    static const std::array<const char*, 9> onIds { "fxEqOn",  "fxCmpOn", "fxSatOn", "fxChoOn", "fxPhsOn",
                                                    "fxFlgOn", "fxDlyOn", "fxRevOn", "fxUtlOn" };
    static const std::array<const char*, 9> shortNames { "EQ",      "Comp",  "Sat",    "Chorus", "Phaser",
                                                         "Flanger", "Delay", "Reverb", "Utility" };
    juce::StringArray words;
    // Effects that are on are listed in the stored order. A malformed order falls back to the
    // default 0..8.
    for (int index : effectOrderFromText (property (p, "fxOrder", {})))
        if (isOn (p, onIds[(size_t) index]))
            words.add (shortNames[(size_t) index]);
    return joined (words);
}

juce::String outputSummary (VeskAudioProcessor& p) { return outputGainText (valueOf (p, "outGain")); }

juce::String motionSummary (VeskAudioProcessor& p)
{
    int count = 0;
    // Only routes with both a source and a destination count. A state without the MODROUTES child
    // counts 0.
    for (const auto& route : p.parameterTree.state.getChildWithName ("MODROUTES"))
        if (route.getProperty ("src", {}).toString().isNotEmpty() &&
            route.getProperty ("dst", {}).toString().isNotEmpty())
            ++count;
    if (count == 0)
        return "No routes";
    return juce::String (count) + (count == 1 ? " route" : " routes");
}

// A leading decimal integer: white space, an optional sign, digits up to the first other character; 0 without
// digits. Saturates far beyond the 0..8 it is clamped to.
int leadingInteger (const juce::String& token)
{
    // For example, " -12abc" gives −12 and "abc" gives 0.
    auto t = token.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*t))
        ++t;
    bool negative = false;
    if (*t == '+' || *t == '-')
        negative = *t++ == '-';
    long long value = 0;
    while (*t >= '0' && *t <= '9')
    {
        // The cap at 10^9 keeps the multiply from overflowing and the later cast to int in range.
        value = std::min (value * 10 + (*t++ - '0'), (long long) 1'000'000'000);
    }
    return (int) (negative ? -value : value);
}
} // namespace

// Below 1000 Hz the value is rounded to whole hertz. Below 10 kHz it shows one decimal, so 2500
// gives "2.5 kHz". Above that, %g drops trailing zeros, so 12000 gives "12 kHz" and 12500 gives
// "12.5 kHz".
juce::String cutoffText (float hz)
{
    if (hz < 1000.0f)
        return juce::String ((int) std::nearbyint (hz)) + " Hz";
    const float khz = hz / 1000.0f;
    char text[32];
    if (hz < 10000.0f)
        std::snprintf (text, sizeof (text), "%.1f", (double) khz);
    else
        std::snprintf (text, sizeof (text), "%g", (double) khz);
    return juce::String (text) + " kHz";
}

juce::String outputGainText (float db)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%.1f", (double) std::abs (db));
    const juce::String shown (text);
    // The sign goes by the text shown: a gain that rounds to zero reads "0.0", never "−0.0".
    const bool isNegative = db < 0.0f && shown != "0.0";
    return (isNegative ? juce::String::charToString (0x2212) : juce::String()) + shown + " dB";
}

// The text must split into exactly nine comma-separated tokens, or the identity order is returned.
// Each token is read with leadingInteger and clamped to 0..8. For example, "8,7,6,5,4,3,2,1,0"
// reverses the order, and "1,2" leaves it unchanged.
std::array<int, 9> effectOrderFromText (const juce::String& text)
{
    std::array<int, 9> order { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
    if (text.isEmpty())
        return order;
    juce::StringArray tokens;
    int start = 0;
    // The loop runs to the text's length so the token after the last comma is added. A trailing
    // comma therefore adds an empty token.
    for (int i = 0; i <= text.length(); ++i)
        if (i == text.length() || text[i] == ',')
        {
            tokens.add (text.substring (start, i));
            start = i + 1;
        }
    if (tokens.size() != 9)
        return order;
    for (int i = 0; i < 9; ++i)
        order[(size_t) i] = juce::jlimit (0, 8, leadingInteger (tokens[i]));
    return order;
}

juce::String summaryFor (PageId page, VeskAudioProcessor& processor)
{
    switch (page)
    {
    // The Play page has a fixed summary that reads no parameters.
    case PageId::play:
        return "Heat" + dot + "Macros";
    case PageId::voice:
        return voiceSummary (processor);
    case PageId::source:
        return sourceSummary (processor);
    case PageId::filter:
        return filterSummary (processor);
    case PageId::drive:
        return driveSummary (processor);
    case PageId::effects:
        return effectsSummary (processor);
    case PageId::output:
        return outputSummary (processor);
    case PageId::motion:
        return motionSummary (processor);
    }
    // An id outside the enumerators gets an empty summary, which getTooltip leaves out.
    return {};
}
} // namespace vesk::ui::frame
