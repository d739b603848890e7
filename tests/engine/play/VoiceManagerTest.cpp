// Voice allocation and stealing, the polyphony limit, glide set-up, and the Mono and Legato modes.
#include "VoiceManagerRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using vesk::Envelope;
using vesk::VoiceManager;
using vesk::test::VoiceManagerRig;

// Held notes 40, 41, ... on voices 0, 1, ..., the amp level of voice i set to 0.9 − 0.05 i so that the
// newest note is the quietest.
void holdNotes (VoiceManagerRig& r, int count)
{
    for (int i = 0; i < count; ++i)
        r.noteOn (40 + i);
    for (int i = 0; i < count; ++i)
    {
        ASSERT_EQ (r.voice (i).note, 40 + i);
        r.voice (i).env[0].value = 0.9f - 0.05f * (float) i;
    }
}

void enterRelease (VoiceManagerRig& r, int index, float level)
{
    r.voice (index).env[0].value = level;
    r.voice (index).release();
}
} // namespace

TEST (VoiceManager, StealsTheQuietestReleasingVoiceWithAFiveMillisecondFade)
{
    VoiceManagerRig r;
    r.globals.polyMax = 16;
    holdNotes (r, 16);
    enterRelease (r, 3, 0.5f);
    enterRelease (r, 9, 0.2f);
    r.vm.releaseStamp[9] = 77;

    r.noteOn (70);
    auto& victim = r.voice (9);
    EXPECT_TRUE (victim.stealFading);
    EXPECT_EQ (victim.fadeGain, 1.0f);
    EXPECT_FLOAT_EQ (victim.fadeStep, 1.0f / 240.0f);
    EXPECT_EQ (r.vm.releaseStamp[9], 0u);
    EXPECT_EQ (r.voice (16).note, 70); // the note takes a free voice while the victim fades
    EXPECT_FALSE (r.voice (3).stealFading);

    // The fade takes 240 samples and ends on the chunk that crosses zero.
    r.advance (224);
    EXPECT_TRUE (victim.isActive());
    r.advance (32);
    EXPECT_FALSE (victim.isActive());
    EXPECT_EQ (r.liveCount(), 16);
}

TEST (VoiceManager, WithOnlyHeldNotesTheNewestIsNeverTheVictim)
{
    VoiceManagerRig r;
    r.globals.polyMax = 16;
    holdNotes (r, 16); // voice 15 is newest and quietest, voice 14 next quietest
    r.noteOn (70);
    EXPECT_TRUE (r.voice (14).stealFading);
    EXPECT_FALSE (r.voice (15).stealFading);
    EXPECT_EQ (r.voice (16).note, 70);
}

TEST (VoiceManager, TwoVoicesLimitFadesTheOlderHeldNote)
{
    VoiceManagerRig r;
    r.globals.polyMax = 2;
    r.noteOn (60);
    r.advance (64);
    r.noteOn (64);
    r.advance (64);
    r.noteOn (67);
    EXPECT_TRUE (r.voice (0).stealFading);
    EXPECT_EQ (r.voice (2).note, 67);
    EXPECT_EQ (r.liveCount(), 2);

    // A fading voice does not count: the next note steals again among the live ones.
    r.noteOn (72);
    EXPECT_TRUE (r.voice (1).stealFading);
    EXPECT_EQ (r.voice (3).note, 72);
    EXPECT_EQ (r.liveCount(), 2);
    EXPECT_EQ (r.activeCount(), 4);
    r.advance (256);
    EXPECT_EQ (r.activeCount(), 2);
}

TEST (VoiceManager, WithEveryVoiceLiveTheVictimIsCutAndReused)
{
    VoiceManagerRig r;
    r.globals.polyMax = 64;
    holdNotes (r, 64);
    for (int i = 0; i < 64; ++i)
        r.voice (i).env[0].value = 0.5f + 0.001f * (float) ((i * 37) % 64);
    r.voice (63).env[0].value = 0.01f; // the newest, never taken
    r.voice (20).env[0].value = 0.1f;  // quietest of the rest
    r.noteOn (30);
    EXPECT_EQ (r.voice (20).note, 30);
    EXPECT_FALSE (r.voice (20).stealFading);
    EXPECT_EQ (r.voice (20).env[0].stage, Envelope::Stage::attack); // restarted from a cut, not faded
    EXPECT_EQ (r.activeCount(), 64);
}

TEST (VoiceManager, LegacyStealingStaysWithinTheFirstVoices)
{
    VoiceManagerRig r;
    r.globals.fadeSteal = false;
    r.globals.polyMax = 8;
    holdNotes (r, 8);
    r.noteOn (70); // voices 8..63 are idle, yet only voices 0..7 take part
    EXPECT_EQ (r.voice (6).note, 70);
    EXPECT_FALSE (r.voice (6).stealFading);
    for (int i = 8; i < 64; ++i)
        EXPECT_FALSE (r.voice (i).isActive()) << i;

    // A releasing voice goes first, however loud.
    enterRelease (r, 2, 0.85f);
    r.noteOn (71);
    EXPECT_EQ (r.voice (2).note, 71);
    EXPECT_EQ (r.activeCount(), 8);
}

TEST (VoiceManager, OneVoiceLimitNeverSoundsTwoNotes)
{
    for (const bool fadeSteal : { true, false })
    {
        SCOPED_TRACE (fadeSteal);
        VoiceManagerRig r;
        r.globals.fadeSteal = fadeSteal;
        r.globals.polyMax = 1;
        for (int note : { 60, 62, 64, 65, 67 })
        {
            r.noteOn (note);
            EXPECT_EQ (r.liveCount(), 1);
            EXPECT_EQ (r.voiceOf (note) >= 0, true);
            r.advance (100);
        }
        r.advance (256); // past every steal fade
        EXPECT_EQ (r.activeCount(), 1);
    }
}

TEST (VoiceManager, LinearGlideCoversTheIntervalInTheGlideTime)
{
    struct Case
    {
        int mode;
        double seconds;
        int from, to;
        double expectedSeconds;
    };
    const Case cases[] = { { 0, 0.2, 60, 72, 0.2 }, { 1, 0.3, 48, 72, 0.6 }, { 1, 0.3, 72, 66, 0.15 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expectedSeconds);
        VoiceManagerRig r;
        r.globals.glideLegato = false;
        r.globals.glideMode = c.mode;
        r.globals.glideTime = (float) c.seconds;
        r.noteOn (c.from);
        r.noteOff (c.from);
        r.noteOn (c.to);
        const auto index = r.voiceOf (c.to);
        ASSERT_GE (index, 0);
        auto& voice = r.voice (index);
        EXPECT_DOUBLE_EQ (voice.pitch, c.from);
        EXPECT_NEAR (voice.glideSeconds, c.expectedSeconds, 1e-6);
        const auto rate = (c.to - c.from) / (48000.0 * voice.glideSeconds / 32.0);
        EXPECT_NEAR (voice.glideRate, rate, 1e-12);

        // One step per 32-sample chunk; the glide lands exactly on the note.
        r.advance (32 * 10);
        EXPECT_NEAR (voice.pitch, c.from + 10 * rate, 1e-9);
        r.advanceSeconds (c.expectedSeconds);
        EXPECT_EQ (voice.pitch, c.to);
    }
}

TEST (VoiceManager, PolyNotesGlideOnlyWithGlideLegatoOff)
{
    VoiceManagerRig r;
    r.globals.glideTime = 0.2f;
    r.noteOn (60);
    r.noteOn (67); // "Glide Legato Only" is on: a poly note never glides
    EXPECT_EQ (r.voice (r.voiceOf (67)).pitch, 67.0);
    EXPECT_EQ (r.voice (r.voiceOf (67)).glideRate, 0.0);
}

TEST (VoiceManager, LegatoGlidesWithoutRestartingAndReturnsToTheHeldKey)
{
    for (const int mode : { 1, 2 })
    {
        SCOPED_TRACE (mode == 1 ? "Mono" : "Legato");
        const auto retriggers = mode == 1;
        VoiceManagerRig r;
        r.globals.voiceMode = mode;
        r.globals.glideTime = 0.1f;
        auto& voice = r.voice (0);

        r.noteOn (60);
        r.advanceSeconds (0.1);
        ASSERT_EQ (voice.env[0].stage, Envelope::Stage::decay);
        r.noteOn (64, 90);
        EXPECT_EQ (voice.note, 64);
        EXPECT_EQ (voice.env[0].stage, retriggers ? Envelope::Stage::attack : Envelope::Stage::decay);
        EXPECT_EQ (voice.targetPitch, 64.0);
        EXPECT_GT (voice.glideRate, 0.0);
        EXPECT_EQ (r.activeCount(), 1);

        r.advanceSeconds (0.2);
        r.noteOff (64);
        EXPECT_EQ (voice.note, 60);
        EXPECT_FLOAT_EQ (voice.velocity, 0.8f);
        EXPECT_EQ (voice.channel, 1);
        EXPECT_EQ (voice.env[0].stage, retriggers ? Envelope::Stage::attack : Envelope::Stage::decay);
        EXPECT_EQ (voice.pitch, 64.0);
        EXPECT_LT (voice.glideRate, 0.0);

        // A note-off for a key voice 0 does not play changes only the held keys.
        r.noteOn (67);
        r.noteOff (60);
        EXPECT_EQ (voice.note, 67);
        EXPECT_EQ (r.vm.heldCount, 1);
        r.noteOff (67);
        EXPECT_TRUE (vesk::VoiceManager::isReleasing (voice));
    }
}

TEST (VoiceManager, MonoWithGlideLegatoOnlyGlidesOnlyOverAHeldKey)
{
    VoiceManagerRig r;
    r.globals.voiceMode = 1;
    r.globals.glideTime = 0.2f;
    auto& voice = r.voice (0);
    r.noteOn (60);
    r.advanceSeconds (0.05);
    r.noteOff (60);
    r.advanceSeconds (0.05);
    ASSERT_TRUE (VoiceManager::isReleasing (voice));
    r.noteOn (67); // after a gap: no glide
    EXPECT_EQ (voice.pitch, 67.0);
    EXPECT_EQ (voice.glideRate, 0.0);
    r.noteOn (72); // over the held 67: glides
    EXPECT_EQ (voice.pitch, 67.0);
    EXPECT_NEAR (voice.glideRate, 5.0 / (48000.0 * 0.2 / 32.0), 1e-9);
}

TEST (VoiceManager, ResetSilencesEveryVoiceAtOnce)
{
    VoiceManagerRig r;
    for (int note : { 60, 64, 67 })
        r.noteOn (note);
    r.cc (1, 64);
    r.vm.reset();
    EXPECT_EQ (r.activeCount(), 0);
    EXPECT_EQ (r.vm.lastNote, 60.0);
    EXPECT_FALSE (r.vm.hasLastNote);
    EXPECT_EQ (r.vm.heldCount, 0);
    EXPECT_FLOAT_EQ (r.vm.modWheel, 64.0f / 127.0f);
    EXPECT_EQ (r.vm.noteCounter, 3u);
}

TEST (VoiceManager, KeysHeldAcrossASwitchToMonoStillRelease)
{
    VoiceManagerRig r;
    for (int note : { 60, 64, 67 })
        r.noteOn (note);
    r.globals.voiceMode = 1;
    r.noteOff (64);
    EXPECT_TRUE (VoiceManager::isReleasing (r.voice (1)));
    r.noteOff (60); // voice 0 returns to the last key still down, as Mono does
    EXPECT_EQ (r.voice (0).note, 67);
    r.noteOff (67);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (VoiceManager::isReleasing (r.voice (i))) << i;
}
