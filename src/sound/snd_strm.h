#pragma once
// Sound streams: long audio read in chunks by the streaming layer and fed as packets to a packet
// player. A stream file is a sequence of chunks {4 type bytes, 32-bit little-endian size counting
// the 8-byte header}: "SCHl" holds a tagged patch giving the format of the data that follows,
// "SCDl" a block of data (big-endian frame count, one offset per channel from the end of the offset
// table, then the samples; 16-bit big-endian PCM), and the chunk of type bytes 53 63 44 6C ends a
// request's data. Other chunks are skipped.
//
// Requests queue on a stream and play back to back; each has a handle (a generation advanced by
// 256 per queue, the stream index in the low 8 bits). The main-thread service takes chunks from
// the streaming layer and submits them; the player's callbacks (sound thread) account played
// frames to the requests and give each chunk back as soon as its packet has played. The chunk
// of a packet is found through a side map from the packet's data to its chunk; the chunk's bytes
// stay as read. A data chunk whose channel offsets or frames do not fit its size ends its request
// and is given back at once. Everything runs under the library lock.
#include "core/stream_c.h"
#include "sound/snd_pkt.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"

#include <cstdint>

const int SNDSTRM_MAXSTREAMS = 32;
const uint32_t SNDSTRM_HEADERTYPE = 0x5343486C; // "SCHl", big-endian
const uint32_t SNDSTRM_DATATYPE = 0x5343446C;   // "SCDl", big-endian
// The end chunk's type as the streaming layer reads it (its bytes 53 63 44 6C, little-endian).
const int SNDSTRM_ENDTAG = 0x6C446353;
const float SNDSTRM_AZIMUTHUNSET = -1000000.0f;

namespace Snd
{
enum Channel
{
    CHANNEL_ALL = -1,
    CHANNEL_CENTER = 0,
    CHANNEL_LEFT = 1,
    CHANNEL_RIGHT = 2,
    CHANNEL_LEFTSURROUND = 3,
    CHANNEL_RIGHTSURROUND = 4,
    CHANNEL_LFE = 5,
};
extern const int8_t gVoiceIndexToChannelLut[7][6];
} // namespace Snd

struct SNDSTREAMCHANNEL;

struct StreamFader
{
    TIMERCLIENT variableTimerClient;
    float targetVol;
    float incrementPerUpdate;
    bool linked;
};

struct StreamSourceChannelState
{
    float azimuth; // degrees, SNDSTRM_AZIMUTHUNSET when unset
    uint8_t isDirect;
    uint8_t sourceChannel;
    uint8_t pad[2];
    float vol; // 0..1
    StreamFader fader;
    SNDSTREAMCHANNEL *stream;
};

struct SNDSTREAMREQUEST
{
    SNDLINKNODE node;
    int32_t streamrequestid;
    int32_t sndrequesthandle;
    int32_t avgdatarate; // bytes per second
    uint32_t currentframe;
    int32_t totalframes;
    uint32_t outstandingframes;
    int32_t holdtime; // ms of data to buffer first; negative holds until changed
    uint8_t continuation;
    uint8_t isgeneric;
    uint8_t failed; // a bad chunk ended it: its further data is skipped
    uint8_t pad;
};

// Which chunk a submitted packet's data lies in.
struct SNDSTREAMPACKETMAP
{
    const void *data;
    STREAMCHUNKHDR *chunk;
};

struct SNDSTREAMCHANNEL
{
    TAPSTRUCTtag *streamhandle;
    volatile int32_t shandle;
    int32_t packetinstancehandle;
    int32_t lastsndrequesthandle;
    volatile int8_t state; // 0 idle, 1 playing, 2 format change pending
    int8_t fromtap;
    uint8_t useOldAzimuthBehaviour;
    uint8_t index;
    SNDSAMPLEFORMAT cursf, newsf;
    SNDSAMPLEATTR cursa, newsa;
    SNDPLAYOPTS po;
    float *pFxVolume;
    SNDFILTERDEF *filter; // optional, attached when playing starts
    SNDLINKLIST allocatedrequests;
    SNDLINKLIST freerequests;
    SNDSTREAMREQUEST *parsingrequest;
    StreamSourceChannelState sourceChannelState[6];
    SNDSTREAMPACKETMAP *map;
    int32_t mapsize;
};

struct SNDSTREAMSTATE
{
    SNDSTREAMCHANNEL *pssc[SNDSTRM_MAXSTREAMS];
};
extern SNDSTREAMSTATE sndss;

struct SNDSTREAMSTATUS
{
    int32_t outstandingrequests;
    int32_t currentrequest;
    int32_t timebuffered; // ms
};

struct SNDREQUESTSTATUS
{
    int32_t state; // 0 queued, 1 waiting behind the head, 2 playing, 3 gone
    int32_t currenttime;
    int32_t timetoend;
    int32_t timebuffered;
};

// Memory a stream needs for numrequests requests and a player of packets packets (the host's
// records are wider than the console's).
int SNDSTRM_overheadtap(int numrequests, int packets);
int SNDSTRM_overhead(int numrequests, int packets);
// The stream index; -9 no free slot (or the streaming layer refused the memory), -6, -8.
int SNDSTRM_create(SNDPLAYOPTS *opts, int numrequests, int packets, void *mem, int memsize);
int SNDSTRM_createtap(TAPSTRUCTtag *source, SNDPLAYOPTS *opts, int numrequests, int packets, void *mem, int memsize);
int SNDSTRM_destroy(int s);
// The request handle; -8 no stream, -13 no free request, -1 the streaming layer refused it.
int SNDSTRM_queuefile(int s, int holdtime, const char *file, int offset);
int SNDSTRM_queuemem(int s, int holdtime, char *base, int offset);
int SNDSTRM_queuerequestid(int s, int holdtime, int id);
int SNDSTRM_purge(int s);
int SNDSTRM_modifyhold(int request, int holdtime);
int SNDSTRM_setvol(int s, Snd::Channel c, float vol);
int SNDSTRM_autovol(int s, int ms, int vol);
int SNDSTRM_setazimuth(int s, Snd::Channel c, float degrees);
int SNDSTRM_pitchmult(int s, int m);
int SNDSTRM_timemult(int s, int m);
int SNDSTRM_lowpass(int s, int cutoff);
int SNDSTRM_drylevel(int s, int level);
int SNDSTRM_fxlevel(int s, int bus, int level);
int SNDSTRM_getprogvol(int s);
int SNDSTRM_status(int s, SNDSTREAMSTATUS *st);
int SNDSTRM_requeststatus(int request, SNDREQUESTSTATUS *st);
// 1 when the stream's source is read to its end and none of it is left to parse: a request
// still waiting for its header then never gets one.
int SNDSTRM_isstarved(int s);
int SNDSTRM_setgreedylevel(int s, int level);
SNDSTREAMCHANNEL *SNDSTRMI_stream(int s);
// Bytes per second of a format.
int SNDSTRMI_calcdatarate(const SNDSAMPLEFORMAT *sf);
void SNDSTRMI_service();

// Host only: forgets every stream (between tests; the library must be shut down).
void SNDSTRM_hostreset();
