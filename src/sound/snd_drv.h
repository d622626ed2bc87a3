#pragma once
// The sound library's console driver: the sound thread and its schedule, the hand-over of the
// software mix into the DSP's output through the auxiliary-bus A callback, DSP voices playing from
// auxiliary RAM, and packet channels feeding streamed PCM through rings in auxiliary RAM. One
// static record, snddrv. The sound thread does all library work under the library lock; the audio
// callback, DMA completions and DSP voice drops run in interrupt context (the host's interrupt
// lock) and only copy buffers, wake the thread or mark voices. Fields shared with those contexts
// are atomics.
#include "host/os_thread.h"
#include "host/os_thread_queue.h"

#include <atomic>
#include <cstdint>

struct _AXVPB;
struct SNDIPATCHHEADER;
struct SNDSAMPLEFORMAT;
struct SNDSAMPLEATTR;

const int SNDDRV_MAXVOICES = 80; // 48 DSP and 32 software voices
const int SNDDRV_MAXDSPVOICES = 48;
const int SNDDRV_MAXPKTCHANS = 32;
const int SNDDRV_SLICEFRAMES = 160;
const int SNDDRV_MIXBUFSIZE = 672; // one output channel's buffer as allocated
const int SNDDRV_SILENCESIZE = 1280;
const int SNDDRV_PKTRINGSIZE = 3072; // one sample channel's ring: two halves of 1536 bytes
const int SNDDRV_PKTHALFSIZE = 1536;
const int SNDDRV_PKTARAMSIZE = 0x4800; // six rings
const int SNDDRV_PKTOVERHEAD = 9700;
const int SNDDRV_THREADSTACKSIZE = 32768;

struct SNDDRVVOICE
{
    float balances[6];               // speaker gains, filled by the pan code
    std::atomic<int32_t> sampleaddr; // DSP address of the first channel; -1 when none
    int8_t pktchan;                  // packet channel played, -1 when none
    uint8_t freenextframe;           // free the DSP voice at the next service
    std::atomic<uint8_t> state;      // 0 idle, 1 started on the DSP
    std::atomic<uint8_t> freed;      // 1 when the voice holds no DSP voice
    _AXVPB *paxvpb;                  // null when none
};

struct SNDDRVPKTCHAN
{
    char xferbuf[6][1600];
    char *pxferbuf[6]; // 32-byte aligned 1536-byte windows into xferbuf
    int8_t mastervoice;
    uint8_t playbuf;   // half the DSP played at the last look
    int8_t prebuffer;  // services left before the voices start
    uint8_t numchannels;
    uint32_t aramaddr[6]; // byte address of each channel's ring
    uint32_t aramaddrhalf; // 16-bit-word address of the middle of channel 0's ring
    int16_t framesinbuf[6]; // by half
    char *ppacket[6];
    int32_t packetbytestotal;
    int32_t packetxferoffset;
};
// The memory a caller gives for a packet channel: 9700 bytes on the console; the host's wider
// pointers make the record a little larger.
const int SNDDRV_PKTCHANSIZE =
    sizeof(SNDDRVPKTCHAN) > SNDDRV_PKTOVERHEAD ? static_cast<int>(sizeof(SNDDRVPKTCHAN)) : SNDDRV_PKTOVERHEAD;

struct SNDDRV
{
    SNDDRVVOICE voice[SNDDRV_MAXVOICES];
    float variabletimerincr;
    uint32_t silentaramaddr;
    uint32_t silentaramaddr16;
    uint32_t silentaramaddradpcm;
    SNDDRVPKTCHAN *pc[SNDDRV_MAXPKTCHANS];
    char zerobuf[1568];
    char *pzerobuf;
    OSThread thread;
    OSThreadQueue threadqueue;
    std::atomic<int8_t> mixeractive;
    uint8_t freenextframe;
    void *punalignedmixbuf[6];
    int32_t *pmixbuf[6];
    // Audio frames seen, advanced by the callback; the 100-Hz work runs when it is odd.
    std::atomic<uint32_t> everyother;
    // Set at shut-down; the thread ends after its current wake.
    std::atomic<bool> quit;
    bool threadrunning;
};

extern SNDDRV snddrv;

void SNDDRV_audiocallback(int32_t **bufs, void *context);
void *SNDDRV_thread(void *arg);
// 1, or 0 when not every channel got a DSP voice (then all of them are released).
int SNDDRV_allocateaxvoice(int voice);
// how: 0 free now, 1 the DSP dropped this voice, 2 a sibling of a dropped voice (freed at the
// next service).
void SNDDRV_freeaxvoice(int voice, int how);
void SNDDRV_callbackdropvoice(void *vpb);
void SNDDRV_freenextframe();
void SNDDRV_fillbufwithpackets(int i, SNDDRVPKTCHAN *pc, int master);
// 101 -> 31, else priority / 3 with 0 -> 1 and above 31 -> 30.
uint32_t SNDDRV_dsppriority(int priority);
int SNDDRV_getmastervoice(int s);
int SNDDRV_getsamplechan(int s);
void SNDDRV_mixvoicefree(int32_t s);

int SNDPLATFORM_playtimbre(SNDIPATCHHEADER *hdr, void *bankdata, int voice, int timemult, int lowpass, int highpass);
int SNDPLATFORM_stop(int voice);
int SNDPLATFORM_timemult(int voice, int mult);
int SNDPLATFORM_lowpass(int voice, int cutoff);
int SNDPLATFORM_highpass(int voice, int cutoff);
int SNDPLATFORM_getcurframe(int voice);
int SNDPLATFORM_asyncresolvetimbre(SNDIPATCHHEADER *hdr, char *base, int *first);
int SNDPLATFORM_packetoverhead();
int SNDPLATFORM_packetplaycreate(int pc, void *mem);
int SNDPLATFORM_packetplay(int pc, int voice, int timemult, int lowpass, int highpass, SNDSAMPLEFORMAT *fmt,
                           SNDSAMPLEATTR *attr);
int SNDPLATFORM_packetplaydestroy(int pc);

struct GlobalFxProcessorData
{
    int32_t fxBusTag;
    int32_t busId;
    float fxBusOutputLevel[6];
    int32_t device; // Snd::Device
    int32_t isReset;
    uint32_t instanceHandle;
};

namespace Snd
{
namespace Hal
{
uint32_t SetCustomFx(void *data, void *def);
uint32_t Reset(void *data);
} // namespace Hal
} // namespace Snd
