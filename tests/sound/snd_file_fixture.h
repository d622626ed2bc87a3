#pragma once
// A sound library started over the core file system with its memory device "mem:", the audio
// frame clock stopped; Step() runs the main-thread service and one 100-Hz tick of frames.
#include "data/file_fixture.h"
#include "host/ax.h"
#include "host/os_internal.h"
#include "sound/snd_sys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <thread>

namespace sndtest
{
class SoundFileTest : public testsupport::FileLayerTest
{
  protected:
    static constexpr int kHeapSize = 256 * 1024;
    void SetUp() override
    {
        FileLayerTest::SetUp();
        SNDSYS_hostreset();
        AXHostStopClock(true);
        mHeap = new (std::align_val_t(16)) unsigned char[kHeapSize];
        ASSERT_EQ(Snd::Memory::SetHeap(Snd::DEVICE_MAIN, mHeap, kHeapSize), Snd::RESULT_OK);
        ASSERT_EQ(Snd::System::Init(0), Snd::RESULT_OK);
    }
    void TearDown() override
    {
        if (sndgs.installed)
            SNDSYS_restore();
        SNDSYS_hostreset();
        AXHostStopClock(false);
        operator delete[](mHeap, std::align_val_t(16));
        FileLayerTest::TearDown();
    }
    void Step()
    {
        SNDSYS_service();
        WaitForTransfers();
        AXHostPumpFrames(2);
        WaitForTransfers();
    }
    // The file device's command thread, the disc's and the auxiliary RAM's threads finish what the
    // step queued before the next step looks: a loaded machine must not starve a stream of its
    // reads. A read's callback may queue a transfer, so the transfers are waited for after it.
    void WaitForTransfers()
    {
        WaitForHostTransfers();
        if (!mem.DrainCommands())
            ADD_FAILURE() << "the file device's command thread was still busy after 30 s";
        WaitForHostTransfers();
    }
    static void WaitForHostTransfers()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((!HostDiscIdle() || !HostARQIdle()) && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        if (!HostDiscIdle() || !HostARQIdle())
            ADD_FAILURE() << "the disc or the auxiliary RAM thread was still busy after 30 s";
    }
    unsigned char *mHeap = nullptr;
};
} // namespace sndtest
