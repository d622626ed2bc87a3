#include "input/io_module.h"

#include "base/string_hash.h"
#include "input/action_queue.h"
#include "input/input_device.h"
#include "input/joylog.h"

IOModule *IOModule::GetIOModule()
{
    static IOModule module;
    return &module;
}

IOModule::IOModule() : fUpdateEnabled(false), fNumDevices(0), fDevices{}, fDisconnected(0)
{
    LastTimeDeviceChanged = RealTimer;
}

IOModule::~IOModule() {}

InputDevice *IOModule::GetDevice(int port) const
{
    return port >= 0 && port < fNumDevices ? fDevices[port] : nullptr;
}

void IOModule::AddDevice(InputDevice *device, int bit)
{
    if (fNumDevices >= kMaxDevices)
    {
        delete device;
        return;
    }
    fDevices[fNumDevices++] = device;
    // The first check then always sees a change.
    if (device != nullptr)
        fDisconnected |= 1u << bit;
}

void IOModule::Initialize()
{
    fDisconnected = 0;
    for (int port = 0; port < kNumPadPorts; ++port)
    {
        InputDevice *device = InputDevice::CreateInstance(UCrc32("GameDevice"), port);
        if (device != nullptr)
            device->Initialize();
        AddDevice(device, port);
    }
    // No such prototypes are registered on this console.
    const char *const others[] = {"MouseDevice", "KeyboardDevice"};
    for (const char *name : others)
    {
        InputDevice *device = InputDevice::CreateInstance(UCrc32(name), fNumDevices);
        if (device != nullptr)
            AddDevice(device, fNumDevices);
    }
}

void IOModule::Update()
{
    if (!fUpdateEnabled)
        return;
    ActionQueue::BeginJoylogFrame();
    // Asked only after the replay loop, so that a recording cut inside this frame hands over to
    // the live devices in the same frame. A frame replayed whole is not read live as well, even
    // when the recording ended with it: that reading could flush the frame's recorded actions.
    if (!Joylog::IsReplaying() && !ActionQueue::FrameWasReplayed())
    {
        PollDevices();
        UpdateAllDevices();
    }
    ActionQueue::EndJoylogFrame();
}

void IOModule::PollDevices()
{
    for (int i = 0; i < fNumDevices; ++i)
        if (fDevices[i] != nullptr)
            fDevices[i]->PollDevice();
}

void IOModule::UpdateAllDevices()
{
    if (HaveAnyDevicesChanged())
        LastTimeDeviceChanged = RealTimer;
    const bool unplugged = CheckUnplugged();
    const ActionQueue::Registry::List &queues = ActionQueue::GetList();
    for (unsigned int i = 0; i < queues.size(); ++i)
    {
        ActionQueue *queue = queues[i];
        // Queues that are not required freeze while the required controller is missing.
        if (!unplugged || (queue->IsRequired() && queue->GetPort() >= 0))
            queue->IO_UpdateFromDevice();
    }
}

bool IOModule::HaveAnyDevicesChanged() const
{
    for (int i = 0; i < fNumDevices; ++i)
        if (fDevices[i] != nullptr && fDevices[i]->IsConnected() && fDevices[i]->DeviceHasChanged())
            return true;
    return false;
}

bool IOModule::CheckUnplugged()
{
    const ActionQueue::Registry::List &queues = ActionQueue::GetList();
    unsigned int required = 0;
    for (unsigned int i = 0; i < queues.size(); ++i)
    {
        const ActionQueue *q = queues[i];
        if (GetDevice(q->GetPort()) != nullptr && q->IsRequired() && q->IsEnabled())
            required |= 1u << q->GetPort();
    }
    unsigned int unplugged = 0;
    for (int i = 0; i < fNumDevices; ++i)
        if (fDevices[i] != nullptr && !fDevices[i]->IsConnected())
            unplugged |= 1u << i;

    const bool okNow = (required & unplugged) == 0;
    const bool okBefore = (required & fDisconnected) == 0;
    const bool changed = required != 0 && okNow != okBefore;
    for (unsigned int i = 0; i < queues.size(); ++i)
    {
        ActionQueue *q = queues[i];
        if (GetDevice(q->GetPort()) == nullptr)
            continue;
        if (changed && q->IsEnabled())
            q->IO_Flush();
        q->IO_SetConnected((unplugged & (1u << q->GetPort())) == 0);
    }
    // No stale press survives the re-plug.
    if (changed)
        for (int i = 0; i < fNumDevices; ++i)
            if (fDevices[i] != nullptr)
                for (int s = 0; s < fDevices[i]->GetNumDeviceScalar(); ++s)
                    fDevices[i]->GetDeviceScalar(s).OverwriteValue(0.0f);
    fDisconnected = unplugged;
    return required != 0 && !okNow;
}

bool IsJoystickTypeWheel(JoystickPort port)
{
    InputDevice *device = IOModule::GetIOModule()->GetDevice(port);
    return device != nullptr && device->IsWheel();
}
