/* A stand-in MTS-ESP library for the tests: acts as a tuning master that the test switches on and
   retunes note by note. Built twice: complete, and without MTS_HasMaster (FAKE_MTS_NO_HAS_MASTER). */
#include <math.h>
#include <stdbool.h>

#define FAKE_EXPORT __attribute__ ((visibility ("default")))

static int clients = 0;
static bool masterConnected = false;
static double retuning[128];      /* semitones from 12-tone equal temperament, per note */
static bool filtered[128];
static int multiChannel = -1;     /* the one channel with a tuning of its own, or -1 */
static double channelShift = 0.0; /* extra semitones on that channel */

static double frequency (char note, char channel)
{
    const int key = note < 0 ? 0 : note;
    double semitones = retuning[key];
    if (channel >= 0 && channel == multiChannel)
        semitones += channelShift;
    return 440.0 * pow (2.0, (key - 69 + semitones) / 12.0);
}

FAKE_EXPORT void MTS_RegisterClient (void) { ++clients; }
FAKE_EXPORT void MTS_DeregisterClient (void) { --clients; }
#ifndef FAKE_MTS_NO_HAS_MASTER
FAKE_EXPORT bool MTS_HasMaster (void) { return masterConnected; }
#endif
FAKE_EXPORT bool MTS_UseMultiChannelTuning (char channel) { return channel >= 0 && channel == multiChannel; }
FAKE_EXPORT double MTS_NoteToFrequency (char note, char channel) { return frequency (note, channel); }
FAKE_EXPORT double MTS_RetuningInSemitones (char note, char channel)
{
    const int key = note < 0 ? 0 : note;
    return retuning[key] + (channel >= 0 && channel == multiChannel ? channelShift : 0.0);
}
FAKE_EXPORT bool MTS_ShouldFilterNote (char note, char channel)
{
    (void) channel;
    return filtered[note < 0 ? 0 : note];
}

/* Controls for the tests. */
FAKE_EXPORT int FakeMts_ClientCount (void) { return clients; }
FAKE_EXPORT void FakeMts_SetMaster (bool connected) { masterConnected = connected; }
FAKE_EXPORT void FakeMts_SetRetuning (int note, double semitones) { retuning[note] = semitones; }
FAKE_EXPORT void FakeMts_SetFiltered (int note, bool isFiltered) { filtered[note] = isFiltered; }
FAKE_EXPORT void FakeMts_SetChannelShift (int channel, double semitones)
{
    multiChannel = channel;
    channelShift = semitones;
}
FAKE_EXPORT void FakeMts_Reset (void)
{
    masterConnected = false;
    multiChannel = -1;
    channelShift = 0.0;
    for (int i = 0; i < 128; ++i)
    {
        retuning[i] = 0.0;
        filtered[i] = false;
    }
}
