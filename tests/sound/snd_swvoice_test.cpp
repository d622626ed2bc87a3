// A software voice end to end: the library started with its software mixer, a bank sample played
// on a software voice through the driver, frames pumped and the output taken from the frame tap.
#include "host/ax.h"
#include "snd_fixture.h"
#include "sound/snd_drv.h"
#include "sound/snd_drv_mix.h"
#include "sound/snd_filter.h"
#include "sound/snd_mix.h"
#include "sound/snd_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace snd_swvoice_test
{
const int kN = AX_SAMPLES_PER_FRAME;

class SndSoftwareVoice : public sndtest::SoftwareMixTest
{
  protected:
    // A one-channel 16-bit sound of frames frames of value on the first software voice.
    int PlaySoftware(int16_t value, int frames)
    {
        int v = sndgs.sso.set.voicesdsp;
        CHANPUB &c = sndgs.chan[v];
        c.status = 1;
        c.rendermode = 0x24;
        c.masterchan = -1;
        c.finalvol = 1.0f;
        c.drylevel = 127;
        c.finalpitch = 4096;
        c.priority = 50;
        c.voices[0] = static_cast<int16_t>(v);
        c.numchan = 1;
        c.handle = v;
        mBank.clear();
        for (int i = 0; i < frames; ++i)
        {
            mBank.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
            mBank.push_back(static_cast<uint8_t>(value));
        }
        SNDIPATCHHEADER h = {};
        h.samplerep = 7;
        h.samplerate = 32000;
        h.totalframes = frames;
        h.sustainend = -1;
        h.numchan = 1;
        SNDSYS_entercritical();
        int r = SNDPLATFORM_playtimbre(&h, mBank.data(), v, 4096, 65535, 0); // the play defaults
        SNDSYS_leavecritical();
        return r;
    }

    std::vector<uint8_t> mBank;
};

TEST_F(SndSoftwareVoice, BankSamplePlaysThroughTheMixAndEnds)
{
    ASSERT_TRUE(snddrv.mixeractive.load());
    int v = sndgs.sso.set.voicesdsp;
    ASSERT_EQ(PlaySoftware(8000, 3 * kN), 0);
    EXPECT_EQ(sndmix.smv[0].status, 2);
    const float gain = sndmix.smv[0].drybusgain[1];
    // Full volume and dry level (127 of 127) straight ahead: each side at the pan law's 180/255.
    EXPECT_FLOAT_EQ(gain, 180.0f / 255.0f);
    EXPECT_FLOAT_EQ(sndmix.smv[0].drybusgain[0], 180.0f / 255.0f);
    AXHostPumpFrames(8);
    ASSERT_EQ(mOut.size(), static_cast<size_t>(16 * kN));
    // Somewhere in the first frames the constant arrives at a steady level on both speakers.
    int level = 0;
    for (size_t i = 0; i < mOut.size() / 2 && level == 0; ++i)
        level = mOut[2 * i];
    // Output channel 1 is the left speaker.
    EXPECT_EQ(level, static_cast<int>(8000.0f * gain));
    int steady = 0;
    for (size_t i = 0; i < mOut.size() / 2; ++i)
        steady += mOut[2 * i] == level && mOut[2 * i + 1] != 0;
    EXPECT_GE(steady, 3 * kN - 20);
    EXPECT_LE(steady, 3 * kN);
    // The voice ended by itself: its library voice is released and the output is silent.
    EXPECT_EQ(sndmix.smv[0].status, 0);
    EXPECT_EQ(sndgs.chan[v].status, 0);
    for (size_t i = mOut.size() - 2 * kN; i < mOut.size(); ++i)
        ASSERT_EQ(mOut[i], 0) << i;
}

// On more than two output channels a software voice takes its row of the surround-matrix table,
// in the order right, surround right, surround left, left.
using SndSoftwareSurround = sndtest::SoundTest;

TEST_F(SndSoftwareSurround, VoiceTakesTheMatrixRowOfItsAzimuth)
{
    SNDSYSOPTS o;
    SNDSYS_getopts(&o);
    o.set.outputchannels = 4;
    SNDSYS_setopts(&o);
    Snd::outputmode = Snd::OUTPUTMODE_4POINT0; // a mode that leaves the channel count as set
    Start();
    ASSERT_EQ(sndgs.sso.set.outputchannels, 4);
    int v = sndgs.sso.set.voicesdsp;
    CHANPUB &c = sndgs.chan[v];
    c.rendermode = 0x24;
    c.finalvol = 1.0f;
    c.drylevel = 127;
    c.azimuth = 0x4000; // 90 degrees right: row 64, {0, 23170, 11357, 20196}
    SNDSYS_entercritical();
    Snd::Hal::SetPan(v);
    SNDSYS_leavecritical();
    const float *bal = snddrv.voice[v].balances;
    EXPECT_NEAR(bal[0], 23170 / 32767.0f, 1e-4f);
    EXPECT_NEAR(bal[1], 20196 / 32767.0f, 1e-4f);
    EXPECT_NEAR(bal[2], 11357 / 32767.0f, 1e-4f);
    EXPECT_EQ(bal[3], 0.0f);
    EXPECT_EQ(bal[5], 0.0f);
}
} // namespace snd_swvoice_test
