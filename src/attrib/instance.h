#pragma once
// Attribute instances and handles. An Instance is game code's handle on one collection: it holds
// a reference on it, caches its layout block, reads attributes through it and can turn itself
// into a private, modifiable copy (Modify) and back (Unmodify). An Attribute is one looked-up
// attribute; its typed Get never fails: a missing attribute, element or handle reads from the
// shared zero-filled default area. Instances and handles live in memory only and use native
// pointers (32 and 32 bytes on this host, 20 and 16 on the console); heap ones come from the
// attribute allocator. Main thread only.
#include "attrib/collection.h"

#include <cstddef>
#include <cstdint>

namespace UTL
{
namespace COM
{
class IUnknown;
}
} // namespace UTL

namespace Attrib
{
class Attribute;
class RefSpec;
struct Node;

// Size of the default data area; every type and layout read through it is smaller.
constexpr unsigned int kDefaultDataAreaSize = 2048;
// The one zero-filled block, whatever the size asked for. It is read-only memory: nothing may
// write through a pointer into it.
const void *DefaultDataArea(unsigned int size);

class Instance
{
  public:
    enum Flags : uint16_t
    {
        kDynamic = 1, // bound to a run-time collection: attributes may be added and removed
    };

    Instance() = default;
    Instance(const Collection *collection, unsigned int msgPort, UTL::COM::IUnknown *owner);
    Instance(const RefSpec &refSpec, unsigned int msgPort, UTL::COM::IUnknown *owner);
    Instance(const Instance &other);
    Instance &operator=(const Instance &other);
    ~Instance();

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    // Keys of the bound collection's class, of the collection and of its parent; 0 when none.
    uint32_t GetClass() const;
    uint32_t GetCollection() const;
    uint32_t GetParent() const;

    Attribute Get(uint32_t key) const;
    // The handle is assigned; the result is whether it is valid.
    bool Lookup(uint32_t key, Attribute &attribute) const;
    void *GetAttributePointer(uint32_t key, unsigned int index) const;
    bool Contains(uint32_t key) const;
    unsigned int LocalAttribCount() const;
    AttributeIterator Iterator() const;

    // Only on a dynamic instance; false otherwise.
    bool Add(uint32_t key, unsigned int count);
    bool Remove(uint32_t key);
    bool SetParent(uint32_t parentKey);

    // Binds to a new private copy of the bound collection under key, with room for extra more
    // attributes; true at once when already dynamic, false when the key is taken or unbound.
    bool Modify(uint32_t key, unsigned int extra);
    bool ModifyInternal(uint32_t classKey, uint32_t key, unsigned int reserve);
    // Back to the private copy's parent; the copy is released.
    void Unmodify();

    // A key "name_xxxxxxxx" that no collection of the bound class uses yet; 0 when unbound.
    uint32_t GenerateUniqueKey(const char *name, bool registerFlag) const;
    static uint32_t GUKeyInternal(uint32_t classKey, const char *name, bool registerFlag);

    void Change(const Collection *collection);
    void Change(const RefSpec &refSpec);
    void ChangeWithDefault(const RefSpec &refSpec);

    UTL::COM::IUnknown *GetOwner() const { return mOwner; }
    bool IsValid() const { return mCollection != nullptr; }
    bool IsDynamic() const { return (mFlags & kDynamic) != 0; }
    void *GetLayoutPointer() const { return mLayoutPtr; }
    unsigned int GetMsgPort() const { return mMsgPort; }
    void SetMsgPort(unsigned int port) { mMsgPort = port; }
    void Lock() const { ++mLocks; }
    void Unlock() const
    {
        if (mLocks != 0)
            --mLocks;
    }
    bool IsLocked() const { return mLocks != 0; }
    // No attribute handle made from this instance is alive.
    bool LockReleased() const { return mLocks == 0; }
    // Points the layout pointer at the default area when there is no layout block, so that
    // laid-out reads give zeros. The area is read-only: only reads go through it.
    void SetDefaultLayout(unsigned int size)
    {
        if (mLayoutPtr == nullptr)
            mLayoutPtr = const_cast<void *>(DefaultDataArea(size));
    }
    bool HasDefaultLayout() const { return mLayoutPtr == DefaultDataArea(0); }
    const Collection *GetConstCollection() const { return mCollection; }
    Collection *GetDynamicCollection() const { return IsDynamic() ? const_cast<Collection *>(mCollection) : nullptr; }
    const Collection *GetParentCollection() const { return mCollection ? mCollection->GetParent() : nullptr; }

    bool operator==(const Instance &other) const { return mCollection == other.mCollection; }
    bool operator!=(const Instance &other) const { return mCollection != other.mCollection; }

  protected:
    // For generated classes: unbinds from a collection of another class, and reads laid-out
    // attributes from the default area when the bound class's layout block is smaller than
    // layoutSize, so that compile-time offsets never read past a block.
    void ConformToClass(uint32_t classKey, unsigned int layoutSize);

  private:
    // Takes a reference on collection and caches its layout block; kDynamic follows it.
    void Bind(const Collection *collection);
    void ReleaseCollection();

    UTL::COM::IUnknown *mOwner = nullptr;
    const Collection *mCollection = nullptr;
    void *mLayoutPtr = nullptr;
    uint32_t mMsgPort = 0;
    uint16_t mFlags = 0;
    mutable uint16_t mLocks = 0;
};

class Attribute
{
  public:
    Attribute() = default;
    Attribute(const Instance &instance, const Collection *owner, Node *node);
    Attribute(const Attribute &other);
    Attribute &operator=(const Attribute &other);
    ~Attribute();

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    bool IsValid() const { return mInternal != nullptr; }
    uint32_t GetKey() const;
    // Type id of the node's type; 0 when empty.
    uint32_t GetType() const;
    const Collection *GetCollection() const { return mCollection; }
    unsigned int GetLength() const;
    // Element index of an array, or the single value for index 0; null otherwise.
    void *GetInternalPointer(unsigned int index) const;

    // Never fails: an absent value reads as a zero T from the default area.
    template <typename T>
    const T &Get(unsigned int index = 0) const
    {
        static_assert(sizeof(T) <= kDefaultDataAreaSize, "typed reads fall back to the default area");
        const void *p = mDataPointer ? (index == 0 ? mDataPointer : nullptr) : GetInternalPointer(index);
        return *static_cast<const T *>(p ? p : DefaultDataArea(sizeof(T)));
    }

  private:
    // The place of a laid-out value: the instance's layout block (the owner's when the
    // instance has none).
    unsigned char *LaidOutBase() const;
    void *ArrayHeader() const;

    const Instance *mInstance = nullptr;
    const Collection *mCollection = nullptr;
    Node *mInternal = nullptr;
    void *mDataPointer = nullptr;
};

template <typename T>
class TAttrib : public Attribute
{
  public:
    TAttrib() = default;
    TAttrib(const Attribute &attribute) : Attribute(attribute) {}
    const T &Get(unsigned int index = 0) const { return Attribute::Get<T>(index); }
};
} // namespace Attrib
