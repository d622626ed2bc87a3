#pragma once
// The time-stretcher: a filter node that plays a voice faster or slower without changing its
// pitch. The sample's sideband (big-endian: byte 1 half the window size, bytes 2..5 the frames it
// covers, then one splice offset per window) names for every window a splice length at which a
// repeated or dropped segment sounds seamless; each window is passed, lengthened, or shortened
// with the next, whichever keeps the timing error smallest, and splices are crossfaded over one
// window. The sideband is read in place and never past its size. Runs under the library lock.
#include "sound/snd_filter.h"

const int TIMESTRETCH_HEADERSIZE = 6;
const int TIMESTRETCH_MAXWINDOW = 510;

struct TIMESTRETCHSTATE
{
    SFILTERNODE sfn;
    const uint8_t *psideband;    // next sideband byte
    const uint8_t *psidebandend; // the sideband's end: the cursor stops there
    int32_t packetinstancehandle; // the player feeding this voice, -1 for bank samples
    float stretchratio;           // output length / input length
    float sampleerror;            // produced minus ideal output so far
    int32_t windowsize;           // W
    int32_t framesleft;           // input frames still covered by the sideband
    int32_t inputsamples;         // frames held over in input
    int32_t outputsamples;        // frames ready in output
    int32_t outputstart;          // read position in output
    float input[TIMESTRETCH_MAXWINDOW];
    float output[2 * TIMESTRETCH_MAXWINDOW];
    void *plocalsrc; // private input buffer, grown on demand
    int32_t srcBufSize;
    int32_t staticPingPongBufSize;
};

// 0, or -1 when the sideband is refused (shorter than its header, window size 0, negative
// frame count); voice < 0 for bank samples, else the software voice whose packets feed it.
int SFILTER_timestretchinit(TIMESTRETCHSTATE *ts, const uint8_t *sideband, int size, int voice);
// mult: 4096 = 1.0.
void SFILTER_timestretchsetratio(TIMESTRETCHSTATE *ts, int mult);
int SFILTER_timestretch(void *node, int n, float *scratch, float *out, int requester);
void SFILTER_timestretchrestore(void *node);
// Input frames needed to produce n frames.
int stretchframesneeded(const TIMESTRETCHSTATE *ts, int n);
// Produces n frames from in (holding at least stretchframesneeded frames) into out; the frames
// written.
int stretch(TIMESTRETCHSTATE *ts, int n, const float *in, float *out);
