#pragma once
// Shared helpers of the sound library: the speaker layout and azimuth-to-speaker gains, default
// azimuths, a voice's volume and pitch, cheap maths for the filters and effects, the big-endian
// tag reader and the patch / generic stream header conversion, the intrusive list, buffer growth
// and a few queries. They run under the library lock of their callers.
#include <cstdint>

struct CHANPUB;
struct SNDFILTERDEF;

namespace Snd
{
enum FoldDownTarget
{
    FOLDDOWNTARGET_MONO = 0,
    FOLDDOWNTARGET_STEREO = 1,
    FOLDDOWNTARGET_QUAD = 2,
    FOLDDOWNTARGET_5POINT1 = 3,
};

// Degrees clockwise from straight ahead; output channel k is the speaker at position k.
extern float gSpeakerPositions[5];
extern FoldDownTarget gFoldDownTarget;

namespace Util
{
void SetDefaultAzimuths(CHANPUB *master);
// Grows *buf to hold needed elements (zeroed, old contents kept); false when memory runs out.
bool ReallocBuf(void **buf, int *capacity, int needed, int elemsize);
} // namespace Util
} // namespace Snd

// Sample format, attributes and description of a patch or stream header.
struct SNDSAMPLEFORMAT
{
    uint16_t samplerate;
    uint8_t channels;
    uint8_t samplerep;
};

struct SNDSAMPLEATTR
{
    int16_t detune;
    int8_t priority;
    int8_t vol;
    int8_t pan;
    int8_t fxlevel0;
    int8_t bendrange;
    uint8_t platformver;
    uint16_t rendermode;
    uint8_t pad[2];
    uint16_t azimuth[6];
    void *ptsdata[6];
    int32_t tsdatasize[6];
    const void *puserdata[4];
    int32_t userdatasize[4];
};

struct SNDSAMPLEDESC
{
    int32_t totalframes;
    const void *psamples[6];
};

// A bank patch as it lies in the bank: id, platform and flags, then the big-endian tag stream.
struct TAGGEDPATCH
{
    uint8_t bytes[4];
};

// The generic stream header: "GSTR", three version bytes, a pad byte, then the tag stream.
struct GENTAGGEDPATCH
{
    uint8_t id[4];
    uint8_t MajorVersion;
    uint8_t MinorVersion;
    uint8_t PatchVersion;
    uint8_t pad;
};

// A parsed timbre (filled by the bank code's parser, read by voice start and the platform).
struct SNDIPATCHHEADER
{
    int16_t masterranddetune;
    int8_t platformver;
    int8_t numchan;
    int16_t detune;
    int16_t randdetune;
    int8_t velmin, velmax, keymin, keymax, priority, basekey, releaseenvelope, numenvelopes, bendrange, pan, randpan;
    uint8_t samplerep;
    int8_t vol, randvol, fxlevel0, numuserdata;
    uint16_t rendermode;
    int8_t initialenvvol;
    uint8_t lfovollength;
    int8_t lfovolrand;
    uint8_t lfopitchlength;
    uint8_t lfopitchrand;
    int8_t panmult;
    const void *pvoltable, *pbendtable, *penvelope, *plfovol, *plfopitch;
    const void *puserdata[4];
    int32_t userdatasize[4];
    int16_t lfopitchdepth;
    uint16_t samplerate;
    int32_t totalframes;
    int32_t sustainstart;
    int32_t sustainend;
    void *paudioramaddr;
    int32_t sampleoffset[6];
    int32_t loopoffset[6];
    void *ptimestretchdata[6];
    uint16_t timestretchsize[6];
    uint16_t azimuth[6];
    void *pcodebookdata[6];
    void *ploopstatedata[6];
    const uint8_t *ptimbre;
};

struct SNDGAINPAIR
{
    float gain1;
    float gain2;
};

// Reading position of a tag stream; tags hold big-endian numbers.
struct SNDTAGINFO
{
    const uint8_t *ptag;
    int32_t tagtype;
    int32_t tagval;
    const uint8_t *tagptr;
    uint32_t tagsize;
    // One past the last readable byte; null when the stream is trusted to end with its 0xFF.
    const uint8_t *pend;
};

struct SNDLINKNODE
{
    SNDLINKNODE *pnext;
    SNDLINKNODE *pprev;
};
struct SNDLINKLIST
{
    SNDLINKNODE *phead;
    SNDLINKNODE *ptail;
    int32_t items;
};

struct SNDPROFVOICES
{
    uint16_t currentmaincpu;
    uint8_t currentiopcpu;
    uint8_t currentspu;
    uint16_t currentdsp;
    uint16_t currentds2dhw;
    uint16_t currentds3dhw;
};

extern uint8_t *sndaztospkr[6];
extern uint8_t *sndaztospkr_buf;
extern const uint8_t gAzimuthFoldDownLut[4][6][6];
extern const uint16_t sndpantoazimuthtab[128];
extern const uint8_t sndcents[256];

void SNDI_spkrconfig();
void SNDI_precalcaztospkrvol();
void SNDI_freespkrtable();
// gains[c] for each output channel (0..1); returns the azimuth step (azimuth >> 8).
int SNDI_aztospkrvol(int azimuth, float *gains);
void SNDI_equalpower(SNDGAINPAIR *pair, float pos1, float pos2, float azimuth);
uint16_t SNDI_pantoazimuth(int pan);

void iSNDcalcvol(int voice);
void iSNDcalcpitch(int voice);
// 4.12 frequency ratio of a detune in cents.
int iSNDdetunetolinear(int cents);
// A value in -x .. x.
int randrange(int x);

float SNDI_sin(float radians);
float SNDI_cos(float radians);
float SNDI_rootof1plusx(float x);
int SNDI_cheapsqrt(int n);
int SNDI_findprime(int rate, int ms);
int SNDI_findmult16(int rate, int ms);

// The n bytes at p, most significant first; n = 1, 2, 3 sign-extended.
int SNDI_getb(const void *p, int n);
// 1 and the next tag, or 0 at the list's end (0xFF, or the stream's end when pend is set).
int SNDI_gettag(SNDTAGINFO *info);
// patchsize bounds the tag stream (0: the stream is trusted to end with its 0xFF). 0, or -7 for a
// tag stream that runs past patchsize.
int SNDI_patchtohdr(void *bank, const TAGGEDPATCH *patch, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd,
                    uint8_t *isgeneric, uint32_t patchsize = 0);
int SNDI_patchtohdrgen(void *bank, const GENTAGGEDPATCH *patch, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa,
                       SNDSAMPLEDESC *sd, uint32_t patchsize = 0);

void SNDLINKI_init(SNDLINKLIST *list);
void SNDLINKI_push(SNDLINKLIST *list, SNDLINKNODE *node);
void SNDLINKI_pushtail(SNDLINKLIST *list, SNDLINKNODE *node);
SNDLINKNODE *SNDLINKI_pop(SNDLINKLIST *list);
void SNDLINKI_remove(SNDLINKLIST *list, SNDLINKNODE *node);

int SNDMEM_gethighwater();
int SNDPROFILE_voices(SNDPROFVOICES *out);
int SNDPROFILEI_voicesinrange(int rendermode);
int SNDover(int handle);
int SNDCTRL_filteradd(int handle, SNDFILTERDEF *def);
int SNDPKTPLAYI_voicetopackethandle(int voice);
void SNDTERN_exithandler();
