#pragma once
// A sound library in a known state: the system layer reset, a heap of game memory, the audio
// frame clock stopped (frames run only when a test pumps them), and after every test the library
// shut down and reset again.
#include "host/ai.h"
#include "host/ax.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"

#include <gtest/gtest.h>

#include <new>

namespace sndtest
{
class SoundTest : public testing::Test
{
  protected:
    static constexpr int kHeapSize = 256 * 1024;

    void SetUp() override
    {
        SNDSYS_hostreset();
        AXHostStopClock(true);
        mHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
    }
    void TearDown() override
    {
        if (sndgs.installed)
            SNDSYS_restore();
        SNDPLATFORM_initresult = 0;
        SNDSYS_hostreset();
        AIHostClose();
        AXHostStopClock(false);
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
} // namespace sndtest
