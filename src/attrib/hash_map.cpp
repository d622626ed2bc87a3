/*
 * Implements an open-addressing table of attribute nodes with linear probing, and the counted
 * arrays that hold attribute values. The mMax of a key's home slot records how far keys with that
 * home may have strayed, which bounds every lookup. An insertion picks a slot with PreFlightAdd,
 * fills it and records the distance with PostFlightAdd; a full table or too long a run leads to a
 * rebuild. Rebuilds and removals can move nodes, so a pointer from Find must not be kept across
 * them. Array elements lie inline or as 32-bit pointers, whose handler is looked up through
 * Database::sThis.
 */
#include "attrib/hash_map.h"

#include "attrib/database.h"
#include "base/bprintf.h"

#include <cstring>

namespace Attrib
{
unsigned int AdjustHashTableSize(unsigned int size)
{
    return size;
}

// Adds a quarter and rounds up to a multiple of four: 10 slots become 12 and 16 become 20, while 0
// stays 0.
unsigned int GrowHashTableSize(unsigned int slots)
{
    return ((((slots * 20u) >> 4) + 3u) & ~3u) & 0x1FFFFFFFu;
}

namespace
{
// Search lengths of a HashMap slot are 8 bits wide.
constexpr unsigned int kMaxNodeSearchLength = 0xFF;

unsigned int NodeTableBytes(unsigned int slots)
{
    return slots * static_cast<unsigned int>(sizeof(Node));
}

// The slots are raw memory at this point. The lengths must start at 0 because PostFlightAdd only
// ever raises them.
void MarkEmpty(Node *table, unsigned int slots)
{
    for (unsigned int i = 0; i < slots; ++i)
    {
        table[i].Invalidate();
        table[i].mMax = 0;
    }
}
} // namespace

// Lets the shared removal fill work on node slots.
struct HashMapRemoval
{
    HashMap &m;
    Node *T() const { return m.mTable.Get(); }
    unsigned int Slots() const { return m.mTableSize; }
    bool Occupied(unsigned int i) const { return T()[i].IsValid(); }
    unsigned int HomeOfSlot(unsigned int i) const { return m.Home(T()[i].mKey); }
    unsigned int Len(unsigned int i) const { return T()[i].mMax; }
    void SetLen(unsigned int i, unsigned int v) { T()[i].mMax = static_cast<uint8_t>(v); }
    // mMax stays behind on purpose: it describes the keys whose home is that slot, wherever they
    // sit, not the entry stored there.
    void MoveSlot(unsigned int from, unsigned int to)
    {
        Node &src = T()[from];
        Node &dst = T()[to];
        dst.mKey = src.mKey;
        dst.mPtr.SetRaw(src.mPtr.Raw());
        dst.mTypeIndex = src.mTypeIndex;
        dst.mFlags = src.mFlags;
    }
    void EmptySlot(unsigned int i) { T()[i].Invalidate(); }
    unsigned int Worst() const { return m.mWorstCollision; }
    void SetWorst(unsigned int v) { m.mWorstCollision = static_cast<uint16_t>(v); }
};

HashMap::~HashMap()
{
    FreeTable();
}

// Frees the slots only; whatever the nodes point at must have been released beforehand.
void HashMap::FreeTable()
{
    AttribAlloc::Free(mTable.Get(), NodeTableBytes(mTableSize), nullptr);
    mTable = nullptr;
    mTableSize = 0;
    mNumEntries = 0;
    mWorstCollision = 0;
}

void HashMap::Init(unsigned int slots, unsigned int keyShift)
{
    FreeTable();
    mKeyShift = static_cast<uint16_t>(keyShift);
    // With no slots the map is still usable: lookups miss, and Add requests a table on the first
    // insertion.
    if (slots == 0)
        return;
    if (slots > kMaxTableSlots)
    {
        bReleasePrintf("Attrib: a table of %u slots is refused\n", slots);
        return;
    }
    mTable = static_cast<Node *>(AttribAlloc::Allocate(NodeTableBytes(slots), nullptr));
    mTableSize = slots;
    MarkEmpty(mTable.Get(), slots);
}

// Rotates the key left by the shift, then takes the remainder: key 0x80000001 with shift 4 gives
// 0x18, slot 4 of 10. Shift 0 is handled apart because shifting right by 32 is undefined. The
// table must have slots.
unsigned int HashMap::Home(uint32_t key) const
{
    unsigned int shift = mKeyShift & 31u;
    uint32_t rotated = shift ? ((key << shift) | (key >> (32u - shift))) : key;
    return rotated % mTableSize;
}

unsigned int HashMap::FindIndex(uint32_t key) const
{
    if (mNumEntries == 0)
        return mTableSize;
    const Node *table = mTable.Get();
    unsigned int h = Home(key);
    unsigned int n = table[h].mMax;
    // Looks at mMax + 1 slots and wraps at the end: home 7 with mMax 2 in a table of 8 visits 7, 0
    // and 1. An empty slot does not end the search.
    for (unsigned int i = 0, j = h; i <= n; ++i, j = (j + 1 == mTableSize) ? 0 : j + 1)
    {
        if (table[j].IsValid() && table[j].mKey == key)
            return j;
    }
    return mTableSize;
}

Node *HashMap::Find(uint32_t key) const
{
    unsigned int i = FindIndex(key);
    return i < mTableSize ? &mTable.Get()[i] : nullptr;
}

// Finds the first free slot from the key's home without changing the table. A result of mTableSize
// means that the key was met on the way or that no slot is free; a table without slots returns 0,
// which is the same value.
unsigned int HashMap::PreFlightAdd(uint32_t key, unsigned int &home, unsigned int &probes) const
{
    probes = 0;
    home = 0;
    if (mTableSize == 0)
        return 0;
    const Node *table = mTable.Get();
    home = Home(key);
    unsigned int j = home;
    for (; probes < mTableSize; ++probes, j = (j + 1 == mTableSize) ? 0 : j + 1)
    {
        if (!table[j].IsValid())
            return j;
        if (table[j].mKey == key)
            return mTableSize;
    }
    return mTableSize;
}

// Must follow the filling of the slot. A key with home 5 stored after 2 probes sits in slot 7, so
// slot 5 needs an mMax of at least 2 for FindIndex to reach it.
void HashMap::PostFlightAdd(unsigned int home, unsigned int probes)
{
    Node &h = mTable.Get()[home];
    if (probes > h.mMax)
        h.mMax = static_cast<uint8_t>(probes);
    if (probes > mWorstCollision)
        mWorstCollision = static_cast<uint16_t>(probes);
    ++mNumEntries;
}

// Inserts without ever growing, so TryRebuild can use it while it fills a new table; false also
// covers a key already present.
bool HashMap::Transfer(const Node &node)
{
    if (mNumEntries >= mTableSize)
        return false;
    unsigned int home;
    unsigned int probes;
    unsigned int slot = PreFlightAdd(node.mKey, home, probes);
    if (slot >= mTableSize || probes > kMaxNodeSearchLength)
        return false;
    Node &dst = mTable.Get()[slot];
    dst.mKey = node.mKey;
    dst.mPtr.SetRaw(node.mPtr.Raw());
    dst.mTypeIndex = node.mTypeIndex;
    dst.mFlags = node.mFlags;
    PostFlightAdd(home, probes);
    return true;
}

bool HashMap::Add(const Node &node)
{
    for (;;)
    {
        if (mNumEntries >= mTableSize)
            RebuildTable(GrowRequestSize(mTableSize));
        unsigned int home;
        unsigned int probes;
        unsigned int slot = PreFlightAdd(node.mKey, home, probes);
        if (slot >= mTableSize)
            return false;
        // A run longer than a node's 8-bit search length could not be found again: grow instead.
        if (probes <= kMaxNodeSearchLength)
            return Transfer(node);
        // Homes depend on the table size, so the next round has to probe afresh.
        RebuildTable(GrowRequestSize(mTableSize));
    }
}

// Transfer works on the members, so the new table is installed before the nodes are copied. The
// old one is only read, and a failed copy is undone by putting the four saved members back.
bool HashMap::TryRebuild(unsigned int slots)
{
    Node *oldTable = mTable.Get();
    unsigned int oldSize = mTableSize;
    unsigned int oldEntries = mNumEntries;
    uint16_t oldWorst = mWorstCollision;
    mTable = static_cast<Node *>(AttribAlloc::Allocate(NodeTableBytes(slots), nullptr));
    mTableSize = slots;
    mNumEntries = 0;
    mWorstCollision = 0;
    MarkEmpty(mTable.Get(), slots);
    bool ok = true;
    for (unsigned int i = 0; i < oldSize && ok; ++i)
    {
        if (oldTable[i].IsValid())
            ok = Transfer(oldTable[i]);
    }
    if (!ok)
    {
        AttribAlloc::Free(mTable.Get(), NodeTableBytes(slots), nullptr);
        mTable = oldTable;
        mTableSize = oldSize;
        mNumEntries = oldEntries;
        mWorstCollision = oldWorst;
        return false;
    }
    AttribAlloc::Free(oldTable, NodeTableBytes(oldSize), nullptr);
    return true;
}

void HashMap::RebuildTable(unsigned int slots)
{
    if (slots == 0)
        return;
    // A request may shrink the table, but not below its entries: 8 slots for 10 entries become 10.
    if (slots < mNumEntries)
        slots = mNumEntries;
    while (!TryRebuild(slots))
        slots = GrowRequestSize(slots);
}

unsigned int HashMap::UpdateSearchLength(unsigned int owner, unsigned int hole)
{
    HashMapRemoval removal{*this};
    return RemovalStep(removal, owner, hole);
}

void HashMap::RemoveIndex(unsigned int index)
{
    Node *table = mTable.Get();
    // The home has to be worked out while the slot still holds its key.
    unsigned int home = Home(table[index].mKey);
    table[index].Invalidate();
    --mNumEntries;
    HashMapRemoval removal{*this};
    RemovalFill(removal, index, home);
    // Lengths left from removed keys would only stretch later searches.
    if (mNumEntries == 0)
        ResetLengths();
}

bool HashMap::Remove(uint32_t key)
{
    unsigned int i = FindIndex(key);
    if (i >= mTableSize)
        return false;
    RemoveIndex(i);
    return true;
}

// Empties a slot without moving others into the hole. Zeroing mMax also cuts off keys that strayed
// from this home, so lookups are unreliable afterwards; use it only while emptying the whole table
// by index.
void HashMap::ClearForRelease(unsigned int index)
{
    Node &node = mTable.Get()[index];
    node.Invalidate();
    node.mMax = 0;
    --mNumEntries;
    if (mNumEntries == 0)
        ResetLengths();
}

void HashMap::ResetLengths()
{
    Node *table = mTable.Get();
    for (unsigned int i = 0; i < mTableSize; ++i)
        table[i].mMax = 0;
    mWorstCollision = 0;
}

// Pass -1 to start and then the last result; mTableSize marks the end.
unsigned int HashMap::GetNextValidIndex(int index) const
{
    for (unsigned int i = static_cast<unsigned int>(index + 1); i < mTableSize; ++i)
    {
        if (mTable.Get()[i].IsValid())
            return i;
    }
    return mTableSize;
}

// Array ---------------------------------------------------------------------------------------

namespace
{
ITypeHandler *ElementHandler(unsigned int typeIndex)
{
    Database *db = Database::sThis;
    return db ? db->GetIndexedTypeDesc(typeIndex).mHandler : nullptr;
}

bPtr32<void> *PointerSlot(unsigned char *base, unsigned int index)
{
    return reinterpret_cast<bPtr32<void> *>(base + 4u * index);
}
} // namespace

// The top bit of the encoded word is the pad flag and the rest the type index: index 5 with
// padding gives 0x8005. Arrays of pointers never get the flag. Only the first count elements are
// initialised, not the spare capacity.
Array::Array(unsigned int elementSize, unsigned int count, unsigned int capacity, unsigned int typeIndex, bool padded)
    : mAlloc(static_cast<uint16_t>(capacity)), mCount(static_cast<uint16_t>(count)),
      mSize(static_cast<uint16_t>(elementSize)),
      mEncodedTypePad(static_cast<uint16_t>((typeIndex & 0x7FFFu) | ((padded && elementSize != 0) ? 0x8000u : 0u)))
{
    unsigned char *base = GetBase();
    if (mSize != 0)
    {
        memset(base, 0, static_cast<size_t>(mCount) * mSize);
        return;
    }
    ITypeHandler *handler = ElementHandler(GetTypeIndex());
    for (unsigned int i = 0; i < mCount; ++i)
        *PointerSlot(base, i) = handler ? handler->Retain(nullptr) : nullptr;
}

// Inline elements need no cleanup. Pointers are released only while the database exists, since
// their handler comes from it.
Array::~Array()
{
    if (mSize != 0)
        return;
    ITypeHandler *handler = ElementHandler(GetTypeIndex());
    if (handler == nullptr)
        return;
    unsigned char *base = GetBase();
    for (unsigned int i = 0; i < mCount; ++i)
    {
        void *p = PointerSlot(base, i)->Get();
        if (p != nullptr)
            handler->Release(p);
    }
}

// For pointer arrays this is the stored pointer, not the address of its slot, so null can mean an
// empty element as well as an index past the count.
void *Array::GetData(unsigned int index) const
{
    if (index >= mCount)
        return nullptr;
    unsigned char *base = const_cast<unsigned char *>(GetBase());
    if (mSize == 0)
        return PointerSlot(base, index)->Get();
    return base + index * mSize;
}

void Array::SetData(unsigned int index, const void *source)
{
    if (index >= mCount)
        return;
    unsigned char *base = GetBase();
    if (mSize != 0)
    {
        if (source)
            memcpy(base + index * mSize, source, mSize);
        else
            memset(base + index * mSize, 0, mSize);
        return;
    }
    ITypeHandler *handler = ElementHandler(GetTypeIndex());
    bPtr32<void> *slot = PointerSlot(base, index);
    void *value = const_cast<void *>(source);
    if (handler)
    {
        if (slot->Get() != nullptr)
            handler->Release(slot->Get());
        // The slot takes what Retain returns, not source itself; a null source goes through Retain
        // too, as in the constructor. Without a handler the pointer is stored as given.
        value = handler->Retain(value);
    }
    *slot = value;
}
} // namespace Attrib
