/*
 * Keeps the live instances in one ring per object type and gives each a table of connections to
 * others. Construction joins the ring and registers with the manager; destruction undoes both and
 * drops the table. A table is used in a fixed order: provide a buffer, add with ConnectToInstance,
 * then call LockConnections, whose sorting the binary search of GetConnectedInstance needs. The
 * destroyed count is shared by all types and lets IsLive skip its search.
 */
#include "gameplay/gruntime_instance.h"

#include "attrib/collection.h"
#include "base/bprintf.h"
#include "gameplay/gmanager.h"
#include "gameplay/gtrigger.h"

#include <algorithm>
#include <new>

GRuntimeInstance *GRuntimeInstance::sRingListHead[kGameplayObjType_Count] = {};
uint32_t GRuntimeInstance::sDestroyedCount = 0;

GRuntimeInstance::GRuntimeInstance(uint32_t collectionKey, GameplayObjType type) : Attrib::Gen::gameplay(collectionKey)
{
    SetDefaultLayout(Attrib::Gen::gameplay::GetLayoutSize());
    AddToRingList(type);
    if (GManager::Exists())
        GManager::Get()->RegisterInstance(this);
    mFlags |= kFlag_Valid;
}

// An unchanged count means nothing was destroyed since the caller noted it. Otherwise the ring is
// searched by address, without reading through the given pointer, which may be dangling. The
// collection key must match too, since a new instance can occupy a freed address.
bool GRuntimeInstance::IsLive(const GRuntimeInstance *instance, GameplayObjType type, uint32_t collectionKey,
                              uint32_t destroyedCount)
{
    if (destroyedCount == sDestroyedCount)
        return true;
    const GRuntimeInstance *head = sRingListHead[type];
    for (const GRuntimeInstance *at = head; at; at = at->mNext == head ? nullptr : at->mNext)
    {
        if (at == instance)
            return at->GetCollection() == collectionKey;
    }
    return false;
}

GRuntimeInstance::~GRuntimeInstance()
{
    ++sDestroyedCount;
    if (GManager::Exists())
        GManager::Get()->UnregisterInstance(this);
    DisconnectInstances();
    RemoveFromRingList();
    mFlags &= static_cast<uint16_t>(~kFlag_Valid);
}

void GRuntimeInstance::AddToRingList(GameplayObjType type)
{
    GRuntimeInstance *&head = sRingListHead[type];
    if (head == nullptr)
    {
        mPrev = mNext = this;
        head = this;
        return;
    }
    // Inserting before the head puts the new instance last, so a walk from the head follows
    // creation order.
    GRuntimeInstance *tail = head->mPrev;
    mNext = head;
    mPrev = tail;
    tail->mNext = this;
    head->mPrev = this;
}

void GRuntimeInstance::RemoveFromRingList()
{
    if (mNext == nullptr)
        return;
    mPrev->mNext = mNext;
    mNext->mPrev = mPrev;
    // The type is not passed in, so each head is checked. In a ring of one, mNext still points to
    // this instance and the head becomes null.
    for (GRuntimeInstance *&head : sRingListHead)
    {
        if (head == this)
            head = mNext == this ? nullptr : mNext;
    }
    mPrev = mNext = nullptr;
}

uint32_t GRuntimeInstance::MakePackedKey(uint32_t key, unsigned int index)
{
    const unsigned int shift = GManager::Exists() ? GManager::Get()->GetAttributeKeyShift() : 0;
    // A shift of 32 or more is undefined in C++, hence the test. With shift 8, key 0x12345678 and
    // index 3 give 0x12345603; an index of 256 would wrap to 0.
    const uint32_t reduced = shift >= 32 ? 0 : key >> shift;
    return (reduced << 8) | (index & 0xFFu);
}

// The table stays the caller's: it must outlive its use here and is not deleted. Capacity is
// clamped, as a bare cast would turn 70000 into 4464.
void GRuntimeInstance::SetConnectionBuffer(ConnectedInstance *table, unsigned int capacity)
{
    DisconnectInstances();
    mConnected = table;
    mConnectCapacity = static_cast<uint16_t>(std::min(capacity, 0xFFFFu));
}

void GRuntimeInstance::AllocateConnectionBuffer(unsigned int capacity)
{
    DisconnectInstances();
    capacity = std::min(capacity, 0xFFFFu);
    mConnected = capacity ? new ConnectedInstance[capacity] : nullptr;
    mConnectCapacity = static_cast<uint16_t>(capacity);
    mFlags |= kFlag_OwnConnectBuffer;
}

bool GRuntimeInstance::ConnectToInstance(uint32_t key, unsigned int index, GRuntimeInstance *instance)
{
    // The table is sized from the vault data; a connection beyond it would write past the table.
    if (mNumConnected >= mConnectCapacity)
    {
        bReleasePrintf("GRuntimeInstance 0x%08x: connection table of %u full, 0x%08x[%u] not connected\n",
                       GetCollection(), mConnectCapacity, key, index);
        return false;
    }
    // Appended unsorted, so LockConnections must run after the last addition and before any lookup
    // by key.
    mConnected[mNumConnected++] = ConnectedInstance{MakePackedKey(key, index), instance};
    return true;
}

void GRuntimeInstance::LockConnections()
{
    // Stable, so among equal packed keys the one connected first stays first, and that is the one
    // a lookup returns.
    if (mNumConnected)
        std::stable_sort(mConnected, mConnected + mNumConnected,
                         [](const ConnectedInstance &a, const ConnectedInstance &b)
                         { return a.mIndexedKey < b.mIndexedKey; });
    mFlags |= kFlag_ConnectionsLocked;
}

// Empties the table but keeps buffer and capacity for refilling, unlike DisconnectInstances.
void GRuntimeInstance::ResetConnections()
{
    mNumConnected = 0;
    mFlags &= static_cast<uint16_t>(~kFlag_ConnectionsLocked);
}

void GRuntimeInstance::DisconnectInstances()
{
    if (mFlags & kFlag_OwnConnectBuffer)
    {
        delete[] mConnected;
        mFlags &= static_cast<uint16_t>(~kFlag_OwnConnectBuffer);
    }
    mNumConnected = 0;
    mConnectCapacity = 0;
    mConnected = nullptr;
    mFlags &= static_cast<uint16_t>(~kFlag_ConnectionsLocked);
}

GRuntimeInstance *GRuntimeInstance::GetConnectedInstance(uint32_t key, unsigned int index) const
{
    if (mNumConnected == 0)
        return nullptr;
    const uint32_t packed = MakePackedKey(key, index);
    const ConnectedInstance *end = mConnected + mNumConnected;
    const ConnectedInstance *at =
        std::lower_bound(static_cast<const ConnectedInstance *>(mConnected), end, packed,
                         [](const ConnectedInstance &c, uint32_t k) { return c.mIndexedKey < k; });
    // The search stops at the first key not below the wanted one: among 0x100 and 0x201, looking
    // for 0x102 lands on 0x201, so equality is checked.
    return at != end && at->mIndexedKey == packed ? at->mInstance : nullptr;
}

const GRuntimeInstance::ConnectedInstance *GRuntimeInstance::GetConnectionAt(unsigned int position) const
{
    return position < mNumConnected ? &mConnected[position] : nullptr;
}

bool GRuntimeInstance::IsDerivedFromTemplate(uint32_t templateKey) const
{
    // Starts at the parent, so an instance's own collection does not count as its template.
    for (const Attrib::Collection *c = GetParentCollection(); c; c = c->GetParent())
    {
        if (c->GetKey() == templateKey)
            return true;
    }
    return false;
}

// For types other than marker and trigger it returns false and leaves the output untouched.
bool GRuntimeInstance::GetPosition(UMath::Vector3 &position) const
{
    switch (GetType())
    {
        case kGameplayObjType_Marker:
            position = static_cast<const GMarker *>(this)->GetPosition();
            return true;
        case kGameplayObjType_Trigger:
            static_cast<const GTrigger *>(this)->GetPosition(position);
            return true;
        default:
            return false;
    }
}

bool GRuntimeInstance::GetDirection(UMath::Vector3 &direction) const
{
    switch (GetType())
    {
        case kGameplayObjType_Marker:
            direction = static_cast<const GMarker *>(this)->GetDirection();
            return true;
        case kGameplayObjType_Trigger:
            static_cast<const GTrigger *>(this)->GetDirection(direction);
            return true;
        default:
            return false;
    }
}

GRuntimeInstance *GCollectionKey::GetInstance() const
{
    // Looked up at each call, so the key holds no pointer that could go stale.
    return GManager::Exists() ? GManager::Get()->FindInstance(mCollectionKey) : nullptr;
}
