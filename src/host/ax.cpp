/*
 * Mixes sampled voices into 5 ms stereo frames. RunFrame finishes queued sound transfers, has
 * Render decode, resample and scale each running voice into the buses, lets the aux A callback
 * work on its buses and folds the result to two channels for HostAIWriteFrame. Frames come from
 * FrameThread, AXHostPumpFrames or the stepped clock's alarm, one at a time under the frame mutex.
 * The setters change voice blocks under the interrupt lock, which RunFrame holds throughout, so a
 * change takes effect between frames.
 */
#include "host/ax.h"

#include "host/ai.h"
#include "host/ar.h"
#include "host/arq.h"
#include "host/audio_internal.h"
#include "host/os_alarm.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"
#include "host/os_thread_queue.h"
#include "host/os_time.h"

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace
{
constexpr int kN = AX_SAMPLES_PER_FRAME;
// Rates and phases carry 16 fraction bits: 0x10000 takes one input sample per output sample,
// 0x8000 one for every two.
constexpr u32 kUnityRatio = 0x10000;
constexpr int kPhaseBits = 9; // 4-tap coefficient sets per input sample: 512

// The voice library's state; voices and settings change holding the interrupt lock.
struct AXState
{
    AXVPB voices[AX_MAX_VOICES];
    bool inited = false;
    u32 mode = AX_MODE_STEREO;
    u32 compressor = 0;
    AXAuxCallback auxA = nullptr;
    void *auxAContext = nullptr;
    AXHostFrameTap tap = nullptr;
    void *tapContext = nullptr;
    u32 frames = 0;
};

AXState &State()
{
    // Never destroyed (threads may use it at exit), and not from the game's heap.
    alignas(AXState) static unsigned char storage[sizeof(AXState)];
    static AXState *state = new (storage) AXState;
    return *state;
}

// The frame clock: a host thread that runs frames at the output's pace unless tests stop it.
struct FrameClock
{
    std::mutex frameMutex; // one frame at a time; taken before the interrupt lock
    std::mutex mutex;      // guards thread and the wake-up below
    std::condition_variable changed;
    std::thread thread;
    std::atomic<bool> stop{false};
    // Parks the thread without ending it, and outlives AXQuit and AXInit, so the clock can be
    // stopped before the library starts.
    std::atomic<bool> stopped{false};
};

FrameClock &Clock()
{
    // Never destroyed (threads may use it at exit), and not from the game's heap.
    alignas(FrameClock) static unsigned char storage[sizeof(FrameClock)];
    static FrameClock *clock = new (storage) FrameClock;
    return *clock;
}

// Interpolation weights for a point between the second and third of four samples. Row 0 is {0,
// 32768, 0, 0}, the second sample itself; row 256, halfway, is {-2048, 18432, 18432, -2048}.
struct Coefficients
{
    s32 c[1 << kPhaseBits][4];
    Coefficients()
    {
        // Catmull-Rom weights at t = i / 512, in 15 fraction bits, from exact integers.
        const s64 S = 1 << kPhaseBits;
        for (s64 t = 0; t < S; ++t)
        {
            s64 num[4] = {-t * S * S + 2 * t * t * S - t * t * t, 2 * S * S * S - 5 * t * t * S + 3 * t * t * t,
                          t * S * S + 4 * t * t * S - 3 * t * t * t, -t * t * S + t * t * t};
            // num / (2 S^3) × 32768 = num >> (3 kPhaseBits + 1 - 15), rounded.
            constexpr int shift = 3 * kPhaseBits + 1 - 15;
            for (int k = 0; k < 4; ++k)
            {
                s64 v = (num[k] + (s64(1) << (shift - 1))) >> shift;
                c[t][k] = static_cast<s32>(v);
            }
        }
    }
};

const Coefficients &Coefs()
{
    static const Coefficients coefs;
    return coefs;
}

inline s32 Clamp16(s64 v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : static_cast<s32>(v);
}

// Keeps a ramp from wrapping in 16 bits: 65000 + 1000 gives 65535, not 464.
inline u16 ClampLevel(s32 v)
{
    return static_cast<u16>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

// The decoder of one voice while it renders, unpacked from its block. The sound memory's base
// and size are read once a voice, not once a byte.
struct Reader
{
    _AXPB *pb;
    // Addresses count 16-bit samples for PCM16 and 4-bit nibbles for ADPCM, so address 100 is byte
    // 200 in one and byte 50 in the other. cur lives here until Store; the other decoder state
    // changes in the block at once.
    u32 cur, end, loop;
    bool running = true;
    const u8 *aram = HostARAMData();
    u64 aramSize = ARGetSize();

    explicit Reader(_AXPB *p)
        : pb(p), cur(AXHostAddress(p->addr.currentAddressHi, p->addr.currentAddressLo)),
          end(AXHostAddress(p->addr.endAddressHi, p->addr.endAddressLo)),
          loop(AXHostAddress(p->addr.loopAddressHi, p->addr.loopAddressLo))
    {
    }

    // Addresses past the end of sound memory read as 0; 64 bits keep a doubled PCM16 address from
    // wrapping.
    u8 AramByte(u64 byteAddr) const { return byteAddr < aramSize ? aram[byteAddr] : 0; }

    // Decodes the sample at cur and moves on. The end address is itself played; then a looping
    // voice jumps to loop, and any other returns zeros while drain counts down, stopping on the
    // last.
    s16 Fetch()
    {
        // With 4 taps drain starts at 3: two zeros push the last sample to h[1], where the
        // interpolation still passes through it, and the third call stops the voice. Otherwise it
        // starts at 1 and the next call stops the voice.
        if (pb->src.drain)
        {
            if (--pb->src.drain == 0)
            {
                running = false;
                pb->state = AX_PB_STATE_STOP;
            }
            return 0;
        }
        s32 y = 0;
        bool atEnd = false;
        if (pb->addr.format == AX_PB_FORMAT_PCM16)
        {
            u64 b = u64(cur) * 2;
            s32 x = static_cast<s16>(u16((AramByte(b) << 8) | AramByte(b + 1)));
            // The gain has 11 fraction bits, so 2048 leaves the sample as it is.
            y = Clamp16((s64(x) * pb->adpcm.gain) >> 11);
            atEnd = cur == end;
        }
        else if (pb->addr.format == AX_PB_FORMAT_ADPCM)
        {
            // An ADPCM frame is 16 nibbles: a header byte, then 14 samples. At cur 32 the header
            // is byte 16 and the first sample is nibble 34, so an end at 32 or 33 would otherwise
            // be stepped over and the voice would run on.
            if ((cur & 15) == 0)
            {
                // A frame's header byte; an end address that points at it ends at the first sample.
                atEnd = end == cur || end == cur + 1;
                pb->adpcm.pred_scale = AramByte(cur >> 1);
                cur += 2;
            }
            u8 byte = AramByte(cur >> 1);
            s32 nibble = (cur & 1) ? (byte & 15) : (byte >> 4);
            s64 n = nibble >= 8 ? nibble - 16 : nibble;
            u32 p = (pb->adpcm.pred_scale >> 4) & 7;
            u32 scale = pb->adpcm.pred_scale & 15;
            // The header's high bits pick a coefficient pair, its low bits the step. Everything is
            // summed with 11 fraction bits, 1024 being the rounding half: nibble 15 at scale 3
            // with no history gives (-16384 + 1024) >> 11 = -8.
            s64 sum = n * (s64(1) << scale) * 2048 + s64(pb->adpcm.a[2 * p]) * pb->adpcm.yn1 +
                      s64(pb->adpcm.a[2 * p + 1]) * pb->adpcm.yn2 + 1024;
            y = Clamp16(sum >> 11);
            pb->adpcm.yn2 = pb->adpcm.yn1;
            pb->adpcm.yn1 = static_cast<s16>(y);
            atEnd = atEnd || cur == end;
        }
        else
        {
            // A format this DSP does not play stops the voice.
            running = false;
            pb->state = AX_PB_STATE_STOP;
            return 0;
        }
        if (!atEnd)
            ++cur;
        else if (pb->addr.loopFlag)
        {
            cur = loop;
            // A loop may land inside a frame, where no header is read, so the scale and the two
            // past samples come from the loop block.
            if (pb->addr.format == AX_PB_FORMAT_ADPCM)
            {
                pb->adpcm.pred_scale = pb->adpcmLoop.loop_pred_scale;
                pb->adpcm.yn1 = pb->adpcmLoop.loop_yn1;
                pb->adpcm.yn2 = pb->adpcmLoop.loop_yn2;
            }
        }
        else
            pb->src.drain = pb->srcSelect == AX_SRC_TYPE_4TAP ? 3 : 1;
        return static_cast<s16>(y);
    }

    void Store()
    {
        pb->addr.currentAddressHi = static_cast<u16>(cur >> 16);
        pb->addr.currentAddressLo = static_cast<u16>(cur & 0xFFFF);
    }
};

// The voice's 160 input samples after rate conversion; samples after a stop are 0.
void Convert(_AXPB *pb, s32 *out)
{
    // A voice frozen in place (ratio 0: the sound library's pause of a stream) would hold its
    // last converted sample as a constant level; the console's AC-coupled outputs pass no such
    // level, so it gives silence here and keeps its place, history and phase for the resume.
    if (pb->src.ratio == 0)
    {
        for (int i = 0; i < kN; ++i)
            out[i] = 0;
        return;
    }
    Reader reader(pb);
    _AXPBSRC &src = pb->src;
    const Coefficients &coefs = Coefs();
    s16 *h = src.history;
    int i = 0;
    for (; i < kN; ++i)
    {
        // Pulls input until less than one sample of phase is left. At ratio 0x18000 from the
        // initial phase of 0x10000 the outputs take 1, 1, 2, 1, 2 samples and so on, tending to
        // 1.5 on average.
        while (src.phase >= kUnityRatio && reader.running)
        {
            s16 x = reader.Fetch();
            if (!reader.running)
                break;
            h[0] = h[1];
            h[1] = h[2];
            h[2] = h[3];
            h[3] = x;
            src.phase -= kUnityRatio;
        }
        if (!reader.running)
            break;
        // Without the 4-tap filter the ratio still counts: the newest sample is repeated, or
        // samples are skipped.
        if (pb->srcSelect == AX_SRC_TYPE_4TAP)
        {
            const s32 *c = coefs.c[(src.phase & 0xFFFF) >> (16 - kPhaseBits)];
            s64 acc = s64(c[0]) * h[0] + s64(c[1]) * h[1] + s64(c[2]) * h[2] + s64(c[3]) * h[3];
            // 16384 is the rounding half for the 15 fraction bits dropped; the clamp is needed
            // because a cubic curve can overshoot its samples.
            out[i] = Clamp16((acc + 16384) >> 15);
        }
        else
            out[i] = h[3];
        src.phase += src.ratio;
    }
    for (; i < kN; ++i)
        out[i] = 0;
    reader.Store();
}

typedef s32 Bus[kN];
// One row per bus a voice can feed, walked by Render. The three main levels share one ramp bit,
// while in aux A and B the surround level has its own.
const struct
{
    u32 enable, ramp;
    u16 _AXPBMIX::*level;
    s16 _AXPBMIX::*delta;
    Bus AXHostBuses::*bus;
} kLevels[9] = {
    {AX_PB_MIXCTRL_L, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vL, &_AXPBMIX::vDeltaL, &AXHostBuses::mainL},
    {AX_PB_MIXCTRL_R, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vR, &_AXPBMIX::vDeltaR, &AXHostBuses::mainR},
    {AX_PB_MIXCTRL_S, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vS, &_AXPBMIX::vDeltaS, &AXHostBuses::mainS},
    {AX_PB_MIXCTRL_A_L, AX_PB_MIXCTRL_A_LR_RAMP, &_AXPBMIX::vAuxAL, &_AXPBMIX::vDeltaAuxAL, &AXHostBuses::auxAL},
    {AX_PB_MIXCTRL_A_R, AX_PB_MIXCTRL_A_LR_RAMP, &_AXPBMIX::vAuxAR, &_AXPBMIX::vDeltaAuxAR, &AXHostBuses::auxAR},
    {AX_PB_MIXCTRL_A_S, AX_PB_MIXCTRL_A_S_RAMP, &_AXPBMIX::vAuxAS, &_AXPBMIX::vDeltaAuxAS, &AXHostBuses::auxAS},
    {AX_PB_MIXCTRL_B_L, AX_PB_MIXCTRL_B_LR_RAMP, &_AXPBMIX::vAuxBL, &_AXPBMIX::vDeltaAuxBL, &AXHostBuses::auxBL},
    {AX_PB_MIXCTRL_B_R, AX_PB_MIXCTRL_B_LR_RAMP, &_AXPBMIX::vAuxBR, &_AXPBMIX::vDeltaAuxBR, &AXHostBuses::auxBR},
    {AX_PB_MIXCTRL_B_S, AX_PB_MIXCTRL_B_S_RAMP, &_AXPBMIX::vAuxBS, &_AXPBMIX::vDeltaAuxBS, &AXHostBuses::auxBS},
};

void Render(AXVPB *voice, AXHostBuses *buses)
{
    _AXPB &pb = voice->pb;
    if (voice->priority == AX_PRIORITY_FREE || pb.state != AX_PB_STATE_RUN)
        return;
    s32 x[kN];
    // A voice that ends in this frame is still mixed: Convert stops it and fills the rest with
    // zeros.
    Convert(&pb, x);
    s32 vol = pb.ve.currentVolume;
    s32 volDelta = pb.ve.currentDelta;
    for (int i = 0; i < kN; ++i)
    {
        x[i] = (x[i] * vol) >> 15;
        // The delta is added once per sample, so 10 raises the volume by 1600 a frame, and goes on
        // in later frames until it is changed or the volume saturates.
        vol = ClampLevel(vol + volDelta);
    }
    pb.ve.currentVolume = static_cast<u16>(vol);
    for (const auto &slot : kLevels)
    {
        if (!(pb.mixerCtrl & slot.enable))
            continue;
        s32 level = pb.mix.*slot.level;
        s32 delta = (pb.mixerCtrl & slot.ramp) ? pb.mix.*slot.delta : 0;
        s32 *bus = buses->*slot.bus;
        if (delta == 0)
        {
            for (int i = 0; i < kN; ++i)
                bus[i] += (x[i] * level) >> 15;
            continue;
        }
        for (int i = 0; i < kN; ++i)
        {
            bus[i] += (x[i] * level) >> 15;
            level = ClampLevel(level + delta);
        }
        pb.mix.*slot.level = static_cast<u16>(level);
    }
}

// Weights with 15 fraction bits: about 0.7071, 0.8716 and 0.4901. The squares of the last two add
// up to nearly 1, so a surround channel keeps its power in the fold-down.
constexpr s64 kMinus3dB = 23170;
constexpr s64 kSameSide = 28561;
constexpr s64 kOtherSide = 16061;

// One frame; the caller holds the frame mutex. Fills stereo with what goes out.
void RunFrame(s16 *stereo)
{
    AXState &st = State();
    BOOL level = OSDisableInterrupts();
    // Comes before any voice is rendered, so that voices find the data of transfers posted before
    // this frame, unless requests are held.
    ARQHostCompleteQueued();
    static AXHostBuses buses;
    std::memset(&buses, 0, sizeof(buses));
    for (AXVPB &v : st.voices)
    {
        Render(&v, &buses);
        v.sync = 0;
    }
    bool surround = st.mode == AX_MODE_SURROUND;
    // The callback edits these buses in place. auxBS is lent to it as a fourth channel and reaches
    // the output in surround mode only.
    s32 *aux[4] = {buses.auxAL, buses.auxAR, buses.auxAS, buses.auxBS};
    if (st.auxA)
        st.auxA(aux, st.auxAContext);
    for (int i = 0; i < kN; ++i)
    {
        s64 fl = buses.mainL[i], fr = buses.mainR[i], ls, rs;
        s64 s = (s64(buses.mainS[i]) * kMinus3dB) >> 15;
        // Without a callback the aux A buses are not heard at all.
        if (st.auxA)
        {
            fl += buses.auxAL[i];
            fr += buses.auxAR[i];
        }
        if (surround)
        {
            // In surround mode aux B carries the rear pair and the main surround bus goes equally
            // to both; in stereo mode aux B's left and right are not used.
            ls = buses.auxBL[i] + s;
            rs = buses.auxBR[i] + s;
            if (st.auxA)
            {
                ls += buses.auxAS[i];
                rs += buses.auxBS[i];
            }
        }
        else
        {
            if (st.auxA)
                s += (s64(buses.auxAS[i]) * kMinus3dB) >> 15;
            ls = rs = s;
        }
        // Surround goes out in opposite phase, subtracted on the left and added on the right: ls =
        // rs = 1000 over silent fronts gives -1361 and 1361. The buses may go beyond 16 bits until
        // this clamp.
        stereo[2 * i] = static_cast<s16>(Clamp16(fl - ((kSameSide * ls + kOtherSide * rs) >> 15)));
        stereo[2 * i + 1] = static_cast<s16>(Clamp16(fr + ((kOtherSide * ls + kSameSide * rs) >> 15)));
    }
    // Runs under the interrupt lock; the first frame after AXInit is number 0.
    if (st.tap)
        st.tap(stereo, st.frames, st.tapContext);
    ++st.frames;
    OSRestoreInterrupts(level);
}

void FrameThread()
{
    FrameClock &clock = Clock();
    s16 stereo[2 * kN];
    while (!clock.stop.load())
    {
        if (clock.stopped.load())
        {
            // Both flags change under this same mutex, so no wake-up falls between the test and
            // the wait.
            std::unique_lock<std::mutex> lock(clock.mutex);
            clock.changed.wait(lock, [&clock] { return clock.stop.load() || !clock.stopped.load(); });
            continue;
        }
        HostAIWaitFrameDue(clock.stop);
        if (clock.stop.load() || clock.stopped.load())
            continue;
        {
            std::lock_guard<std::mutex> frame(clock.frameMutex);
            RunFrame(stereo);
        }
        HostAIWriteFrame(stereo);
    }
}

// A phase of one whole sample makes Convert fetch before its first output; from 0 it would start
// with the empty history.
void ResetBlock(AXVPB *v)
{
    v->pb = _AXPB{};
    v->pb.srcSelect = AX_SRC_TYPE_4TAP;
    v->pb.src.ratio = kUnityRatio;
    v->pb.src.phase = kUnityRatio;
    v->sync = 0;
}

void ResetVoices(AXState &st)
{
    for (int i = 0; i < AX_MAX_VOICES; ++i)
    {
        AXVPB &v = st.voices[i];
        v.index = static_cast<u32>(i);
        v.priority = AX_PRIORITY_FREE;
        v.callback = nullptr;
        v.userContext = 0;
        ResetBlock(&v);
    }
}

// Voices handed in by callers must be ours.
bool Valid(const AXVPB *voice)
{
    AXState &st = State();
    return voice && voice >= st.voices && voice < st.voices + AX_MAX_VOICES;
}
} // namespace

bool HostAXClockStopped()
{
    return Clock().stopped.load();
}

void AXInit()
{
    AXState &st = State();
    FrameClock &clock = Clock();
    {
        BOOL level = OSDisableInterrupts();
        bool was = st.inited;
        if (!was)
        {
            // The frame tap is not reset here or by AXQuit, so it can be set before AXInit.
            ResetVoices(st);
            st.inited = true;
            st.mode = AX_MODE_STEREO;
            st.compressor = 0;
            st.auxA = nullptr;
            st.auxAContext = nullptr;
            st.frames = 0;
        }
        OSRestoreInterrupts(level);
        if (was)
            return;
    }
    Coefs();
    std::lock_guard<std::mutex> lock(clock.mutex);
    // An earlier AXQuit leaves stop set, and the new thread would end at once.
    clock.stop.store(false);
    clock.thread = std::thread(FrameThread);
}

// The caller must not hold the interrupt lock: a frame under way needs it to finish, and the join
// waits for that frame.
void AXQuit()
{
    AXState &st = State();
    FrameClock &clock = Clock();
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(clock.mutex);
        clock.stop.store(true);
        clock.changed.notify_all();
        // Moved out so that the join happens without the mutex, which a parked thread must retake
        // to see stop.
        thread = std::move(clock.thread);
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> frame(clock.frameMutex);
    BOOL level = OSDisableInterrupts();
    ResetVoices(st);
    st.inited = false;
    st.auxA = nullptr;
    st.auxAContext = nullptr;
    OSRestoreInterrupts(level);
}

BOOL AXIsInit()
{
    BOOL level = OSDisableInterrupts();
    BOOL inited = State().inited ? 1 : 0;
    OSRestoreInterrupts(level);
    return inited;
}

void AXSetCompressor(u32 on)
{
    BOOL level = OSDisableInterrupts();
    State().compressor = on ? 1 : 0;
    OSRestoreInterrupts(level);
}

void AXSetMode(u32 mode)
{
    if (mode != AX_MODE_STEREO && mode != AX_MODE_SURROUND)
    {
        OSReport("AXSetMode: mode %u is not an output mode of this DSP\n", mode);
        return;
    }
    BOOL level = OSDisableInterrupts();
    State().mode = mode;
    OSRestoreInterrupts(level);
}

u32 AXGetMode()
{
    BOOL level = OSDisableInterrupts();
    u32 mode = State().mode;
    OSRestoreInterrupts(level);
    return mode;
}

// Takes the first free voice, or else the lowest-priority one strictly below the request: with all
// voices taken at 5 or 3, a request of 4 takes the first 3 and a request of 3 gets null.
AXVPB *AXAcquireVoice(u32 priority, AXVoiceCallback callback, u32 userContext)
{
    priority = priority < AX_PRIORITY_MIN ? AX_PRIORITY_MIN : priority > AX_PRIORITY_MAX ? AX_PRIORITY_MAX : priority;
    AXState &st = State();
    BOOL level = OSDisableInterrupts();
    AXVPB *chosen = nullptr;
    for (AXVPB &v : st.voices)
        if (v.priority == AX_PRIORITY_FREE)
        {
            chosen = &v;
            break;
        }
    if (!chosen)
    {
        for (AXVPB &v : st.voices)
            if (v.priority < priority && (!chosen || v.priority < chosen->priority))
                chosen = &v;
        if (chosen)
        {
            chosen->pb.state = AX_PB_STATE_STOP;
            // Called before the reset below, so the old owner still finds its userContext and
            // block.
            if (chosen->callback)
                chosen->callback(chosen);
        }
    }
    if (chosen)
    {
        ResetBlock(chosen);
        chosen->priority = priority;
        chosen->callback = callback;
        chosen->userContext = userContext;
    }
    OSRestoreInterrupts(level);
    return chosen;
}

// Does not run the owner's callback; that happens only when AXAcquireVoice takes the voice away.
void AXFreeVoice(AXVPB *voice)
{
    if (!Valid(voice))
        return;
    BOOL level = OSDisableInterrupts();
    voice->priority = AX_PRIORITY_FREE;
    voice->callback = nullptr;
    voice->userContext = 0;
    ResetBlock(voice);
    OSRestoreInterrupts(level);
}

void AXSetVoiceSrcType(AXVPB *voice, u32 type)
{
    if (!Valid(voice))
        return;
    BOOL level = OSDisableInterrupts();
    voice->pb.srcSelect = static_cast<u16>(type == AX_SRC_TYPE_NONE ? AX_SRC_TYPE_NONE : AX_SRC_TYPE_4TAP);
    std::memset(voice->pb.src.history, 0, sizeof(voice->pb.src.history));
    voice->pb.src.phase = kUnityRatio;
    voice->sync |= AX_SYNC_USER_SRC;
    OSRestoreInterrupts(level);
}

void AXSetVoiceSrcRatio(AXVPB *voice, float ratio)
{
    if (!Valid(voice))
        return;
    // Written so that NaN fails the test too and becomes 0, which Convert treats as a pause.
    if (!(ratio > 0.0f))
        ratio = 0.0f;
    if (ratio > 16.0f)
        ratio = 16.0f;
    BOOL level = OSDisableInterrupts();
    voice->pb.src.ratio = static_cast<u32>(std::lround(double(ratio) * kUnityRatio));
    voice->sync |= AX_SYNC_USER_SRC;
    OSRestoreInterrupts(level);
}

void AXSetVoiceAdpcm(AXVPB *voice, const _AXPBADPCM *adpcm)
{
    if (!Valid(voice) || !adpcm)
        return;
    BOOL level = OSDisableInterrupts();
    // PCM16 voices need this block as well: Fetch takes their gain from it.
    voice->pb.adpcm = *adpcm;
    voice->sync |= AX_SYNC_USER_ADPCM;
    OSRestoreInterrupts(level);
}

void AXSetVoiceAdpcmLoop(AXVPB *voice, const _AXPBADPCMLOOP *loop)
{
    if (!Valid(voice) || !loop)
        return;
    BOOL level = OSDisableInterrupts();
    voice->pb.adpcmLoop = *loop;
    voice->sync |= AX_SYNC_USER_ADPCMLOOP;
    OSRestoreInterrupts(level);
}

void AXSetVoiceAddr(AXVPB *voice, const _AXPBADDR *addr)
{
    if (!Valid(voice) || !addr)
        return;
    BOOL level = OSDisableInterrupts();
    voice->pb.addr = *addr;
    std::memset(voice->pb.src.history, 0, sizeof(voice->pb.src.history));
    voice->pb.src.phase = kUnityRatio;
    // A drain left over from the old sound would stop the new one within three fetches.
    voice->pb.src.drain = 0;
    voice->sync |= AX_SYNC_USER_ADDR;
    OSRestoreInterrupts(level);
}

// Leaves address, history and phase alone, so a voice stopped here and set to run again goes on
// from where it was.
void AXSetVoiceState(AXVPB *voice, u16 state)
{
    if (!Valid(voice))
        return;
    BOOL level = OSDisableInterrupts();
    voice->pb.state = state == AX_PB_STATE_RUN ? AX_PB_STATE_RUN : AX_PB_STATE_STOP;
    voice->sync |= AX_SYNC_USER_STATE;
    OSRestoreInterrupts(level);
}

AXAuxCallback AXRegisterAuxACallback(AXAuxCallback callback, void *context)
{
    AXState &st = State();
    BOOL level = OSDisableInterrupts();
    AXAuxCallback previous = st.auxA;
    st.auxA = callback;
    st.auxAContext = context;
    OSRestoreInterrupts(level);
    return previous;
}

// The lock keeps the address's two halves from different frames from mixing. During playback the
// address moves once a frame, by about 160 samples at ratio 1.
u32 AXHostCurrentAddress(const AXVPB *voice)
{
    BOOL level = OSDisableInterrupts();
    u32 addr = AXHostAddress(voice->pb.addr.currentAddressHi, voice->pb.addr.currentAddressLo);
    OSRestoreInterrupts(level);
    return addr;
}

// Must not be called from the frame tap or the aux callback, which run under the frame mutex, nor
// with the interrupt lock held, which the frame it waits for may need.
void AXHostStopClock(bool stopped)
{
    FrameClock &clock = Clock();
    {
        std::lock_guard<std::mutex> lock(clock.mutex);
        clock.stopped.store(stopped);
        clock.changed.notify_all();
    }
    // Lets the frame under way finish, so none runs behind the caller's back from here.
    std::lock_guard<std::mutex> frame(clock.frameMutex);
}

void AXHostPumpFrames(u32 n)
{
    FrameClock &clock = Clock();
    if (!clock.stopped.load())
    {
        OSReport("AXHostPumpFrames: the frame clock runs; stop it first\n");
        return;
    }
    if (!AXIsInit())
    {
        OSReport("AXHostPumpFrames: the voice library is not started\n");
        return;
    }
    s16 stereo[2 * kN];
    for (u32 k = 0; k < n; ++k)
    {
        // Wake-ups from before (a thread told to quit) are not this frame's business.
        HostThreadQueueForgetWoken();
        {
            std::lock_guard<std::mutex> frame(clock.frameMutex);
            RunFrame(stereo);
        }
        HostAIWriteFrame(stereo);
        HostThreadQueueWaitAsleep();
    }
}

namespace
{
// One frame at a due time of the stepped clock. The alarm holds the interrupt lock, which the frame
// mutex must come before: a frame that would have to wait for it (AXQuit or a clock change under
// way) is skipped rather than taken out of order.
void SteppedFrame(OSAlarm *, OSContext *)
{
    // AXQuit does not cancel the alarm, so it can fire with no library running.
    if (!AXIsInit())
        return;
    FrameClock &clock = Clock();
    std::unique_lock<std::mutex> frame(clock.frameMutex, std::try_to_lock);
    if (!frame.owns_lock())
        return;
    HostThreadQueueForgetWoken();
    s16 stereo[2 * kN];
    RunFrame(stereo);
    frame.unlock();
    HostAIWriteFrame(stereo);
    HostThreadQueueWaitAsleep();
}
} // namespace

void AXHostFollowSteppedClock()
{
    // Comes before the interrupt lock is taken, since it waits for the frame mutex.
    AXHostStopClock(true);
    static OSAlarm alarm;
    BOOL level = OSDisableInterrupts();
    OSCreateAlarm(&alarm);
    // 32000 / 160 = 200 frames a second, so the period is 5 ms.
    OSSetPeriodicAlarm(&alarm, 0, OS_TIMER_CLOCK / (kAIOutputRate / AX_SAMPLES_PER_FRAME), SteppedFrame);
    OSRestoreInterrupts(level);
}

void AXHostSetFrameTap(AXHostFrameTap tap, void *context)
{
    AXState &st = State();
    BOOL level = OSDisableInterrupts();
    st.tap = tap;
    st.tapContext = context;
    OSRestoreInterrupts(level);
}

u32 AXHostFrameCount()
{
    BOOL level = OSDisableInterrupts();
    u32 frames = State().frames;
    OSRestoreInterrupts(level);
    return frames;
}

// Takes no lock, so frames must not be running meanwhile. It adds to the buses as they are, so the
// caller clears them first, and it moves the voice on by one frame.
void AXHostRenderVoice(AXVPB *voice, AXHostBuses *buses)
{
    if (Valid(voice) && buses)
        Render(voice, buses);
}
