/*
 * Turns the samples of the four controller ports into input events and drives the rumble motors.
 * The sampling callback stores each port's status in shared arrays; a pad's Update copies its own
 * entry, compares it with the values it last stored and queues the differences. The interface sets
 * up the event ring, the pad library and the effect table before it creates the pads, and destroys
 * the pads before it frees what they use. Resets asked for by pads gather in one mask shared by
 * the ports.
 */
#include "core/input_gc.h"

#include "host/os_interrupt.h"
#include "host/pad.h"
#include "host/si.h"

#include <cstring>

namespace TernInput
{
namespace
{
// Written by the sampling callback with interrupts disabled; read by the pads the same way.
PADStatus sPadStatus[PD_NUM_PORTS];
// Every pad's Update clears this, so the first pad updated after a sample carries out the pending
// resets. A reset that a later pad adds to the mask then waits for the following sample.
bool sNewSample = false;
// The buttons of each port's last good sample, and those down in any good sample since the pad
// last read its status. The shared status shows both, so that a press let go before the next read
// (a frame that spans several samples) still reaches that read once; the read puts the last
// sample's buttons back, and the release shows at the next one.
uint16_t sSampledButtons[PD_NUM_PORTS];
uint16_t sButtonsSinceRead[PD_NUM_PORTS];
// Ports whose reset waits for the next sample (main thread only).
uint32_t sPendingResetMask = 0;
PADSamplingCallback sPrevSamplingCallback = nullptr;

// One bit per port, from the top bit down, as in a pad's mResetBit.
constexpr uint32_t kAllPortsMask = 0xF0000000u;
constexpr uint32_t kAnalogMode = 3;
constexpr int kNumPadButtons = 12;
constexpr int kNumPadDirectionals = 2;
constexpr int kPressed = 255;
// Containers and effects are counted in 32 bits; larger tables are refused rather than wrapped.
constexpr unsigned kMaxTableEntries = 0x10000;

// Runs f with interrupts disabled, as the sampling callback cannot then run.
template <class F>
void WithInterruptsDisabled(F f)
{
    // Restores the earlier level instead of simply enabling, so use inside a section that already
    // has interrupts disabled leaves them disabled.
    BOOL level = OSDisableInterrupts();
    f();
    OSRestoreInterrupts(level);
}

bool IsPadType(uint32_t type)
{
    return type == SI_GC_CONTROLLER || type == SI_GC_WAVEBIRD;
}
} // namespace

void GCPADVBLUpdate()
{
    PADStatus status[PD_NUM_PORTS];
    PADRead(status);
    PADClamp(status);
    for (int port = 0; port < PD_NUM_PORTS; ++port)
    {
        // The port keeps its previous status, so a failed transfer does not look like a release.
        if (status[port].err == PAD_ERR_TRANSFER)
            continue;
        sPadStatus[port] = status[port];
        // Buttons count from good samples only. A missing controller clears both records, so a
        // press does not carry over to the next one plugged in; other errors leave them as they
        // are.
        if (status[port].err == PAD_ERR_NONE)
        {
            sSampledButtons[port] = status[port].button;
            sButtonsSinceRead[port] |= status[port].button;
            // If A is down in one sample and up in the next before the pad reads, the last sample
            // has no A but the collected buttons do, so the status still shows it.
            sPadStatus[port].button |= sButtonsSinceRead[port];
        }
        else if (status[port].err == PAD_ERR_NO_CONTROLLER)
            sButtonsSinceRead[port] = sSampledButtons[port] = 0;
    }
    sNewSample = true;
}

// ---- Effects ----

RiResult EffectImp::SetInfo(const Info *info)
{
    // Null info means an Info of zeros, which for the rumble selects the ordinary stop.
    mInfo = info ? *info : Info{};
    return RI_OK;
}

RiResult EffectImp::Init(Device *device, const Info *info)
{
    mpDevice = device;
    mInfo = info ? *info : Info{};
    mStatus = STATUS_STOPPED;
    mInUse = true;
    return RI_OK;
}

void EffectImp::Release()
{
    mInUse = false;
}

RiResult GcEffect::Init(Device *device, const Info *info)
{
    // Fills mInfo, from which the stop mode below is taken.
    EffectImp::Init(device, info);
    mPort = static_cast<GcDevice *>(device)->GetPortNum();
    mUseFullStop = mInfo.Value != 0;
    // Must be false before SetInfo, which would otherwise start the motor of an effect that is
    // only being set up.
    mPlaying = false;
    return SetInfo(info);
}

RiResult GcEffect::Start()
{
    PADControlMotor(mPort, PAD_MOTOR_RUMBLE);
    mPlaying = true;
    mStatus = STATUS_PLAYING;
    return RI_OK;
}

RiResult GcEffect::Stop()
{
    PADControlMotor(mPort, mUseFullStop ? PAD_MOTOR_STOP_HARD : PAD_MOTOR_STOP);
    mPlaying = false;
    mStatus = STATUS_STOPPED;
    return RI_OK;
}

RiResult GcEffect::SetInfo(const Info *info)
{
    EffectImp::SetInfo(info);
    mUseFullStop = mInfo.Value != 0;
    // A playing effect gets its motor command again; a stopped one just keeps the new flag for its
    // next Stop.
    if (mPlaying)
        Start();
    return RI_OK;
}

// ---- Interface ----

GcInterface::GcInterface(const ConfigOptions &options) : InterfaceImp(options)
{
    unsigned queueSize = mOptions.mEventQueueSize;
    // Above the limit, or when memory runs out, mpEventQueue stays null and the pads' Update
    // returns at once. With 64-bit pointers a container takes 48 bytes, so the largest table is
    // 3,145,728 bytes and fits an int.
    if (queueSize <= kMaxTableEntries)
    {
        int bytes = static_cast<int>(queueSize * sizeof(EventQueue::Container));
        mpEventContainers = static_cast<EventQueue::Container *>(
            AllocateMemSize("TernInput::EventQueue", bytes, alignof(EventQueue::Container), 0, 0));
        if (mpEventContainers)
            mpEventQueue = New<EventQueue>("TernInput::EventQueue", mpEventContainers, queueSize);
    }

    PADSetAnalogMode(kAnalogMode);
    PADInit();
    // Repeats until the pad library accepts the reset of all four ports.
    while (!PADReset(kAllPortsMask))
    {
    }
    sPrevSamplingCallback = PADSetSamplingCallback(GCPADVBLUpdate);
    SISetSamplingRate(0);

    unsigned numEffects = mOptions.mMaxNumEffects;
    // With no effects asked for, or too many, the table stays null and CreateEffect returns null.
    if (numEffects > 0 && numEffects <= kMaxTableEntries)
    {
        int bytes = static_cast<int>(numEffects * sizeof(GcEffect));
        void *block = AllocateMemSize("TernInput::GcEffect", bytes, alignof(GcEffect), 0, 0);
        if (block)
        {
            mpEffectTable = static_cast<GcEffect *>(block);
            for (unsigned i = 0; i < numEffects; ++i)
                new (&mpEffectTable[i]) GcEffect();
        }
    }
    // Comes last because the enumeration callback receives this interface, whose queue and effect
    // table must be in place by then.
    Enumerate();
}

GcInterface::~GcInterface()
{
    // Each pad's destructor takes it off the list, which is what ends this loop. The pads go
    // before the effect table because they release their entries in it. The cast gives Delete the
    // type, and so the size, that was allocated.
    while (mNumDevices > 0)
        Delete(static_cast<GcPad *>(mpDeviceList[mNumDevices - 1]));
    PADSetSamplingCallback(sPrevSamplingCallback);
    sPrevSamplingCallback = nullptr;
    if (mpEffectTable)
    {
        for (unsigned i = 0; i < mOptions.mMaxNumEffects; ++i)
            mpEffectTable[i].~GcEffect();
        FreeMemSize(mpEffectTable, static_cast<int>(mOptions.mMaxNumEffects * sizeof(GcEffect)));
        mpEffectTable = nullptr;
    }
    // The queue object and its containers are separate blocks, so both are freed. Either may be
    // null, which Delete and FreeMemSize accept.
    Delete(mpEventQueue);
    mpEventQueue = nullptr;
    FreeMemSize(mpEventContainers, static_cast<int>(mOptions.mEventQueueSize * sizeof(EventQueue::Container)));
    mpEventContainers = nullptr;
}

void GcInterface::Enumerate()
{
    for (int port = 0; port < PD_NUM_PORTS; ++port)
    {
        // A pad is made for each port whether or not a controller is plugged in; the connection
        // shows later, in Update.
        GcPad *pad = New<GcPad>("TernInput::GcPad", this, port);
        if (!pad)
            continue;
        bool registered = false;
        // The pad registers itself in its constructor, where the result is not kept, so a full
        // list is noticed by looking for the pad here.
        for (int i = 0; i < mNumDevices; ++i)
            registered = registered || mpDeviceList[i] == pad;
        bool keep = registered;
        if (keep && mOptions.mpEnumDevicesCallback)
            keep = mOptions.mpEnumDevicesCallback(pad, mOptions.mEnumDevicesCallbackUserData, this);
        // The destructor also unregisters the pad, so a refused one leaves no entry behind.
        if (!keep)
            Delete(pad);
    }
}

GcEffect *GcInterface::GetFreeEffect()
{
    if (!mpEffectTable)
        return nullptr;
    for (unsigned i = 0; i < mOptions.mMaxNumEffects; ++i)
    {
        // The entry is not marked here but by its Init, which must therefore run before the next
        // search.
        if (!mpEffectTable[i].IsInUse())
            return &mpEffectTable[i];
    }
    return nullptr;
}

// ---- Pads ----

GcPad::GcPad(GcInterface *owner, int port)
    : GcDevice(owner, port), mPadStat(&sPadStatus[port]), mResetBit(RESET_BIT_PORT0 >> port)
{
    mInfo.mPlatform = PLATFORM_GC;
    mInfo.mType = TYPE_PAD;
    mInfo.mPortNumber = static_cast<uint32_t>(port);
    // Until the callback stores a sample, the port reads as empty.
    WithInterruptsDisabled([this] { mPadStat->err = PAD_ERR_NO_CONTROLLER; });
    // Needs mInfo.mType set above, since registration files the device by its type.
    owner->RegisterDevice(this);
}

GcPad::~GcPad()
{
    // Frees the table entry for other pads while the table still exists.
    ReleaseEffect();
    mpInterface->UnregisterDevice(this);
}

void GcPad::ReleaseEffect()
{
    if (mpEffect)
        mpEffect->Release();
    mpEffect = nullptr;
}

Effect *GcPad::CreateEffect(const Effect::Info *info)
{
    uint32_t needed = CAPS_CONNECTED | CAPS_HAS_RUMBLE;
    if ((mCapabilities.mFlags & needed) != needed)
        return nullptr;
    // Done before the search so that the pad's own entry can be reused: with a table of one, a
    // second call gets the same entry back.
    ReleaseEffect();
    GcEffect *effect = mpInterface->GetFreeEffect();
    if (!effect)
        return nullptr;
    effect->Init(this, info);
    mpEffect = effect;
    return effect;
}

void GcPad::QueueEvent(Event &e, Event::Type type, Event::Object object, uint32_t index)
{
    // Only these three fields change, so one Event with its device and timestamp serves all
    // reports of an update; AddEvent copies it.
    e.mType = type;
    e.mObject = object;
    e.mObjectIndex = index;
    mpInterface->GetEventQueue()->AddEvent(e);
}

int GcPad::Update()
{
    // Checked before anything is read, as QueueEvent uses the queue without a test.
    if (!mpInterface->GetEventQueue())
        return 0;
    Event e;
    e.mpDevice = this;
    e.mTimestamp = ITimer::GetTime();

    PADStatus status;
    WithInterruptsDisabled(
        [&]
        {
            const ptrdiff_t port = mPadStat - sPadStatus;
            status = *mPadStat;
            if (status.err != PAD_ERR_NONE)
                return; // what was pressed waits for a good sample
            // The copy above keeps the collected presses while the shared status goes back to the
            // last sample. A tapped A is thus read as down once, and the next Update sees it up
            // even if no new sample has come.
            mPadStat->button = sSampledButtons[port];
            sButtonsSinceRead[port] = 0;
        });

    uint32_t type = SIProbe(mPortNum);
    // The probe decides first: a port without a pad is absent whatever its status says. A pad
    // whose status has no controller yet, or which is on its first Update, goes through
    // ReadPresent, and a good sample is read only after that.
    if (!IsPadType(type))
        ReadAbsent(e);
    else if (status.err == PAD_ERR_NO_CONTROLLER || !mInitialized)
    {
        // Set before the call, as ReadPresent derives the rumble capability from it.
        mInfo.mControllerId = type == SI_GC_WAVEBIRD ? CT_WAVEBIRD : CT_STANDARD;
        ReadPresent(e);
    }
    else if (status.err == PAD_ERR_NONE)
        ReadSample(status, e);
    // Samples that are not ready or failed in transfer change nothing.

    mInitialized = true;
    WithInterruptsDisabled(
        []
        {
            // Test, reset and clearing form one step that the callback cannot interrupt, so a
            // sample arriving meanwhile is not lost by the clearing.
            if (sNewSample && sPendingResetMask)
            {
                PADReset(sPendingResetMask);
                sPendingResetMask = 0;
            }
            sNewSample = false;
        });
    return 0;
}

void GcPad::ReadPresent(Event &e)
{
    sPendingResetMask |= mResetBit;
    if (mInfo.mControllerId == CT_STANDARD)
        mCapabilities.mFlags |= CAPS_HAS_RUMBLE;
    else
        mCapabilities.mFlags &= ~CAPS_HAS_RUMBLE;
    mCapabilities.mNumButtons = kNumPadButtons;
    mCapabilities.mNumDirectional = kNumPadDirectionals;
    // A new connection is reported once and reset at once, together with any other waiting ports;
    // clearing the mask keeps Update from repeating that. A port already connected leaves its bit
    // for Update to handle.
    if (!IsConnected())
    {
        QueueEvent(e, Event::TYPE_CONNECTED, Event::OBJECT_UNKNOWN, 0);
        PADReset(sPendingResetMask);
        sPendingResetMask = 0;
    }
    mCapabilities.mFlags |= CAPS_CONNECTED;
}

void GcPad::ReadSample(const PADStatus &status, Event &e)
{
    ReadAxes(status, e);
    ReadTriggers(status, e);
    ReadButtons(status, e);
}

void GcPad::ReadAxes(const PADStatus &status, Event &e)
{
    const int values[4] = {status.stickX, status.stickY, status.substickX, status.substickY};
    const int slots[4] = {DATA_MAIN_X, DATA_MAIN_Y, DATA_SUB_X, DATA_SUB_Y};
    for (int axis = 0; axis < 4; ++axis)
    {
        // The last reported values sit in entries 38 to 41, apart from the positions in 0, 1, 3
        // and 4. When main x goes from 0 to 40, entries 0 and 38 become 40 and one change event is
        // queued; if y moves too, the same stick gets a second event.
        int &last = mData[DATA_LAST_AXIS + axis];
        if (values[axis] == last)
            continue;
        mData[slots[axis]] = values[axis];
        bool mainStick = axis < 2;
        QueueEvent(e, Event::TYPE_CHANGE, mainStick ? Event::OBJECT_DIRECTIONLEFT : Event::OBJECT_DIRECTIONRIGHT,
                   mainStick ? 0 : 1);
        last = values[axis];
    }
}

void GcPad::ReadTriggers(const PADStatus &status, Event &e)
{
    const int values[2] = {status.triggerLeft, status.triggerRight};
    for (int i = 0; i < 2; ++i)
    {
        int index = SC_ALTRIG + i;
        int &stored = mData[DATA_BUTTON + index];
        if (values[i] == stored)
            continue;
        // Going from 0 to 90 is a press, 90 to 120 a change and 120 to 0 a release. The type
        // depends on the old value, so it is stored afterwards.
        Event::Type type = Event::TYPE_CHANGE;
        if (stored == 0)
            type = Event::TYPE_PRESSED;
        else if (values[i] == 0)
            type = Event::TYPE_RELEASED;
        QueueEvent(e, type, Event::OBJECT_BUTTON, static_cast<uint32_t>(index));
        stored = values[i];
    }
}

void GcPad::ReadButtons(const PADStatus &status, Event &e)
{
    for (int n = 0; n < kNumPadButtons; ++n)
    {
        // Bit 7 of the button word is not a button: buttons 7 to 11 sit one bit higher.
        int bit = n < 7 ? n : n + 1;
        // Example: n = 7 (SC_DA) tests bit 8, mask 0x0100, and stores 255 or 0 in entry 13. A held
        // button equals its stored value and queues nothing.
        int value = (status.button >> bit) & 1 ? kPressed : 0;
        int &stored = mData[DATA_BUTTON + n];
        if (value == stored)
            continue;
        stored = value;
        QueueEvent(e, value ? Event::TYPE_PRESSED : Event::TYPE_RELEASED, Event::OBJECT_BUTTON,
                   static_cast<uint32_t>(n));
    }
}

void GcPad::ReadAbsent(Event &e)
{
    // When a controller returns, the old sample is not taken for its input: Update sees no
    // controller and goes through ReadPresent.
    WithInterruptsDisabled([this] { mPadStat->err = PAD_ERR_NO_CONTROLLER; });
    if (IsConnected())
    {
        // Held buttons and sticks drop to 0 without release events; the disconnect event stands
        // for them all.
        std::memset(mData, 0, sizeof(mData));
        QueueEvent(e, Event::TYPE_DISCONNECTED, Event::OBJECT_UNKNOWN, 0);
    }
    // Cleared after the test above, so an empty port reports its disconnect once.
    mCapabilities.mFlags &= ~CAPS_CONNECTED;
}
} // namespace TernInput
