#pragma once
// A collection: one record of an attribute class. It holds the attributes it sets itself in its
// node table, inherits the rest from its parent chain, and carries a layout block in which the
// class's laid-out attributes sit at fixed offsets. Vault collections point into their vault's
// data; run-time collections own their layout block and attribute values. Collections and their
// tables come from the attribute allocator; a released collection is deleted by the database's
// garbage pass, never in place. Main thread only.
#include "attrib/hash_map.h"
#include "base/bptr32.h"

#include <cstddef>
#include <cstdint>

namespace Attrib
{
class Class;
class ITypeHandler;
class Vault;
struct TypeDesc;

// Record of a collection export: followed by mNumTypes u32 type ids, then mNumEntries entries.
struct CollectionLoadData
{
    struct AttribEntry
    {
        uint32_t mKey;
        uint32_t mData; // value, offset or fixed-up pointer, as for a node
        uint16_t mType; // index into the record's type-id list
        uint8_t mNodeFlags;
        uint8_t mEntryFlags;
    };

    uint32_t mKey;
    uint32_t mClass;
    uint32_t mParent; // 0 for none
    uint32_t mTableReserve;
    uint32_t mTableKeyShift;
    uint32_t mNumEntries;
    uint32_t mNumTypes;
    bPtr32<void> mLayout;

    const uint32_t *GetTypes() const { return reinterpret_cast<const uint32_t *>(this + 1); }
    const AttribEntry *GetEntries() const { return reinterpret_cast<const AttribEntry *>(GetTypes() + mNumTypes); }
    // Whether the type list and entries lie within a record of bytes bytes.
    bool Fits(unsigned int bytes) const;
};
static_assert(sizeof(CollectionLoadData) == 32, "CollectionLoadData is 32 bytes");
static_assert(sizeof(CollectionLoadData::AttribEntry) == 12, "AttribEntry is 12 bytes");

class Collection
{
  public:
    // Run-time collection: of the parent's class when cls is null; starts with a byte copy of the
    // parent's layout block (or a fresh one without parent).
    Collection(Class *cls, const Collection *parent, uint32_t key, unsigned int reserve);
    // Vault collection; the class must exist (see Create).
    Collection(const CollectionLoadData &data, Vault *vault);

    // The vault collection of a record of bytes bytes, or null when its class is missing, its
    // key is taken in the class, or the record does not fit.
    static Collection *Create(const CollectionLoadData &data, unsigned int bytes, Vault *vault);

    static void *operator new(size_t bytes);
    static void operator delete(void *pointer, size_t bytes);

    // Own table of each collection of the parent chain, then the class's layout table. owner
    // receives the collection the node belongs to.
    Node *GetNode(uint32_t key, const Collection *&owner) const;
    Node *GetNode(uint32_t key) const
    {
        const Collection *owner;
        return GetNode(key, owner);
    }
    // Address of element index (ignored for single values), or null.
    void *GetData(uint32_t key, unsigned int index) const;
    // The same for a node GetNode found, with its owner: a reader that looked the node up already
    // does not walk the parent chain a second time.
    void *GetData(const Node &node, const Collection *owner, unsigned int index) const;
    unsigned int Count() const;
    // Own table or the class's layout table; parents are not consulted.
    bool Contains(uint32_t key) const;
    uint32_t FirstKey(bool &inLayout) const;
    uint32_t NextKey(uint32_t key, bool &inLayout) const;

    void SetParent(uint32_t parentKey);
    bool AddAttribute(uint32_t key, unsigned int count);
    bool RemoveAttribute(uint32_t key);
    void Clear();
    void Clean();
    static void FreeNodeData(bool isArray, void *data, bool release, const TypeDesc &typeDesc);
    // Destroys and frees the collection.
    void Delete();

    const Collection *Parent() const { return mParent; }
    const Collection *GetParent() const { return mParent; }
    Class *ContainingClass() const { return mClass; }
    Class *GetClass() const { return mClass; }
    uint32_t GetKey() const { return mKey; }
    void *GetLayout() const { return mLayout; }
    bool IsDynamic() const { return mSource.Get() == nullptr; }
    void AddRef() const { ++mRefCount; }
    // The last reference queues the collection for the garbage pass.
    void Release() const;
    uint32_t GetRefs() const { return mRefCount; }
    bool IsReferenced() const { return mRefCount != 0; }
    unsigned int Capacity() const { return mTable.Capacity(); }
    unsigned int TableCount() const { return mTable.Count(); }
    unsigned int WorstCollision() const { return mTable.WorstCollision(); }
    Node *GetNodeAtIndex(unsigned int index) const { return mTable.GetNodeAtIndex(index); }
    const HashMap &GetTable() const { return mTable; }
    void SetName(const char *name) { mNamePtr = name; }
    const char *GetName() const { return mNamePtr; }

  private:
    ~Collection();
    void Register();
    void TakeParent(const Collection *parent);
    void *DataPlace(const Node &node, const Collection *owner) const;
    void RefreshLaidOut(const Node &removed);
    static void RefreshLaidOutValue(void *dest, const void *src, unsigned int size, ITypeHandler *handler);
    static void ResetLaidOutArray(Array &array, unsigned int roomBytes);
    static void CopyIntoLaidOutArray(Array &dest, const Array &src, unsigned int roomBytes);
    void FixArrayTypes();
    // Values read from the file: their cached-collection words are cleared, never released.
    void ForgetStoredCaches();

    HashMap mTable;
    bPtr32<const Collection> mParent;
    bPtr32<Class> mClass;
    bPtr32<void> mLayout;
    mutable uint32_t mRefCount;
    uint32_t mKey;
    bPtr32<Vault> mSource;
    bPtr32<const char> mNamePtr;
};
static_assert(sizeof(Collection) == 44, "Collection is 44 bytes");

class AttributeIterator
{
  public:
    explicit AttributeIterator(const Collection *collection);
    uint32_t GetKey() const { return mCurrentKey; }
    bool Valid() const { return mCurrentKey != 0; }
    bool Advance();

  private:
    uint32_t mCurrentKey = 0;
    const Collection *mCollection;
    bool mInLayout = false;
};
} // namespace Attrib
