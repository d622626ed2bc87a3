// Packet players on software voices: JV-XA and 16-bit packets fed through a player, mixed by the
// software mixer, and heard on the frame tap as one continuous stream.
#include "host/ax.h"
#include "snd_fixture.h"
#include "sound/snd_codec_parlix.h"
#include "sound/snd_codec_xa.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_quandel.h"
#include "support/parlix_writer.h"
#include "support/xa_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class SndSoftwarePacket : public sndtest::SoftwarePacketTest
{
  protected:
    void Submit(int frames, void *data, bool continuation = false)
    {
        SNDPACKET pkt = {};
        pkt.numframes = static_cast<uint32_t>(frames);
        pkt.continuation = continuation ? 1 : 0;
        pkt.psamples[0] = data;
        SoftwarePacketTest::Submit(pkt);
    }
};

TEST_F(SndSoftwarePacket, XaPacketsPlayAsOneStream)
{
    std::vector<int16_t> pcm(336);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(6000.0 * std::sin(1.0 + 0.05 * static_cast<double>(i)));
    std::vector<uint8_t> xa = testsupport::XaEncode(pcm);
    // Platform version 3: the decoder's history runs on from packet to packet.
    ASSERT_GE(StartPlayer(10, 3), 0);
    EXPECT_EQ(sndmix.smv[0].status, 2);
    Submit(168, xa.data());
    Submit(168, xa.data() + 6 * 15);
    AXHostPumpFrames(6);
    // The same data decoded in one piece, at the voice's gain.
    Snd::CJVXABLKDecf *ref = new Snd::CJVXABLKDecf;
    ASSERT_NE(ref, nullptr);
    ref->Feed(xa.data(), static_cast<int>(xa.size()), 336);
    std::vector<float> decoded(338);
    float *p = decoded.data() + 2;
    ref->Decode(&p, 336);
    delete ref;
    const float gain = sndmix.smv[0].drybusgain[1];
    std::vector<int> heard = Heard();
    ASSERT_GE(heard.size(), 336u);
    for (size_t i = 0; i < 336; ++i)
        ASSERT_EQ(heard[i], static_cast<int>(decoded[i + 2] * gain)) << i;
    // Starved, the voice stays on in silence; the frames played were reported.
    EXPECT_EQ(sndmix.smv[0].status, 2);
    EXPECT_EQ(heard[400], 0);
    EXPECT_EQ(mPlayed, 336);
}

TEST_F(SndSoftwarePacket, ParlixContinuationPacketsCarryTheStreamOn)
{
    // Two blocks of one stream, cut at the second block's flag byte.
    testsupport::PxBits w;
    w.Byte(0);
    w.Header(0, 0, 7, 20);
    uint32_t seed = 3;
    int coeff[12] = {63, 40, 30, 36, 20, 28, 30, 26, 33, 31, 32, 30};
    testsupport::PxRandomBlock(w, seed, coeff, 50, 6, 20);
    size_t cut = w.Bytes().size();
    w.Byte(0);
    testsupport::PxRandomBlock(w, seed, coeff, 60, 6, 20);
    w.Byte(0);
    std::vector<uint8_t> stream = w.Bytes();
    stream.resize(stream.size() + 8, 0);
    // Each packet leads with a byte the unpacker skips. These packets are submitted without a size,
    // so the decoder is bounded by the frame count alone: the first packet's buffer runs on into
    // the next flag for the reader that looks a byte or two ahead.
    std::vector<uint8_t> first = {0xAA}, second = {0xAA};
    first.insert(first.end(), stream.begin(), stream.begin() + static_cast<long>(cut) + 8);
    second.insert(second.end(), stream.begin() + static_cast<long>(cut), stream.end());
    ASSERT_GE(StartPlayer(4, 3), 0);
    Submit(432, first.data());
    Submit(432, second.data(), true);
    AXHostPumpFrames(8);
    Snd::CPXBLKDecf *ref = new Snd::CPXBLKDecf;
    ASSERT_NE(ref, nullptr);
    ref->SetState(Snd::PXFSTATE{0, 0, 1});
    ref->Feed(stream.data(), static_cast<int>(stream.size()), 864);
    std::vector<float> decoded(866);
    float *p = decoded.data() + 2;
    ref->Decode(&p, 864);
    delete ref;
    const float gain = sndmix.smv[0].drybusgain[1];
    std::vector<int> heard = Heard();
    ASSERT_GE(heard.size(), 864u);
    for (size_t i = 0; i < 864; ++i)
        ASSERT_EQ(heard[i], static_cast<int>(decoded[i + 2] * gain)) << i;
    EXPECT_EQ(mPlayed, 864);
}

TEST_F(SndSoftwarePacket, PcmPacketsPlayAsOneStream)
{
    std::vector<uint8_t> a, b;
    for (int i = 0; i < 200; ++i)
        for (std::vector<uint8_t> *v : {&a, &b})
        {
            int16_t s = static_cast<int16_t>((v == &a ? 1 : -1) * (100 + 7 * i));
            v->push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
            v->push_back(static_cast<uint8_t>(s));
        }
    ASSERT_GE(StartPlayer(7, 3), 0);
    Submit(200, a.data());
    Submit(200, b.data());
    AXHostPumpFrames(6);
    const float gain = sndmix.smv[0].drybusgain[1];
    std::vector<int> heard = Heard();
    ASSERT_GE(heard.size(), 400u);
    for (int i = 0; i < 400; ++i)
    {
        float s = static_cast<float>((i < 200 ? 1 : -1) * (100 + 7 * (i % 200)));
        ASSERT_EQ(heard[static_cast<size_t>(i)], static_cast<int>(s * gain)) << i;
    }
    EXPECT_EQ(mPlayed, 400);
}
} // namespace
