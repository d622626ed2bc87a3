/*
 * Console controller ports played from one replaceable source, devices or an input script. A
 * periodic alarm, or HostPadSampleNow, asks the source for the state of the ports and keeps the
 * answer; PADRead, SIProbe and HostPadReadWheel only read that last sample. Motor commands and
 * wheel forces go straight the other way, to the source. A pad found by a sample stays hidden from
 * PADRead until PADReset opens its port, and shows its state from the following sample on.
 */
#include "host/pad.h"

#include "host/host_options.h"
#include "host/os_alarm.h"
#include "host/os_interrupt.h"
#include "host/os_report.h"
#include "host/os_time.h"
#include "host/pad_script.h"
#include "host/pad_sdl.h"
#include "host/si.h"
#include "host/vi.h"

#include <atomic>
#include <utility>

namespace
{
// Guarded by the interrupt lock: the samples run holding it, every other call takes it.
struct PadLibrary
{
    bool started = false;
    // Kept apart from source because null is a valid choice: after HostPadSetSource(nullptr),
    // PADInit must not open the default devices.
    bool sourcePicked = false;
    std::unique_ptr<HostPadSource> source;
    // Number of the next sample, counted from the last HostPadSetSource. PADReset also takes 0 to
    // mean that no sample has been made yet.
    u32 frame = 0;
    PADSamplingCallback callback = nullptr;
    // What the last sample found, reset or not, so SIProbe can report a pad that PADRead still
    // calls absent.
    HostPadKind kind[PAD_MAX_CONTROLLERS] = {};
    PADStatus latest[PAD_MAX_CONTROLLERS] = {};
    HostPadPort latestWheel[PAD_MAX_CONTROLLERS];
    // A controller plugged in reads "no controller" until its port is reset.
    bool needsReset[PAD_MAX_CONTROLLERS] = {true, true, true, true};
    HostPadMotorRecord motor[PAD_MAX_CONTROLLERS];
    u32 resets[PAD_MAX_CONTROLLERS] = {};
    u32 analogMode = 0;
    u32 siSamplingRate = 0;
    OSAlarm alarm{};
};

// Never destroyed: the alarm may fire while the program exits.
PadLibrary &Pads()
{
    static PadLibrary *pads = new PadLibrary;
    return *pads;
}

// Switching this off leaves the alarm running but makes it skip its samples, so that only
// HostPadSampleNow moves the frame count.
std::atomic<bool> gAutoSampling{true};

// Puts back the level it found instead of enabling interrupts, so scopes nest: a sampling callback
// that calls PADRead returns to a sample still holding the lock.
class InterruptsOff
{
  public:
    InterruptsOff() : mLevel(OSDisableInterrupts()) {}
    ~InterruptsOff() { OSRestoreInterrupts(mLevel); }
    InterruptsOff(const InterruptsOff &) = delete;
    InterruptsOff &operator=(const InterruptsOff &) = delete;

  private:
    BOOL mLevel;
};

// A wheel is not a pad: PADRead shows its port as empty, and HostPadReadWheel reads it.
bool IsPadKind(HostPadKind kind)
{
    return kind == HostPadKind::Standard || kind == HostPadKind::Wireless;
}

bool ValidPort(s32 chan)
{
    return chan >= 0 && chan < PAD_MAX_CONTROLLERS;
}

// Everything but err is zero, so sticks and buttons are neutral even for a reader that ignores
// err.
PADStatus NoController()
{
    PADStatus status{};
    status.err = PAD_ERR_NO_CONTROLLER;
    return status;
}

PADStatus TransferError()
{
    PADStatus status{};
    status.err = PAD_ERR_TRANSFER;
    return status;
}

// The caller holds the interrupt lock.
void TakeSample(PadLibrary &pads)
{
    HostPadPort ports[PAD_MAX_CONTROLLERS] = {};
    if (pads.source)
        pads.source->Sample(pads.frame, ports);
    // Counted before the callback runs, so a PADReset made from the callback of the first sample
    // already trusts the kinds just stored.
    ++pads.frame;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        pads.kind[port] = ports[port].kind;
        // One sample without a pad closes the port again: a pad pulled out and put back needs a
        // new PADReset.
        if (!IsPadKind(ports[port].kind))
            pads.needsReset[port] = true;
        bool reads = IsPadKind(ports[port].kind) && !pads.needsReset[port];
        pads.latest[port] = reads ? ports[port].status : NoController();
        pads.latestWheel[port] = ports[port].kind == HostPadKind::Wheel ? ports[port] : HostPadPort{};
    }
    // Last, so that the callback finds all ports updated. It runs on the sampling thread.
    if (pads.callback)
        pads.callback();
}

void SampleAlarm(OSAlarm *, OSContext *)
{
    if (gAutoSampling.load(std::memory_order_relaxed))
        TakeSample(Pads());
}

// The dead zone is cut, not subtracted: the first value beyond it passes unchanged. With a reach
// of 50 and a smaller dead zone, 127 gives 50 and -128 gives -50.
s8 ClampStick(s8 value, int reach)
{
    int v = value;
    if (v >= -PAD_STICK_DEADZONE && v <= PAD_STICK_DEADZONE)
        return 0;
    v = v < -reach ? -reach : (v > reach ? reach : v);
    return static_cast<s8>(v);
}

u8 ClampTrigger(u8 value)
{
    if (value <= PAD_TRIGGER_DEADZONE)
        return 0;
    return static_cast<u8>(value > PAD_TRIGGER_REACH ? PAD_TRIGGER_REACH : value);
}
} // namespace

// A script that fails to load gives null, not the devices, so a scripted run never picks up live
// input.
std::unique_ptr<HostPadSource> HostPadCreateDefaultSource()
{
    const std::string &path = HostGetOptions().inputFile;
    if (path.empty())
        return HostCreateDeviceSource();
    HostInputScript script;
    std::string error;
    if (!HostLoadInputScript(path.c_str(), &script, &error))
    {
        OSReport("pad: %s; no controllers\n", error.c_str());
        return nullptr;
    }
    return HostCreateScriptSource(std::move(script));
}

BOOL PADInit()
{
    PadLibrary &pads = Pads();
    bool pick = false;
    {
        // Both flags are claimed in one locked step: of two threads calling at once, one sets up
        // the source and alarm and the other returns.
        InterruptsOff off;
        if (pads.started)
            return 1;
        pads.started = true;
        pick = !pads.sourcePicked;
        pads.sourcePicked = true;
    }
    // Made outside the lock: opening the devices may take a while.
    if (pick)
    {
        std::unique_ptr<HostPadSource> source = HostPadCreateDefaultSource();
        InterruptsOff off;
        pads.source = std::move(source);
    }
    OSCreateAlarm(&pads.alarm);
    // Set once the source is in place, and due at once, so that frame 0 comes from that source. A
    // rate of 60 would give a period of 40,500,000 / 60 = 675,000 ticks.
    OSSetPeriodicAlarm(&pads.alarm, OSGetTime(), OS_TIMER_CLOCK / kHostRetraceHz, SampleAlarm);
    return 1;
}

// Takes no sample: calls between two samples return the same data. The result has a bit for each
// port without error, port 0 highest; ports 0 and 2 give PAD_CHAN0_BIT | PAD_CHAN0_BIT >> 2.
u32 PADRead(PADStatus status[PAD_MAX_CONTROLLERS])
{
    PadLibrary &pads = Pads();
    InterruptsOff off;
    u32 good = 0;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        status[port] = pads.latest[port];
        if (status[port].err == PAD_ERR_NONE)
            good |= PAD_CHAN0_BIT >> port;
    }
    return good;
}

void PADClamp(PADStatus status[PAD_MAX_CONTROLLERS])
{
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        PADStatus &s = status[port];
        // The status of a failed port stays as it is.
        if (s.err != PAD_ERR_NONE)
            continue;
        s.stickX = ClampStick(s.stickX, PAD_MAIN_STICK_REACH);
        s.stickY = ClampStick(s.stickY, PAD_MAIN_STICK_REACH);
        s.substickX = ClampStick(s.substickX, PAD_SUB_STICK_REACH);
        s.substickY = ClampStick(s.substickY, PAD_SUB_STICK_REACH);
        s.triggerLeft = ClampTrigger(s.triggerLeft);
        s.triggerRight = ClampTrigger(s.triggerRight);
        s.analogA = ClampTrigger(s.analogA);
        s.analogB = ClampTrigger(s.analogB);
    }
}

BOOL PADReset(u32 mask)
{
    PadLibrary &pads = Pads();
    InterruptsOff off;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        if (!(mask & (PAD_CHAN0_BIT >> port)))
            continue;
        // Counted for empty ports too.
        ++pads.resets[port];
        // An empty port has nothing to reset: a pad plugged in after it reads "no controller"
        // until a reset of its own, so that the reader sees it arrive. Before the first sample
        // the ports are not known yet, and the reset stands for the pads plugged in at start.
        if (!IsPadKind(pads.kind[port]))
        {
            if (pads.frame == 0)
                pads.needsReset[port] = false;
            continue;
        }
        pads.needsReset[port] = false;
        // A pad being reset answers with a transfer error until its next sample, as the console's
        // does: the sample from before the reset still said "no controller", and a reader that
        // looked again before the next sample would take the pad it just found for unplugged.
        pads.latest[port] = TransferError();
    }
    return 1;
}

void PADSetAnalogMode(u32 mode)
{
    InterruptsOff off;
    Pads().analogMode = mode;
}

// Null turns the callback off. The lock keeps the swap out of a running sample.
PADSamplingCallback PADSetSamplingCallback(PADSamplingCallback callback)
{
    InterruptsOff off;
    return std::exchange(Pads().callback, callback);
}

void PADControlMotor(s32 chan, u32 command)
{
    if (!ValidPort(chan))
        return;
    PadLibrary &pads = Pads();
    InterruptsOff off;
    HostPadMotorRecord &record = pads.motor[chan];
    // Recorded before the source is looked at, so commands count even without one.
    record.lastCommand = command;
    if (command == PAD_MOTOR_RUMBLE)
        ++record.rumbleCount;
    else if (command == PAD_MOTOR_STOP_HARD)
        ++record.hardStopCount;
    else
        ++record.stopCount;
    if (pads.source)
        pads.source->Motor(chan, command);
}

// Locks once per port, so a sample may fall between two of the commands.
void PADControlAllMotors(const u32 commands[PAD_MAX_CONTROLLERS])
{
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        PADControlMotor(port, commands[port]);
}

u32 SIProbe(s32 chan)
{
    if (!ValidPort(chan))
        return SI_ERROR_NO_RESPONSE;
    InterruptsOff off;
    switch (Pads().kind[chan])
    {
        case HostPadKind::Standard:
            return SI_GC_CONTROLLER;
        case HostPadKind::Wireless:
            return SI_GC_WAVEBIRD;
        case HostPadKind::Wheel:
            return SI_GC_STEERING;
        case HostPadKind::None:
            break;
    }
    return SI_ERROR_NO_RESPONSE;
}

// Only kept for SIGetSamplingRate; the alarm set by PADInit keeps its period.
void SISetSamplingRate(u32 msec)
{
    InterruptsOff off;
    Pads().siSamplingRate = msec;
}

u32 SIGetSamplingRate()
{
    InterruptsOff off;
    return Pads().siSamplingRate;
}

void HostPadSetSource(std::unique_ptr<HostPadSource> source)
{
    std::unique_ptr<HostPadSource> previous;
    {
        PadLibrary &pads = Pads();
        InterruptsOff off;
        previous = std::exchange(pads.source, std::move(source));
        pads.sourcePicked = true;
        // The new source starts at frame 0 with its ports closed, so a PADReset made before its
        // first sample opens them for the pads that sample finds. Motor records and reset counts
        // are kept.
        pads.frame = 0;
        for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
        {
            pads.kind[port] = HostPadKind::None;
            pads.latest[port] = NoController();
            pads.latestWheel[port] = HostPadPort{};
            pads.needsReset[port] = true;
        }
    }
    // Destroyed outside the lock: a device source closes its controllers.
    previous.reset();
}

bool HostPadHasSource()
{
    InterruptsOff off;
    return Pads().source != nullptr;
}

// Works whether automatic sampling is on or off, and has run the callback by the time it returns.
void HostPadSampleNow()
{
    InterruptsOff off;
    TakeSample(Pads());
}

void HostPadSetAutoSampling(bool on)
{
    gAutoSampling.store(on, std::memory_order_relaxed);
}

// A wheel needs no PADReset. On false the outputs are left untouched.
bool HostPadReadWheel(int port, HostWheelState *wheel, u16 *buttons)
{
    if (!ValidPort(port))
        return false;
    InterruptsOff off;
    const HostPadPort &latest = Pads().latestWheel[port];
    if (latest.kind != HostPadKind::Wheel)
        return false;
    *wheel = latest.wheel;
    *buttons = latest.status.button;
    return true;
}

void HostPadWheelForces(int port, const LGWheelForces &forces)
{
    if (!ValidPort(port))
        return;
    PadLibrary &pads = Pads();
    InterruptsOff off;
    if (pads.source)
        pads.source->WheelForces(port, forces);
}

HostPadMotorRecord HostPadGetMotorRecord(int port)
{
    if (!ValidPort(port))
        return {};
    InterruptsOff off;
    return Pads().motor[port];
}

u32 HostPadGetResetCount(int port)
{
    if (!ValidPort(port))
        return 0;
    InterruptsOff off;
    return Pads().resets[port];
}

// Clears the counts only: ports already opened by PADReset stay open.
void HostPadClearRecords()
{
    PadLibrary &pads = Pads();
    InterruptsOff off;
    for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
    {
        pads.motor[port] = HostPadMotorRecord{};
        pads.resets[port] = 0;
    }
}
