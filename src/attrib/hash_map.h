#pragma once
// The attribute hash maps: open addressing with linear probing. Each home slot records how far
// its keys have been pushed (its search length), so a lookup probes exactly that many further
// slots, stepping over empty ones; removal moves entries back to keep runs short.
// - Attrib::HashMap: the node table of a collection or of a class's layout; the slots are the
//   attribute nodes themselves (12 bytes each, laid out as in vault data).
// - VecHashMap: (key, pointer) slots for the class table, a class's collection table and the
//   tables of other subsystems; it rebuilds itself larger when its worst search length exceeds
//   its limit.
// Tables are not shared between threads; their slots come from the attribute allocator unless
// a table policy or a caller-supplied buffer says otherwise.
#include "attrib/attrib_alloc.h"
#include "base/bptr32.h"

#include <cstdint>

namespace Attrib
{
// Every computed table size passes through here unchanged.
unsigned int AdjustHashTableSize(unsigned int size);

// ((slots * 20) >> 4) + 3 rounded down to a multiple of 4: about 1.25 * slots + 3.
// 0 slots stay 0; see kMinTableSize for how an empty table gets its first slots.
unsigned int GrowHashTableSize(unsigned int slots);

// No table is larger than this: slot counts read from vault records beyond it are refused
// (their byte size would overflow, and no arena could hold them).
constexpr unsigned int kMaxTableSlots = 0x00100000;

// A table that must grow from 0 slots gets this many instead: the growth rule would leave it at
// 0 and the home slot (key mod size) would divide by zero.
constexpr unsigned int kMinTableSize = 4;

// Used by insertion to grow a full table: never 0 slots.
inline unsigned int GrowRequestSize(unsigned int slots)
{
    unsigned int grown = GrowHashTableSize(slots);
    return grown < kMinTableSize ? kMinTableSize : grown;
}

// One attribute node; also the slot of a HashMap. The data word is a pointer to the value, a
// byte offset into a layout block or the value itself, according to the flags.
struct Node
{
    enum Flags : uint8_t
    {
        kRelease = 1,
        kArray = 2,
        kInherited = 4,
        kAccessor = 8,
        kLaidOut = 16,
        kByValue = 32,
        kIsRefs = 64,
    };

    uint32_t mKey;
    bPtr32<void> mPtr; // the data word
    uint16_t mTypeIndex;
    uint8_t mMax; // search length of this slot as a home slot
    uint8_t mFlags;

    // A laid-out node's data word is a small offset, so it is occupied whatever its value.
    bool IsValid() const { return (mFlags & kLaidOut) != 0 || mPtr.Get() != static_cast<const void *>(this); }
    // Key 0 and the self pointer; the slot's search length stays.
    void Invalidate()
    {
        mKey = 0;
        mPtr = this;
        mFlags = 0;
        mTypeIndex = 0;
    }
    uint32_t GetKey() const { return mKey; }
    uint32_t GetValue() const { return mPtr.Raw(); }
    void SetValue(uint32_t value) { mPtr.SetRaw(value); }
    void *GetPointer() const { return mPtr.Get(); }
    bool IsArray() const { return (mFlags & kArray) != 0; }
    bool IsLaidOut() const { return (mFlags & kLaidOut) != 0; }
    bool IsByValue() const { return (mFlags & kByValue) != 0; }
    bool MustRelease() const { return (mFlags & kRelease) != 0; }
};
static_assert(sizeof(Node) == 12, "Node is 12 bytes");

class HashMap
{
  public:
    // Search lengths above this are refused by the collection's insertion (it rebuilds).
    static constexpr unsigned int kWorstCollisionLimit = 16;

    HashMap() = default;
    HashMap(const HashMap &) = delete;
    HashMap &operator=(const HashMap &) = delete;
    ~HashMap();

    // Empties the map and gives it slots empty slots (none for 0, or above kMaxTableSlots) and the
    // key rotation.
    void Init(unsigned int slots, unsigned int keyShift);

    unsigned int FindIndex(uint32_t key) const; // Size() when absent
    Node *Find(uint32_t key) const;

    // Stores the node's key, data word, type index and flags; grows a full table first.
    // False when the key is present (nothing changes).
    bool Add(const Node &node);
    bool Remove(uint32_t key);
    void RemoveIndex(unsigned int index);
    // n = 0 does nothing; otherwise every entry is re-inserted into n slots (at least Count()).
    void RebuildTable(unsigned int slots);
    // Insertion without growth, as a rebuild re-inserts; false when refused or no room.
    bool Transfer(const Node &node);

    // Probes from the key's home for a free slot; Size() when the key is present or no slot is
    // free. home and probes receive the key's home slot and the step count.
    unsigned int PreFlightAdd(uint32_t key, unsigned int &home, unsigned int &probes) const;
    void PostFlightAdd(unsigned int home, unsigned int probes);
    // One step of the removal fill; returns the next hole, or Size() when done.
    unsigned int UpdateSearchLength(unsigned int owner, unsigned int hole);

    // Empties an occupied slot for a caller that releases the node's data itself.
    void ClearForRelease(unsigned int index);

    unsigned int GetNextValidIndex(int index) const; // Size() when none
    uint32_t GetKeyAtIndex(unsigned int index) const { return mTable.Get()[index].mKey; }
    Node *GetNodeAtIndex(unsigned int index) const { return &mTable.Get()[index]; }
    bool ValidIndex(unsigned int index) const { return index < mTableSize && mTable.Get()[index].IsValid(); }
    unsigned int Size() const { return mTableSize; }
    unsigned int Count() const { return mNumEntries; }
    unsigned int Capacity() const { return mTableSize; }
    unsigned int WorstCollision() const { return mWorstCollision; }
    unsigned int KeyShift() const { return mKeyShift; }
    unsigned int Home(uint32_t key) const;

  private:
    friend struct HashMapRemoval;
    bool TryRebuild(unsigned int slots);
    void FreeTable();
    void ResetLengths();

    bPtr32<Node> mTable;
    uint32_t mTableSize = 0;
    uint32_t mNumEntries = 0;
    uint16_t mWorstCollision = 0;
    uint16_t mKeyShift = 0;
};
static_assert(sizeof(HashMap) == 16, "HashMap is 16 bytes");

// The key of the first occupied slot after index (start at -1) and that slot's index; key 0
// when none remains.
template <typename Table>
uint32_t ScanForValidKey(const Table &table, int &index)
{
    unsigned int next = table.GetNextValidIndex(index);
    if (next >= table.Capacity())
    {
        index = static_cast<int>(table.Capacity());
        return 0;
    }
    index = static_cast<int>(next);
    return static_cast<uint32_t>(table.GetKeyAtIndex(next));
}

// One step of the removal fill, shared by both table families: the entry at the end of the
// owner's run moves into the hole and the owner's search length shrinks to its last remaining
// key. Returns the slot left empty (the next hole), or Slots() when the owner's run is empty.
// Table supplies Slots, Occupied, HomeOfSlot, Len, SetLen, MoveSlot, EmptySlot, Worst, SetWorst.
template <typename Table>
unsigned int RemovalStep(Table &t, unsigned int owner, unsigned int hole)
{
    const unsigned int size = t.Slots();
    const unsigned int oldLen = t.Len(owner);
    if (oldLen == 0)
        return size;
    const unsigned int last = (owner + oldLen) % size;
    if (last != hole)
    {
        t.MoveSlot(last, hole);
        t.EmptySlot(last);
    }
    unsigned int newLen = 0;
    for (unsigned int i = oldLen; i-- > 0;)
    {
        unsigned int j = (owner + i) % size;
        if (t.Occupied(j) && t.HomeOfSlot(j) == owner)
        {
            newLen = i;
            break;
        }
    }
    t.SetLen(owner, newLen);
    if (oldLen == t.Worst() && t.Len(hole) < oldLen && newLen < oldLen)
    {
        unsigned int worst = 0;
        for (unsigned int i = 0; i < size; ++i)
            worst = t.Len(i) > worst ? t.Len(i) : worst;
        t.SetWorst(worst);
    }
    return last;
}

// The removal fill after the entry at h, whose home is home, has been emptied: each step
// shortens one run, until no run reaches the hole.
template <typename Table>
void RemovalFill(Table &t, unsigned int h, unsigned int home)
{
    const unsigned int size = t.Slots();
    bool first = true;
    for (;;)
    {
        unsigned int owner = size;
        if (first && !(h == home && t.Len(h) == 0))
            owner = home;
        else if (t.Len(h) != 0)
            owner = h;
        else
        {
            // The farthest earlier home whose run reaches the hole.
            unsigned int worst = t.Worst() < size ? t.Worst() : size - 1;
            for (unsigned int d = worst; d >= 1; --d)
            {
                unsigned int j = (h + size - d) % size;
                if (t.Len(j) >= d)
                {
                    owner = j;
                    break;
                }
            }
            if (owner == size)
                return;
        }
        first = false;
        h = RemovalStep(t, owner, h);
        if (h == size)
            return;
    }
}

// Table policy of the attribute runtime: slots from the attribute allocator, home = key mod size
// (the low 32 bits of a 64-bit key).
template <typename K>
struct DefaultTablePolicy
{
    static void *Alloc(unsigned int bytes) { return AttribAlloc::Allocate(bytes, nullptr); }
    static void Free(void *pointer, unsigned int bytes) { AttribAlloc::Free(pointer, bytes, nullptr); }
    static unsigned int GrowRequest(unsigned int slots) { return AdjustHashTableSize(GrowRequestSize(slots)); }
    // Slots for a table asked to hold entries entries (0 for none).
    static unsigned int TableSize(unsigned int entries)
    {
        return entries == 0 ? 0 : AdjustHashTableSize(GrowRequestSize(entries));
    }
    static unsigned int KeyIndex(K key, unsigned int size) { return static_cast<uint32_t>(key) % size; }
    static unsigned int WrapIndex(unsigned int index, unsigned int size)
    {
        return index >= size ? index - size : index;
    }
};

// (key, pointer) table with search limit L. An owning table destroys its values through their
// Delete() when they are deleted, cleared or the table goes.
template <typename K, typename T, typename Policy = DefaultTablePolicy<K>, bool kOwnsValues = false,
          unsigned int L = 16>
class VecHashMap
{
  public:
    struct Node
    {
        K mKey;
        bPtr32<T> mValue;
        uint32_t mSearchLen;

        bool IsValid() const { return static_cast<const void *>(mValue.Get()) != static_cast<const void *>(this); }
        void Invalidate()
        {
            mKey = 0;
            mValue = reinterpret_cast<T *>(this);
        }
    };
    static_assert(sizeof(Node) == (sizeof(K) == 8 ? 16 : 12), "slot is 12 bytes, 16 for 64-bit keys");

    VecHashMap() = default;
    VecHashMap(const VecHashMap &) = delete;
    VecHashMap &operator=(const VecHashMap &) = delete;
    ~VecHashMap()
    {
        Clear();
        FreeTable();
    }

    unsigned int FindIndex(K key) const
    {
        if (mNumEntries == 0)
            return mTableSize;
        unsigned int h = Policy::KeyIndex(key, mTableSize);
        const Node *table = mTable.Get();
        unsigned int n = table[h].mSearchLen;
        for (unsigned int i = 0, j = h; i <= n; ++i, j = Policy::WrapIndex(j + 1, mTableSize))
        {
            if (table[j].IsValid() && table[j].mKey == key)
                return j;
        }
        return mTableSize;
    }
    T *Find(K key) const
    {
        unsigned int i = FindIndex(key);
        return i < mTableSize ? mTable.Get()[i].mValue.Get() : nullptr;
    }

    // False when the key is present; grows a full table first and rebuilds past the limit.
    bool Add(K key, T *value)
    {
        if (mNumEntries >= mTableSize)
            RebuildTable(Policy::GrowRequest(mTableSize));
        if (!Insert(key, value))
            return false;
        if (WorstCollision() > L)
            RebuildTable(Policy::GrowRequest(mTableSize));
        return true;
    }

    bool Remove(K key)
    {
        unsigned int i = FindIndex(key);
        if (i >= mTableSize)
            return false;
        RemoveIndex(i);
        return true;
    }
    void RemoveIndex(unsigned int index)
    {
        Node *table = mTable.Get();
        unsigned int home = Policy::KeyIndex(table[index].mKey, mTableSize);
        table[index].Invalidate();
        --mNumEntries;
        Removal removal{*this};
        RemovalFill(removal, index, home);
        if (mNumEntries == 0)
            ResetLengths();
    }
    bool Delete(K key)
    {
        unsigned int i = FindIndex(key);
        if (i >= mTableSize)
            return false;
        DeleteIndex(i);
        return true;
    }
    void DeleteIndex(unsigned int index)
    {
        T *value = mTable.Get()[index].mValue.Get();
        RemoveIndex(index);
        DeleteValue(value);
    }

    // Empties every slot (deleting owned values) and keeps the slots.
    void Clear()
    {
        Node *table = mTable.Get();
        for (unsigned int i = 0; i < mTableSize && mNumEntries != 0; ++i)
        {
            if (!table[i].IsValid())
                continue;
            T *value = table[i].mValue.Get();
            table[i].Invalidate();
            --mNumEntries;
            DeleteValue(value);
        }
        ResetLengths();
    }

    // Room for entries entries without growth; nothing for more than kMaxTableSlots.
    void Reserve(unsigned int entries)
    {
        if (entries > kMaxTableSlots)
            return;
        unsigned int slots = Policy::TableSize(entries);
        if (slots > mTableSize)
            RebuildTable(slots);
    }

    // n = 0 does nothing; past the limit the rebuild repeats with one slot more each time.
    void RebuildTable(unsigned int slots)
    {
        if (slots == 0)
            return;
        if (slots < mNumEntries)
            slots = mNumEntries;
        for (;;)
        {
            RebuildOnce(slots);
            if (WorstCollision() <= L)
                return;
            ++slots;
        }
    }

    // The table moves into buffer (bytes / slot size slots, caller's memory) or, with no buffer,
    // into that many allocated slots; every entry is re-inserted.
    void SetTableBuffer(void *buffer, unsigned int bytes)
    {
        Node *oldTable = mTable.Get();
        unsigned int oldSize = mTableSize;
        bool oldFixed = IsFixedAlloc();
        unsigned int slots = bytes / GetTableNodeSize();
        if (buffer != nullptr)
        {
            mTable = static_cast<Node *>(buffer);
            SetFixedAlloc(true);
        }
        else
        {
            mTable = static_cast<Node *>(Policy::Alloc(slots * GetTableNodeSize()));
            SetFixedAlloc(false);
        }
        mTableSize = mTable.Get() != nullptr ? slots : 0;
        mNumEntries = 0;
        SetWorst(0);
        MarkEmpty(mTable.Get(), mTableSize);
        for (unsigned int i = 0; i < oldSize; ++i)
        {
            if (oldTable[i].IsValid())
                Add(oldTable[i].mKey, oldTable[i].mValue.Get());
        }
        if (!oldFixed && oldTable != nullptr)
            Policy::Free(oldTable, oldSize * GetTableNodeSize());
    }
    static unsigned int GetTableNodeSize() { return sizeof(Node); }

    unsigned int GetNextValidIndex(int index) const
    {
        for (unsigned int i = static_cast<unsigned int>(index + 1); i < mTableSize; ++i)
        {
            if (mTable.Get()[i].IsValid())
                return i;
        }
        return mTableSize;
    }
    K GetKeyAtIndex(unsigned int index) const { return mTable.Get()[index].mKey; }
    T *GetPtrAtIndex(unsigned int index) const { return mTable.Get()[index].mValue.Get(); }
    bool ValidIndex(unsigned int index) const { return index < mTableSize && mTable.Get()[index].IsValid(); }
    unsigned int Size() const { return mNumEntries; }
    unsigned int Capacity() const { return mTableSize; }
    unsigned int WorstCollision() const { return mBits & 0x7FFFFFFFu; }
    bool IsFixedAlloc() const { return (mBits & 0x80000000u) != 0; }
    unsigned int GetSearchLength(unsigned int index) const { return mTable.Get()[index].mSearchLen; }

  private:
    struct Removal
    {
        VecHashMap &m;
        unsigned int Slots() const { return m.mTableSize; }
        bool Occupied(unsigned int i) const { return m.mTable.Get()[i].IsValid(); }
        unsigned int HomeOfSlot(unsigned int i) const { return Policy::KeyIndex(m.mTable.Get()[i].mKey, m.mTableSize); }
        unsigned int Len(unsigned int i) const { return m.mTable.Get()[i].mSearchLen; }
        void SetLen(unsigned int i, unsigned int v) { m.mTable.Get()[i].mSearchLen = v; }
        void MoveSlot(unsigned int from, unsigned int to)
        {
            Node *t = m.mTable.Get();
            t[to].mKey = t[from].mKey;
            t[to].mValue = t[from].mValue.Get();
        }
        void EmptySlot(unsigned int i) { m.mTable.Get()[i].Invalidate(); }
        unsigned int Worst() const { return m.WorstCollision(); }
        void SetWorst(unsigned int v) { m.SetWorst(v); }
    };

    static void DeleteValue(T *value)
    {
        if constexpr (kOwnsValues)
        {
            if (value != nullptr)
                value->Delete();
        }
        else
        {
            (void)value;
        }
    }

    static void MarkEmpty(Node *table, unsigned int slots)
    {
        for (unsigned int i = 0; i < slots; ++i)
        {
            table[i].Invalidate();
            table[i].mSearchLen = 0;
        }
    }

    // The insertion rule without growth or limit; the table has a free slot.
    bool Insert(K key, T *value)
    {
        Node *table = mTable.Get();
        unsigned int home = Policy::KeyIndex(key, mTableSize);
        unsigned int j = home;
        unsigned int steps = 0;
        for (; steps < mTableSize; ++steps, j = Policy::WrapIndex(j + 1, mTableSize))
        {
            if (!table[j].IsValid())
                break;
            if (table[j].mKey == key)
                return false;
        }
        if (steps == mTableSize)
            return false;
        table[j].mKey = key;
        table[j].mValue = value;
        if (steps > table[home].mSearchLen)
            table[home].mSearchLen = steps;
        if (steps > WorstCollision())
            SetWorst(steps);
        ++mNumEntries;
        return true;
    }

    void RebuildOnce(unsigned int slots)
    {
        Node *oldTable = mTable.Get();
        unsigned int oldSize = mTableSize;
        bool oldFixed = IsFixedAlloc();
        mTable = static_cast<Node *>(Policy::Alloc(slots * GetTableNodeSize()));
        mTableSize = slots;
        mNumEntries = 0;
        mBits = 0; // the rebuilt table is allocator memory, never the caller's buffer
        MarkEmpty(mTable.Get(), slots);
        for (unsigned int i = 0; i < oldSize; ++i)
        {
            if (oldTable[i].IsValid())
                Insert(oldTable[i].mKey, oldTable[i].mValue.Get());
        }
        if (!oldFixed && oldTable != nullptr)
            Policy::Free(oldTable, oldSize * GetTableNodeSize());
    }

    void FreeTable()
    {
        if (!IsFixedAlloc() && mTable.Get() != nullptr)
            Policy::Free(mTable.Get(), mTableSize * GetTableNodeSize());
        mTable = nullptr;
        mTableSize = 0;
        mBits = 0;
    }

    void ResetLengths()
    {
        Node *table = mTable.Get();
        for (unsigned int i = 0; i < mTableSize; ++i)
            table[i].mSearchLen = 0;
        SetWorst(0);
    }

    void SetWorst(unsigned int worst) { mBits = (mBits & 0x80000000u) | (worst & 0x7FFFFFFFu); }
    void SetFixedAlloc(bool fixed) { mBits = fixed ? (mBits | 0x80000000u) : (mBits & 0x7FFFFFFFu); }

    bPtr32<Node> mTable;
    uint32_t mTableSize = 0;
    uint32_t mNumEntries = 0;
    uint32_t mBits = 0; // bit 31: caller-supplied table; bits 0-30: worst search length
};

// The header of every array attribute value, followed by its elements (8 bytes later, or 16
// when padded). Elements of size 0 are 4-byte pointers to values managed by the type's handler.
class Array
{
  public:
    Array(unsigned int elementSize, unsigned int count, unsigned int capacity, unsigned int typeIndex, bool padded);
    ~Array();

    unsigned int GetPad() const { return (mEncodedTypePad & 0x8000u) ? 8 : 0; }
    // The element's address, or the stored pointer for pointer elements; null past the count.
    void *GetData(unsigned int index) const;
    // A null source zero-fills a sized element; index must be below the count.
    void SetData(unsigned int index, const void *source);
    unsigned int GetCount() const { return mCount; }
    unsigned int GetLength() const { return mCount; }
    unsigned int GetAlloc() const { return mAlloc; }
    unsigned int GetTypeIndex() const { return mEncodedTypePad & 0x7FFFu; }
    unsigned int GetElementSize() const { return mSize; }
    void SetCount(unsigned int count) { mCount = static_cast<uint16_t>(count); }
    // Replaces the type index, keeping the pad bit.
    void SetTypeIndex(unsigned int typeIndex)
    {
        mEncodedTypePad = static_cast<uint16_t>((mEncodedTypePad & 0x8000u) | (typeIndex & 0x7FFFu));
    }
    // Raw header access for refreshing a laid-out array in place.
    void SetHeader(unsigned int alloc, unsigned int count, unsigned int size, unsigned int encodedTypePad)
    {
        mAlloc = static_cast<uint16_t>(alloc);
        mCount = static_cast<uint16_t>(count);
        mSize = static_cast<uint16_t>(size);
        mEncodedTypePad = static_cast<uint16_t>(encodedTypePad);
    }
    unsigned char *GetBase() { return reinterpret_cast<unsigned char *>(this) + 8 + GetPad(); }
    const unsigned char *GetBase() const { return reinterpret_cast<const unsigned char *>(this) + 8 + GetPad(); }
    // Bytes an array of this capacity takes, header and pad included.
    unsigned int GetAllocSize() const { return 8 + GetPad() + mAlloc * (mSize ? mSize : 4u); }

  private:
    uint16_t mAlloc;
    uint16_t mCount;
    uint16_t mSize;
    uint16_t mEncodedTypePad;
};
static_assert(sizeof(Array) == 8, "Array header is 8 bytes");

// The header as generated layouts name it.
using Private = Array;
} // namespace Attrib
