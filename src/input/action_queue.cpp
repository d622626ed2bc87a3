#include "input/action_queue.h"

#include "attrib/attrib_classes.h"
#include "base/bprintf.h"
#include "base/fastmem.h"
#include "input/input_device.h"
#include "input/input_mapping.h"
#include "input/io_module.h"
#include "input/joylog.h"

#include <cmath>
#include <cstring>

Timer ActionQueue::mLastAnyActionTime;
bool ActionQueue::sInJoylogFrame = false;
bool ActionQueue::sFrameReplayed = false;

namespace
{
// The end-of-frame mark of the recorded actions, as a signed byte.
constexpr int kJoylogEndOfFrame = -1;
// Values that differ by no more than this are the same.
constexpr float kValueEpsilon = 0.000001f;

int FloatBits(float value)
{
    int bits;
    memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsFloat(int bits)
{
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// The value a mapping entry reads from its scalar this frame.
float EntryValue(const InputMapEntry &entry, float v)
{
    switch (entry.UpdateType)
    {
        case kUpdate:
        {
            // LowerDZ is an inner dead zone, UpperDZ a saturation zone at the top.
            const float range = (1.0f - entry.UpperDZ) - entry.LowerDZ;
            return range <= kValueEpsilon ? 0.0f : Clamp01((v - entry.LowerDZ) / range);
        }
        case kPress:
        case kRelease:
            return v >= 0.5f ? 1.0f : 0.0f;
        case kAnalogPress:
        case kAnalogRelease:
            return v < entry.LowerDZ ? 0.0f : 1.0f;
        default:
            return entry.CurrentValue;
    }
}

bool ShouldSend(const InputMapEntry &entry)
{
    switch (entry.UpdateType)
    {
        case kUpdate:
            return true;
        case kPress:
        case kAnalogPress:
            // After a flush the previous value is -1: a button already held sends no press.
            return entry.CurrentValue >= 0.5f && entry.PreviousValue >= 0.0f && entry.PreviousValue < 0.5f;
        case kRelease:
        case kAnalogRelease:
            return entry.CurrentValue < 0.5f && entry.PreviousValue >= 0.5f;
        default:
            return false;
    }
}

// Whether another continuous entry of the group (the run of entries of one action that starts at
// first) holds a strictly larger value: when a stick and a d-pad both steer, the larger wins.
bool OutvotedInGroup(const bTList<InputMapEntry> &entries, const InputMapEntry *first, const InputMapEntry *entry)
{
    for (const InputMapEntry *other = first; !entries.EndOfList(other) && other->Action == entry->Action;
         other = other->GetNext())
    {
        if (other != entry && other->UpdateType == kUpdate && other->CurrentValue > entry->CurrentValue)
            return true;
    }
    return false;
}
} // namespace

void *ActionQueue::operator new(size_t bytes)
{
    return gFastMem.Alloc(static_cast<unsigned>(bytes), "ActionQueue");
}

void ActionQueue::operator delete(void *pointer, size_t bytes)
{
    gFastMem.Free(pointer, static_cast<unsigned>(bytes), "ActionQueue");
}

ActionQueue::ActionQueue(bool required)
    : Registry(this), mPort(-1), mState(AQS_ENABLED), mMappings(nullptr), mConfig(0), mQueueName("Unnamed"),
      mUniqueID(-1), mConnected(false), mRequired(required)
{
    if (IsListed())
        mUniqueID = AssignUniqueID();
    else
        bReleasePrintf("ActionQueue: registry of %u full, queue gets no input\n", UTL::Limits::kActionQueues);
}

ActionQueue::ActionQueue(int port, unsigned int config, const char *name, bool required) : ActionQueue(required)
{
    SetPort(port);
    SetConfig(config, name);
}

ActionQueue::~ActionQueue()
{
    delete mMappings;
}

bool ActionQueue::IsListed() const
{
    const Registry::List &list = GetList();
    for (unsigned int i = 0; i < list.size(); ++i)
        if (list[i] == this)
            return true;
    return false;
}

void ActionQueue::SetConfig(unsigned int config, const char *name)
{
    mQueueName = name;
    Init(mPort, config);
}

void ActionQueue::Init(int port, unsigned int config)
{
    if (port == mPort && config == mConfig)
        return;
    mPort = port;
    mConfig = config;
    delete mMappings;
    mMappings = nullptr;
    InputDevice *device = port >= 0 ? IOModule::GetIOModule()->GetDevice(port) : nullptr;
    if (device != nullptr)
    {
        const Attrib::Collection *collection = Attrib::FindCollection(Attrib::Gen::controller::ClassKey(), config);
        if (collection != nullptr)
            mMappings = new InputMapping(device, collection);
    }
    OnActivationChange();
}

void ActionQueue::Enable(bool enable)
{
    const eState state = enable ? AQS_ENABLED : AQS_DISABLED;
    if (state != mState)
    {
        mState = state;
        Flush();
    }
    OnActivationChange();
}

void ActionQueue::OnActivationChange()
{
    const int time = mActivationTime.GetPackedTime();
    const bool wasActive = time != 0 && time != Timer::kNoTime;
    if (IsActive() != wasActive)
        mActivationTime = IsActive() ? RealTimer : Timer(0);
}

void ActionQueue::Flush()
{
    fQueue.Clear();
    if (mMappings == nullptr)
        return;
    // So that a button held through the flush does not give a new press.
    bTList<InputMapEntry> &entries = mMappings->GetEntries();
    for (InputMapEntry *e = entries.GetHead(); !entries.EndOfList(e); e = e->GetNext())
        e->PreviousValue = e->CurrentValue = -1.0f;
}

void ActionQueue::IO_SetConnected(bool connected)
{
    if (mPort >= 0 && connected != mConnected)
        ReceiveAction(ActionData{connected ? ACTION_PLUGGED : ACTION_UNPLUGGED, mPort, 0.0f});
}

void ActionQueue::IO_Flush()
{
    if (mPort >= 0)
        ReceiveAction(ActionData{ACTION_FLUSH, mPort, 0.0f});
}

bool ActionQueue::ReceiveAction(const ActionData &action)
{
    if (mPort < 0 || action.slot != mPort)
        return false;
    if (action.id != ACTION_UNPLUGGED)
        mLastAnyActionTime = RealTimer;
    if (mUniqueID >= 0)
    {
        Joylog::AddData(mUniqueID, 8, JOYLOG_CHANNEL_JOYEVENTS);
        Joylog::AddData(action.id, 8, JOYLOG_CHANNEL_JOYEVENTS);
        Joylog::AddData(FloatBits(action.data), 32, JOYLOG_CHANNEL_JOYEVENTS);
    }
    switch (action.id)
    {
        case ACTION_UNPLUGGED:
        case ACTION_PLUGGED:
            Flush();
            mConnected = action.id == ACTION_PLUGGED;
            OnActivationChange();
            break;
        case ACTION_FLUSH:
            Flush();
            break;
        default:
            break;
    }
    // The special actions are queued too, so consumers see them first after the flush.
    mActionTime = RealTimer;
    fQueue.AddHead(action);
    return true;
}

void ActionQueue::FetchCurrentValues(InputDevice *device)
{
    bTList<InputMapEntry> &entries = mMappings->GetEntries();
    const int count = device->GetNumDeviceScalar();
    for (InputMapEntry *e = entries.GetHead(); !entries.EndOfList(e); e = e->GetNext())
    {
        if (e->DeviceScalarIndex < 0 || e->DeviceScalarIndex >= count)
        {
            e->CurrentValue = e->PreviousValue = -1.0f;
            continue;
        }
        e->CurrentValue = EntryValue(*e, device->GetDeviceScalar(e->DeviceScalarIndex).GetValue());
    }
}

void ActionQueue::IO_UpdateFromDevice()
{
    if (mMappings == nullptr || !IsEnabled() || mPort < 0)
        return;
    InputDevice *device = IOModule::GetIOModule()->GetDevice(mPort);
    if (device == nullptr)
        return;
    FetchCurrentValues(device);
    SendChangedEntries();
}

void ActionQueue::SendChangedEntries()
{
    const bTList<InputMapEntry> &entries = mMappings->GetEntries();
    const int slot = IOModule::GetIOModule()->GetDevice(mPort)->GetDeviceIndex();
    const InputMapEntry *group = nullptr;
    for (InputMapEntry *e = entries.GetHead(); !entries.EndOfList(e); e = e->GetNext())
    {
        if (group == nullptr || group->Action != e->Action)
            group = e;
        if (e->CurrentValue < 0.0f)
            continue;
        if (std::fabs(e->CurrentValue - e->PreviousValue) <= kValueEpsilon)
            continue;
        const bool outvoted = e->UpdateType == kUpdate && OutvotedInGroup(entries, group, e);
        if (!outvoted && ShouldSend(*e))
            ReceiveAction(ActionData{e->Action, slot, e->CurrentValue});
        e->PreviousValue = e->CurrentValue;
    }
}

ActionQueue *ActionQueue::FindActionQueue(int uniqueID)
{
    const Registry::List &list = GetList();
    for (unsigned int i = 0; i < list.size(); ++i)
        if (list[i]->mUniqueID == uniqueID)
            return list[i];
    return nullptr;
}

int ActionQueue::AssignUniqueID()
{
    int id = 0;
    while (FindActionQueue(id) != nullptr)
        ++id;
    return id;
}

void ActionQueue::BeginJoylogFrame()
{
    sInJoylogFrame = true;
    sFrameReplayed = false;
    // A recording that ends in the middle of a frame hands over to live input there.
    while (Joylog::IsReplaying())
    {
        const int uniqueID = static_cast<signed char>(Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS));
        if (uniqueID == kJoylogEndOfFrame)
        {
            // The recording may end with this mark; the frame is still the recorded one.
            sFrameReplayed = true;
            break;
        }
        if (!Joylog::IsReplaying())
            break;
        // The whole triple is read even for a queue that no longer exists, to keep the channel in
        // step; such an action is dropped.
        const int id = Joylog::GetData(8, JOYLOG_CHANNEL_JOYEVENTS) & 0xFF;
        if (!Joylog::IsReplaying())
            break; // the recording ended inside the triple
        const int bits = Joylog::GetData(32, JOYLOG_CHANNEL_JOYEVENTS);
        // A recording is outside input: an id that is no action, or a value that is no number,
        // never reaches a consumer.
        const float value = BitsFloat(bits);
        ActionQueue *queue = FindActionQueue(uniqueID);
        if (queue != nullptr && id < MAX_ACTIONID && std::isfinite(value))
            queue->ReceiveAction(ActionData{id, queue->mPort, value});
    }
}

void ActionQueue::EndJoylogFrame()
{
    if (!Joylog::IsReplaying())
        Joylog::AddData(kJoylogEndOfFrame, 8, JOYLOG_CHANNEL_JOYEVENTS);
    sInJoylogFrame = false;
}
