/*
 * Routes each message through two lookups owned by the single System. One maps a combined port and
 * kind key to the PortMessage that holds the handlers. The other is an array sorted by handler key
 * that records where each handler is registered, so a handler can be moved or destroyed from its
 * key alone. A PortMessage is created when its first handler registers and deleted once it is
 * empty and no delivery is running in it. Until System::Init has run, delivering, registering and
 * destroying do nothing.
 */
#include "base/message.h"

#include "base/fastmem.h"
#include "base/message_system.h"
#include "events/e_deliver_message.h"

namespace Vexil
{
// Starts at 1 because a null key means "no handler" throughout.
unsigned int Handler::mKeyNext = 1;
int TotalNumVexilHandlers = 0;
System *System::mObj = nullptr;

namespace
{
uintptr_t KeyValue(_h_HHANDLER__ *key)
{
    return reinterpret_cast<uintptr_t>(key);
}
} // namespace

_h_HHANDLER__ *Handler::NextKey()
{
    return reinterpret_cast<_h_HHANDLER__ *>(static_cast<uintptr_t>(mKeyNext++));
}

void Message::Deliver() const
{
    System *system = System::Get();
    if (system == nullptr)
        return;
    PortMessage *pm = system->FindPortMessage(System::CreateKey(mPort, mKind));
    if (pm != nullptr)
        pm->HandleMessage(this);
}

void Message::Post(UCrc32 port)
{
    // Set before the event is built, so the message handed to it already carries the port that
    // Deliver looks up.
    mPort = port;
    new EDeliverMessage(this, port);
}

_h_HHANDLER__ *Handler::_AddToPort(UCrc32 port) const
{
    System *system = System::Get();
    if (mKey == nullptr || system == nullptr)
        return nullptr;
    uint64_t key = System::CreateKey(port, mKind);
    if (key == 0)
        return nullptr;
    // The target is found or made before the old registration is touched, so a failure here leaves
    // the handler registered where it was.
    PortMessage *pm = system->FindPortMessage(key);
    if (pm == nullptr)
    {
        pm = new PortMessage(key);
        if (!system->AddPortMessage(key, pm))
        {
            delete pm;
            return nullptr;
        }
    }
    // A handler registered again under the same key moves to its new port.
    if (PortKey *old = system->FindPortKey(mKey))
    {
        PortMessage *previous = old->pm;
        previous->UnregisterHandler(mKey);
        // When the port is unchanged, pm may have just lost its only handler; releasing it here
        // would delete the object that RegisterHandler uses below.
        if (previous != pm)
            system->ReleaseIfEmpty(previous);
    }
    system->SetPortKey(mKey, PortKey{key, pm});
    pm->RegisterHandler(*this);
    return mKey;
}

void Handler::Destroy(_h_HHANDLER__ *key)
{
    System *system = System::Get();
    if (key == nullptr || system == nullptr)
        return;
    PortKey *entry = system->FindPortKey(key);
    if (entry == nullptr)
        return;
    // Copied out before the erase, because entry points into the array that ErasePortKey changes.
    PortMessage *pm = entry->pm;
    system->ErasePortKey(key);
    pm->UnregisterHandler(key);
    system->ReleaseIfEmpty(pm);
}

void Handler::SetIDFilter(_h_HHANDLER__ *key, bool filter)
{
    System *system = System::Get();
    if (key == nullptr || system == nullptr)
        return;
    if (PortKey *entry = system->FindPortKey(key))
        entry->pm->SetIDFilter(key, filter);
}

void *PortMessage::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Vexil::PortMessage");
}

void PortMessage::operator delete(void *pm, std::size_t size)
{
    gFastMem.Free(pm, static_cast<unsigned>(size), "Vexil::PortMessage");
}

PortMessage::PortMessage(uint64_t key) : mPortKey(key), mCount(0), mDelivering(0), mHasHoles(false)
{
    mHandlers.reserve(kInitialCapacity);
}

// The key must not be null: a slot cleared during a delivery has a null key and would match.
Handler *PortMessage::Find(_h_HHANDLER__ *key)
{
    for (Handler &handler : mHandlers)
        if (handler.mKey == key)
            return &handler;
    for (Handler &handler : mPending)
        if (handler.mKey == key)
            return &handler;
    return nullptr;
}

// Counts live handlers only, those in mPending last. With A, a cleared slot and C in mHandlers and
// D in mPending, index 1 gives C and index 2 gives D.
const Handler *PortMessage::At(unsigned int index) const
{
    for (const Handler &handler : mHandlers)
        if (handler.mKey != nullptr && index-- == 0)
            return &handler;
    for (const Handler &handler : mPending)
        if (index-- == 0)
            return &handler;
    return nullptr;
}

void PortMessage::RegisterHandler(const Handler &handler)
{
    // Appending may move the handlers a delivery is walking: the new one waits for its end.
    if (!(mDelivering != 0 ? mPending : mHandlers).push_back(handler))
        return;
    ++mCount;
    ++TotalNumVexilHandlers;
}

bool PortMessage::UnregisterHandler(_h_HHANDLER__ *key)
{
    if (key == nullptr)
        return false;
    // No delivery walks mPending, so an entry can be erased from it at once, even in the middle of
    // one.
    for (Handler *it = mPending.begin(); it != mPending.end(); ++it)
        if (it->mKey == key)
        {
            mPending.erase(it);
            --mCount;
            --TotalNumVexilHandlers;
            return true;
        }
    for (Handler *it = mHandlers.begin(); it != mHandlers.end(); ++it)
    {
        if (it->mKey != key)
            continue;
        if (mDelivering != 0)
        {
            // Cleared in place, so the walk's positions stay valid and it skips this one.
            it->mKey = nullptr;
            mHasHoles = true;
        }
        else
            mHandlers.erase(it);
        --mCount;
        --TotalNumVexilHandlers;
        return true;
    }
    return false;
}

// A handler starts out filtered, so one built with the default ID 0 hears only messages whose ID
// is 0 until this is called with false.
void PortMessage::SetIDFilter(_h_HHANDLER__ *key, bool filter)
{
    if (Handler *handler = Find(key))
        handler->mNoFilter = !filter;
}

void PortMessage::HandleMessage(const Message *message)
{
    // A depth rather than a flag: a handler may deliver the same port and kind again, and only the
    // outermost call may rearrange the list.
    ++mDelivering;
    // Handlers added meanwhile wait in mPending, so the size does not change during the walk.
    for (unsigned int i = 0; i < mHandlers.size(); ++i)
        if (mHandlers[i].Accepts(*message))
            mHandlers[i].Call(*message);
    if (--mDelivering == 0)
    {
        Settle();
        // Must stay the last step, since it may delete this object. It also makes up for releases
        // refused while the delivery ran.
        if (System *system = System::Get())
            system->ReleaseIfEmpty(this);
    }
}

// Closes the gaps in order, then appends the waiting handlers, which keeps registration order. A,
// gap, C becomes A, C with one slot popped. mCount stays as it is, because registering and
// unregistering have already adjusted it.
void PortMessage::Settle()
{
    if (mHasHoles)
    {
        unsigned int kept = 0;
        for (unsigned int i = 0; i < mHandlers.size(); ++i)
            if (mHandlers[i].mKey != nullptr)
                mHandlers[kept++] = mHandlers[i];
        while (mHandlers.size() > kept)
            mHandlers.pop_back();
        mHasHoles = false;
    }
    for (const Handler &handler : mPending)
        mHandlers.push_back(handler);
    mPending.clear();
}

void *System::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Vexil::System");
}

void System::operator delete(void *system, std::size_t size)
{
    gFastMem.Free(system, static_cast<unsigned>(size), "Vexil::System");
}

System::System()
{
    mPortMessageMap.RebuildTable(kPortTableSlots);
}

void System::Init()
{
    if (mObj == nullptr)
        mObj = new System();
}

// Interleaves the two hashes, port bits in the even positions and kind bits in the odd ones, so
// different pairs never share a key. Port 2 with kind 1 gives 4 + 2 = 6. The result is 0 only when
// both hashes are 0, and the functions below treat that as no key.
uint64_t System::CreateKey(UCrc32 port, UCrc32 kind)
{
    uint64_t key = 0;
    const uint32_t p = port.GetValue(), k = kind.GetValue();
    for (unsigned int i = 0; i < 32; ++i)
    {
        key |= static_cast<uint64_t>((p >> i) & 1u) << (2 * i);
        key |= static_cast<uint64_t>((k >> i) & 1u) << (2 * i + 1);
    }
    return key;
}

bool System::AddPortMessage(uint64_t key, PortMessage *pm)
{
    return key != 0 && mPortMessageMap.Add(key, pm);
}

void System::RemovePortMessage(uint64_t key)
{
    if (key != 0)
        mPortMessageMap.Remove(key);
}

PortMessage *System::FindPortMessage(uint64_t key) const
{
    return key != 0 ? mPortMessageMap.Find(key) : nullptr;
}

void System::ReleaseIfEmpty(PortMessage *pm)
{
    // Cleared slots are not in Count, so it can reach 0 while a delivery is still walking the
    // list; HandleMessage then tries again when it ends.
    if (pm->Count() != 0 || pm->IsDelivering())
        return;
    RemovePortMessage(pm->GetKey());
    delete pm;
}

// Binary search for the first entry whose key is not below handler, or the end. With keys 3, 5 and
// 9, both 5 and 4 give the entry 5; callers must therefore compare the key, and SetPortKey can
// insert at that place without breaking the order.
System::KeyEntry *System::LowerBound(uintptr_t handler)
{
    KeyEntry *first = mPortKeyMap.begin(), *last = mPortKeyMap.end();
    while (first < last)
    {
        KeyEntry *mid = first + (last - first) / 2;
        if (mid->handler < handler)
            first = mid + 1;
        else
            last = mid;
    }
    return first;
}

// The pointer leads into the sorted array, so use it before the next SetPortKey or ErasePortKey.
PortKey *System::FindPortKey(_h_HHANDLER__ *key)
{
    KeyEntry *at = LowerBound(KeyValue(key));
    return at != mPortKeyMap.end() && at->handler == KeyValue(key) ? &at->entry : nullptr;
}

void System::SetPortKey(_h_HHANDLER__ *key, const PortKey &entry)
{
    KeyEntry *at = LowerBound(KeyValue(key));
    if (at != mPortKeyMap.end() && at->handler == KeyValue(key))
        at->entry = entry;
    else
        mPortKeyMap.insert(at, KeyEntry{KeyValue(key), entry});
}

void System::ErasePortKey(_h_HHANDLER__ *key)
{
    KeyEntry *at = LowerBound(KeyValue(key));
    if (at != mPortKeyMap.end() && at->handler == KeyValue(key))
        mPortKeyMap.erase(at);
}
} // namespace Vexil
