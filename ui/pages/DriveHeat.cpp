// The Drive page's heat display: the estimate without sound, the live reading of the engine's voices, the Drive
// knob's glow and the readout beside the meter.
#include "processor/VeskAudioProcessor.h"
#include "ui/editor/Type.h"
#include "ui/pages/DrivePage.h"
#include "ui/pages/DriveProbe.h"
#include "ui/pages/PageLocal.h"

#include <cmath>
#include <cstring>

namespace vesk::ui::pages
{
namespace
{
// A parameter's raw value in its own units, or the fallback when the tree lacks it.
float rawValue (juce::AudioProcessorValueTreeState& tree, const char* id, float fallback)
{
    // getRawParameterValue returns the parameter's atomic, so a relaxed load reads it without a
    // lock; an unknown id yields the fallback instead of a null dereference.
    const auto* value = tree.getRawParameterValue (id);
    return value != nullptr ? value->load (std::memory_order_relaxed) : fallback;
}

// The readout's level: "−∞" at the floor, no sign at zero.
juce::String levelText (float db)
{
    // Anything at or below −99 dB counts as the floor, so the −120 dB that stepHeat uses for
    // silence reads as minus infinity.
    if (db <= -99.0f)
        return format::minusSign() + juce::String::charToString ((juce::juce_wchar) 0x221e);
    // The magnitude is formatted first, so a value that rounds to zero, such as −0.04, shows as
    // 0.0 with no sign.
    const auto m = format::num (std::abs (db), 1);
    if (m == "0.0")
        return m;
    return (db > 0.0f ? "+" : format::minusSign()) + m;
}
} // namespace

// Forcing a fresh estimate and a readout repaint, then a zero-length tick, brings the heat display
// up to date as soon as the page appears.
void DrivePage::pageShown()
{
    estimateValid = false;
    readoutChanged = true;
    tick (0.0f);
}

bool DrivePage::tick (float elapsedMs)
{
    // A hidden page does no work.
    if (! isVisible())
        return false;
    // Only the Drive view shows the meter and readout, so the heat is sampled only there; the keys
    // and the meter still animate in every view.
    if (view == 0)
        stepHeat (elapsedMs);
    for (obj::Animated* control : std::initializer_list<obj::Animated*> { &onKey, &heat, &slidesKey, &clipKey })
        control->tick (elapsedMs);
    return false;
}

void DrivePage::stepHeat (float elapsedMs)
{
    auto& tree = processor.parameterTree;
    const bool driveOn = rawValue (tree, "drvOn", 0.0f) > 0.5f;
    // The character is rounded and clamped to 0–5, so a raw 2.6 becomes 3 before it joins the key.
    const auto character = (float) juce::jlimit (0, 5, juce::roundToInt (rawValue (tree, "drvType", 0.0f)));
    // The order matters: these five values go to DriveProbe::estimate by position, and the memcmp
    // below compares them by position.
    const std::array<float, 5> key { character, rawValue (tree, "drvDrive", 12.0f), rawValue (tree, "drvBias", 0.0f),
                                     rawValue (tree, "drvMix", 1.0f), rawValue (tree, "drvOutGain", 0.0f) };

    const auto& record = processor.engine.voiceDisplay.read();
    int active = 0;
    float loudest = -1.0f, voiceGainDb = 0.0f;
    // The live gain is the loudest active voice's; with no active voice, active stays 0 and the
    // live branch is skipped.
    for (const auto& voice : record.voices)
    {
        if (voice.active == 0)
            continue;
        ++active;
        if (voice.level > loudest)
        {
            loudest = voice.level;
            voiceGainDb = voice.driveChangeDb;
        }
    }
    const float peak = processor.engine.peakVoiceLevel.load (std::memory_order_relaxed);
    // A linear peak of 0.5 gives about −6.0 dB; zero, or anything that would fall below −120 dB,
    // is held at −120.
    const float peakDb = peak > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (peak)) : -120.0f;

    // Compared bit for bit: any change of a setting, however small, is a new estimate.
    if (! estimateValid || std::memcmp (key.data(), estimateKey.data(), sizeof (float) * key.size()) != 0)
    {
        estimateKey = key;
        estimateValid = true;
        ++estimateRuns;
        // The estimate always assumes a −6 dB input, so its output is −6 plus the probe's gain.
        estimateIn = -6.0f;
        estimateGain = DriveProbe::estimate ((int) key[0], key[1], key[2], key[3], key[4]);
        readoutChanged = true;
    }

    int mode = 0;
    float in = -120.0f, out = -120.0f, gain = 0.0f, glow = 0.0f;
    // Mode 2 reads live voices, mode 1 shows the estimate while Drive is on but no voice plays,
    // and mode 0 keeps −120 dB and zero gain.
    if (driveOn && active > 0)
    {
        mode = 2;
        in = peakDb;
        out = peakDb + voiceGainDb;
        gain = voiceGainDb;
        // Example: 9 dB of drive gain gives 20 × 0.5 = 10, which becomes a glow of 0.5; any cut
        // gives no glow.
        glow = voiceGainDb < 0.0f ? 0.0f : 20.0f * std::min (1.0f, voiceGainDb / 18.0f);
    }
    else if (driveOn)
    {
        mode = 1;
        in = estimateIn;
        gain = estimateGain;
        out = in + gain;
    }
    heat.setTargets ((obj::HeatMeter::Mode) mode, in, out);

    // Steps of 0.05, full at 18 dB of drive gain.
    drive.setHeatGlow (juce::jlimit (0.0f, 1.0f, std::round (glow) / 20.0f));

    // The clock keeps running between repaints, so small movements repaint at most every 120 ms,
    // while a mode change or a forced refresh repaints at once.
    readoutClock += elapsedMs;
    const auto moved = [] (float a, float b) { return std::abs (a - b) >= 0.05f; };
    if (mode != shownMode || readoutChanged ||
        (readoutClock >= 120.0f && (moved (gain, shownGain) || moved (in, shownIn) || moved (out, shownOut))))
    {
        shownMode = mode;
        shownGain = gain;
        shownIn = in;
        shownOut = out;
        readoutChanged = false;
        readoutClock = 0.0f;
        // Only the readout's area, covering its four rows, is repainted.
        repaint (local ({ 1176, 406, 80, 66 }));
    }
}

void DrivePage::finishWakeNow()
{
    // Each animated control jumps to its end state, then a zero-length tick refreshes the heat
    // targets.
    for (obj::Animated* control : std::initializer_list<obj::Animated*> { &onKey, &heat, &slidesKey, &clipKey })
        control->finishNow();
    tick (0.0f);
}

void DrivePage::setWarm (bool isWarm)
{
    // Only these twelve knobs take the warm state; the keys, the Type dial and the meter are not
    // told.
    for (auto* knob :
         { &drive, &bias, &lowKeep, &tone, &mix, &output, &knock, &decay, &curve, &clipDrive, &knee, &bassMono })
        knob->setWarm (isWarm);
}

std::array<juce::String, 5> DrivePage::readoutTexts() const
{
    if (shownMode == 0)
        return { "Off", {}, "Heat", "Turn Drive on", "to heat notes" };
    std::array<juce::String, 5> texts;
    // Gains under 0.05 dB, cuts included, read as None rather than as a signed number.
    if (shownGain >= 0.05f)
    {
        texts[0] = "+" + format::num (shownGain, 1);
        texts[1] = "dB";
    }
    else
    {
        texts[0] = "None";
    }
    // In estimate mode the row names the assumed input level, shown without decimals as −6 dB.
    texts[2] = shownMode == 2 ? juce::String ("Heat added")
                              : "Heat at " + format::minusSign() + format::num (-estimateIn, 0) + " dB";
    texts[3] = "In " + levelText (shownIn) + " dB";
    texts[4] = "Out " + levelText (shownOut) + " dB";
    return texts;
}

void DrivePage::paintReadout (juce::Graphics& g, float s)
{
    // Row 0 holds the value and its unit; rows 1 to 3 take texts 2 to 4.
    const auto texts = readoutTexts();
    const auto row = [this] (int i) {
        return local ({ readoutRows[i][0], readoutRows[i][1], readoutRows[i][2], readoutRows[i][3] });
    };
    type::drawValueUnit (g, texts[0], texts[1], row (0).toFloat(), juce::Justification::left,
                         shownMode == 0 ? theme::textMid : theme::textHi, theme::textDim, 13.0f * s, 11.0f * s);
    g.setFont (type::regular (11.0f * s));
    g.setColour (theme::textDim);
    for (int i = 1; i < 4; ++i)
        g.drawText (texts[(size_t) i + 1], row (i), juce::Justification::centredLeft, false);
}

} // namespace vesk::ui::pages
