// Packet players: the per-channel rings, releases after every channel took a packet, frame
// reports, the callback queue, and packets played through the driver's rings.
#include "host/ax.h"
#include "snd_fixture.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_platform.h"

#include <cstring>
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
} // namespace
