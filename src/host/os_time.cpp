#include "host/os_time.h"

#include "host/os_internal.h"
#include "host/os_report.h"

#include <atomic>
#include <chrono>

const u32 __OSBusClock = OS_BUS_CLOCK;

namespace
{
using Clock = std::chrono::steady_clock;

// 40.5 ticks per microsecond: 81 ticks every 2000 ns.
constexpr s64 kTicksPerStep = 81;
constexpr s64 kNanosecondsPerStep = 2000;

// Taken at the first use, so that start-up code of other units may read the time base.
Clock::time_point Epoch()
{
    static const Clock::time_point epoch = Clock::now();
    return epoch;
}

std::atomic<bool> gTestOn{false};
std::atomic<OSTime> gTestNow{0};
// Added to the host clock so that the time base runs on from a test clock that was switched off.
std::atomic<OSTime> gRealOffset{0};

OSTime RealTicks()
{
    // The epoch first: taken after the host clock's reading, the first time base would be negative.
    const Clock::time_point epoch = Epoch();
    s64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch).count();
    return static_cast<OSTime>(static_cast<__int128>(ns) * kTicksPerStep / kNanosecondsPerStep) + gRealOffset.load();
}
} // namespace

OSTime OSGetTime()
{
    if (gTestOn.load())
        return gTestNow.load();
    return RealTicks();
}

OSTick OSGetTick()
{
    return static_cast<OSTick>(static_cast<u64>(OSGetTime()));
}

std::chrono::steady_clock::time_point HostSteadyTimeOf(OSTime t)
{
    __int128 ticks = static_cast<__int128>(t) - gRealOffset.load();
    // Rounded up, so that waking at that instant finds the time base there.
    __int128 ns = (ticks * kNanosecondsPerStep + kTicksPerStep - 1) / kTicksPerStep;
    return Epoch() + std::chrono::nanoseconds(static_cast<s64>(ns));
}

bool HostTestClockOn()
{
    return gTestOn.load();
}

void HostTestClockSet(OSTime t)
{
    OSTime now = gTestNow.load();
    while (t > now && !gTestNow.compare_exchange_weak(now, t))
    {
    }
}

void HostTestClockEnable(bool on)
{
    if (on == gTestOn.load())
        return;
    if (on)
    {
        gTestNow.store(RealTicks());
        gTestOn.store(true);
    }
    else
    {
        OSTime frozen = gTestNow.load();
        OSTime real = RealTicks();
        if (frozen > real)
            gRealOffset.fetch_add(frozen - real);
        gTestOn.store(false);
    }
    HostAlarmClockChanged();
}

void HostTestClockAdvance(OSTime ticks)
{
    if (!gTestOn.load())
    {
        OSReport("HostTestClockAdvance: the test clock is off\n");
        return;
    }
    if (ticks < 0)
    {
        OSReport("HostTestClockAdvance: %lld ticks: the clock does not go back\n", static_cast<long long>(ticks));
        return;
    }
    HostAlarmRunDueUntil(gTestNow.load() + ticks);
}

void HostSteppedClockStart()
{
    HostSteppedCountCaller();
    HostTestClockEnable(true);
    if (OSGetTime() > kHostSteppedClockStart)
        OSReport("host: the stepped clock starts late, at %lld ticks\n", static_cast<long long>(OSGetTime()));
    HostTestClockSet(kHostSteppedClockStart);
}
