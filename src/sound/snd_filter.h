#pragma once
// Filter nodes, the building block of all software signal processing: every node state starts with
// SFILTERNODE, whose processing function pulls frames from its input node, transforms them and
// writes them to a buffer. A software voice is a chain of nodes ordered by priority (source end
// highest); an effects bus is a small graph of sources, splitters and mixers. Nodes are allocated by
// their owners from the library heap; only the mixer, the splitter and the echo's set-up allocate
// buffers of their own. Everything runs under the library lock.
#include <cstdint>

// Processing contract: writes frames frames to out and returns frames, 0 for none this time, or a
// negative number once the source has ended for good. A node with an input pulls it first with
// (input, frames, out, scratch, requester): its own output is lent to the input as scratch and the
// input's frames land in its scratch buffer.
typedef int (*SFILTERFN)(void *node, int frames, float *scratch, float *out, int requester);
typedef void (*SFILTERRESTOREFN)(void *node);

struct SFILTERNODE
{
    SFILTERFN filterfn;
    SFILTERRESTOREFN restorefn; // called before the node's memory is freed; may be null
    SFILTERNODE *pfnnext;       // first input, the node pulled from
    SFILTERNODE *pfnnext2;      // second input
    SFILTERNODE *pfnprev1;      // first consumer
    SFILTERNODE *pfnprev2;      // second consumer
    uint16_t priority;          // position in a voice chain
    uint8_t requester;          // passed to the input when pulling
    uint8_t clean;
};

// Voice chain priorities: the lowest number is the last stage.
enum
{
    SFILTER_PRIORITY_UNPACK = 240,
    SFILTER_PRIORITY_TIMESTRETCH = 200,
    SFILTER_PRIORITY_RESAMPLE = 160,
    SFILTER_PRIORITY_HIGHPASS = 80,
    SFILTER_PRIORITY_LOWPASS = 40,
    SFILTER_PRIORITY_OUTPUT = 0,
};

// Node types of the effects definition data.
enum SFILTERTYPE
{
    SFILTER_SOURCE = 0,
    SFILTER_LPFRC = 1,
    SFILTER_LPFFIR8 = 2,
    SFILTER_HPFFIR8 = 3,
    SFILTER_BPFFIR8 = 4,
    SFILTER_RESON = 5,
    SFILTER_AMPLF = 6,
    SFILTER_ECHO = 7,
    SFILTER_MIX = 8,
    SFILTER_SPLIT = 9,
    SFILTER_NUMTYPES = 10,
};

struct SOURCESTATE
{
    SFILTERNODE sfn;
    const float *pdata;
    int32_t framesleft; // frames the buffer still holds; -1 unbounded
};

struct LPFRC
{
    float accumulator;
    float leakage;
    float inverse;
};
struct LPFRCSTATE
{
    SFILTERNODE sfn;
    LPFRC lpf;
};

struct SNDFIRSTATE
{
    float history[8]; // the last 8 inputs, newest first
    float coef[5];    // c0..c4, c4 the centre tap
    float cutLow;     // fractions of the Nyquist frequency
    float cutHigh;
};
struct FIRSTATE
{
    SFILTERNODE sfn;
    SNDFIRSTATE fir;
};

struct RESONSTATE
{
    SFILTERNODE sfn;
    int32_t samplerate;
    float resonfreq, bw, r, costheta, a0, xn, ynminus1, ynminus2;
};

struct AMPLFSTATE
{
    SFILTERNODE sfn;
    float gain;
};

struct ECHOSTATE
{
    SFILTERNODE sfn;
    float *pdelaybuf; // 16-byte aligned
    void *punaligneddelaybuf;
    int32_t sampleindex;
    int32_t bufsamples;
    float fblevels;
    float fbneglevels;
};

struct MIXSTATE
{
    SFILTERNODE sfn;
    float *ptempbuf;
    int32_t tempbufframes;
};

struct SPLITSTATE
{
    SFILTERNODE sfn;
    float *pdatabuf;
    int32_t sizebuf;
    int16_t mustempty;
    int16_t isempty;
};

struct RSFSTATE
{
    SFILTERNODE sfn;
    uint32_t incr16_16; // input frames per output frame, 16.16
    uint32_t acc16_16;  // fraction carried between slices
    void (*rsf)(RSFSTATE *rs, int frames, const float *in, float *out, int *pos, uint32_t *frac);
    int16_t firstdone;
    int16_t centersample;
    float history[4]; // the look-ahead frames carried to the next slice
};

struct FT24_32STATE
{
    SFILTERNODE sfn;
};

// State size in bytes of each node type (header included), as the effects builder allocates them.
extern const int filtersizetable[SFILTER_NUMTYPES];

// Inserts node into a chain kept in ascending priority from *head; returns the head.
SFILTERNODE *SFILTER_add(SFILTERNODE **head, SFILTERNODE *node);
// Unlinks node when it is in the chain; returns the head.
SFILTERNODE *SFILTER_remove(SFILTERNODE **head, SFILTERNODE *node);
// Makes b pull from a through b's input slot (1 or 2), recording b as a's consumer output (1 or 2);
// 0, or -1 when the slot is taken or a number is out of range.
int SFILTER_connect(SFILTERNODE *a, SFILTERNODE *b, int output, int input);
// Pulls frames from node's first input into dest, lending it lend as scratch; 0 without an input.
int SFILTERI_pull(SFILTERNODE *node, int frames, float *dest, float *lend);

void SFILTER_createSOURCE(void *node);
void SFILTER_initSOURCE(void *node, const float *buffer);
// As SFILTER_initSOURCE for a buffer of frames floats: pulls past its end give zeros.
void SFILTER_initSOURCEn(void *node, const float *buffer, int frames);
int SFILTER_src(void *node, int frames, float *scratch, float *out, int requester);

// Change functions take frequencies and rates in 1/256 Hz.
void SFILTER_createLPFRC(void *node);
void SFILTER_modifyLPFRC(void *node, const int *params); // {cutoff, rate, gain (256 = unity)}
int SFILTER_lpfRC(void *node, int frames, float *scratch, float *out, int requester);

void SFILTER_createLPFFIR8(void *node);
void SFILTER_modifyLPFFIR8(void *node, const int *params); // {cutoff, rate}
int SFILTER_lpfFIR8(void *node, int frames, float *scratch, float *out, int requester);
void SFILTER_createHPFFIR8(void *node);
void SFILTER_modifyHPFFIR8(void *node, const int *params); // {cutoff, rate}
int SFILTER_hpfFIR8(void *node, int frames, float *scratch, float *out, int requester);
void SFILTER_createBPFFIR8(void *node);
void SFILTER_modifyBPFFIR8(void *node, const int *params); // {low, high, rate}
int SFILTER_bpfFIR8(void *node, int frames, float *scratch, float *out, int requester);
// Designs the 9-tap coefficients of a FIR of type 2, 3 or 4 from its cut-offs.
void calcFIRCoeffs(SNDFIRSTATE *fir, int type);

void SFILTER_createRESON(void *node);
void SFILTER_modifyRESON(void *node, const int *params); // {centre, rate, bandwidth, gain (256 = unity)}
int SFILTER_reson(void *node, int frames, float *scratch, float *out, int requester);

void SFILTER_createAMPLF(void *node);
void SFILTER_modifyAMPLF(void *node, const int *params); // {gain (256 = unity)}
int SFILTER_amplf(void *node, int frames, float *scratch, float *out, int requester);

void SFILTER_createECHO(void *node);
// {feedback 0..254, rate, delay in ms}; 0, or -1 when the delay line cannot be had.
int SFILTER_modifyECHO(void *node, const int *params);
int SFILTER_echo(void *node, int frames, float *scratch, float *out, int requester);
void SFILTER_echorestore(void *node);

void SFILTER_createMIX(void *node);
int SFILTER_mixer(void *node, int frames, float *scratch, float *out, int requester);
void SFILTER_mixerrestore(void *node);

void SFILTER_createSPLIT(void *node);
int SFILTER_splitter(void *node, int frames, float *scratch, float *out, int requester);
void SFILTER_splitrestore(void *node);

void SFILTER_rsfinit(void *node, int cpu, int quality);
void SFILTER_rsfsetpitch(void *node, uint32_t ratio16_16);
int SFILTER_rsf(void *node, int frames, float *scratch, float *out, int requester);

void SFILTER_ft24_32init(void *node);
// Converts frames floats from scratch into the i32 buffer out (passed as float*): truncated towards
// zero and clamped to -32767..32767.
int SFILTER_ft24_32(void *node, int frames, float *scratch, float *out, int requester);
