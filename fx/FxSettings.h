// The plain per-block record of every effect and master-section setting the rack reads.
#pragma once

#include <array>

namespace vesk
{
/** Filled by the engine once per block from the parameters and handed to every chunk of that block.
    Effects read their own fields; nothing keeps a pointer to it between chunks. */
struct FxSettings
{
    std::array<int, 9> order{ 0, 1, 2, 3, 4, 5, 6, 7, 8 }; // effect kind at each rack position
    std::array<bool, 9> enabled{};                         // by kind: EQ, Cmp, Sat, Cho, Phs, Flg, Dly, Rev, Utl
    bool softClip = true;
    bool modern = false; // not the "engineLegacy" state: selects the anti-aliased soft clip
    double bpm = 120.0;
    float revSize = 0.5f, revDecay = 2.2f, revDamp = 0.4f, revPreDelay = 12.0f, revShimmer = 0.0f;
    int revShimmerInt = 0;
    float revWidth = 1.0f, revMix = 0.25f;
    float dlyTimeL = 350.0f, dlyTimeR = 500.0f;
    bool dlySync = false;
    int dlyDivL = 8, dlyDivR = 6;
    float dlyFeedback = 0.45f, dlyPingPong = 0.0f, dlyWow = 0.15f, dlyDiffuse = 0.0f, dlyHp = 120.0f, dlyLp = 9000.0f,
          dlyMix = 0.25f;
    int cmpMode = 0;
    float cmpThreshold = -18.0f, cmpRatio = 3.0f, cmpAttack = 12.0f, cmpRelease = 140.0f, cmpUpAmt = 0.5f,
          cmpDownAmt = 0.5f, cmpMix = 1.0f;
    float eqLowGain = 0.0f, eqMidGain = 0.0f, eqMidFreq = 900.0f, eqHighGain = 0.0f, eqTilt = 0.0f;
    int satType = 0;
    float satDrive = 6.0f, satTone = 0.0f, satMix = 1.0f;
    bool satMixLegacy = false;
    float choRate = 0.4f, choDepth = 0.5f;
    int choVoices = 3;
    float choMix = 0.5f;
    float phsRate = 0.3f, phsDepth = 0.7f;
    int phsStages = 6;
    float phsFeedback = 0.3f, phsMix = 0.5f;
    float flgRate = 0.25f, flgDepth = 0.6f, flgFeedback = 0.5f, flgMix = 0.5f;
    float utlWidth = 1.0f, utlPan = 0.0f, utlGain = 0.0f;
    bool utlDc = true;
    bool engine10Legacy = false;
    float bassMonoHz = 0.0f;
    bool clipOn = false;
    float clipDrive = 0.0f, clipSoft = 0.3f;
    int quality = 1; // 0 Eco, 1 Standard, 2 Ultra
};

/** Effect kinds as `FxSettings::order` and `FxSettings::enabled` number them. */
enum class FxKind
{
    eq = 0,
    compressor = 1,
    saturation = 2,
    chorus = 3,
    phaser = 4,
    flanger = 5,
    delay = 6,
    reverb = 7,
    utility = 8
};
} // namespace vesk
