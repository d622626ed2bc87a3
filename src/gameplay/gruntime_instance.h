#pragma once
// GRuntimeInstance: the base of the six gameplay object kinds made from the gameplay vault. Each
// is a handle on its own "gameplay" collection (a missing one reads as zeros), an entry of the
// gameplay manager's instance map, a member of the ring list of its type (creation order, the
// oldest at the head) and the owner of a sorted table of connections to the instances its
// attributes and children name. The table is the caller's memory unless the instance allocated
// it; its capacity is kept, and a connection past it is refused with a report. Instances live in
// memory only (native pointers; ConnectedInstance is 16 bytes here, 8 on the console). Main
// thread only.
#include "attrib/attrib_classes.h"
#include "base/umath.h"

#include <cstdint>

enum GameplayObjType
{
    kGameplayObjType_Invalid = -1,
    kGameplayObjType_Activity = 0,
    kGameplayObjType_Character = 1,
    kGameplayObjType_Handler = 2,
    kGameplayObjType_Marker = 3,
    kGameplayObjType_State = 4,
    kGameplayObjType_Trigger = 5,
    kGameplayObjType_Count = 6,
};

class GRuntimeInstance : public Attrib::Gen::gameplay
{
  public:
    enum Flags : uint16_t
    {
        kFlag_Valid = 0x0001,
        kFlag_ConnectionsLocked = 0x0002,
        kFlag_OwnConnectBuffer = 0x0004,
        kFlag_TriggerSpeedTrap = 0x0100,
        kFlag_TriggerEngage = 0x0200,
        kFlag_TriggerFinishLine = 0x0400,
        kFlag_TriggerTollbooth = 0x0800,
        kFlag_TriggerCashBag = 0x1000,
        kFlag_TriggerCarLot = 0x2000,
        kFlag_TriggerCustomShop = 0x4000,
        kFlag_TriggerSafeHouse = 0x8000,
    };

    struct ConnectedInstance
    {
        uint32_t mIndexedKey; // MakePackedKey of (attribute or child name key, element index)
        GRuntimeInstance *mInstance;
    };

    GRuntimeInstance(uint32_t collectionKey, GameplayObjType type);
    virtual ~GRuntimeInstance();
    GRuntimeInstance(const GRuntimeInstance &) = delete;
    GRuntimeInstance &operator=(const GRuntimeInstance &) = delete;

    virtual GameplayObjType GetType() const = 0;

    // ((key >> attribute-key shift) << 8) | (index & 0xFF); a shift of 32 or more leaves 0 above.
    static uint32_t MakePackedKey(uint32_t key, unsigned int index);

    // The table stays the caller's; capacity entries fit.
    void SetConnectionBuffer(ConnectedInstance *table, unsigned int capacity);
    void AllocateConnectionBuffer(unsigned int capacity);
    // False (with a report) when the table is full.
    bool ConnectToInstance(uint32_t key, unsigned int index, GRuntimeInstance *instance);
    void LockConnections();
    void ResetConnections();
    void DisconnectInstances();
    GRuntimeInstance *GetConnectedInstance(uint32_t key, unsigned int index) const;
    unsigned int GetConnectionCount() const { return mNumConnected; }
    unsigned int GetConnectionCapacity() const { return mConnectCapacity; }
    // Null past the used entries.
    const ConnectedInstance *GetConnectionAt(unsigned int position) const;

    // The template key stands in the parent chain (the own collection does not count).
    bool IsDerivedFromTemplate(uint32_t templateKey) const;
    // Markers and triggers fill the output and answer true; other kinds leave it alone.
    bool GetPosition(UMath::Vector3 &position) const;
    bool GetDirection(UMath::Vector3 &direction) const;

    uint16_t GetFlags() const { return mFlags; }
    bool IsValidInstance() const { return (mFlags & kFlag_Valid) != 0; }
    GRuntimeInstance *GetNext() const { return mNext; }
    GRuntimeInstance *GetPrev() const { return mPrev; }

    static GRuntimeInstance *GetRingListHead(GameplayObjType type) { return sRingListHead[type]; }
    // Whether instance, a pointer taken while it lived and GetDestroyedCount() was destroyedCount,
    // is still an object of the type's ring list with that collection key (at once when nothing
    // was destroyed since). Code that runs scripts checks the objects it holds with it: a script
    // may load a vault, which destroys the objects of the vault it evicts.
    static bool IsLive(const GRuntimeInstance *instance, GameplayObjType type, uint32_t collectionKey,
                       uint32_t destroyedCount);
    // Objects destroyed so far.
    static uint32_t GetDestroyedCount() { return sDestroyedCount; }

    template <typename T>
    static T *FindObject(uint32_t collectionKey);

  protected:
    uint16_t mFlags = 0;

  private:
    void AddToRingList(GameplayObjType type);
    void RemoveFromRingList();

    uint16_t mNumConnected = 0;
    uint16_t mConnectCapacity = 0;
    ConnectedInstance *mConnected = nullptr;
    GRuntimeInstance *mPrev = nullptr;
    GRuntimeInstance *mNext = nullptr;

    static GRuntimeInstance *sRingListHead[kGameplayObjType_Count];
    static uint32_t sDestroyedCount;
};

// A reference to a gameplay object by its collection key.
struct GCollectionKey
{
    GCollectionKey() = default;
    explicit GCollectionKey(uint32_t key) : mCollectionKey(key) {}
    explicit GCollectionKey(const GRuntimeInstance *instance) : mCollectionKey(instance ? instance->GetCollection() : 0)
    {
    }
    // The gameplay manager's instance of the key, or null.
    GRuntimeInstance *GetInstance() const;
    uint32_t GetCollectionKey() const { return mCollectionKey; }

    uint32_t mCollectionKey = 0;
};
static_assert(sizeof(GCollectionKey) == 4, "GCollectionKey is one 32-bit key");

// Walks the ring list of T from its head, stopping at instances whose flags share a bit with the
// mask.
template <typename T>
class GObjectIterator
{
  public:
    explicit GObjectIterator(uint32_t flagMask) : mFlagMask(flagMask)
    {
        mInstance = static_cast<T *>(GRuntimeInstance::GetRingListHead(T::kType));
        if (mInstance && (mInstance->GetFlags() & mFlagMask) == 0)
            Advance();
    }
    bool IsValid() const { return mInstance != nullptr; }
    T *GetInstance() const { return mInstance; }
    void Advance()
    {
        GRuntimeInstance *head = GRuntimeInstance::GetRingListHead(T::kType);
        GRuntimeInstance *at = mInstance;
        while (at)
        {
            at = at->GetNext();
            if (at == head)
                at = nullptr;
            else if (at->GetFlags() & mFlagMask)
                break;
        }
        mInstance = static_cast<T *>(at);
    }

  private:
    T *mInstance = nullptr;
    uint32_t mFlagMask;
};

template <typename T>
T *GRuntimeInstance::FindObject(uint32_t collectionKey)
{
    GRuntimeInstance *head = sRingListHead[T::kType];
    GRuntimeInstance *at = head;
    while (at)
    {
        if (at->GetCollection() == collectionKey)
            return static_cast<T *>(at);
        at = at->mNext == head ? nullptr : at->mNext;
    }
    return nullptr;
}
