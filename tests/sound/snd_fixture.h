#pragma once
// A sound library in a known state: the system layer reset, a heap of game memory, the audio
// frame clock stopped (frames run only when a test pumps them), and after every test the library
// shut down and reset again.
#include "host/ai.h"
#include "host/ax.h"
#include "sound/snd_pkt.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"
#include "support/sound_headless.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

namespace sndtest
{
class SoundTest : public testing::Test
{
  protected:
    static constexpr int kHeapSize = 256 * 1024;

    void SetUp() override
    {
        testsupport::StartSoundHeadless();
        mHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    }
    void TearDown() override
    {
        testsupport::StopSoundHeadless();
        operator delete[](mHeap, std::align_val_t(16));
    }

    // Starts the library on the test heap.
    void Start()
    {
        ASSERT_EQ(Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, kHeapSize), Snd::RESULT_OK);
        ASSERT_EQ(Snd::System::Init(0), Snd::RESULT_OK);
        ASSERT_TRUE(Snd::System::IsInited());
    }

    // Only the heap manager, on a heap of size bytes.
    void HeapOnly(int size)
    {
        SNDMEMI_init(mHeap, size);
        ASSERT_NE(sndgs.mm, nullptr);
    }

    unsigned char *mHeap = nullptr;
};
// The library started in stereo with the frame tap keeping what is heard (64 frames at most).
class SoftwareMixTest : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Snd::outputmode = Snd::OUTPUTMODE_STEREO;
        Start();
        AXHostSetFrameTap(Tap, this);
        mOut.reserve(2 * AX_SAMPLES_PER_FRAME * 64);
    }
    void TearDown() override
    {
        AXHostSetFrameTap(nullptr, nullptr);
        SoundTest::TearDown();
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *self = static_cast<SoftwareMixTest *>(context);
        if (self->mOut.size() + 2 * AX_SAMPLES_PER_FRAME <= self->mOut.capacity())
            self->mOut.insert(self->mOut.end(), stereo, stereo + 2 * AX_SAMPLES_PER_FRAME);
    }
    // The left speaker from its first sound on.
    std::vector<int> Heard() const
    {
        std::vector<int> left;
        for (size_t i = 0; i < mOut.size() / 2; ++i)
            if (!left.empty() || mOut[2 * i] != 0)
                left.push_back(mOut[2 * i]);
        return left;
    }

    std::vector<int16_t> mOut;
};

// A packet player of eight entries on a software voice; counts the packets released and the
// frames played.
class SoftwarePacketTest : public SoftwareMixTest
{
  protected:
    void SetUp() override
    {
        SoftwareMixTest::SetUp();
        if (HasFatalFailure())
            return;
        mMem.assign(static_cast<size_t>(SNDPKTPLAY_overhead(8)) / 8 + 1, 0);
        mPlayer = SNDPKTPLAY_create(OnRelease, OnFrames, this, mMem.data(), SNDPKTPLAY_overhead(8));
        ASSERT_GE(mPlayer, 0);
    }
    void TearDown() override
    {
        if (sndgs.installed && mPlayer >= 0)
            SNDPKTPLAY_destroy(mPlayer);
        SoftwareMixTest::TearDown();
    }
    static void OnRelease(void *, void *client) { ++static_cast<SoftwarePacketTest *>(client)->mReleased; }
    static void OnFrames(int, int n, void *client) { static_cast<SoftwarePacketTest *>(client)->mPlayed += n; }

    // A mono 32-kHz software voice of the sample representation; the player's handle.
    int StartPlayer(int samplerep, int platformver)
    {
        SNDSAMPLEFORMAT sf = {32000, 1, static_cast<uint8_t>(samplerep)};
        SNDSAMPLEATTR sa;
        SND_attrsetdef(&sa);
        sa.rendermode = 0x24;
        sa.platformver = static_cast<uint8_t>(platformver);
        SNDPLAYOPTS po;
        SNDplaysetdef(&po);
        SNDSYS_entercritical();
        int h = SNDPKTPLAY_start(mPlayer, &sf, &sa, &po);
        SNDSYS_leavecritical();
        return h;
    }
    void Submit(const SNDPACKET &packet)
    {
        SNDPACKET pkt = packet;
        SNDSYS_entercritical();
        EXPECT_GE(SNDPKTPLAY_submit(mPlayer, &pkt), 0);
        SNDSYS_leavecritical();
    }

    std::vector<uint64_t> mMem;
    int mPlayer = -1;
    int mPlayed = 0;
    int mReleased = 0;
};
} // namespace sndtest
