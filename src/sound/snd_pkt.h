#pragma once
// Packet players: a client hands over sample data piece by piece (a frame count and one data
// pointer per channel), the driver pulls the packets channel by channel as it plays, and two
// callbacks tell the client when a packet's memory may be reused and how many frames were played.
// The callbacks are queued while the driver works and delivered at the end of the sound thread's
// slice (or by a stop), so client code never runs inside the driver's voice loop. A player's
// voices run at priority 101 and are never stolen. Everything runs under the library lock.
#include "sound/snd_util.h"
#include "sound/snd_voice.h"

#include <cstdint>

const int SNDPKTPLAY_MAXPLAYERS = 32;
const int SNDPKTPLAY_PRIORITY = 101;
// The console's queue of callbacks between two flushes; here it grows with the players made.
const int SNDPKTPLAY_MINCALLBACKS = 96;

struct SNDPACKET
{
    SNDSAMPLEFORMAT ssf;
    uint32_t numframes : 31;
    uint32_t continuation : 1;
    int32_t sizeofsamples;
    void *psamples[SNDSYS_MAXCHANNELS];
};

struct SNDPACKETENTRY
{
    int32_t handle;
    uint32_t frames; // frames << 1 | continuation
    int32_t sizeofsamples; // bytes at each channel's pointer
    void *psamples[SNDSYS_MAXCHANNELS];
};

struct SNDIPACKETCALLBACK
{
    uint16_t type; // 0 frames played, 1 packet released
    uint16_t chan; // the player
    union
    {
        int32_t frames;
        void *data;
    };
};

struct SNDPACKETCHAN
{
    volatile int32_t shandle; // sound handle of its voices, -1 when stopped
    int32_t lastpackethandle;
    uint32_t masterReleasePacket;
    uint32_t masterCurrentPacket;
    uint32_t numPacketsProcessed[SNDSYS_MAXCHANNELS];
    int16_t playpacket[SNDSYS_MAXCHANNELS];
    int16_t outstandingpackets[SNDSYS_MAXCHANNELS];
    int16_t maxpackets;
    int8_t masterpacketchan;
    int8_t pad;
    int16_t releasepacket;
    int16_t submitpacket;
    uint32_t outstandingframes;
    uint32_t outstandingplatformframes;
    int32_t unreleased; // submitted, not yet released
    void *pplatformmem;
    void (*preleasefunc)(void *data, void *clientdata);
    void (*pframesfunc)(int player, int frames, void *clientdata);
    void *pclientdata;
    SNDSAMPLEFORMAT sampleformat;
    void *ptsdata[SNDSYS_MAXCHANNELS];
    SNDPACKETENTRY *pe;
};

struct SNDPACKETSTATE
{
    int32_t callbackindex;
    int32_t callbackcapacity;
    SNDIPACKETCALLBACK *spcb;
    SNDPACKETCHAN *ppc[SNDPKTPLAY_MAXPLAYERS];
};

extern SNDPACKETSTATE sndpps;

// The memory a player of that many packets needs (the host's entries and record are wider than
// the console's 32 and 156 bytes).
int SNDPKTPLAY_overhead(int packets);
// The player index; -9 no free slot, -6 the platform part or the callback queue cannot be had.
int SNDPKTPLAY_create(void (*release)(void *data, void *clientdata),
                      void (*frames)(int player, int frames, void *clientdata), void *clientdata, void *mem,
                      int memsize);
int SNDPKTPLAY_start(int p, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDPLAYOPTS *po);
// The packet's handle, or -13 when a channel's queue (or the callback queue) is full.
int SNDPKTPLAY_submit(int p, const SNDPACKET *pkt);
int SNDPKTPLAY_submitspace(int p);
int SNDPKTPLAY_framesoutstanding(int p);
// Stops the sound, releases every packet it still holds and delivers the callbacks; 0.
int SNDPKTPLAY_stop(int p);
int SNDPKTPLAY_purge();
int SNDPKTPLAY_destroy(int p);
SNDPACKETCHAN *SNDPKTPLAYI_player(int p);
int SNDPKTPLAYI_gethighchannel(int voice, int count);

// Host only: forgets every player (between tests; the library must be shut down).
void SNDPKTPLAY_hostreset();
