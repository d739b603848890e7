// Wavetable oscillator: the SIMD lanes of both widths against the scalar path, over unison layouts, warps, the
// sync sweep, hard sync and FM.
#include "OscTestSupport.h"
#include "engine/osc/OscLanes.h"
#include "engine/osc/Unison.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using vesk::OscLinks;
using vesk::Unison;
using vesk::WavetableOsc;
using Settings = vesk::WavetableOsc::Settings;

// One lane case: a name for the trace, and a setter that changes the settings, the links and the
// legacy flag from a shared baseline.
struct LaneCase
{
    const char* name;
    std::function<void (Settings&, OscLinks&, bool&)> set;
    const vesk::Wavetable* table = nullptr;
};
} // namespace

TEST (WavetableOsc, SimdLanesMatchTheScalarPath)
{
    const auto& morph = vesk::test::morphTable();
    // Builds a setter for a plain unison case: voice count, spread mode and spread amount.
    const auto uni = [] (int n, int mode, float spread)
    {
        return [=] (Settings& s, OscLinks&, bool&)
        {
            s.uniCount = n;
            s.uniSpreadMode = mode;
            s.uniSpread = spread;
        };
    };
    // Builds a setter for a warp case. Every warp case runs with legacy on and with the sibling
    // wired to the FM source buffer, so the FM Sibling warp has a signal to follow.
    const auto warp = [] (int mode, float amount, int n)
    {
        return [=] (Settings& s, OscLinks& links, bool& legacy)
        {
            s.uniCount = n;
            s.wtWarpMode = mode;
            s.wtWarpAmt = amount;
            legacy = true;
            links.sibling = vesk::test::fmSource().data();
        };
    };
    const std::vector<LaneCase> cases {
        { "one voice", uni (1, 0, 0.0f) },
        { "sixteen stereo", uni (16, Unison::stereoSpread, 0.8f) },
        { "seven phase spread", uni (7, Unison::phaseSpread, 0.9f) },
        { "five table spread", uni (5, Unison::tableSpread, 0.7f) },
        { "nine formant spread", uni (9, Unison::formantSpread, 1.0f) },
        { "octave stack",
          [] (Settings& s, OscLinks&, bool&)
          {
              s.uniCount = 6;
              s.uniStack = 1;
              s.uniCurve = 1;
          } },
        { "fifth stack",
          [] (Settings& s, OscLinks&, bool&)
          {
              s.uniCount = 3;
              s.uniStack = 2;
          } },
        { "eco",
          [] (Settings& s, OscLinks&, bool&)
          {
              s.uniCount = 6;
              s.eco = true;
          } },
        { "bend", warp (WavetableOsc::warpBend, 0.6f, 3) },
        { "legacy sync", warp (WavetableOsc::warpSync, 0.8f, 3) },
        { "pwm", warp (WavetableOsc::warpPwm, 0.5f, 4) },
        { "formant warp", warp (WavetableOsc::warpFormant, 0.9f, 2) },
        { "mirror", warp (WavetableOsc::warpMirror, 0.7f, 5) },
        { "quantize", warp (WavetableOsc::warpQuantize, 0.3f, 3) },
        { "fm sibling", warp (WavetableOsc::warpFmSibling, 1.0f, 4) },
        { "sync sweep",
          [] (Settings& s, OscLinks&, bool&)
          {
              s.uniCount = 4;
              s.wtWarpMode = WavetableOsc::warpSync;
              s.wtWarpAmt = 0.37f;
          } },
        { "eco sync sweep with hard sync",
          [] (Settings& s, OscLinks& links, bool&)
          {
              s.uniCount = 3;
              s.eco = true;
              s.wtWarpMode = WavetableOsc::warpSync;
              s.wtWarpAmt = 0.81f;
              links.syncIncrement = 0.0071;
          } },
        { "hard sync",
          [] (Settings& s, OscLinks& links, bool&)
          {
              s.uniCount = 8;
              // A nonzero sync increment turns on hard sync: 0.0093 restarts the voices about
              // every 107.5 samples, so restarts land inside chunks.
              links.syncIncrement = 0.0093;
          } },
        { "fm",
          [] (Settings& s, OscLinks& links, bool&)
          {
              s.uniCount = 5;
              links.fm = vesk::test::fmSource().data();
              links.fmIndex = 1.7f;
          } },
        { "everything",
          [] (Settings& s, OscLinks& links, bool&)
          {
              // Sixteen voices fill every lane of both widths, and formant spread, bend, FM and
              // hard sync all run at once.
              s.uniCount = 16;
              s.uniSpreadMode = Unison::formantSpread;
              s.uniSpread = 0.5f;
              s.wtWarpMode = WavetableOsc::warpBend;
              s.wtWarpAmt = 0.4f;
              links.fm = vesk::test::fmSource().data();
              links.fmIndex = 0.6f;
              links.syncIncrement = 0.0051;
          } },
    };

    // Both lane widths this processor runs, each against the scalar path.
    for (const auto& c : cases)
    {
        for (bool wide : { false, true })
        {
            SCOPED_TRACE (testing::Message() << c.name << (wide ? " on the widest lanes" : " on four lanes"));
            // The lane width is a process-wide switch. It is set for each pass and put back to
            // wide after the loop, so the tests that follow run on the widest lanes.
            vesk::OscLanes::allowWide (wide);
            Settings s;
            s.level = 0.9f;
            s.uniDetune = 35.0f;
            s.uniBlend = 0.6f;
            s.wtPos = 0.45f;
            s.phase = 0.1f;
            OscLinks links;
            bool legacy = false;
            // Each case starts from the same baseline settings and then applies only its own
            // changes.
            c.set (s, links, legacy);

            WavetableOsc lanes;
            lanes.table = &morph;
            // Retrigger mode 2 gives the voices seeded random phases. The copy is taken
            // afterwards, so both oscillators start from identical, non-trivial phases.
            lanes.noteOn (2, 1234);
            auto scalar = lanes;
            // Chunks of 32 and an odd one, as a voice renders them.
            const auto inc = 0.0087;
            int done = 0;
            // The lengths add up to 135. The 7-sample chunk leaves the later chunks off any
            // multiple of the lane width, which tests the tail handling.
            for (int len : { 32, 32, 7, 32, 32 })
            {
                std::vector<float> l1 ((size_t) len), r1 ((size_t) len), l2 ((size_t) len), r2 ((size_t) len);
                // The FM and sibling pointers advance by the samples already rendered, so each
                // chunk reads its own slice of the source, as the chunked helper does.
                auto piece = links;
                if (links.fm != nullptr)
                    piece.fm = links.fm + done;
                if (links.sibling != nullptr)
                    piece.sibling = links.sibling + done;
                lanes.render (l1.data(), r1.data(), len, inc, s, piece, legacy);
                // The reference path renders the same chunk, with the same settings and links, on
                // the copy.
                scalar.renderReference (l2.data(), r2.data(), len, inc, s, piece, legacy);
                EXPECT_LT (vesk::test::largestDifference (l1, l2), 1.0e-5) << "at " << done;
                EXPECT_LT (vesk::test::largestDifference (r1, r2), 1.0e-5) << "at " << done;
                // The summed peak of the reference must exceed 0.05, so a case cannot pass merely
                // because both paths are silent.
                EXPECT_GT (vesk::test::peak (l2) + vesk::test::peak (r2), 0.05);
                done += len;
            }
            // All 16 voice slots are compared, including those beyond uniCount. The phase and sync
            // phase must agree to 1.0e-9, so the paths stay in step beyond the samples checked.
            for (size_t i = 0; i < 16; ++i)
            {
                EXPECT_NEAR (lanes.phase[i], scalar.phase[i], 1.0e-9) << i;
                EXPECT_NEAR (lanes.syncPhase[i], scalar.syncPhase[i], 1.0e-9) << i;
            }
        }
    }
    vesk::OscLanes::allowWide (true);
}
