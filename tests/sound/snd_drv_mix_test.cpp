// The DSP mixer's level arithmetic on a parameter block of its own; rendered levels are in
// snd_drv_test.cpp.
#include "host/ax.h"
#include "sound/snd_drv_mix.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Fixture for calling the mixer directly on a parameter block that belongs to no acquired voice.
// The setters change targets in the mixer's channel record, SNDDRV_DSPMixerUpdate carries them
// into the block, and the tests read both sides. TearDown goes back to two channels because the
// channel count outlives a test.
class SndDspMixer : public testing::Test
{
  protected:
    void SetUp() override
    {
        mVpb = _AXVPB{};
        mVpb.index = 5;
    }
    void TearDown() override { SNDDRV_DSPMixerInit(2); }
    _AXVPB mVpb;
};

TEST(SndMatrixBalances, RowsOfTheRuleAndEqualPower)
{
    // The columns are left, right, back left and back right. Row 32 is all right and row 224 all
    // left, while 23170 is 32767 / sqrt(2), the equal split of two outputs.
    struct Row
    {
        int row;
        uint16_t levels[4];
    } rows[] = {
        {0, {23170, 23170, 0, 0}},      {32, {0, 32767, 0, 0}},         {64, {0, 23170, 11357, 20196}},
        {96, {0, 0, 16061, 28561}},     {128, {0, 0, 23170, 23170}},    {224, {32768, 0, 0, 0}},
        {192, {23170, 0, 20196, 11357}}, {160, {0, 0, 28561, 16061}},
    };
    const uint16_t(*table)[4] = SNDDRV_matrixbalances();
    for (const Row &r : rows)
        for (int k = 0; k < 4; ++k)
            EXPECT_LE(std::abs(table[r.row][k] - r.levels[k]), 1) << "row " << r.row << " column " << k;
    for (int i = 0; i < 256; ++i)
    {
        // Squares are summed because power, not level, must stay constant. Row 0 gives 2 *
        // 23170^2, about 1.00002 of full scale, and the 32768 in row 224 about 1.00006.
        double power = 0;
        for (int k = 0; k < 4; ++k)
            power += double(table[i][k]) * table[i][k];
        EXPECT_NEAR(power / (32767.0 * 32767.0), 1.0, 2e-4) << "row " << i;
    }
}

TEST_F(SndDspMixer, LevelChangeRampsOverOneTickThenLands)
{
    SNDDRV_DSPMixerInit(2);
    // Levels are the balance times 32767, truncated: 0.5 gives 16383 and 0.25 gives 8191.
    const float bal[6] = {0.5f, 0.25f, 0, 0, 0, 0};
    SNDDRV_DSPMixerInitChannel(&mVpb, 0, 20000, 1000, 0, bal, 0, 0);
    const _AXPBMIX &m = mVpb.pb.mix;
    // Everything starts at once, without ramps; output channel 0 is the right speaker.
    EXPECT_EQ(m.vR, 16383);
    EXPECT_EQ(m.vL, 8191);
    EXPECT_EQ(m.vAuxAL, 1000);
    EXPECT_EQ(m.vAuxAR, 1000);
    EXPECT_EQ(m.vDeltaR, 0);
    EXPECT_EQ(mVpb.pb.ve.currentVolume, 20000);
    EXPECT_EQ(mVpb.pb.mixerCtrl, AX_PB_MIXCTRL_L | AX_PB_MIXCTRL_R | AX_PB_MIXCTRL_A_L | AX_PB_MIXCTRL_A_R);
    EXPECT_EQ(mVpb.sync, AX_SYNC_USER_MIXCTRL | AX_SYNC_USER_MIX | AX_SYNC_USER_VE);
    // The start's own targets go through one ramp of zero deltas.
    SNDDRV_DSPMixerUpdate();
    SNDDRV_DSPMixerUpdate();

    const float bal2[6] = {1.0f, 0.0f, 0, 0, 0, 0};
    SNDDRV_DSPMixerSetPan(&mVpb, bal2, 0, 0);
    SNDDRV_DSPMixerSetVol(&mVpb, 30000);
    // Cleared so that the flags checked further down can come only from the update.
    mVpb.sync = 0;
    EXPECT_EQ(m.vR, 16383); // nothing reaches the block before the update
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(m.vR, 16383);
    // A tick is 320 samples. 16384 / 320 truncates to 51 on the right, and -8191 / 320 to -25 on
    // the left.
    EXPECT_EQ(m.vDeltaR, (32767 - 16383) / 320);
    EXPECT_EQ(m.vL, 8191);
    EXPECT_EQ(m.vDeltaL, (0 - 8191) / 320);
    EXPECT_EQ(m.vDeltaAuxAL, 0);
    EXPECT_TRUE(mVpb.pb.mixerCtrl & AX_PB_MIXCTRL_LR_RAMP);
    // The A sends did not change, so no ramp is switched on for them.
    EXPECT_FALSE(mVpb.pb.mixerCtrl & AX_PB_MIXCTRL_A_LR_RAMP);
    // The voice's own volume is set in one step, without a ramp.
    EXPECT_EQ(mVpb.pb.ve.currentVolume, 30000);
    EXPECT_EQ(mVpb.sync, AX_SYNC_USER_MIXCTRL | AX_SYNC_USER_MIX | AX_SYNC_USER_VE);

    SNDDRV_DSPMixerUpdate();
    // 320 steps of 51 reach only 16383 + 16320 = 32703, so this update writes the exact target in
    // place of the ramp's end.
    EXPECT_EQ(m.vR, 32767);
    EXPECT_EQ(m.vL, 0);
    EXPECT_EQ(m.vDeltaR, 0);
    EXPECT_EQ(m.vDeltaL, 0);
    // A side that has landed on 0 is taken out of the mix altogether.
    EXPECT_FALSE(mVpb.pb.mixerCtrl & AX_PB_MIXCTRL_L);
    EXPECT_FALSE(mVpb.pb.mixerCtrl & AX_PB_MIXCTRL_LR_RAMP);

    // Once landed and sent, a quiet channel writes nothing.
    SNDDRV_DSPMixerUpdate();
    mVpb.sync = 0;
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(mVpb.sync, 0u);
}

TEST_F(SndDspMixer, FourChannelPanAndSends)
{
    SNDDRV_DSPMixerInit(4);
    const float bal[6] = {1, 1, 1, 1, 0, 0};
    // At azimuth 0 the pan uses row 0, so the front pair gets 23170 and the back pair, carried by
    // the B sends, gets 0.
    SNDDRV_DSPMixerInitChannel(&mVpb, 0, 1000, 700, 0, bal, 0, 0);
    const _AXPBMIX &m = mVpb.pb.mix;
    EXPECT_EQ(m.vL, 23170);
    EXPECT_EQ(m.vR, 23170);
    EXPECT_EQ(m.vAuxBL, 0);
    EXPECT_EQ(m.vAuxBR, 0);
    EXPECT_EQ(m.vAuxAS, 700);
    EXPECT_EQ(m.vAuxBS, 700);
    EXPECT_TRUE(mVpb.pb.mixerCtrl & AX_PB_MIXCTRL_SURROUND);
    // The row is the azimuth's step of 1/256 turn: 90 degrees right is row 64.
    SNDDRV_DSPMixerSetPan(&mVpb, bal, 0x4000, 0);
    // No update has run since SetPan, so the new levels are read from the channel record and not
    // from the block.
    const SNDDRVMIXCHANNEL &c = *SNDDRV_DSPMixerChannel(&mVpb);
    EXPECT_EQ(c.vL1, 0);
    EXPECT_EQ(c.vR1, 23170);
    EXPECT_NEAR(c.vBL1, 11357, 1);
    EXPECT_NEAR(c.vBR1, 20196, 1);

    // A second block with another index gets its own channel. Its last argument, 1, zeroes all
    // four panned outputs while the A send keeps its 700.
    _AXVPB lfe = {};
    lfe.index = 6;
    SNDDRV_DSPMixerInitChannel(&lfe, 0, 1000, 700, 0, bal, 16384, 1);
    EXPECT_EQ(lfe.pb.mix.vL, 0);
    EXPECT_EQ(lfe.pb.mix.vR, 0);
    EXPECT_EQ(lfe.pb.mix.vAuxBL, 0);
    EXPECT_EQ(lfe.pb.mix.vAuxBR, 0);
    EXPECT_EQ(lfe.pb.mix.vAuxAL, 700);

    // A released channel is no longer updated.
    SNDDRV_DSPMixerReleaseChannel(&lfe);
    // The new volume would set sync flags on a channel still in use.
    SNDDRV_DSPMixerSetVol(&lfe, 5);
    lfe.sync = 0;
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(lfe.sync, 0u);
}

// Bus 1 feeds the A sends (and both surround sends on four channels); bus 2 the B sends, and
// on three channels the B surround send too.
TEST_F(SndDspMixer, AuxSendsByBusAndChannelCount)
{
    struct Row
    {
        int channels, bus;
        uint16_t al, ar, as, bl, br, bs;
    } rows[] = {
        {2, 1, 600, 600, 0, 0, 0, 0},     {3, 1, 600, 600, 0, 0, 0, 0}, {4, 1, 600, 600, 600, 0, 0, 600},
        {2, 2, 0, 0, 0, 600, 600, 0},     {3, 2, 0, 0, 0, 600, 600, 600}, {4, 2, 0, 0, 0, 600, 600, 0},
    };
    for (const Row &r : rows)
    {
        SCOPED_TRACE(testing::Message() << r.channels << " channels, bus " << r.bus);
        SNDDRV_DSPMixerInit(r.channels);
        // Sends a row does not use must read 0 even after a row that set them: four channels on
        // bus 1 fill both surround sends, and the next row expects 0 there.
        SNDDRV_DSPMixerSetAuxBus(&mVpb, 600, r.bus);
        const SNDDRVMIXCHANNEL &c = *SNDDRV_DSPMixerChannel(&mVpb);
        const uint16_t got[6] = {c.vAL1, c.vAR1, c.vAS1, c.vBL1, c.vBR1, c.vBS1};
        const uint16_t want[6] = {r.al, r.ar, r.as, r.bl, r.br, r.bs};
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[k], want[k]) << "send " << k;
    }
}

TEST_F(SndDspMixer, MutedChannelSendsNoVolume)
{
    SNDDRV_DSPMixerInit(2);
    const float bal[6] = {1, 1, 0, 0, 0, 0};
    // The volume of 9000 is held back while the channel is muted, and the 0x100 bit does not stay
    // in the stored mode.
    SNDDRV_DSPMixerInitChannel(&mVpb, SNDDRVMIX_MUTED | 0x100, 9000, 0, 0, bal, 0, 0);
    EXPECT_EQ(mVpb.pb.ve.currentVolume, 0);
    EXPECT_EQ(SNDDRV_DSPMixerChannel(&mVpb)->mode & 0x100, 0u);
    // Setting the volume again does not lift the mute, not even after an update.
    SNDDRV_DSPMixerSetVol(&mVpb, 9000);
    SNDDRV_DSPMixerUpdate();
    EXPECT_EQ(mVpb.pb.ve.currentVolume, 0);
}

TEST(SndPitch, RatiosOfBothVoiceKinds)
{
    // A pitch of 4096 is unity. 22050 / 32000 * 4096 = 2822.4 truncates to 2822 for a DSP voice;
    // the software voice takes the same ratio in 16.16 fixed point, 45158. The last row halves
    // both rate and pitch, giving 0.25 or 0x4000.
    struct Case
    {
        int rate, pitch;
        float dsp;
        int mix;
    } cases[] = {
        {32000, 4096, 1.0f, 0x10000},
        {22050, 4096, 2822 / 4096.0f, 22579 * 2},
        {22050, 8192, 5644 / 4096.0f, 22579 * 4},
        {16000, 2048, 0.25f, 0x4000},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(SNDDRV_dspratio(c.rate, c.pitch, 32000), c.dsp) << c.rate << " " << c.pitch;
        EXPECT_EQ(SNDDRV_mixratio(c.rate, c.pitch, 32000), c.mix) << c.rate << " " << c.pitch;
    }
}
} // namespace
