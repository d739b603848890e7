// The Drive page's heat display: the estimate without sound, the live reading from real rendering, the off state,
// the knob's glow, the readout's texts and how often it repaints.
#include "PagesTestSupport.h"
#include "support/ProcessorHarness.h"
#include "ui/pages/DrivePage.h"
#include "ui/pages/DriveProbe.h"

#include <cmath>

// Named, so that the suite's unity build keeps these helpers apart from other files' helpers.
namespace drive_heat_tests
{
using namespace vesk::test;
using vesk::ui::DriveProbe;
using vesk::ui::obj::HeatMeter;
using vesk::ui::pages::DrivePage;

using DriveHeat = FrameTest;

const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);

// The probe's power ratio worked out in double precision, for comparison with the page's single precision.
double referenceGainDb (int type, double driveDb, double bias, double mix, double outputDb)
{
    const double k = std::pow (10.0, driveDb / 20.0), e = bias * k * 0.5011872, o = 0.45 * e;
    const double f = std::pow (10.0, outputDb / 20.0);
    const auto knee = [] (double a) { return a / std::pow (std::pow (a, 8.0) + 1.0, 0.125); };
    double in = 0.0, out = 0.0;
    for (int j = 0; j < 256; ++j)
    {
        const double x = std::sin (j * 2.0 * juce::MathConstants<double>::pi / 256.0) * 0.5011872, v = x * k;
        double y = 0.0;
        switch (type)
        {
        case 1:
            y = std::tanh (v + o) - std::tanh (o);
            break;
        case 2:
            y = knee (v);
            break;
        case 3:
            y = std::sin (v / (std::abs (v) / 12.0 + 1.0));
            break;
        case 4:
            y = knee (v + 0.8 * e) - knee (0.8 * e);
            break;
        case 5:
            y = 2.5 * std::tanh (0.1 * v) + 0.9 * bias * std::pow (std::tanh (0.5 * v), 2.0);
            break;
        default:
            y = std::tanh (v);
            break;
        }
        const double z = ((y - x) * mix + x) * f;
        in += x * x;
        out += z * z;
    }
    return 10.0 * std::log10 ((out + 1e-30) / in);
}

// The page on a prepared processor that renders blocks as a host does, with the governor held.
struct HeatRig
{
    HeatRig()
    {
        page.setBounds (0, 0, 624, 396);
        page.setVisible (true);
    }

    VeskAudioProcessor& p() { return *harness.processor; }
    void set (const char* id, float value) { harness.setParameter (id, value); }
    void render (const juce::MidiBuffer& midi = {}) { harness.render (512, midi); }

    ProcessorHarness harness { 48000.0, 512, false }; // the parameters' defaults, no start sound
    DrivePage page { *harness.processor };
};

juce::MidiBuffer note (int number, bool on)
{
    juce::MidiBuffer midi;
    midi.addEvent (
        on ? juce::MidiMessage::noteOn (1, number, (juce::uint8) 127) : juce::MidiMessage::noteOff (1, number), 0);
    return midi;
}

// Publishes one display frame with the given voices (level, drive change in dB) and the peak level.
void publishVoices (VeskAudioProcessor& p, std::initializer_list<std::pair<float, float>> voices, float peak)
{
    auto& frame = p.engine.voiceDisplay.writeFrame();
    frame.voices = {};
    size_t i = 0;
    for (const auto& [level, changeDb] : voices)
    {
        frame.voices[i].active = 1;
        frame.voices[i].level = level;
        frame.voices[i].driveChangeDb = changeDb;
        ++i;
    }
    frame.activeCount = (int) voices.size();
    p.engine.voiceDisplay.publish();
    p.engine.peakVoiceLevel.store (peak);
}

TEST (DriveProbe, MatchesTheShapersWorkedOutInDoublePrecision)
{
    struct Row
    {
        int type;
        float drive, bias, mix, output;
    };
    const Row rows[] = { { 0, 12, 0, 1, 0 }, { 0, 0, 0, 1, 0 },     { 1, 18, 0.7f, 1, 0 }, { 2, 24, 0, 0.5f, -6 },
                         { 3, 30, 0, 1, 3 }, { 4, 12, 0.5f, 1, 0 }, { 5, 20, 1, 1, 0 },    { 5, 36, 0, 0.3f, 12 } };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.type) + " " + juce::String (r.drive));
        EXPECT_NEAR (DriveProbe::estimate (r.type, r.drive, r.bias, r.mix, r.output),
                     referenceGainDb (r.type, r.drive, r.bias, r.mix, r.output), 0.01);
    }
    EXPECT_NEAR (DriveProbe::estimate (0, 12, 0, 1, 0), 7.1f, 0.05f);
    EXPECT_NEAR (DriveProbe::estimate (0, 0, 0, 1, 0), -0.5f, 0.05f);
    EXPECT_NEAR (DriveProbe::estimate (3, 24, 0, 0, 0), 0.0f, 1.0e-4f); // mix 0: the input itself
    EXPECT_LT (DriveProbe::estimate (0, 12, 0, 1, -100), -200.0f);      // output off: silence
    EXPECT_EQ (DriveProbe::typeName (2), "Hard");
    EXPECT_EQ (DriveProbe::typeName (9), "Even");
}

TEST_F (DriveHeat, WithoutNotesTheMeterShowsTheEstimate)
{
    HeatRig rig;
    rig.set ("drvOn", 1.0f);
    rig.set ("drvType", 0.0f);
    rig.set ("drvDrive", 12.0f);
    rig.page.pageShown();
    EXPECT_EQ (rig.page.heat.getMode(), HeatMeter::Mode::estimate);
    EXPECT_FLOAT_EQ (rig.page.heat.input().targetDb, -6.0f);
    EXPECT_NEAR (rig.page.heat.output().targetDb, 1.1f, 0.05f);
    const auto texts = rig.page.readoutTexts();
    EXPECT_EQ (texts[0], "+7.1");
    EXPECT_EQ (texts[1], "dB");
    EXPECT_EQ (texts[2], "Heat at " + minus + "6 dB");
    EXPECT_EQ (texts[3], "In " + minus + "6.0 dB");
    EXPECT_EQ (texts[4], "Out +1.1 dB");
    EXPECT_FLOAT_EQ (rig.page.drive.heatGlow, 0.0f);

    // Drive 0 dB loses a little, mix 0 changes nothing: both read as no heat.
    for (const auto& [id, value] : { std::pair<const char*, float> { "drvDrive", 0.0f }, { "drvMix", 0.0f } })
    {
        rig.set ("drvDrive", 12.0f);
        rig.set ("drvMix", 1.0f);
        rig.set (id, value);
        rig.page.tick (16.0f);
        EXPECT_EQ (rig.page.readoutTexts()[0], "None") << id;
        EXPECT_TRUE (rig.page.readoutTexts()[1].isEmpty());
    }
}

TEST_F (DriveHeat, WithTheDriveOffTheDisplaySaysSo)
{
    HeatRig rig;
    rig.set ("drvOn", 0.0f);
    rig.render (note (48, true));
    rig.page.pageShown();
    EXPECT_EQ (rig.page.heat.getMode(), HeatMeter::Mode::off);
    EXPECT_FLOAT_EQ (rig.page.heat.input().targetDb, -120.0f);
    EXPECT_FLOAT_EQ (rig.page.heat.output().targetDb, -120.0f);
    EXPECT_FLOAT_EQ (rig.page.drive.heatGlow, 0.0f);
    const auto texts = rig.page.readoutTexts();
    EXPECT_EQ (texts, (std::array<juce::String, 5> { "Off", "", "Heat", "Turn Drive on", "to heat notes" }));
}

TEST_F (DriveHeat, ANoteDrivenHardIsShownLiveAndFollowsTheEnginesDriveChange)
{
    HeatRig rig;
    rig.set ("drvOn", 1.0f);
    rig.set ("drvType", 0.0f);
    rig.set ("drvDrive", 24.0f);
    rig.page.pageShown();
    ASSERT_EQ (rig.page.heat.getMode(), HeatMeter::Mode::estimate);

    rig.render (note (45, true));
    for (int b = 0; b < 8; ++b)
        rig.render();
    rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.heat.getMode(), HeatMeter::Mode::live);

    // The page reads what the engine published: the loudest voice's drive change over the peak voice level.
    const auto& record = rig.p().engine.voiceDisplay.read();
    ASSERT_EQ (record.activeCount, 1);
    const auto changeDb = record.voices[0].driveChangeDb;
    const auto peakDb = 20.0f * std::log10 (rig.p().engine.peakVoiceLevel.load());
    EXPECT_GT (changeDb, 3.0f); // 24 dB into Soft: the drive adds heat
    EXPECT_NEAR (rig.page.shownGain, changeDb, 1.0e-4f);
    EXPECT_NEAR (rig.page.heat.input().targetDb, peakDb, 1.0e-4f);
    EXPECT_NEAR (rig.page.heat.output().targetDb, peakDb + changeDb, 1.0e-4f);
    auto texts = rig.page.readoutTexts();
    EXPECT_EQ (texts[0], "+" + vesk::ui::format::num (changeDb, 1));
    EXPECT_EQ (texts[2], "Heat added");
    EXPECT_TRUE (texts[3].startsWith ("In " + minus) || texts[3].startsWith ("In +")) << texts[3];
    EXPECT_NEAR (rig.page.drive.heatGlow,
                 juce::jlimit (0.0f, 1.0f, std::round (20.0f * std::min (1.0f, changeDb / 18.0f)) / 20.0f), 1e-6f);

    // Less drive: the engine publishes a smaller change and the display follows it.
    rig.set ("drvDrive", 3.0f);
    for (int b = 0; b < 8; ++b)
        rig.render();
    rig.page.tick (200.0f);
    const auto lowerDb = rig.p().engine.voiceDisplay.read().voices[0].driveChangeDb;
    EXPECT_LT (lowerDb, changeDb - 3.0f);
    EXPECT_NEAR (rig.page.shownGain, lowerDb, 1.0e-4f);

    // Released and silent: back to the estimate on the next tick.
    rig.render (note (45, false));
    for (int b = 0; b < 400 && rig.p().engine.voiceDisplay.read().activeCount > 0; ++b)
        rig.render();
    ASSERT_EQ (rig.p().engine.voiceDisplay.read().activeCount, 0);
    rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.heat.getMode(), HeatMeter::Mode::estimate);
    EXPECT_TRUE (rig.page.readoutTexts()[2].startsWith ("Heat at"));
}

TEST_F (DriveHeat, TheLoudestVoiceGivesTheGlow)
{
    HeatRig rig;
    rig.set ("drvOn", 1.0f);
    struct Row
    {
        float changeDb, glow;
    };
    for (const auto& [changeDb, glow] : { Row { 9.0f, 0.5f }, Row { 18.0f, 1.0f }, Row { 30.0f, 1.0f },
                                          Row { -4.0f, 0.0f }, Row { 0.9f, 0.05f }, Row { 0.4f, 0.0f } })
    {
        SCOPED_TRACE (changeDb);
        // A quieter voice with another change comes first: the loudest one counts.
        publishVoices (rig.p(), { { 0.2f, 2.0f }, { 0.5f, changeDb }, { 0.5f, 40.0f } }, 0.5f);
        rig.page.tick (16.0f);
        EXPECT_FLOAT_EQ (rig.page.drive.heatGlow, glow);
        EXPECT_FLOAT_EQ (rig.page.heat.output().targetDb, 20.0f * std::log10 (0.5f) + changeDb);
    }
}

TEST_F (DriveHeat, TheReadoutRepaintsOnAModeChangeAtOnceAndOtherwiseAtMostEvery120Ms)
{
    HeatRig rig;
    rig.set ("drvOn", 1.0f);
    rig.page.pageShown();
    publishVoices (rig.p(), { { 0.5f, 6.0f } }, 0.5f);
    rig.page.tick (16.0f); // estimate to live: at once
    EXPECT_EQ (rig.page.shownMode, 2);
    EXPECT_FLOAT_EQ (rig.page.shownGain, 6.0f);

    struct Step
    {
        float changeDb, dtMs, shown;
    };
    const Step steps[] = {
        { 6.04f, 200.0f, 6.0f }, // the clock ran, but the gain moved less than 0.05 dB: kept
        { 7.0f, 1.0f, 7.0f },    // moved, and more than 120 ms since the last repaint: shown, the clock restarts
        { 8.0f, 16.0f, 7.0f },   { 8.0f, 100.0f, 7.0f }, // 116 ms
        { 8.0f, 4.0f, 8.0f },                            // 120 ms reached
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.changeDb) + " after " + juce::String (s.dtMs));
        publishVoices (rig.p(), { { 0.5f, s.changeDb } }, 0.5f);
        rig.page.tick (s.dtMs);
        EXPECT_FLOAT_EQ (rig.page.shownGain, s.shown);
    }

    // A setting change repaints at once (the estimate's key changed), and so does the return to the estimate.
    publishVoices (rig.p(), {}, 0.0f);
    rig.page.tick (1.0f);
    EXPECT_EQ (rig.page.shownMode, 1);
    rig.set ("drvOutGain", -3.0f);
    rig.page.tick (1.0f);
    EXPECT_NEAR (rig.page.shownGain, DriveProbe::estimate (0, 12, 0, 1, -3), 1e-5f);
}

TEST_F (DriveHeat, OtherViewsAndAHiddenPageDoNoEstimateWork)
{
    HeatRig rig;
    rig.set ("drvOn", 1.0f);
    rig.page.pageShown();
    const auto runs = rig.page.estimateRuns;
    rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.estimateRuns, runs); // nothing changed

    rig.page.setView (1);
    rig.set ("drvDrive", 20.0f);
    rig.set ("drvBias", 0.4f);
    for (int i = 0; i < 5; ++i)
        rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.estimateRuns, runs);
    rig.page.setView (0);
    rig.page.tick (16.0f);
    rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.estimateRuns, runs + 1); // once on return

    rig.page.setVisible (false);
    rig.set ("drvDrive", 6.0f);
    rig.page.tick (16.0f);
    EXPECT_EQ (rig.page.estimateRuns, runs + 1);
}
} // namespace drive_heat_tests
