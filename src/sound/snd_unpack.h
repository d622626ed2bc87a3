#pragma once
// Sample unpackers: the source node at the far end of a software voice's chain, turning the
// voice's sample data into float frames on demand. One per sample format (16-bit PCM, JV-XA, the
// two Parlix variants) and access kind (one-shot and looping bank samples, packet-fed voices);
// the mixer picks the set-up from sndmix.filterunpackinit[type][kind]. Decoders come from the
// codec library's allocator at set-up and go with the node's clean-up. Runs under the library lock.
#include "sound/snd_filter.h"

namespace Snd
{
class CJVXABLKDecf;
class CPXBLKDecf;
} // namespace Snd

enum UnpackType
{
    UNPACKTYPE_16BIT = 0,
    UNPACKTYPE_JVXA = 1,
    UNPACKTYPE_PX10 = 2,
    UNPACKTYPE_PX5 = 3,
    UNPACKTYPE_LAYER3 = 4,
    UNPACKTYPE_JVLAYER3 = 5,
};

enum UnpackKind
{
    UNPACKKIND_ONESHOT = 0,
    UNPACKKIND_LOOP = 1,
    UNPACKKIND_PACKETS = 2,
};

struct UNPACKINITPARAMS
{
    void *psample;    // the channel's data
    void *ploopstart; // the channel's separate loop data
    int numchan;
    int totalframes;
    int sustainstart; // loop start
    int sustainend;   // last loop frame
    int bits16;
    int voice; // software voice
    int cpu;
    int platformver;
    int (*unpackgetframe)(void *state); // out: the play position (not for packets)
    int samplebytes; // bytes at psample; no decoder reads past them
    int loopbytes;   // bytes at ploopstart
};

struct UNPACKFSTATE
{
    SFILTERNODE sfn;
    const uint8_t *psample;
    uint32_t curframe;
    uint32_t totalframes;
    int32_t bits16;
};

struct UNPACKLFSTATE
{
    SFILTERNODE sfn;
    const uint8_t *psample;
    uint32_t curframe;
    uint32_t sustainstart;
    uint32_t sustainend;
    int32_t bits16;
};

struct UNPACKPFSTATE
{
    SFILTERNODE sfn;
    const uint8_t *psample; // current packet
    int32_t totalframes;    // frames in it, -1 at start
    int32_t curframe;
    int32_t packetinstancehandle;
    uint32_t prevframesunpacked;
    uint8_t bits16;
    uint8_t samplechan;
};

struct UNPACKXAFSTATE
{
    SFILTERNODE sfn;
    Snd::CJVXABLKDecf *pDecoder;
    const uint8_t *psample;
    int32_t totalframes;
    int32_t curframe;
};

struct UNPACKXALFSTATE
{
    SFILTERNODE sfn;
    Snd::CJVXABLKDecf *pDecoder;
    int32_t curframe;
    int32_t loopstart;
    int32_t loopend;
    const uint8_t *ploop;
    int32_t platformver;
    const uint8_t *psample;
    int32_t totalframes;
    int32_t startblockmet;
    int32_t feddatabeforess;
    int32_t sustainstart;
    int32_t sustainend;
    float sustainstarts1;
    float sustainstarts2;
    int32_t samplebytes;
    int32_t loopbytes;
};

struct UNPACKXAPFSTATE
{
    SFILTERNODE sfn;
    Snd::CJVXABLKDecf *pDecoder;
    const uint8_t *psample;
    int32_t totalframes;
    int32_t curframe;
    int32_t platformver;
    int32_t packetinstancehandle;
    uint32_t prevframesunpacked;
    uint8_t samplechan;
};

struct UNPACKPXFSTATE
{
    SFILTERNODE sfn;
    int32_t totalframes;
    int32_t curframe;
    int32_t platformver;
    Snd::CPXBLKDecf *pDecoder;
};

struct UNPACKPXLFSTATE
{
    SFILTERNODE sfn;
    Snd::CPXBLKDecf *pDecoder;
    int32_t curframe;
    int32_t loopstart;
    int32_t loopend;
    const uint8_t *ploop;
    int32_t loopbytes;
};

struct UNPACKPXPFSTATE
{
    SFILTERNODE sfn;
    const uint8_t *psample;
    int32_t totalframes;
    int32_t packetinstancehandle;
    uint32_t prevframesunpacked;
    uint16_t curframe;
    int32_t platformver;
    Snd::CPXBLKDecf *pDecoder;
    uint8_t samplechan;
};

// Fill the mixer's unpacker table.
void MIXI_initunpack16();
void MIXI_initunpackxa();
void MIXI_initunpackpx();
