#pragma once
// The video and graphics start-up under the test clock and the null back end: the TV format and
// cable are host settings the test sets, retraces pass only when something waits for one, and the
// GX call log records from StartLog on. Tear-down puts the video interface, the graphics
// synchronisation, the console's display settings and the renderer's mode globals back to their
// start-up values, and the blocks a start-up in the case took go back.
#include "base/memory_pool.h"
#include "host/gx_backend.h"
#include "host/gx_sync.h"
#include "host/os_settings.h"
#include "host/os_time.h"
#include "host/vi.h"
#include "render/video_mode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testsupport
{
class VideoModeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        mBackend = HostGXSetBackend(nullptr);
        HostTestClockEnable(true);
        HostVIReset();
        HostOSResetSettings();
        mFrameBuffers = frameBuffer1;
        mFifo = defaultFIFO;
    }
    void TearDown() override
    {
        // The display buffers and FIFO a start-up took in the case go back to the main pool.
        if (frameBuffer1 != mFrameBuffers)
        {
            bFree(frameBuffer1);
            frameBuffer1 = frameBuffer2 = currentBuffer = nullptr;
        }
        if (defaultFIFO != mFifo)
        {
            bFree(defaultFIFO);
            defaultFIFO = nullptr;
            defaultFIFOObj = nullptr;
        }
        HostGXLogEnable(false);
        HostGXLogClear();
        bProgressiveScan = 0;
        bEURGB60 = 0;
        HostVIReset();
        InitRenderMode();
        eCurrentVideoMode = -1;
        WasPal50 = 0;
        WasWidescreen = 0;
        firstFrame = 2;
        GxInitialized = 0;
        eResetDisplaySettingCache();
        HostGXResetSync();
        HostOSResetSettings();
        HostTestClockEnable(false);
        HostGXSetBackend(mBackend);
    }

    // Records the GX calls from now on (a dialog run logs too much to keep on throughout).
    static void StartLog()
    {
        HostGXLogClear();
        HostGXLogEnable(true);
    }
    // The logged calls of one name, in order.
    static std::vector<std::string> Calls(const std::string &name)
    {
        std::vector<std::string> out;
        for (const std::string &call : HostGXLogCalls())
            if (call.compare(0, name.size() + 1, name + "(") == 0)
                out.push_back(call);
        return out;
    }

  private:
    HostGXBackend *mBackend = nullptr;
    void *mFrameBuffers = nullptr; // the start-up's blocks when the case began
    void *mFifo = nullptr;
};
} // namespace testsupport
