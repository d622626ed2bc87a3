#include "host/vi.h"

#include "host/os_internal.h"
#include "host/os_time.h"

#include <mutex>
#include <thread>

namespace
{
constexpr OSTime kRetracePeriod = OS_TIMER_CLOCK / kHostRetraceHz;

struct VideoState
{
    std::mutex mutex;
    HostVIState shown{};
    BOOL pendingBlack = 1; // the console starts with the picture blacked out
};

VideoState &Video()
{
    static VideoState *state = new VideoState;
    return *state;
}
} // namespace

void VIInit()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    video.shown.initialised = 1;
    video.shown.black = 1;
    video.pendingBlack = 1;
}

void VISetBlack(BOOL black)
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    video.pendingBlack = black ? 1 : 0;
}

void VIFlush()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    video.shown.black = video.pendingBlack;
    ++video.shown.flushCount;
}

void VIWaitForRetrace()
{
    if (!HostTestClockOn())
    {
        OSTime now = OSGetTime();
        OSTime next = (now / kRetracePeriod + 1) * kRetracePeriod;
        // Sleeping does not hold interrupts: the timer and the devices go on meanwhile.
        bool held = HostInterruptsHeld();
        if (held)
            HostInterruptsRelease();
        std::this_thread::sleep_until(HostSteadyTimeOf(next));
        if (held)
            HostInterruptsAcquire();
        HostThreadCancelPoint();
    }
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    ++video.shown.retraceCount;
}

u32 VIGetRetraceCount()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    return video.shown.retraceCount;
}

HostVIState HostVIGetState()
{
    VideoState &video = Video();
    std::lock_guard<std::mutex> lock(video.mutex);
    return video.shown;
}
