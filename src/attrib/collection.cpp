/*
 * Holds one keyed set of attributes of a class: a hash table of own nodes, an optional parent to
 * inherit from, and a layout block of values at fixed offsets. Collections come from vault
 * records, which Create checks before their data is used in place, or are made at run time with
 * storage allocated here. A lookup reports an owner along with the node, and that owner decides
 * whose layout block a laid-out value is read from. Types with a handler may hold references, so
 * copying a value goes with a retain and dropping one with a release. When the reference count
 * reaches zero, the collection is handed to the database to delete.
 */
#include "attrib/collection.h"

#include "attrib/attrib_alloc.h"
#include "attrib/database.h"
#include "attrib/type_handlers.h"
#include "attrib/vault.h"
#include "base/bprintf.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Attrib
{
namespace
{
// Handed out by reference while there is no database, so it has to be static.
const TypeDesc kNoType{};

const TypeDesc &IndexedType(unsigned int index)
{
    return Database::sThis ? Database::sThis->GetIndexedTypeDesc(index) : kNoType;
}

const TypeDesc &TypeById(uint32_t typeId)
{
    return Database::sThis ? Database::sThis->GetTypeDesc(typeId) : kNoType;
}

// The run-time table for reserve attributes: (((reserve - 1) * 20) >> 4) + 3 rounded down to a
// multiple of 4. That rule gives 0 slots for a reserve of 1, which could never be added into;
// such a table starts at the minimum size instead.
unsigned int RunTimeTableSize(unsigned int reserve)
{
    if (reserve == 0)
        return 0;
    // A reserve of 10 gives 180 >> 4 = 11, then 14 rounded down to 12, which AdjustHashTableSize
    // may still change.
    unsigned int slots = AdjustHashTableSize(((((reserve - 1) * 20u) >> 4) + 3u) & ~3u);
    return slots < kMinTableSize ? kMinTableSize : slots;
}

// Bytes a laid-out node needs at its offset to be read safely: the value, or an array header.
unsigned int LaidOutHeadBytes(const Node &node)
{
    if (node.IsArray())
        return sizeof(Array);
    return IndexedType(node.mTypeIndex).mSize;
}

unsigned int ElementBytes(unsigned int elementSize)
{
    // A size of 0 marks elements held by pointer, each taking a 4-byte slot.
    return elementSize ? elementSize : 4u;
}

// Not every allocator zero-fills (the preloading and block allocators do not).
void *ZeroedBlock(unsigned int bytes)
{
    void *block = AttribAlloc::Allocate(bytes, nullptr);
    memset(block, 0, bytes);
    return block;
}

bool AlignedTo(const void *place, unsigned int alignment)
{
    return reinterpret_cast<uintptr_t>(place) % alignment == 0;
}

// Why an array header from a file cannot be used in place, or null. Its elements are read with
// the type's size (an empty one reads none); a laid-out one must hold its count within room bytes
// of the layout block.
const char *ArrayFault(const Array &array, unsigned int typeSize, bool laidOut, uint64_t room)
{
    if (array.GetCount() != 0 && array.GetElementSize() != typeSize)
        return "is an array whose elements differ in size from its type";
    // An array reached by pointer has no known end here, so the remaining tests are for arrays
    // inside the layout block.
    if (!laidOut)
        return nullptr;
    // The generated accessors and the sum below both expect the elements directly after the
    // header.
    if (array.GetPad() != 0)
        return "is a laid-out array with a padded header";
    // Added up in 64 bits so that a large count cannot wrap. With an 8-byte header, 4-byte
    // elements and 24 bytes of room, a count of 4 needs 8 + 16 = 24 and fits; a count of 5 does
    // not.
    if (sizeof(Array) + uint64_t(array.GetCount()) * ElementBytes(typeSize) > room)
        return "is a laid-out array with more elements than its layout block has room for";
    return nullptr;
}

// Why an entry of a vault record cannot become a node, or null. Entries the constructor skips
// (key 0, a type slot out of range, a laid-out value outside the block) are left to it.
const char *EntryFault(const CollectionLoadData::AttribEntry &e, const TypeDesc &type, const unsigned char *layout,
                       unsigned int layoutSize)
{
    const bool isArray = (e.mNodeFlags & Node::kArray) != 0;
    if ((e.mNodeFlags & Node::kByValue) != 0)
    {
        // The array header would be written over the node's own word and flags.
        if (isArray)
            return "is flagged both by value and array";
        if (type.mSize > 4)
            return "holds a value larger than its 4-byte word by value";
        return nullptr;
    }
    const unsigned int alignment = isArray ? ArrayAlignment(type.mSize) : ValueAlignment(type.mSize);
    if ((e.mNodeFlags & Node::kLaidOut) != 0)
    {
        const unsigned int head = isArray ? sizeof(Array) : type.mSize;
        // This bounds test must come before ArrayFault, which reads the header inside the block.
        // In a 64-byte block, an 8-byte head fits at offset 56 but not at 57.
        if (layout == nullptr || uint64_t(e.mData) + head > layoutSize)
            return nullptr;
        // Only the offset is tested here; RecordUsable has already tested where the block itself
        // starts.
        if (e.mData % alignment != 0)
            return "lies at a layout offset not aligned for its value";
        if (!isArray)
            return nullptr;
        return ArrayFault(*reinterpret_cast<const Array *>(layout + e.mData), type.mSize, true, layoutSize - e.mData);
    }
    const void *place = reinterpret_cast<const void *>(static_cast<uintptr_t>(e.mData));
    // A null pointer is no fault: the node is kept, and GetData returns null for it.
    if (place == nullptr)
        return nullptr;
    if (!AlignedTo(place, alignment))
        return "points to a value not aligned for it";
    return isArray ? ArrayFault(*static_cast<const Array *>(place), type.mSize, false, 0) : nullptr;
}

// Why the arrays at the class's laid-out array definitions in a vault layout block cannot be
// used in place, or null; key receives the definition's key.
const char *LayoutArraysFault(const Class &cls, const unsigned char *layout, uint32_t &key)
{
    const unsigned int layoutSize = cls.GetLayoutSize();
    // The caller's key is the loop variable itself, so an early return leaves it naming the
    // definition at fault, and a full pass leaves it 0.
    for (key = cls.GetFirstDefinition(); key != 0; key = cls.GetNextDefinition(key))
    {
        const Definition *def = cls.GetDefinition(key);
        if (def == nullptr || !def->IsArray() || !def->InLayout())
            continue;
        if (uint64_t(def->mOffset) + sizeof(Array) > layoutSize)
            continue; // the class left it out of its layout
        const Array &array = *reinterpret_cast<const Array *>(layout + def->mOffset);
        if (const char *fault = ArrayFault(array, TypeById(def->mType).mSize, true, layoutSize - def->mOffset))
            return fault;
    }
    return nullptr;
}

// A layout block holds values of every alignment ValueAlignment gives.
constexpr unsigned int kLayoutAlignment = 8;

// Whether a vault record's entries and layout block can be used in place; reports the first
// fault with the entry and its byte offset in the record.
bool RecordUsable(const CollectionLoadData &data, const Class &cls)
{
    const unsigned char *layout = static_cast<const unsigned char *>(data.mLayout.Get());
    const unsigned int layoutSize = cls.GetLayoutSize();
    if (layout && !AlignedTo(layout, kLayoutAlignment))
    {
        bReleasePrintf("Attrib: collection 0x%08x: layout block not aligned for its values\n", data.mKey);
        return false;
    }
    const uint32_t *types = data.GetTypes();
    const CollectionLoadData::AttribEntry *entries = data.GetEntries();
    for (uint32_t i = 0; i < data.mNumEntries; ++i)
    {
        const CollectionLoadData::AttribEntry &e = entries[i];
        // The slot test also keeps types[e.mType] below from reading past the record's type list.
        if (e.mKey == 0 || e.mType >= data.mNumTypes)
            continue;
        if (const char *fault = EntryFault(e, TypeById(types[e.mType]), layout, layoutSize))
        {
            // The record is a header, then 4-byte type ids, then the entries: with 3 types, entry
            // 2 begins 12 bytes and two entries past the header.
            const unsigned int at = static_cast<unsigned int>(sizeof(CollectionLoadData) + 4u * data.mNumTypes +
                                                              sizeof(CollectionLoadData::AttribEntry) * i);
            bReleasePrintf("Attrib: collection 0x%08x: entry %u (attribute 0x%08x, byte %u of the record) %s\n",
                           data.mKey, i, e.mKey, at, fault);
            return false;
        }
    }
    uint32_t key = 0;
    if (layout == nullptr)
        return true;
    // A laid-out array may have no entry in the record, so the class's definitions are gone
    // through as well.
    if (const char *fault = LayoutArraysFault(cls, layout, key))
    {
        bReleasePrintf("Attrib: collection 0x%08x: layout attribute 0x%08x %s\n", data.mKey, key, fault);
        return false;
    }
    return true;
}
} // namespace

bool CollectionLoadData::Fits(unsigned int bytes) const
{
    // The counts come from the record itself, so the sum is made in 64 bits; in 32 bits a huge
    // count could wrap to a small total and seem to fit.
    uint64_t need = sizeof(CollectionLoadData) + 4ull * mNumTypes + sizeof(AttribEntry) * uint64_t(mNumEntries);
    return need <= bytes;
}

void *Collection::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

void Collection::operator delete(void *pointer, size_t bytes)
{
    // The allocator is told the size again on free, which is why the sized form of delete is used.
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

// Makes a run-time collection with a reference count of 1; without a class of its own it takes the
// parent's. mSource stays null, which tells the destructor that the layout block belongs to this
// collection and not to a vault.
Collection::Collection(Class *cls, const Collection *parent, uint32_t key, unsigned int reserve)
    : mParent(nullptr), mClass(cls ? cls : (parent ? parent->mClass.Get() : nullptr)), mLayout(nullptr), mRefCount(1),
      mKey(key), mSource(nullptr), mNamePtr(nullptr)
{
    mTable.Init(RunTimeTableSize(reserve), 0);
    if (mClass.Get() == nullptr)
    {
        bReleasePrintf("Attrib: collection 0x%08x made without a class\n", key);
        bBreak();
    }
    Register();
    if (parent)
    {
        TakeParent(parent);
        // Reads at layout offsets go straight to this block without asking the parent, so it has
        // to start out with the parent's bytes.
        mLayout = mClass->CloneLayout(parent->mLayout);
        // The byte copy holds its own references to cached collections.
        RetainLaidOutValues(*mClass, mLayout);
    }
    else
    {
        mLayout = mClass->AllocLayout();
    }
}

// Uses the record's layout block and values where they lie, and so holds a reference on the vault
// for as long as the collection lives. It expects a record that has passed the tests in Create.
Collection::Collection(const CollectionLoadData &data, Vault *vault)
    : mParent(nullptr), mClass(Database::sThis ? Database::sThis->GetClass(data.mClass) : nullptr),
      mLayout(data.mLayout.Get()), mRefCount(1), mKey(data.mKey), mSource(vault), mNamePtr(nullptr)
{
    mTable.Init(data.mTableReserve, data.mTableKeyShift);
    if (mClass.Get() == nullptr)
    {
        bReleasePrintf("Attrib: collection 0x%08x of missing class 0x%08x\n", data.mKey, data.mClass);
        bBreak();
    }
    if (vault)
        vault->AddRef();
    Register();
    // The parent is looked up among the collections the class already has, so it must be loaded
    // first; a key that is not found leaves this collection without a parent.
    if (data.mParent != 0)
        TakeParent(mClass->GetCollection(data.mParent));

    const uint32_t *types = data.GetTypes();
    const CollectionLoadData::AttribEntry *entries = data.GetEntries();
    const unsigned int layoutSize = mClass->GetLayoutSize();
    for (uint32_t i = 0; i < data.mNumEntries; ++i)
    {
        const CollectionLoadData::AttribEntry &e = entries[i];
        if (e.mKey == 0 || e.mType >= data.mNumTypes)
        {
            bReleasePrintf("Attrib: collection 0x%08x: entry %u has key 0x%08x, type slot %u of %u\n", mKey, i, e.mKey,
                           e.mType, data.mNumTypes);
            continue;
        }
        Node node{};
        node.mKey = e.mKey;
        node.SetValue(e.mData);
        // mType picks an id from the record's own type list; the node keeps the database's index
        // for that id, which IndexedType takes later.
        node.mTypeIndex = static_cast<uint16_t>(TypeById(types[e.mType]).mIndex);
        // The value lies in the vault's data, which the node never owns: a release flag from the
        // file would free memory the allocator never gave out.
        node.mFlags = static_cast<uint8_t>(e.mNodeFlags & ~Node::kRelease);
        // A laid-out value must lie inside the layout block it will be read from.
        if (node.IsLaidOut() && (mLayout.Get() == nullptr || uint64_t(e.mData) + LaidOutHeadBytes(node) > layoutSize))
        {
            bReleasePrintf("Attrib: collection 0x%08x: attribute 0x%08x at offset %u lies outside the layout\n", mKey,
                           e.mKey, e.mData);
            continue;
        }
        mTable.Add(node);
    }
    // Both passes walk the finished table, so they come after the last Add.
    FixArrayTypes();
    ForgetStoredCaches();
}

// Gives null, with nothing registered or referenced, when the record cannot be used. Every test
// comes before the constructor, which adds itself to the class at once and has no way to report
// failure.
Collection *Collection::Create(const CollectionLoadData &data, unsigned int bytes, Vault *vault)
{
    Database *db = Database::sThis;
    if (db == nullptr)
        return nullptr;
    // The header must be present in full before Fits reads the counts in it.
    if (bytes < sizeof(CollectionLoadData) || !data.Fits(bytes))
    {
        bReleasePrintf("Attrib: collection record of %u bytes is cut short\n", bytes);
        return nullptr;
    }
    Class *cls = db->GetClass(data.mClass);
    // Key 0 means no key, and a second record with a key already in the class is refused, so the
    // first one stays in place.
    if (cls == nullptr || data.mKey == 0 || cls->GetCollection(data.mKey) != nullptr)
        return nullptr;
    if (!RecordUsable(data, *cls))
        return nullptr;
    return new Collection(data, vault);
}

// The order matters. The collection leaves its class first, so it cannot be found half torn down.
// Own nodes are cleared while the layout block and the vault's data are still there, because their
// handlers read both. The class is released last, since freeing the layout needs it.
Collection::~Collection()
{
    Class *cls = mClass;
    cls->RemoveCollection(this);
    Clear();
    // A vault collection's layout block is part of the vault's data, so only the vault reference
    // is given up; a run-time block is released and freed here.
    if (mSource.Get())
    {
        Vault *vault = mSource;
        mSource = nullptr;
        vault->Release();
    }
    else
    {
        ReleaseLaidOutValues(*cls, mLayout);
        cls->FreeLayout(mLayout);
    }
    mLayout = nullptr;
    const Collection *parent = mParent;
    // Cleared before the release, which may bring the parent's count to zero and have it deleted.
    mParent = nullptr;
    if (parent)
        parent->Release();
    cls->Release();
}

void Collection::Delete()
{
    delete this;
}

void Collection::Register()
{
    mClass->AddCollection(this);
    mClass->AddRef();
}

// Overwrites mParent without releasing what was there, so a caller replacing a parent has to keep
// the old one and release it itself. A parent that would close a circle is dropped, leaving none.
void Collection::TakeParent(const Collection *parent)
{
    // A parent chain through this collection would make every lookup walk in a circle.
    for (const Collection *c = parent; c; c = c->mParent)
    {
        if (c == this)
        {
            bReleasePrintf("Attrib: collection 0x%08x cannot inherit from itself\n", mKey);
            parent = nullptr;
            break;
        }
    }
    if (parent)
        parent->AddRef();
    mParent = parent;
}

void Collection::Release() const
{
    // A count already at zero has been handed over for deletion; going on would wrap the counter.
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0 && Database::sThis)
        Database::sThis->Delete(const_cast<Collection *>(this));
}

// A value has one of three homes: the node's own 4-byte word, the owner's layout block at the
// offset in that word, or the memory the word points to. For a laid-out node, owner must be the
// one GetNode reported, since the offset means nothing without its block.
void *Collection::DataPlace(const Node &node, const Collection *owner) const
{
    if (node.IsByValue())
        return const_cast<bPtr32<void> *>(&node.mPtr);
    if (node.IsLaidOut())
    {
        unsigned char *layout = static_cast<unsigned char *>(owner->mLayout.Get());
        return layout ? layout + node.GetValue() : nullptr;
    }
    return node.GetPointer();
}

Node *Collection::GetNode(uint32_t key, const Collection *&owner) const
{
    owner = nullptr;
    if (key == 0)
        return nullptr;
    // The nearest table wins, so an own value hides a parent's. A node anywhere in the parent
    // chain is also found before the class's layout table.
    for (const Collection *c = this; c; c = c->mParent)
    {
        if (Node *node = c->mTable.Find(key))
        {
            owner = c;
            return node;
        }
    }
    if (mLayout.Get())
    {
        if (Node *node = mClass->GetLayoutTable().Find(key))
        {
            // Layout nodes are shared by the whole class, so the owner is this collection and the
            // offset applies to its own block, even when it has a parent.
            owner = this;
            return node;
        }
    }
    return nullptr;
}

void *Collection::GetData(uint32_t key, unsigned int index) const
{
    const Collection *owner;
    Node *node = GetNode(key, owner);
    return node != nullptr ? GetData(*node, owner, index) : nullptr;
}

void *Collection::GetData(const Node &node, const Collection *owner, unsigned int index) const
{
    void *place = DataPlace(node, owner);
    // The index matters only for arrays; for a single value it is ignored.
    if (!node.IsArray() || place == nullptr)
        return place;
    return static_cast<Array *>(place)->GetData(index);
}

unsigned int Collection::Count() const
{
    // Inherited attributes are left out: 3 own nodes and 5 in the class's layout table give 8,
    // whatever the parent holds.
    return mTable.Count() + mClass->GetLayoutTable().Count();
}

// Unlike GetNode, this does not look at parents, which is what lets AddAttribute give the
// collection its own node for an inherited key.
bool Collection::Contains(uint32_t key) const
{
    if (key == 0)
        return false;
    return mTable.Find(key) != nullptr || mClass->GetLayoutTable().Find(key) != nullptr;
}

// Own nodes come first, then the class's layout table. inLayout records which table the key came
// from, and NextKey needs it to go on in the right one.
uint32_t Collection::FirstKey(bool &inLayout) const
{
    inLayout = false;
    int index = -1;
    uint32_t key = ScanForValidKey(mTable, index);
    if (key != 0)
        return key;
    inLayout = true;
    index = -1;
    return ScanForValidKey(mClass->GetLayoutTable(), index);
}

uint32_t Collection::NextKey(uint32_t key, bool &inLayout) const
{
    const HashMap &layout = mClass->GetLayoutTable();
    if (!inLayout)
    {
        // The position is found again from the key at each step, so a walk whose current key has
        // been removed ends here with 0.
        unsigned int i = mTable.FindIndex(key);
        if (key == 0 || i >= mTable.Size())
            return 0;
        int index = static_cast<int>(i);
        uint32_t next = ScanForValidKey(mTable, index);
        if (next != 0)
            return next;
        // The own table is used up, so the walk moves on to the first key of the layout table.
        inLayout = true;
        index = -1;
        return ScanForValidKey(layout, index);
    }
    unsigned int i = layout.FindIndex(key);
    if (key == 0 || i >= layout.Size())
        return 0;
    int index = static_cast<int>(i);
    return ScanForValidKey(layout, index);
}

void Collection::SetParent(uint32_t parentKey)
{
    const Collection *old = mParent;
    mParent = nullptr;
    TakeParent(mClass->GetCollection(parentKey));
    // The old parent is released only after the new one is referenced; if they are the same
    // collection, its count does not touch zero in between.
    if (old)
        old->Release();
}

// Gives the collection a zeroed node of its own for a key its class defines, and fails when the
// key is already in its table or the class's layout. An array or a value over 4 bytes gets an
// allocated block with the release flag; a smaller value lives in the node. count matters only for
// arrays.
bool Collection::AddAttribute(uint32_t key, unsigned int count)
{
    if (key == 0 || Contains(key))
        return false;
    const Definition *def = mClass->GetDefinition(key);
    if (def == nullptr)
        return false;
    const TypeDesc &type = TypeById(def->mType);

    Node node{};
    node.mKey = key;
    node.mTypeIndex = static_cast<uint16_t>(type.mIndex);
    void *block = nullptr;
    if (def->IsArray())
    {
        // Whole 64-byte units; the spare room becomes capacity.
        const uint64_t s = ElementBytes(type.mSize);
        // Elements of 16 bytes or more start 16 bytes into the block, which the last argument to
        // the Array constructor below has to match.
        const uint64_t h = s >= 16 ? 16 : 8;
        // Ten 4-byte elements need 8 + 40 = 48 bytes, rounded up to 64, which leaves a capacity of
        // (64 - 8) / 4 = 14.
        const uint64_t r = (h + uint64_t(count) * s + 63) & ~uint64_t(63);
        const uint64_t capacity = (r - h) / s;
        // The limit is on the rounded-up capacity, not on count alone.
        if (capacity > 0xFFFFu)
        {
            bReleasePrintf("Attrib: array 0x%08x of %u elements is larger than an array can hold\n", key, count);
            return false;
        }
        // Sized from whole elements and not from r: four 12-byte elements give r = 64, but the
        // capacity is 56 / 12 = 4 and the block 8 + 48 = 56 bytes.
        const unsigned int blockBytes = static_cast<unsigned int>(h + capacity * s);
        block = ZeroedBlock(blockBytes);
        new (block) Array(type.mSize, count, static_cast<unsigned int>(capacity), type.mIndex, s >= 16);
        node.mFlags = Node::kRelease | Node::kArray;
        node.mPtr = block;
    }
    else if (type.mSize > 4)
    {
        // The type's size, which FreeNodeData frees, rules (the class checked its definition agrees).
        block = ZeroedBlock(type.mSize);
        node.mFlags = Node::kRelease;
        node.mPtr = block;
    }
    else
    {
        // No release flag here, as there is no block to free.
        node.mFlags = Node::kByValue;
        node.SetValue(0);
    }

    if (!mTable.Add(node))
    {
        // A failed add leaves the new block without an owner, so it is given back here.
        if (block)
            FreeNodeData(def->IsArray(), block, true, type);
        return false;
    }
    // Done only after a successful add. A rebuild can move nodes, so a Node pointer taken before
    // an AddAttribute call must be looked up again.
    if (mTable.WorstCollision() > HashMap::kWorstCollisionLimit)
        mTable.RebuildTable(GrowHashTableSize(mTable.Size()));
    return true;
}

bool Collection::RemoveAttribute(uint32_t key)
{
    if (key == 0)
        return false;
    unsigned int index = mTable.FindIndex(key);
    if (index >= mTable.Size())
        return false;
    // Copied out before the slot is emptied, because a by-value attribute lives in the node itself
    // and its handler still has to see it.
    Node saved = *mTable.GetNodeAtIndex(index);
    mTable.RemoveIndex(index);
    // A laid-out value has no memory of its own to free; its place in the block remains and is
    // filled again.
    if (saved.IsLaidOut())
    {
        RefreshLaidOut(saved);
        return true;
    }
    void *place = saved.IsByValue() ? static_cast<void *>(&saved.mPtr) : saved.GetPointer();
    FreeNodeData(saved.IsArray(), place, saved.MustRelease(), IndexedType(saved.mTypeIndex));
    return true;
}

// The laid-out slot of a removed own node takes what the key now resolves to.
void Collection::RefreshLaidOut(const Node &removed)
{
    unsigned char *layout = static_cast<unsigned char *>(mLayout.Get());
    const unsigned int layoutSize = mClass->GetLayoutSize();
    const unsigned int offset = removed.GetValue();
    if (layout == nullptr || uint64_t(offset) + LaidOutHeadBytes(removed) > layoutSize)
        return;
    void *dest = layout + offset;
    const Collection *owner;
    // The removed node has already left the table, so this finds a parent's value, the class's
    // layout node, or nothing.
    const Node *found = GetNode(removed.mKey, owner);
    const void *src = found ? DataPlace(*found, owner) : nullptr;
    // The key resolving to the same storage (this block's layout node) leaves the value as it is.
    if (src == dest)
        return;
    if (!removed.IsArray())
    {
        const TypeDesc &type = IndexedType(removed.mTypeIndex);
        RefreshLaidOutValue(dest, src, std::min(type.mSize, layoutSize - offset), type.mHandler);
        return;
    }
    // The test above made sure a whole header fits at this offset, so subtracting it from the room
    // below cannot go under zero.
    Array &array = *static_cast<Array *>(dest);
    // Room the slot really has: its capacity, and never past the layout block.
    const uint64_t room = std::min<uint64_t>(uint64_t(array.GetAlloc()) * ElementBytes(array.GetElementSize()),
                                             layoutSize - offset - sizeof(Array));
    // Comes before the copy, so old references are given up and the slot is left empty when the
    // key now resolves to nothing or to a single value.
    ResetLaidOutArray(array, static_cast<unsigned int>(room));
    if (src && found->IsArray())
        CopyIntoLaidOutArray(array, *static_cast<const Array *>(src), static_cast<unsigned int>(room));
}

void Collection::RefreshLaidOutValue(void *dest, const void *src, unsigned int size, ITypeHandler *handler)
{
    // The old value is released before its bytes are overwritten and the new one retained after
    // they are copied, as the handler works on what dest holds at the time. Without a source the
    // value becomes zero.
    ApplyHandler(handler, kHandlerRelease, false, dest);
    if (src == nullptr)
    {
        memset(dest, 0, size);
        return;
    }
    // The source may lie in the same layout block, so the copy has to allow for overlap.
    memmove(dest, src, size);
    ApplyHandler(handler, kHandlerRetain, false, dest);
}

void Collection::ResetLaidOutArray(Array &array, unsigned int roomBytes)
{
    // The last argument limits the handler to the elements that fit the room: 40 bytes of 8-byte
    // elements make 5.
    ApplyHandler(IndexedType(array.GetTypeIndex()).mHandler, kHandlerRelease, true, &array,
                 roomBytes / ElementBytes(array.GetElementSize()));
    memset(array.GetBase(), 0, roomBytes);
    array.SetCount(0);
}

void Collection::CopyIntoLaidOutArray(Array &dest, const Array &src, unsigned int roomBytes)
{
    // A laid-out array is never padded and holds no more than its room, whatever the source.
    const unsigned int elem = ElementBytes(src.GetElementSize());
    // A source with capacity 14 and 10 elements of 4 bytes, copied into 32 bytes of room, gives a
    // capacity of 8 and a count of 8; the last two elements are dropped.
    const unsigned int alloc = std::min<unsigned int>(src.GetAlloc(), roomBytes / elem);
    const unsigned int count = std::min(src.GetCount(), alloc);
    dest.SetHeader(alloc, count, src.GetElementSize(), src.GetTypeIndex());
    ITypeHandler *handler = IndexedType(src.GetTypeIndex()).mHandler;
    for (unsigned int i = 0; i < count; ++i)
    {
        void *element = src.GetData(i);
        // Elements of size 0 are held by pointer, so the slot takes an address, the one Retain
        // returns if there is a handler, and not the bytes.
        if (src.GetElementSize() == 0)
        {
            void *value = handler ? handler->Retain(element) : element;
            *reinterpret_cast<bPtr32<void> *>(dest.GetBase() + 4u * i) = value;
        }
        else
        {
            memcpy(dest.GetBase() + i * elem, element, elem);
            ApplyHandler(handler, kHandlerRetain, false, dest.GetBase() + i * elem);
        }
    }
}

void Collection::FreeNodeData(bool isArray, void *data, bool release, const TypeDesc &typeDesc)
{
    if (data == nullptr)
        return;
    // The handler runs even when release is false: a value in vault data may hold references
    // although its memory is not freed here.
    ApplyHandler(typeDesc.mHandler, kHandlerRelease, isArray, data);
    if (!release)
        return;
    // The freed size is read from the array's header, so the header must still be intact after the
    // handler has run.
    if (isArray)
        AttribAlloc::Free(data, static_cast<Array *>(data)->GetAllocSize(), nullptr);
    else
        AttribAlloc::Free(data, typeDesc.mSize, nullptr);
}

void Collection::Clear()
{
    // Stops as soon as the count reaches zero, without visiting the remaining empty slots.
    for (unsigned int i = 0; i < mTable.Size() && mTable.Count() != 0; ++i)
    {
        if (!mTable.ValidIndex(i))
            continue;
        Node saved = *mTable.GetNodeAtIndex(i);
        void *place = saved.IsByValue() ? static_cast<void *>(&saved.mPtr) : DataPlace(saved, this);
        // The slot is emptied before the handler runs, so the table no longer offers a value that
        // is being released; saved keeps a by-value word available for it.
        mTable.ClearForRelease(i);
        FreeNodeData(saved.IsArray(), place, saved.MustRelease(), IndexedType(saved.mTypeIndex));
    }
}

// Runs the handlers' clean step over this collection's values in two passes: first those reachable
// by key, then those in the layout block whose definitions are not searchable.
void Collection::Clean()
{
    bool inLayout;
    for (uint32_t key = FirstKey(inLayout); key != 0; key = NextKey(key, inLayout))
    {
        const Collection *owner;
        Node *node = GetNode(key, owner);
        // A layout key can resolve to a node in a parent's table, which hides it; that value is
        // the parent's and is left alone.
        if (node == nullptr || owner != this)
            continue;
        ApplyHandler(IndexedType(node->mTypeIndex).mHandler, kHandlerClean, node->IsArray(), DataPlace(*node, this));
    }
    unsigned char *layout = static_cast<unsigned char *>(mLayout.Get());
    if (layout == nullptr)
        return;
    const unsigned int layoutSize = mClass->GetLayoutSize();
    for (uint32_t key = mClass->GetFirstDefinition(); key != 0; key = mClass->GetNextDefinition(key))
    {
        const Definition *def = mClass->GetDefinition(key);
        // Only a laid-out definition has a value in the block.
        if (def == nullptr || !def->IsNotSearchable() || !def->InLayout())
            continue;
        ITypeHandler *handler = TypeById(def->mType).mHandler;
        unsigned int head = def->IsArray() ? sizeof(Array) : def->mSize;
        // The head must lie inside the block before the handler is given its address.
        if (handler == nullptr || uint64_t(def->mOffset) + head > layoutSize)
            continue;
        ApplyHandler(handler, kHandlerClean, def->IsArray(), layout + def->mOffset);
    }
}

// Writes the database's type index into the header of each own array, replacing the one stored in
// the vault data. Code that holds only the array finds its type there, as ResetLaidOutArray and
// CopyIntoLaidOutArray do.
void Collection::FixArrayTypes()
{
    bool inLayout;
    for (uint32_t key = FirstKey(inLayout); key != 0; key = NextKey(key, inLayout))
    {
        const Collection *owner;
        Node *node = GetNode(key, owner);
        if (node == nullptr || owner != this || !node->IsArray())
            continue;
        if (Array *header = static_cast<Array *>(DataPlace(*node, this)))
            header->SetTypeIndex(node->mTypeIndex);
    }
}

void Collection::ForgetStoredCaches()
{
    // Walks the slots and not the keys, so just the own nodes are visited; the call after the loop
    // covers the values of the class's layout.
    for (unsigned int i = 0; i < mTable.Size(); ++i)
    {
        if (!mTable.ValidIndex(i))
            continue;
        const Node &node = *mTable.GetNodeAtIndex(i);
        ApplyHandler(IndexedType(node.mTypeIndex).mHandler, kHandlerForget, node.IsArray(), DataPlace(node, this));
    }
    Attrib::ForgetStoredCaches(*mClass, mLayout);
}

AttributeIterator::AttributeIterator(const Collection *collection) : mCollection(collection)
{
    if (collection)
        mCurrentKey = collection->FirstKey(mInLayout);
}

bool AttributeIterator::Advance()
{
    // A key of 0 is the end of the walk, and further calls return false without touching
    // mCollection. Inherited attributes are not visited unless their key is also in the class's
    // layout table.
    if (mCurrentKey == 0)
        return false;
    mCurrentKey = mCollection->NextKey(mCurrentKey, mInLayout);
    return mCurrentKey != 0;
}
} // namespace Attrib
