#pragma once
// The console's DSP voice library on the host: 64 voices that play 16-bit PCM or 4-bit ADPCM
// samples out of auxiliary RAM (host/ar.h), rendered in frames of 160 samples at 32 kHz (5 ms)
// and handed to the audio interface (host/ai.h).
//
// A voice's parameter block `pb` is the DSP's own state: each frame the renderer reads it as it
// stands and writes back what it advances (addresses, decoder and sample-rate state, the current
// volume and mix levels, `state`). Callers change it holding the interrupt lock, which the frame
// also holds; the `sync` bits say what a caller changed and are cleared by the frame that takes
// the block.
//
// One frame, holding the interrupt lock:
//  1. the DMA queue's outstanding requests complete (ARQHostCompleteQueued);
//  2. each running voice makes 160 samples: it reads its sample at the current address, converts
//     rate at the voice's ratio, scales by `ve` (its volume, 0x7FFF about unity, `currentDelta`
//     added after every sample) and adds the result, times each mix level (0x7FFF about unity),
//     into the buses. A level counts only while its `mixerCtrl` enable bit is set, and its delta
//     is added after every sample only while the matching ramp bit is set; the levels reached are
//     written back at the end of the frame;
//  3. the auxiliary-A callback gets bus A and what it leaves there is added to the main buses;
//  4. the main buses are folded to stereo and clamped to 16 bits, and the frame goes out.
// Auxiliary bus B has no callback on the host; in stereo mode what is sent to it is dropped.
//
// Buses by mode. Stereo (0): main left, right, surround (vL, vR, vS); aux A left, right, surround
// (vAuxAL, vAuxAR, vAuxAS), passed to the callback as bufs[0..2]. Surround matrix (2): main front
// left and right (vL, vR), main surround left and right (vAuxBL, vAuxBR) and main surround (vS,
// to both surround sides); aux A left, right, surround left and right (vAuxAL, vAuxAR, vAuxAS,
// vAuxBS), passed as bufs[0..3].
// Fold to stereo (both modes): a single surround bus S first splits into both sides at -3 dB
// (S × 23170 >> 15 each), then with surround sides Ls, Rs:
//   left  = front left  - (28561 × Ls + 16061 × Rs) >> 15
//   right = front right + (16061 × Ls + 28561 × Rs) >> 15
// (the same-side surround 5 dB above the other, out of phase between the two outputs).
//
// Sample formats (`addr.format`):
//  - 10, 16-bit PCM: addresses count 16-bit words; samples are big-endian; each is scaled by
//    `adpcm.gain` (0x800 = unity): y = clamp16(x × gain >> 11).
//  - 0, 4-bit ADPCM: addresses count nibbles; data is 8-byte frames of one header byte and 14
//    samples, two to a byte, high nibble first. When the current address is a frame's start
//    (low 4 bits 0) the header byte is read into `pred_scale` and the address moves on by 2. The
//    header's high nibble p picks the coefficient pair a[2p], a[2p+1] (signed, 11 fraction bits),
//    its low nibble is the scale s; for the signed nibble n each sample is
//      y = clamp16((n × 2^s × 2048 + a[2p] × yn1 + a[2p+1] × yn2 + 1024) >> 11)
//    (arithmetic shift), then yn2 = yn1, yn1 = y. `gain` is not used.
// After the sample at the end address (inclusive) a voice continues at the loop address when
// `loopFlag` is 1 (ADPCM then takes `loop_pred_scale`, `loop_yn1`, `loop_yn2`), else it stops
// (`state` 0) once that sample has come out of the rate conversion, and is silent from there. Reads past the end of auxiliary RAM give zeros.
//
// Rate conversion: the ratio (input samples per output sample, 16.16 fixed point) steps the
// voice through its input; type 1 interpolates with 4 taps (Catmull-Rom over the last four input
// samples, so the output trails the input by two samples and a ratio of 1.0 gives the input sample
// for sample); type 0 takes the newest input sample as it stands.
#include "host/os_types.h"

constexpr int AX_MAX_VOICES = 64;
constexpr int AX_SAMPLES_PER_FRAME = 160;
constexpr u32 AX_SAMPLE_RATE = 32000;

// Voice priorities: 1 lowest .. 31 highest; 0 marks a free voice.
constexpr u32 AX_PRIORITY_FREE = 0;
constexpr u32 AX_PRIORITY_MIN = 1;
constexpr u32 AX_PRIORITY_MAX = 31;

constexpr u32 AX_MODE_STEREO = 0;
constexpr u32 AX_MODE_SURROUND = 2; // the four-channel surround-matrix output

constexpr u16 AX_PB_STATE_STOP = 0;
constexpr u16 AX_PB_STATE_RUN = 1;

constexpr u16 AX_PB_FORMAT_ADPCM = 0;
constexpr u16 AX_PB_FORMAT_PCM16 = 10;

constexpr u32 AX_SRC_TYPE_NONE = 0;
constexpr u32 AX_SRC_TYPE_4TAP = 1;

// `mixerCtrl` bits.
constexpr u32 AX_PB_MIXCTRL_L = 0x0001;
constexpr u32 AX_PB_MIXCTRL_R = 0x0002;
constexpr u32 AX_PB_MIXCTRL_S = 0x0004;
constexpr u32 AX_PB_MIXCTRL_LR_RAMP = 0x0008; // main left, right and surround deltas
constexpr u32 AX_PB_MIXCTRL_A_L = 0x0010;
constexpr u32 AX_PB_MIXCTRL_A_R = 0x0020;
constexpr u32 AX_PB_MIXCTRL_A_LR_RAMP = 0x0040;
constexpr u32 AX_PB_MIXCTRL_A_S = 0x0080;
constexpr u32 AX_PB_MIXCTRL_A_S_RAMP = 0x0100;
constexpr u32 AX_PB_MIXCTRL_B_L = 0x0200;
constexpr u32 AX_PB_MIXCTRL_B_R = 0x0400;
constexpr u32 AX_PB_MIXCTRL_B_LR_RAMP = 0x0800;
constexpr u32 AX_PB_MIXCTRL_B_S = 0x1000;
constexpr u32 AX_PB_MIXCTRL_B_S_RAMP = 0x2000;
constexpr u32 AX_PB_MIXCTRL_SURROUND = 0x4000; // the block is mixed for the surround-matrix output

// `sync` bits: what a caller changed in the block.
constexpr u32 AX_SYNC_USER_MIXCTRL = 0x0002;
constexpr u32 AX_SYNC_USER_MIX = 0x0010;
constexpr u32 AX_SYNC_USER_VE = 0x0200;
constexpr u32 AX_SYNC_USER_ADDR = 0x4000;
constexpr u32 AX_SYNC_USER_ADPCM = 0x8000;
constexpr u32 AX_SYNC_USER_SRC = 0x10000;
constexpr u32 AX_SYNC_USER_ADPCMLOOP = 0x20000;
constexpr u32 AX_SYNC_USER_STATE = 0x40000;

// Mix levels, unsigned (0x7FFF about unity), each with its signed per-sample delta.
struct _AXPBMIX
{
    u16 vL;
    s16 vDeltaL;
    u16 vR;
    s16 vDeltaR;
    u16 vAuxAL;
    s16 vDeltaAuxAL;
    u16 vAuxAR;
    s16 vDeltaAuxAR;
    u16 vAuxBL;
    s16 vDeltaAuxBL;
    u16 vAuxBR;
    s16 vDeltaAuxBR;
    u16 vAuxBS;
    s16 vDeltaAuxBS;
    u16 vS;
    s16 vDeltaS;
    u16 vAuxAS;
    s16 vDeltaAuxAS;
};

// The voice's volume envelope.
struct _AXPBVE
{
    u16 currentVolume; // 0x7FFF about unity
    s16 currentDelta;  // added after every sample
};

// Addresses in the format's units (16-bit words for PCM, nibbles for ADPCM), as high and low
// halves of 32 bits.
struct _AXPBADDR
{
    u16 loopFlag; // 1: loop at the end address
    u16 format;   // AX_PB_FORMAT_*
    u16 loopAddressHi;
    u16 loopAddressLo;
    u16 endAddressHi;
    u16 endAddressLo;
    u16 currentAddressHi;
    u16 currentAddressLo;
};

// ADPCM decoder state, in host order; for PCM only `gain` counts.
struct _AXPBADPCM
{
    s16 a[16]; // eight coefficient pairs, 11 fraction bits
    u16 gain;  // PCM: 0x800 = unity
    u16 pred_scale;
    s16 yn1;
    s16 yn2;
};

// The ADPCM decoder state taken at the loop address.
struct _AXPBADPCMLOOP
{
    u16 loop_pred_scale;
    s16 loop_yn1;
    s16 loop_yn2;
};

// Rate conversion state.
struct _AXPBSRC
{
    u32 ratio; // input samples per output sample, 16.16 fixed point
    // 16.16: the next output lies this far past history[1]; its whole part is input samples still
    // to take in first (1.0 at a voice's start, so the first output takes in the first sample).
    u32 phase;
    s16 history[4]; // the last four input samples, oldest first
    // After a voice's last sample without a loop: input samples (zeros) still to take in, plus
    // one, before it stops, so the samples still in the history are heard. 0 otherwise.
    u16 drain;
};

struct _AXPB
{
    u32 mixerCtrl; // AX_PB_MIXCTRL_* bits
    u16 state;     // AX_PB_STATE_*
    u16 srcSelect; // AX_SRC_TYPE_*
    _AXPBMIX mix;
    _AXPBVE ve;
    _AXPBADDR addr;
    _AXPBADPCM adpcm;
    _AXPBSRC src;
    _AXPBADPCMLOOP adpcmLoop;
};

struct _AXVPB;
// Called, holding the interrupt lock, with a voice taken back for a more important request.
typedef void (*AXVoiceCallback)(void *vpb);
// Called once a frame, holding the interrupt lock, with the auxiliary-bus A buffers (160 samples
// each; three in stereo mode, four in surround-matrix mode, see above) and the context given at
// registration. What it leaves in them is added to the main output.
typedef void (*AXAuxCallback)(s32 **bufs, void *context);

struct _AXVPB
{
    u32 index;    // 0 .. AX_MAX_VOICES-1, fixed
    u32 priority; // AX_PRIORITY_FREE while free
    AXVoiceCallback callback;
    u32 userContext;
    u32 sync; // AX_SYNC_USER_* bits
    _AXPB pb;
};
typedef _AXVPB AXVPB;

// Starts the voice library: all voices free, stereo mode, no callback, and (unless the clock is
// stopped) the frame clock, which runs frames at the pace of the output (host/ai.h). A later call
// while running changes nothing.
void AXInit();
// Stops the frame clock (after the frame under way), frees every voice and forgets the callback.
void AXQuit();
BOOL AXIsInit();
// 0 off, 1 on. The host output has no compressor: the setting is kept, and frames are clamped to
// 16 bits either way.
void AXSetCompressor(u32 on);
void AXSetMode(u32 mode); // AX_MODE_STEREO or AX_MODE_SURROUND
u32 AXGetMode();

// A voice at the priority (1..31, clamped into it): the lowest-numbered free voice; else the
// lowest-priority voice below the request (of equal ones, the lowest-numbered) is taken back, its
// drop callback called with it, and it is given out; else null. The block given out is reset:
// stopped, levels 0, 4-tap conversion at ratio 1.0.
AXVPB *AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext);
// Stops the voice and makes it free. A null or freed voice is ignored.
void AXFreeVoice(AXVPB *voice);
void AXSetVoiceSrcType(AXVPB *voice, u32 type);
// Clamped to [0, 16]; a NaN counts as 0.
void AXSetVoiceSrcRatio(AXVPB *voice, float ratio);
void AXSetVoiceAdpcm(AXVPB *voice, const _AXPBADPCM *adpcm);
void AXSetVoiceAdpcmLoop(AXVPB *voice, const _AXPBADPCMLOOP *loop);
// Sets the addresses and format; the decoder history and the rate conversion start afresh.
void AXSetVoiceAddr(AXVPB *voice, const _AXPBADDR *addr);
void AXSetVoiceState(AXVPB *voice, u16 state);
// Returns the previous callback. null unregisters.
AXAuxCallback AXRegisterAuxACallback(AXAuxCallback callback, void *context);

// Address halves.
inline u32 AXHostAddress(u16 hi, u16 lo)
{
    return (u32(hi) << 16) | lo;
}
u32 AXHostCurrentAddress(const AXVPB *voice);

// Host only, for tests and benchmarks.
// Stops (true) or restarts the frame clock. While stopped, frames run only through
// AXHostPumpFrames and the sound device stays closed (host/ai.h). Tests stop it before AXInit and
// restart it when done.
void AXHostStopClock(bool stopped);
// The program under the stepped clock (--clock stepped): the frame clock stops and frames follow the
// time base instead, one every 5 ms of it, run by an OS alarm on the thread that steps the clock
// (with the same wait for the sound thread as AXHostPumpFrames), so that a run's sound repeats.
void AXHostFollowSteppedClock();
// Runs n frames now, one after another on the calling thread; after each it waits until every
// thread the frame woke (the sound thread) has done that wake's work and sleeps again
// (HostThreadQueueWaitAsleep), so a run renders the same samples every time. The caller must not
// hold the interrupt lock or any lock those threads take.
void AXHostPumpFrames(u32 n);
// Receives every frame as it goes out: 160 interleaved stereo samples (left first) and the frame's
// number since AXInit. Called holding the interrupt lock. null removes it.
typedef void (*AXHostFrameTap)(const s16 *stereo, u32 frame, void *context);
void AXHostSetFrameTap(AXHostFrameTap tap, void *context);
// Frames run since AXInit.
u32 AXHostFrameCount();
// Renders one voice's 160 samples into the buses (the frame's step 2 for one voice), without the
// rest of the frame; the voice advances as in a frame. For the benchmark.
struct AXHostBuses
{
    s32 mainL[AX_SAMPLES_PER_FRAME], mainR[AX_SAMPLES_PER_FRAME], mainS[AX_SAMPLES_PER_FRAME];
    s32 auxAL[AX_SAMPLES_PER_FRAME], auxAR[AX_SAMPLES_PER_FRAME], auxAS[AX_SAMPLES_PER_FRAME];
    s32 auxBL[AX_SAMPLES_PER_FRAME], auxBR[AX_SAMPLES_PER_FRAME], auxBS[AX_SAMPLES_PER_FRAME];
};
void AXHostRenderVoice(AXVPB *voice, AXHostBuses *buses);
