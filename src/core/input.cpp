/*
 * Keeps the one input interface, its device list, the event ring and the allocator they are built
 * from. CreateInstance installs the allocator before it builds the object, and the last Release
 * destroys the object before it gives the allocator up. In between, Update empties the ring and
 * lets the devices refill it, and GetEvent hands the events out in order.
 */
#include "core/input.h"

#include "base/memory_pool.h"
#include "core/input_gc.h"
#include "core/timer.h"

namespace TernInput
{
namespace
{
// Set once the constructor has returned, so GetInstance still gives null while the devices are
// being enumerated.
Interface *sInstance = nullptr;
JV::Allocator::IAllocator *sAllocator = nullptr;

enum AllocTag
{
    TAG_NAME = 1,
    TAG_ALIGNMENT = 2,
    TAG_OFFSET = 3,
    TAG_FLAGS = 4,
};
} // namespace

// ---- Event queue ----

EventQueue::EventQueue(Container *containers, uint32_t size) : mQueueSize(size), mpQueue(containers)
{
    for (uint32_t i = 0; i < size; ++i)
    {
        // The storage is raw memory, so each container is constructed in place. The modulo closes
        // the ring: with size 4, container 3 links back to container 0.
        new (&containers[i]) Container{Event(), &containers[(i + 1) % size]};
    }
    mpHead = mpTail = containers;
}

RiResult EventQueue::AddEvent(const Event &e)
{
    mpHead->mEvent = e;
    // With size 4, three events move the head from container 0 to 3. A fourth is written to
    // container 3, whose next is the tail, so the head stays.
    if (mpHead->mpNext == mpTail)
        return RI_EVENT_QUEUE_FULL;
    mpHead = mpHead->mpNext;
    return RI_OK;
}

Event *EventQueue::GetEvent()
{
    if (mpTail == mpHead)
        return nullptr;
    Event *e = &mpTail->mEvent;
    mpTail = mpTail->mpNext;
    // Points into the ring, not to a copy: later AddEvent calls can overwrite it.
    return e;
}

// ---- Interface ----

Interface *Interface::CreateInstance(const ConfigOptions &options)
{
    // An existing instance comes back with its count unchanged, and the new options are ignored.
    if (sInstance)
        return sInstance;
    SetAllocator(options.mAllocator);
    sInstance = New<GcInterface>("TernInput::GcInterface", options);
    if (!sInstance)
        ReleaseAllocator();
    return sInstance;
}

Interface *GetInstance()
{
    return sInstance;
}

InterfaceImp::InterfaceImp(const ConfigOptions &options) : mOptions(options)
{
    if (mOptions.mEventQueueSize == 0)
        mOptions.mEventQueueSize = DEFAULT_EVENT_QUEUE_SIZE;
}

InterfaceImp::~InterfaceImp()
{
    // The back end has destroyed its devices; forget any it left registered.
    mNumDevices = 0;
    mpMouse = mpKeyboard = mpPad = nullptr;
}

int InterfaceImp::AddRef()
{
    return ++mRefcount;
}

int InterfaceImp::Release()
{
    int count = --mRefcount;
    if (count > 0)
        return count;
    // Cleared before the destructor runs, so GetInstance does not return an object being torn
    // down.
    if (sInstance == this)
        sInstance = nullptr;
    // The console back end is the only kind this build makes.
    Delete(static_cast<GcInterface *>(this));
    // Has to come last, as Delete frees the object's memory through this allocator.
    ReleaseAllocator();
    return 0;
}

int InterfaceImp::Update()
{
    if (mpEventQueue)
        mpEventQueue->Clear();
    for (int i = 0; i < mNumDevices; ++i)
        mpDeviceList[i]->Update();
    return RI_OK;
}

Event *InterfaceImp::GetEvent()
{
    return mpEventQueue ? mpEventQueue->GetEvent() : nullptr;
}

bool InterfaceImp::RegisterDevice(Device *device)
{
    if (mNumDevices >= MAX_DEVICES)
        return false;
    mpDeviceList[mNumDevices++] = device;
    // Reads mInfo.mType, so a device fills in its info before it registers. The latest of a kind
    // wins: with pads registered for ports 0 to 3, GetPad returns port 3.
    switch (device->mInfo.mType)
    {
        case Device::TYPE_PAD:
            mpPad = device;
            break;
        case Device::TYPE_MOUSE:
            mpMouse = device;
            break;
        case Device::TYPE_KEYBOARD:
            mpKeyboard = device;
            break;
        default:
            break;
    }
    return true;
}

void InterfaceImp::UnregisterDevice(Device *device)
{
    int at = 0;
    while (at < mNumDevices && mpDeviceList[at] != device)
        ++at;
    if (at == mNumDevices)
        return;
    for (int i = at + 1; i < mNumDevices; ++i)
        mpDeviceList[i - 1] = mpDeviceList[i];
    mpDeviceList[--mNumDevices] = nullptr;
    // A destroyed device is no longer the last of its kind; the latest remaining one is.
    Device **kinds[] = {nullptr, &mpKeyboard, &mpMouse, &mpPad};
    Device::Type type = device->mInfo.mType;
    // The range test comes first because kinds[TYPE_UNKNOWN] is null and must not be dereferenced.
    if (type <= Device::TYPE_UNKNOWN || type > Device::TYPE_PAD || *kinds[type] != device)
        return;
    *kinds[type] = nullptr;
    // No early exit, so the last match stays: when port 3's pad goes, port 2's takes its place.
    for (int i = 0; i < mNumDevices; ++i)
    {
        if (mpDeviceList[i]->mInfo.mType == type)
            *kinds[type] = mpDeviceList[i];
    }
}

// ---- Allocator ----

void SetAllocator(JV::Allocator::IAllocator *allocator)
{
    if (sAllocator)
        sAllocator->Release();
    sAllocator = allocator;
    if (sAllocator)
        sAllocator->AddRef();
}

JV::Allocator::IAllocator *GetAllocator()
{
    return sAllocator;
}

void ReleaseAllocator()
{
    SetAllocator(nullptr);
}

void *AllocateMemSize(const char *name, int size, int alignment, int offset, int flags)
{
    if (!sAllocator || size <= 0)
        return nullptr;
    // Tags carry 32-bit values: a name above 4 GB (not game memory) is left out.
    uintptr_t nameAddress = reinterpret_cast<uintptr_t>(name);
    uint32_t nameValue = nameAddress <= 0xFFFFFFFFu ? static_cast<uint32_t>(nameAddress) : 0;
    JV::TagValuePair tags[4];
    // Linked in array order, name first and flags last, where the null ends the chain. The tags
    // live on the stack, for the length of the Alloc call.
    tags[3] = JV::TagValuePair{TAG_FLAGS, static_cast<uint32_t>(flags), nullptr};
    tags[2] = JV::TagValuePair{TAG_OFFSET, static_cast<uint32_t>(offset), &tags[3]};
    tags[1] = JV::TagValuePair{TAG_ALIGNMENT, static_cast<uint32_t>(alignment), &tags[2]};
    tags[0] = JV::TagValuePair{TAG_NAME, nameValue, &tags[1]};
    return sAllocator->Alloc(static_cast<unsigned>(size), tags);
}

void FreeMemSize(void *memory, int size)
{
    // The size is not kept with the block, so the caller passes the one it allocated with.
    if (memory && sAllocator)
        sAllocator->Free(memory, static_cast<unsigned>(size));
}

uint32_t ITimer::GetTime()
{
    return TIMER_gettick();
}
} // namespace TernInput
