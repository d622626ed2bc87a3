// The synthesiser's voice: a packet player in the work block, two packets in flight, and the
// release handler that refills each one around the tracked position, jumping whole cycles.
#include "sfx/mandolo.h"

#include "sound/snd_be.h"
#include "sound/snd_pkt.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Plays the recording at its own pace while pulling the place being read towards a moving target.
// SetSynthData comes before StartSynthesis, which sets the positions and submits two silent
// packets; from then on each released packet drives HandlePacketRelease. UpdateFrequency only
// stores a target and a countdown, which the handler turns into one step per packet. mCurrentPos
// is where the sound should be and mPlaybackPos where samples are really read; ChooseJump compares
// the two in cycles. mSampleRate doubles as the playing flag, and the game thread changes this
// shared state under ScopedSndLock.
constexpr int kMaxPackets = 8;
constexpr int kPacketArea = 2212;     // bytes of the standard block besides the player
constexpr float kNoJumpTime = 0.011f; // s
constexpr float kOverlapTime = 0.0005f;
constexpr float kFrameMs = 11.0f;     // a packet's length, for the countdown
constexpr int kSampleRep16Bit = 7;
constexpr int kRenderModeSoftware = 4;

int RoundHalfAway(float v)
{
    return static_cast<int>(std::round(v));
}

short LibrarySample(const short *at)
{
    return static_cast<short>(Snd::BeRead16(at));
}
} // namespace

int MandoloSynthesis::GetMemblockSize()
{
    return SNDPKTPLAY_overhead(kMaxPackets) + kPacketArea;
}

MandoloSynthesis::MandoloSynthesis(void *memblock, int memblocksize)
    : mPacketData{nullptr, nullptr}, mMaxPacketSize(0), mNoJumpSize(0), mPacketSize(0), mOverlapSize(0),
      mPacketHandle(-1), mSndHandle(-1), mSampleRate(0), mSynthData(nullptr), mPlaybackPos(0), mCurrentPos(0),
      mTargetPos(0), mPacketCountdown(1), mNoJumpRemaining(0), mCurrentCycle(0.0f), mScratch{}
{
    const int area = memblocksize - SNDPKTPLAY_overhead(kMaxPackets);
    if (memblock == nullptr || area < kMinPacketArea)
        return;
    // Packet 0, packet 1, then the player's own memory.
    mMaxPacketSize = area / 8 * 2;
    mPacketData[0] = static_cast<short *>(memblock);
    mPacketData[1] = mPacketData[0] + mMaxPacketSize;
    const int playerAt = area & ~7;
    const int h = SNDPKTPLAY_create(PacketReleaseCallback, nullptr, this, static_cast<char *>(memblock) + playerAt,
                                    memblocksize - playerAt);
    mPacketHandle = h >= 0 ? h : -1;
}

MandoloSynthesis::~MandoloSynthesis()
{
    // A library already shut down has taken its players with it.
    if (mPacketHandle < 0 || !sndgs.installed)
        return;
    StopSynthesis();
    SNDPKTPLAY_destroy(mPacketHandle);
}

bool MandoloSynthesis::SetSynthData(MandoloSynthData &data)
{
    const int rate = data.GetSampleRate();
    if (rate <= 0)
        return false;
    ScopedSndLock lock;
    // The voice's rate is fixed when it starts, so data swapped in while playing must match it.
    if (mSampleRate >= 1 && rate != mSampleRate)
        return false;
    const int noJump = RoundHalfAway(static_cast<float>(rate) * kNoJumpTime);
    const int overlap = RoundHalfAway(static_cast<float>(rate) * kOverlapTime);
    // A jump late in a packet adds its crossfade on top, so the two must fit together. At 48000 Hz
    // that is 528 + 24 = 552 samples, exactly the standard packet.
    if (noJump < 1 || mMaxPacketSize < noJump + overlap || overlap > kMaxOverlap)
        return false;
    mNoJumpSize = mPacketSize = noJump;
    mOverlapSize = overlap;
    mSynthData = &data;
    return true;
}

int MandoloSynthesis::StartSynthesis(float f)
{
    if (mPacketHandle < 0 || mSynthData == nullptr)
        return -1;
    StopSynthesis();
    // Held to the end, so the release handler, which runs under the same lock, cannot see half-set
    // positions or a voice without its packets.
    ScopedSndLock lock;
    const int p = mSynthData->FrequencyToSample(f);
    mPlaybackPos = mCurrentPos = mTargetPos = p;
    mPacketCountdown = 1;
    // A full packet's worth, so the first packet with sound in it plays without a jump.
    mNoJumpRemaining = mNoJumpSize;
    mCurrentCycle = mSynthData->SampleToCycle(p);

    SNDSAMPLEFORMAT sf = {static_cast<uint16_t>(mSynthData->GetSampleRate()), 1, kSampleRep16Bit};
    SNDSAMPLEATTR sa;
    SND_attrsetdef(&sa);
    sa.rendermode = kRenderModeSoftware;
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    po.vol = 0;
    mSndHandle = SNDPKTPLAY_start(mPacketHandle, &sf, &sa, &po);
    if (mSndHandle < 0)
        return mSndHandle;
    memset(mPacketData[0], 0, sizeof(short) * 2 * static_cast<size_t>(mMaxPacketSize));
    // Set only once there is a voice: after a failed start it stays 0, and the object still counts
    // as stopped.
    mSampleRate = mSynthData->GetSampleRate();
    for (short *packet : mPacketData)
    {
        SNDPACKET pkt = {};
        pkt.numframes = static_cast<uint32_t>(mMaxPacketSize);
        pkt.sizeofsamples = static_cast<int32_t>(sizeof(short)) * mMaxPacketSize;
        pkt.psamples[0] = packet;
        SNDPKTPLAY_submit(mPacketHandle, &pkt);
    }
    return mSndHandle;
}

bool MandoloSynthesis::UpdateFrequency(float f, float ms)
{
    ScopedSndLock lock;
    mTargetPos = mSynthData != nullptr ? mSynthData->FrequencyToSample(f) : 0;
    // The step divides by the countdown: it stays at least 1 whatever ms is.
    const float packets = std::floor(ms / kFrameMs) + 1.0f;
    // 50 ms gives floor(4.55) + 1 = 5 packets. The upper limit keeps the cast within int, and a
    // NaN fails the first test and gives 1.
    mPacketCountdown = packets >= 1.0f ? (packets < 1.0e6f ? static_cast<int>(packets) : 1000000) : 1;
    return true;
}

float MandoloSynthesis::GetCurrentPitch() const
{
    ScopedSndLock lock;
    if (mSampleRate == 0 || mSynthData == nullptr)
        return 0.0f;
    // Taken at the tracked position, not where samples are being read, which may be off by a cycle
    // or more until the next jump. A period of 441 samples at 44100 Hz reads as 100 Hz.
    const float period = mSynthData->CyclePeriod(mCurrentCycle + 0.5f);
    return period > 0.0f ? static_cast<float>(mSampleRate) / period : 0.0f;
}

void MandoloSynthesis::StopSynthesis()
{
    ScopedSndLock lock;
    if (mSampleRate == 0)
        return;
    // Cleared first: the packets the stop hands back are not refilled.
    mSampleRate = 0;
    SNDPKTPLAY_stop(mPacketHandle);
}

void MandoloSynthesis::PacketReleaseCallback(void *packet, void *user)
{
    static_cast<MandoloSynthesis *>(user)->HandlePacketRelease(static_cast<short *>(packet));
}

bool MandoloSynthesis::ReadPacketSamples(int start, int count, short *out)
{
    if (count <= 0)
        return true;
    if (!mSynthData->GetSamples(start, count, out))
        return false;
    // GetSamples delivers host order, so the samples are converted in place, once each. mScratch
    // is filled directly and stays in host order.
    for (int i = 0; i < count; ++i)
        Snd::BeWrite16(&out[i], static_cast<uint16_t>(out[i]));
    return true;
}

void MandoloSynthesis::Crossfade(short *out, int from)
{
    for (int i = 0; i < mOverlapSize; ++i)
    {
        // The weight runs from 0 to (O - 1) / O, so the sample after the crossfade is the first
        // purely incoming one. Halfway, 1000 and 2000 give 1500; a blend of two shorts always fits
        // a short.
        const float w = static_cast<float>(i) / static_cast<float>(mOverlapSize);
        const float was = static_cast<float>(LibrarySample(&out[from + i]));
        const int v = RoundHalfAway(was + w * (static_cast<float>(mScratch[i]) - was));
        Snd::BeWrite16(&out[from + i], static_cast<uint16_t>(static_cast<short>(v)));
    }
}

// Jumps where the tracked and played positions are a whole number of cycles apart, so the jump
// lands on the tracked position in the same phase. With P = 528, a period of 400 samples, step 0,
// o = -0.5 and no wait left, d is -1.32: the offset passes -1 at 0.5 / 1.32 = 0.38 of the packet,
// giving a jump of -1 after 200 samples.
int MandoloSynthesis::ChooseJump(float step, float *where) const
{
    const MandoloSynthData &data = *mSynthData;
    const float P = static_cast<float>(mPacketSize);
    const float cc = mCurrentCycle;
    const float pc = data.SampleToCycle(mPlaybackPos);
    const float q = P / data.CyclePeriod(pc);        // cycles the playback moves in one packet
    const float d = step / data.CyclePeriod(cc) - q; // change per packet of the tracked-played offset
    const float o = cc - pc;
    const float f = static_cast<float>(mNoJumpRemaining) / P;
    const float a = o + d * f; // offset where jumping becomes allowed
    const float b = o + d;     // offset at the packet's end
    // No jump needs more cycles than the recording has (the target may lie anywhere in it).
    const float most = static_cast<float>(data.mCycleCount) + 1.0f;
    if (std::floor(a) != std::floor(b))
    {
        // The first whole offset met after a, in the direction of travel. The floors differ only
        // if a and b do, so d is not 0 in the division below.
        const float J = std::clamp(a < b ? std::ceil(a) : std::floor(a), -most, most);
        *where = (J - o) / d;
        return static_cast<int>(J);
    }
    // No whole offset is crossed, but the gap exceeds what a packet's drift explains, as after a
    // sudden new target: catch up as soon as jumping is allowed. With a = 5.3 and d = 0.3 it jumps
    // 5 cycles and leaves 0.3. The factor just below 1 keeps a d a hair above a whole number from
    // rounding up to the next.
    if (std::fabs(a) > std::ceil(std::fabs(d * 0.99999994f)))
    {
        *where = f;
        return static_cast<int>(std::clamp(std::trunc(a), -most, most));
    }
    return 0;
}

void MandoloSynthesis::HandlePacketRelease(short *out)
{
    // Stopped (or stopping): the packet is not played again.
    if (mSampleRate == 0 || mPacketHandle < 0 || out == nullptr)
        return;
    MandoloSynthData *data = mSynthData;
    const int P = mPacketSize;
    const int O = mOverlapSize;
    if (data != nullptr)
        mCurrentCycle = data->SampleToCycle(mCurrentPos);
    // Recomputed for each packet from the distance and packets left: 1000 samples over 5 packets
    // moves 200 each time. At a countdown of 1 the step is all that remains, and then 0.
    const float step = static_cast<float>(mTargetPos - mCurrentPos) / static_cast<float>(mPacketCountdown);

    int jump = 0;
    float where = 0.0f;
    if (mNoJumpRemaining < P && data != nullptr)
        jump = ChooseJump(step, &where);
    if (jump == 0)
        where = 1.0f;

    int n = RoundHalfAway(where * static_cast<float>(P));
    n = n < 0 ? 0 : (n > P ? P : n);
    if (data != nullptr)
        ReadPacketSamples(mPlaybackPos, n, out);
    mPlaybackPos += n;
    mNoJumpRemaining = mNoJumpRemaining - n > 0 ? mNoJumpRemaining - n : 0;

    if (jump != 0)
    {
        // The outgoing cycle, then the same phase jump cycles away faded in over it.
        ReadPacketSamples(mPlaybackPos, O, out + n);
        // Only the whole cycle changes. With cycles at 0, 100, 180 and 300, position 150 is cycle
        // 1.625; a jump of 1 gives 2.625, sample 255.
        mPlaybackPos = data->CycleToSample(data->SampleToCycle(mPlaybackPos) + static_cast<float>(jump));
        if (data->GetSamples(mPlaybackPos, O, mScratch))
            Crossfade(out, n);
        n += O;
        mPlaybackPos += O;
        // The overlap already counts towards the wait. With P = 528, O = 24 and a jump at 200, the
        // rest is 304 and 200 samples of waiting carry over to the next packet.
        mNoJumpRemaining = mNoJumpSize - O;
        const int rest = P - n;
        if (rest > 0)
        {
            ReadPacketSamples(mPlaybackPos, rest, out + n);
            mPlaybackPos += rest;
            mNoJumpRemaining -= rest;
            n = P;
        }
    }

    mCurrentPos = RoundHalfAway(static_cast<float>(mCurrentPos) + step);
    if (mPacketCountdown > 1)
        --mPacketCountdown;

    SNDPACKET pkt = {};
    // Usually P frames, but more when the crossfade runs past P: a jump at 520 with O = 24 sends
    // 544.
    pkt.numframes = static_cast<uint32_t>(n);
    pkt.sizeofsamples = static_cast<int32_t>(sizeof(short)) * n;
    pkt.psamples[0] = out;
    SNDPKTPLAY_submit(mPacketHandle, &pkt);
}
