// Packet players: the per-channel rings, releases after every channel took a packet, frame
// reports, the callback queue, and packets played through the driver's rings.
#include "host/arq.h"
#include "host/ax.h"
#include "snd_fixture.h"
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_platform.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using sndtest::SoundTest;

struct Log
{
    std::vector<void *> released;
    std::vector<int> frames;
};

void OnRelease(void *data, void *client)
{
    static_cast<Log *>(client)->released.push_back(data);
}
void OnFrames(int, int n, void *client)
{
    static_cast<Log *>(client)->frames.push_back(n);
}

class SndPacket : public SoundTest
{
  protected:
    void TearDown() override
    {
        if (mPlayer >= 0 && sndgs.installed)
            SNDPKTPLAY_destroy(mPlayer);
        SoundTest::TearDown();
    }
    // A started player of packets packets and channels channels.
    void Make(int packets, int channels)
    {
        Start();
        mMem.assign(static_cast<size_t>(SNDPKTPLAY_overhead(packets)) / 8 + 1, 0);
        mPlayer = SNDPKTPLAY_create(OnRelease, OnFrames, &mLog, mMem.data(), SNDPKTPLAY_overhead(packets));
        ASSERT_GE(mPlayer, 0);
        ASSERT_EQ(SNDPKTPLAYI_player(mPlayer)->maxpackets, packets);
        StartPlayer(channels);
    }
    void StartPlayer(int channels)
    {
        SNDSAMPLEFORMAT sf = {32000, static_cast<uint8_t>(channels), 7};
        SNDSAMPLEATTR sa;
        SND_attrsetdef(&sa);
        SNDPLAYOPTS po;
        SNDplaysetdef(&po);
        SNDSYS_entercritical();
        int h = SNDPKTPLAY_start(mPlayer, &sf, &sa, &po);
        SNDSYS_leavecritical();
        ASSERT_GE(h, 0);
    }
    int Submit(int frames, void *a, void *b = nullptr)
    {
        SNDPACKET pkt = {};
        pkt.numframes = static_cast<uint32_t>(frames);
        pkt.psamples[0] = a;
        pkt.psamples[1] = b;
        SNDSYS_entercritical();
        int h = SNDPKTPLAY_submit(mPlayer, &pkt);
        SNDSYS_leavecritical();
        return h;
    }
    void *Get(int chan)
    {
        int frames = 0, cont = 0;
        SNDSYS_entercritical();
        void *p = SNDPKTPLAYI_get(mPlayer, chan, &frames, &cont);
        SNDSYS_leavecritical();
        return p;
    }
    void Flush()
    {
        SNDSYS_entercritical();
        SNDPKTPLAYI_flushcallbackdata();
        SNDSYS_leavecritical();
    }

    std::vector<uint64_t> mMem;
    int mPlayer = -1;
    Log mLog;
    char mData[16][64] = {};
};

TEST_F(SndPacket, EightPacketPlayerHoldsSevenPerChannel)
{
    Make(8, 1);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Submit(10, mData[i]), i);
    EXPECT_EQ(SNDPKTPLAY_submitspace(mPlayer), 0);
    EXPECT_EQ(Submit(10, mData[7]), -13);
    EXPECT_EQ(Get(0), mData[0]);
    EXPECT_EQ(Submit(10, mData[7]), 7);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(mPlayer), 80);
    // A stop gives every packet back; handles restart at 0 after the next start.
    SNDPKTPLAY_stop(mPlayer);
    EXPECT_EQ(mLog.released.size(), 8u);
    EXPECT_EQ(mLog.released.front(), mData[0]);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(mPlayer), 0);
    StartPlayer(1);
    EXPECT_EQ(Submit(10, mData[8]), 0);
    EXPECT_EQ(Submit(10, mData[9]), 1);
}

TEST_F(SndPacket, TwoChannelPacketIsReleasedOnlyAfterBothTookIt)
{
    Make(8, 2);
    ASSERT_EQ(Submit(10, mData[0], mData[1]), 0);
    ASSERT_EQ(Submit(20, mData[2], mData[3]), 1);
    EXPECT_EQ(Get(0), mData[0]);
    EXPECT_EQ(Get(0), mData[2]);
    EXPECT_EQ(Get(1), mData[1]);
    Flush();
    EXPECT_TRUE(mLog.released.empty());
    // Both channels have taken packet 0: the next take releases it, with its channel-0 data.
    EXPECT_EQ(Get(1), mData[3]);
    EXPECT_TRUE(mLog.released.empty()); // queued until the flush
    Flush();
    ASSERT_EQ(mLog.released.size(), 1u);
    EXPECT_EQ(mLog.released[0], mData[0]);
    EXPECT_EQ(Get(0), nullptr);
    Flush();
    EXPECT_EQ(mLog.released.size(), 2u);
}

TEST_F(SndPacket, FramesOnlyCountOnTheMasterChannel)
{
    Make(8, 2);
    SNDPACKETCHAN *pc = SNDPKTPLAYI_player(mPlayer);
    ASSERT_EQ(pc->masterpacketchan, 1); // the channel with the highest voice number
    Submit(100, mData[0], mData[1]);
    Get(0);
    Get(1);
    EXPECT_EQ(pc->outstandingplatformframes, 100u);
    SNDSYS_entercritical();
    SNDPKTPLAYI_freeframes(mPlayer, 0, 40);
    SNDPKTPLAYI_flushcallbackdata();
    SNDSYS_leavecritical();
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(mPlayer), 100);
    EXPECT_TRUE(mLog.frames.empty());
    SNDSYS_entercritical();
    SNDPKTPLAYI_freeframes(mPlayer, 1, 40);
    SNDPKTPLAYI_flushcallbackdata();
    SNDSYS_leavecritical();
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(mPlayer), 60);
    EXPECT_EQ(mLog.frames, std::vector<int>{40});
}

TEST_F(SndPacket, VoicesAreNeverStolenAndSlotsRunOut)
{
    Make(8, 1);
    int v = SNDPKTPLAYI_player(mPlayer)->shandle & 0xFF;
    EXPECT_EQ(sndgs.chan[v].priority, 101);
    sndgs.sso.set.stealequalpriorityvoices = 1;
    int first = 0, end = 0;
    SNDPLATFORM_getvoicerange(512, &first, &end);
    std::vector<int> handles;
    int h;
    while (SNDVOICEI_alloc(1, 127, &h, first, end) >= 0)
        handles.push_back(h);
    EXPECT_EQ(SNDVOICEI_get(SNDPKTPLAYI_player(mPlayer)->shandle), v);
    for (int x : handles)
        SNDVOICEI_free(x & 0xFF);
    EXPECT_EQ(SNDPKTPLAY_purge(), SNDERR_UNSUPPORTED);
}

TEST_F(SndPacket, PacketsPlayThroughTheDriver)
{
    Snd::outputmode = Snd::OUTPUTMODE_STEREO;
    Make(16, 1);
    // Big-endian PCM of a constant level, four packets of 1000 frames.
    std::vector<uint8_t> pcm(2000);
    for (size_t i = 0; i < pcm.size(); i += 2)
    {
        pcm[i] = 0x10;
        pcm[i + 1] = 0x00;
    }
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(Submit(1000, pcm.data()), i);
    for (int i = 0; i < 200 && SNDPKTPLAY_framesoutstanding(mPlayer) > 0; ++i)
        AXHostPumpFrames(2);
    EXPECT_EQ(mLog.released.size(), 4u);
    int played = 0;
    for (int n : mLog.frames)
        played += n;
    EXPECT_EQ(played, 4000);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(mPlayer), 0);
}

// A player destroyed with ring transfers still queued withdraws them: their source is the
// player's memory and their destination auxiliary RAM that goes back with it.
TEST_F(SndPacket, DestroyWithdrawsTheRingTransfersStillQueued)
{
    Start();
    mMem.assign(static_cast<size_t>(SNDPKTPLAY_overhead(4)) / 8 + 1, 0);
    mPlayer = SNDPKTPLAY_create(OnRelease, OnFrames, &mLog, mMem.data(), SNDPKTPLAY_overhead(4));
    ASSERT_GE(mPlayer, 0);
    const u32 before = ARQHostPendingCount();
    ARQHostHoldRequests(true);
    StartPlayer(2);
    EXPECT_EQ(ARQHostPendingCount(), before + 2) << "one first half per channel, held";
    EXPECT_EQ(SNDPKTPLAY_destroy(mPlayer), 0);
    mPlayer = -1;
    EXPECT_EQ(ARQHostPendingCount(), before) << "withdrawn before the memory went back";
    ARQHostHoldRequests(false);
    AXHostPumpFrames(2);
    EXPECT_EQ(ARQHostPendingCount(), 0u);
}

// Compressed packets on a software voice, each held in a heap block of exactly the bytes it has
// (the sanitizer stops the test at any read past one) and submitted with that size.
class SndPacketBounds : public sndtest::SoftwarePacketTest
{
  protected:
    void SubmitExact(int frames, const std::vector<uint8_t> &bytes)
    {
        // From the C heap, which the sanitizer guards to the byte.
        mBlocks.emplace_back(static_cast<uint8_t *>(malloc(bytes.size())));
        ASSERT_NE(mBlocks.back(), nullptr);
        memcpy(mBlocks.back().get(), bytes.data(), bytes.size());
        SNDPACKET pkt = {};
        pkt.numframes = static_cast<uint32_t>(frames);
        pkt.sizeofsamples = static_cast<int32_t>(bytes.size());
        pkt.psamples[0] = mBlocks.back().get();
        Submit(pkt);
    }
    // Plays everything submitted; the left speaker from its first sound on.
    std::vector<int> PlayAndHear()
    {
        for (int i = 0; i < 200 && SNDPKTPLAY_framesoutstanding(mPlayer) > 0; ++i)
            AXHostPumpFrames(2);
        AXHostPumpFrames(2);
        return Heard();
    }
    // The decoded frames at the voice's gain (from the first sound on) heard, then silence.
    void ExpectHeard(const std::vector<float> &decoded, size_t silent)
    {
        const float gain = sndmix.smv[0].drybusgain[1];
        std::vector<int> expected;
        for (float v : decoded)
            if (!expected.empty() || static_cast<int>(v * gain) != 0)
                expected.push_back(static_cast<int>(v * gain));
        std::vector<int> heard = PlayAndHear();
        ASSERT_FALSE(expected.empty());
        ASSERT_GE(heard.size(), expected.size() + silent);
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(heard[i], expected[i]) << i;
        for (size_t i = expected.size(); i < expected.size() + silent; ++i)
            ASSERT_EQ(heard[i], 0) << i;
    }

    struct Free
    {
        void operator()(uint8_t *p) const { free(p); }
    };
    std::vector<std::unique_ptr<uint8_t, Free>> mBlocks;
};

std::vector<float> XaDecoded(const std::vector<uint8_t> &xa, int frames)
{
    Snd::CJVXABLKDecf *d = new Snd::CJVXABLKDecf;
    std::vector<float> out(static_cast<size_t>(frames) + 2);
    if (d == nullptr)
        return {};
    d->Feed(xa.data(), static_cast<int>(xa.size()), frames);
    float *p = out.data() + 2;
    d->Decode(&p, frames);
    delete d;
    return std::vector<float>(out.begin() + 2, out.end());
}

std::vector<float> PxDecoded(const std::vector<uint8_t> &px, int frames)
{
    Snd::CPXBLKDecf *d = new Snd::CPXBLKDecf;
    std::vector<float> out(static_cast<size_t>(frames));
    if (d == nullptr)
        return {};
    d->SetState(Snd::PXFSTATE{0, 0, 1});
    d->Feed(px.data(), static_cast<int>(px.size()), frames);
    float *p = out.data();
    d->Decode(&p, frames);
    delete d;
    return out;
}

std::vector<uint8_t> XaSine(int frames)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(6000.0 * std::sin(1.0 + 0.05 * static_cast<double>(i)));
    return testsupport::XaEncode(pcm);
}

TEST_F(SndPacketBounds, XaPacketAtTheEndOfItsBlockPlaysWhole)
{
    std::vector<uint8_t> xa = XaSine(168);
    ASSERT_GE(StartPlayer(10, 3), 0);
    SubmitExact(168, xa);
    ExpectHeard(XaDecoded(xa, 168), 100);
}

TEST_F(SndPacketBounds, TruncatedXaPacketIsSilentPastItsBytes)
{
    // Three whole blocks and five bytes of the fourth: the rest of the packet is silence.
    std::vector<uint8_t> xa = XaSine(168);
    xa.resize(3 * 15 + 5);
    ASSERT_GE(StartPlayer(10, 3), 0);
    SubmitExact(168, xa);
    ExpectHeard(XaDecoded(std::vector<uint8_t>(xa.begin(), xa.begin() + 45), 84), 84 + 100);
}

TEST_F(SndPacketBounds, ParlixPacketAtTheEndOfItsBlockPlaysWhole)
{
    // The packet's lead byte, then a stream ending with its last block's bits (no flag byte
    // after it): the reader's look-ahead must stay inside the packet.
    std::vector<uint8_t> px = testsupport::PxStream(2);
    px.pop_back();
    std::vector<uint8_t> pkt = {0xAA};
    pkt.insert(pkt.end(), px.begin(), px.end());
    ASSERT_GE(StartPlayer(4, 3), 0);
    SubmitExact(864, pkt);
    ExpectHeard(PxDecoded(px, 864), 100);
}

TEST_F(SndPacketBounds, TruncatedParlixPacketIsSilentPastItsBytes)
{
    // Cut after the first block's flag byte, and again inside the first block.
    std::vector<uint8_t> one = testsupport::PxStream(1), two = testsupport::PxStream(2);
    ASSERT_TRUE(std::equal(one.begin(), one.end(), two.begin()));
    std::vector<uint8_t> pkt = {0xAA};
    pkt.insert(pkt.end(), two.begin(), two.begin() + static_cast<long>(one.size()));
    ASSERT_GE(StartPlayer(4, 3), 0);
    SubmitExact(864, pkt);
    ExpectHeard(PxDecoded(one, 432), 432 + 100);
    EXPECT_EQ(mReleased, 1);
}
} // namespace
