/*
 * Implements the registry that maps class keys to classes, type ids to descriptors and collection
 * keys to collections, together with the deferred deletion of both kinds of object. A database is
 * built from its load record first, because creating a class needs the current database for key
 * checks and type sizes. Each class then checks its definition list and builds a layout table,
 * from which its layout blocks can be addressed by offset. Releasing the last reference to a class
 * only queues it; CollectGarbage does the deleting and may finally destroy the database itself.
 * The state shared by all of this is the pointer to the current database.
 */
#include "attrib/database.h"

#include "attrib/attrib_alloc.h"
#include "attrib/collection.h"
#include "attrib/type_handlers.h"
#include "attrib/vault.h"
#include "base/bprintf.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Attrib
{
Database *Database::sThis = nullptr;
// A request rather than an action: CollectGarbage acts on it once its queues are empty.
bool gDatabaseSelfDestruct = false;

namespace
{
const TypeDesc kEmptyType{};

// The downcast holds because a database is built as the base part of a DatabasePrivate. Const is
// cast away so that const lookups and the queueing calls can share this one accessor.
DatabasePrivate &Privates(const Database *db)
{
    return *static_cast<DatabasePrivate *>(const_cast<Database *>(db));
}
} // namespace

// Type handlers --------------------------------------------------------------------------------

ITypeHandler *LookupTypeHandler(const unsigned int *ids, ITypeHandler *const *handlers, unsigned int count,
                                unsigned int typeId)
{
    // The ids form a binary search tree stored in an array: the children of slot i are 2i+1 for
    // smaller ids and 2i+2 for larger ones. With 7 ids, a search that goes smaller and then larger
    // visits slots 0, 1 and 4, and its next step leaves the array and ends in null. The ids and
    // handlers must therefore keep this order and stay parallel.
    unsigned int i = 0;
    while (i < count)
    {
        if (ids[i] == typeId)
            return handlers[i];
        i = ids[i] > typeId ? 2 * i + 1 : 2 * i + 2;
    }
    return nullptr;
}

ITypeHandler *TypeDesc::Lookup(unsigned int typeId)
{
    return LookupTypeHandler(kTypeHandlerIds, kTypeHandlers, kTypeHandlerCount, typeId);
}

// Database -------------------------------------------------------------------------------------

Class *Database::GetClass(uint32_t classKey) const
{
    if (classKey == 0)
        return nullptr;
    return Privates(this).mClasses.Find(classKey);
}

const TypeDesc &Database::GetTypeDesc(uint32_t typeId) const
{
    // Only the id is set in the probe, so the table's ordering must depend on nothing else. An
    // unknown id yields the descriptor at index 0, so callers always get a valid reference and
    // cannot tell a miss by null.
    const TypeTable &types = Privates(this).mTypes;
    TypeDesc probe;
    probe.mType = typeId;
    auto it = types.find(probe);
    if (it == types.end())
        return GetIndexedTypeDesc(0);
    return *it;
}

const TypeDesc &Database::GetIndexedTypeDesc(unsigned int index) const
{
    const DatabasePrivate &p = Privates(this);
    // An index out of range falls back to entry 0, the empty type that Create puts there. The
    // static empty descriptor covers a database whose list has not been filled yet.
    if (index >= p.mNumCompiledTypes || index >= p.mCompiledTypes.size())
        index = 0;
    if (p.mCompiledTypes.empty())
        return kEmptyType;
    return *p.mCompiledTypes[index];
}

unsigned int Database::GetNumIndexedTypes() const
{
    return Privates(this).mNumCompiledTypes;
}

bool Database::AddClass(Class *cls)
{
    return Privates(this).mClasses.Add(cls->GetKey(), cls);
}

void Database::RemoveClass(Class *cls)
{
    ClassTable &classes = Privates(this).mClasses;
    // Compares the pointer and not just the key, so removing a class that never got its key leaves
    // the registered holder in place.
    if (classes.Find(cls->GetKey()) == cls)
        classes.Remove(cls->GetKey());
}

void Database::Delete(Collection *collection)
{
    // An object may be queued only once: a second entry would still point to it after
    // CollectGarbage had deleted it through the first.
    CollectionList &list = Privates(this).mGarbageCollections;
    if (std::find(list.begin(), list.end(), collection) == list.end())
        list.push_back(collection);
}

void Database::Delete(Class *cls)
{
    ClassList &list = Privates(this).mGarbageClasses;
    if (std::find(list.begin(), list.end(), cls) == list.end())
        list.push_back(cls);
}

void Database::CollectGarbage()
{
    DatabasePrivate &p = Privates(this);
    // Deleting collections queues their parents and classes, and deleting a class deletes the
    // collections its table still holds: repeat until both queues stay empty.
    while (!p.mGarbageCollections.empty() || !p.mGarbageClasses.empty())
    {
        while (!p.mGarbageCollections.empty())
        {
            // The entry is popped before the deletion, since Delete can append to this same queue.
            Collection *c = p.mGarbageCollections.front();
            p.mGarbageCollections.pop_front();
            // An object that was referenced again while it waited is dropped from the queue and
            // lives on; its next final release queues it anew.
            if (!c->IsReferenced())
                c->Delete();
        }
        while (!p.mGarbageClasses.empty())
        {
            Class *c = p.mGarbageClasses.front();
            p.mGarbageClasses.pop_front();
            if (!c->IsReferenced())
                c->Delete();
        }
    }
    // This must stay the last step: Destroy frees the object this method runs on, so no member may
    // be touched afterwards.
    if (gDatabaseSelfDestruct && sThis == this)
    {
        gDatabaseSelfDestruct = false;
        DatabasePrivate::Destroy();
    }
}

// The base receives a reference to an object whose own members are not constructed yet, so its
// constructor may bind the reference but not use those members.
DatabasePrivate::DatabasePrivate() : Database(*this) {}

DatabasePrivate::~DatabasePrivate()
{
    // Runs before the members are destroyed, so code reached from their destruction that tests
    // sThis, such as Class::Release, no longer queues anything here.
    if (sThis == this)
        sThis = nullptr;
}

DatabasePrivate *DatabasePrivate::Create(const DatabaseLoadData &data, unsigned int bytes, Vault *vault)
{
    // Computed in 64 bits because the count comes from the record: 0x40000000 types times 4 would
    // wrap to 0 in 32 bits and pass the size check.
    uint64_t need = sizeof(DatabaseLoadData) + 4ull * data.mNumTypes;
    if (bytes < need || (data.mNumTypes != 0 && data.mTypenames.Get() == nullptr))
    {
        bReleasePrintf("Attrib: database record of %u bytes does not hold its %u types\n", bytes, data.mNumTypes);
        return nullptr;
    }
    // A type whose values a handler uses in place must have the size the handler works on.
    const uint32_t *typeSizes = reinterpret_cast<const uint32_t *>(&data + 1);
    const char *typeName = data.mTypenames;
    // The names are zero-terminated strings laid end to end, in the same order as the sizes. This
    // checking pass runs before anything is allocated, so a rejected record leaves nothing to
    // undo.
    for (uint32_t k = 0; k < data.mNumTypes; ++k, typeName += strlen(typeName) + 1)
    {
        const unsigned int handled = HandledValueSize(TypeDesc::NameToType(typeName));
        // A result of 0 puts no demand on the size, so such a type keeps the one from the record.
        if (handled != 0 && typeSizes[k] != handled)
        {
            bReleasePrintf("Attrib: database record: type %u \"%s\" (size at byte %u) is %u bytes, not %u\n", k,
                           typeName, static_cast<unsigned int>(sizeof(DatabaseLoadData) + 4 * k), typeSizes[k],
                           handled);
            return nullptr;
        }
    }
    void *memory = AttribAlloc::Allocate(sizeof(DatabasePrivate), nullptr);
    DatabasePrivate *db = new (memory) DatabasePrivate();
    db->mClasses.Reserve(data.mNumClasses);
    db->mNumCompiledTypes = data.mNumTypes + 1;
    db->mCompiledTypes.reserve(data.mNumTypes + 1);
    // The empty type must go in first, because index 0 is the fallback of both descriptor lookups.
    // The list stores addresses of the table's elements, so these must not move as the table
    // grows.
    db->mCompiledTypes.push_back(&*db->mTypes.insert(TypeDesc{}).first);

    const uint32_t *sizes = reinterpret_cast<const uint32_t *>(&data + 1);
    const char *name = data.mTypenames;
    for (uint32_t k = 0; k < data.mNumTypes; ++k)
    {
        TypeDesc desc;
        desc.mType = TypeDesc::NameToType(name);
        desc.mName = name;
        desc.mSize = sizes[k];
        // Record types count from 1, after the empty type. For the names A, B, A the list becomes
        // empty, A, B, A, and index 3 leads to the first A, whose mIndex is 1.
        desc.mIndex = k + 1;
        desc.mHandler = TypeDesc::Lookup(desc.mType);
        // A name met twice keeps its first descriptor; its index still resolves to it.
        db->mCompiledTypes.push_back(&*db->mTypes.insert(desc).first);
        name += strlen(name) + 1;
    }
    // From here on classes can be created; ClassPrivate::Create refuses without a current
    // database.
    sThis = db;
    db->mSource = vault;
    if (vault)
        vault->AddRef();
    return db;
}

void DatabasePrivate::Destroy()
{
    DatabasePrivate *db = static_cast<DatabasePrivate *>(sThis);
    if (db == nullptr)
        return;
    // The object was built by placement new in allocator memory, so it is destroyed explicitly and
    // freed with the size it was allocated with.
    db->~DatabasePrivate();
    AttribAlloc::Free(db, sizeof(DatabasePrivate), nullptr);
    sThis = nullptr;
}

// Class ----------------------------------------------------------------------------------------

void Class::Release()
{
    // A surplus release is ignored; otherwise the unsigned count would wrap to a huge value and
    // the class would never be collected.
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0 && Database::sThis)
        Database::sThis->Delete(this);
}

unsigned int Class::GetNumDefinitions() const
{
    return mPrivates->mNumDefinitions;
}

const Definition *Class::GetDefinition(uint32_t attributeKey) const
{
    // The binary search relies on the strictly ascending keys that DefinitionsUsable enforces
    // before a class is created.
    const Definition *defs = mPrivates->mDefinitions;
    const Definition *end = defs + mPrivates->mNumDefinitions;
    const Definition *it =
        std::lower_bound(defs, end, attributeKey, [](const Definition &d, uint32_t key) { return d.mKey < key; });
    return (it != end && it->mKey == attributeKey) ? it : nullptr;
}

uint32_t Class::GetFirstDefinition() const
{
    return mPrivates->mNumDefinitions ? mPrivates->mDefinitions.Get()[0].mKey : 0;
}

uint32_t Class::GetNextDefinition(uint32_t attributeKey) const
{
    // Meant for walking on from a key that is in the list: with keys 10, 20 and 30, 10 gives 20
    // and 30 gives 0, which ends the walk.
    const Definition *defs = mPrivates->mDefinitions;
    const Definition *end = defs + mPrivates->mNumDefinitions;
    const Definition *it =
        std::lower_bound(defs, end, attributeKey, [](const Definition &d, uint32_t key) { return d.mKey < key; });
    if (it == end || it + 1 == end)
        return 0;
    return it[1].mKey;
}

Collection *Class::GetCollection(uint32_t collectionKey) const
{
    if (collectionKey == 0)
        return nullptr;
    return mPrivates->mCollections.Find(collectionKey);
}

Collection *Class::GetCollectionWithDefault(uint32_t collectionKey) const
{
    Collection *c = GetCollection(collectionKey);
    // Still null when the class has no default collection either.
    return c ? c : GetCollection(kDefaultCollectionKey);
}

unsigned int Class::GetNumCollections() const
{
    return mPrivates->mCollections.Size();
}

uint32_t Class::GetFirstCollection() const
{
    // -1 stands for the place before slot 0, just as GetNextCollection passes the slot of the
    // current key. The walk follows table order, not key order.
    int index = -1;
    return ScanForValidKey(mPrivates->mCollections, index);
}

uint32_t Class::GetNextCollection(uint32_t collectionKey) const
{
    const ClassPrivate::CollectionHashMap &table = mPrivates->mCollections;
    unsigned int i = table.FindIndex(collectionKey);
    // A key the table does not hold, such as that of a collection removed during the walk, ends
    // the walk.
    if (collectionKey == 0 || i >= table.Capacity())
        return 0;
    int index = static_cast<int>(i);
    return ScanForValidKey(table, index);
}

bool Class::AddCollection(Collection *collection)
{
    return mPrivates->mCollections.Add(collection->GetKey(), collection);
}

void Class::RemoveCollection(Collection *collection)
{
    // Only the collection itself: a collection that lost its key to another stays out.
    ClassPrivate::CollectionHashMap &table = mPrivates->mCollections;
    if (table.Find(collection->GetKey()) == collection)
        table.Remove(collection->GetKey());
}

void Class::SetTableBuffer(void *buffer, unsigned int bytes)
{
    mPrivates->mCollections.SetTableBuffer(buffer, bytes);
}

unsigned int Class::GetTableNodeSize()
{
    return ClassPrivate::CollectionHashMap::GetTableNodeSize();
}

unsigned int Class::GetLayoutSize() const
{
    return mPrivates->mLayoutSize;
}

const HashMap &Class::GetLayoutTable() const
{
    return mPrivates->mLayoutTable;
}

namespace
{
const TypeDesc &TypeOf(const Definition &def)
{
    return Database::sThis ? Database::sThis->GetTypeDesc(def.mType) : kEmptyType;
}

// Bytes a laid-out definition takes at its offset.
unsigned int LaidOutBytes(const Definition &def)
{
    if (!def.IsArray())
        return def.mSize;
    unsigned int element = TypeOf(def).mSize;
    // The elements follow the array header directly. Those of a size 0 type are held as 4-byte
    // pointers, so a maximum of 10 takes 40 bytes after the header, and 80 bytes for an 8-byte
    // type.
    return sizeof(Array) + def.mMaxCount * (element ? element : 4u);
}

bool FitsLayout(const Definition &def, unsigned int layoutSize)
{
    // A value may end exactly at the end of the block: 4 bytes at offset 12 fit a 16-byte layout,
    // 8 bytes do not. The sum is widened so that it cannot wrap.
    return static_cast<uint64_t>(def.mOffset) + LaidOutBytes(def) <= layoutSize;
}
} // namespace

void *Class::AllocLayout() const
{
    const ClassPrivate &p = *mPrivates;
    if (p.mLayoutSize == 0)
        return nullptr;
    unsigned char *block = static_cast<unsigned char *>(AttribAlloc::Allocate(p.mLayoutSize, nullptr));
    // Not every allocator zero-fills (the preloading and block allocators do not).
    memset(block, 0, p.mLayoutSize);
    for (unsigned int i = 0; i < p.mNumDefinitions; ++i)
    {
        const Definition &def = p.mDefinitions.Get()[i];
        // An array that does not fit gets no header, since writing one could run past the block;
        // AddLayoutNodes leaves it out of the layout table too.
        if (!def.IsArray() || !def.InLayout() || !FitsLayout(def, p.mLayoutSize))
            continue;
        const TypeDesc &type = TypeOf(def);
        // Zeroed bytes do for single values, but an array needs a header with its element size,
        // maximum count and type index before it can be used.
        new (block + def.mOffset) Array(type.mSize, 0, def.mMaxCount, type.mIndex, false);
    }
    return block;
}

void *Class::CloneLayout(const void *source) const
{
    unsigned int size = mPrivates->mLayoutSize;
    if (size == 0)
        return nullptr;
    if (source == nullptr)
        return AllocLayout();
    // A plain byte copy without any type handler, so whatever a value refers to is now named by
    // both blocks and the caller has to account for that. The source must span the full layout
    // size.
    void *block = AttribAlloc::Allocate(size, nullptr);
    memcpy(block, source, size);
    return block;
}

void Class::CopyLayout(const void *source, void *destination) const
{
    if (source && destination && source != destination)
        memcpy(destination, source, mPrivates->mLayoutSize);
}

void Class::FreeLayout(void *block) const
{
    // The size must equal the one passed on allocation, which holds because a class's layout size
    // is fixed at construction.
    AttribAlloc::Free(block, mPrivates->mLayoutSize, nullptr);
}

void Class::Delete()
{
    // Deleting through the derived type runs ~ClassPrivate and hands the memory back through its
    // own operator delete. The class no longer exists when this returns.
    ClassPrivate *p = mPrivates;
    delete p;
}

// ClassPrivate ---------------------------------------------------------------------------------

void *ClassPrivate::operator new(size_t bytes)
{
    return AttribAlloc::Allocate(static_cast<unsigned int>(bytes), nullptr);
}

void ClassPrivate::operator delete(void *pointer, size_t bytes)
{
    AttribAlloc::Free(pointer, static_cast<unsigned int>(bytes), nullptr);
}

namespace
{
// Why a class record's definition list is unusable, or null. The list is searched by key and
// walked key by key, so it must be sorted with distinct keys; a value's size is the one of its
// type, which allocation and release both use; laid-out values are used in place.
const char *DefinitionFault(const Definition &def, const Definition *previous, unsigned int layoutSize)
{
    // Equal keys fail as well as descending ones, as a search could reach only one of the two.
    if (previous && def.mKey <= previous->mKey)
        return "is not sorted after the one before it by key";
    const unsigned int typeSize = TypeOf(def).mSize;
    // Values of a type of size 0 are held by pointer: a definition may give the pointer's size.
    if (def.mSize != typeSize && !(typeSize == 0 && def.mSize == 4))
        return "has a size that differs from its type's";
    // Whatever of it lies in the block is read in place (a value or an array's header), even when
    // the whole does not fit and it gets no node.
    const unsigned int head = def.IsArray() ? static_cast<unsigned int>(sizeof(Array)) : def.mSize;
    // A value outside the block needs no alignment. In a 32-byte layout, an 8-byte value at offset
    // 28 would end at 36, so it passes here and AddLayoutNodes later skips it.
    if (!def.InLayout() || uint64_t(def.mOffset) + head > layoutSize)
        return nullptr;
    const unsigned int alignment = def.IsArray() ? ArrayAlignment(typeSize) : ValueAlignment(def.mSize);
    // With an alignment of 4, for example, offset 8 passes and offset 6 is rejected.
    if (def.mOffset % alignment != 0)
        return "lies at a layout offset not aligned for its value";
    return nullptr;
}

bool DefinitionsUsable(const ClassLoadData &data)
{
    const Definition *defs = data.mDefinitions.Get();
    // ClassPrivate keeps the count in 16 bits, where 65536 would turn into 0. A null list is
    // accepted only with a count of 0.
    if (data.mNumDefinitions > 0xFFFFu || (data.mNumDefinitions != 0 && defs == nullptr) ||
        (reinterpret_cast<uintptr_t>(defs) % alignof(Definition)) != 0)
    {
        bReleasePrintf("Attrib: class 0x%08x has an unusable definition list (%u)\n", data.mClass,
                       data.mNumDefinitions);
        return false;
    }
    // Narrowed just as the constructor does it, so offsets are checked against the size the class
    // will really have.
    const unsigned int layoutSize = static_cast<uint16_t>(data.mLayoutSize);
    for (unsigned int i = 0; i < data.mNumDefinitions; ++i)
    {
        if (const char *fault = DefinitionFault(defs[i], i ? &defs[i - 1] : nullptr, layoutSize))
        {
            bReleasePrintf("Attrib: class 0x%08x: definition %u (key 0x%08x, byte %u of the list) %s\n", data.mClass, i,
                           defs[i].mKey, i * static_cast<unsigned int>(sizeof(Definition)), fault);
            return false;
        }
    }
    return true;
}
} // namespace

ClassPrivate *ClassPrivate::Create(const ClassLoadData &data, Vault *vault)
{
    Database *db = Database::sThis;
    // The constructor ignores the result of AddClass, so a taken key has to be refused here. Key 0
    // is refused because lookups treat it as no class.
    if (db == nullptr || data.mClass == 0 || db->GetClass(data.mClass) != nullptr)
        return nullptr;
    if (!DefinitionsUsable(data))
        return nullptr;
    return new ClassPrivate(data, vault);
}

// Call only through Create, which has checked the record and made sure a database exists. The
// definitions are used where they lie and not copied, so their memory must outlive the class. The
// layout table has to be initialised before AddLayoutNodes fills it.
ClassPrivate::ClassPrivate(const ClassLoadData &data, Vault *vault)
    : Class(data.mClass, *this), mLayoutSize(static_cast<uint16_t>(data.mLayoutSize)),
      mNumDefinitions(static_cast<uint16_t>(data.mNumDefinitions)), mDefinitions(data.mDefinitions.Get()),
      mSource(vault), mNamePtr(nullptr)
{
    Database::sThis->AddClass(this);
    mLayoutTable.Init(data.mLayoutCount, data.mLayoutKeyShift);
    mCollections.Reserve(data.mCollectionReserve);
    if (vault)
        vault->AddRef();
    AddLayoutNodes();
}

void ClassPrivate::AddLayoutNodes()
{
    for (unsigned int i = 0; i < mNumDefinitions; ++i)
    {
        const Definition &def = mDefinitions.Get()[i];
        // Definitions marked not searchable still occupy their place in the block but get no node,
        // so a search of the layout table does not find them.
        if (!def.InLayout() || def.IsNotSearchable())
            continue;
        // A node past the layout block would read and write outside every collection's block.
        if (!FitsLayout(def, mLayoutSize))
        {
            bReleasePrintf("Attrib: class 0x%08x: attribute 0x%08x lies outside its %u-byte layout\n", mKey, def.mKey,
                           static_cast<unsigned int>(mLayoutSize));
            continue;
        }
        Node node{};
        node.mKey = def.mKey;
        // The node holds an offset, not the value: one node with 16 serves all collections of the
        // class, each reading at byte 16 of its own layout block.
        node.SetValue(def.mOffset);
        node.mTypeIndex = static_cast<uint16_t>(TypeOf(def).mIndex);
        node.mFlags = static_cast<uint8_t>(Node::kLaidOut | (def.IsArray() ? Node::kArray : 0));
        mLayoutTable.Add(node);
    }
}

ClassPrivate::~ClassPrivate()
{
    Vault *source = mSource;
    // Cleared before the release, so code reached from that call no longer finds the vault through
    // this class.
    mSource = nullptr;
    if (source)
        source->Release();
    // The collection table deletes what it still holds, then frees its slots; the layout table
    // frees its slots with its own destructor.
    mCollections.Clear();
    // The class stays registered until its collections are gone, so a lookup by class key made
    // while they are being deleted still finds it.
    if (Database::sThis)
        Database::sThis->RemoveClass(this);
}

// Free functions -------------------------------------------------------------------------------

Collection *FindCollection(uint32_t classKey, uint32_t collectionKey)
{
    // A missing database, class or collection all give the same null, so this can be called before
    // anything is loaded.
    Class *cls = Database::sThis ? Database::sThis->GetClass(classKey) : nullptr;
    return cls ? cls->GetCollection(collectionKey) : nullptr;
}

Collection *FindCollectionWithDefault(uint32_t classKey, uint32_t collectionKey)
{
    Class *cls = Database::sThis ? Database::sThis->GetClass(classKey) : nullptr;
    return cls ? cls->GetCollectionWithDefault(collectionKey) : nullptr;
}

uint32_t GetCollectionKey(const Collection *collection)
{
    // Yields 0 for null, the same value the key lookups take as no collection.
    return collection ? collection->GetKey() : 0;
}

const Collection *GetCollectionParent(const Collection *collection)
{
    return collection ? collection->GetParent() : nullptr;
}
} // namespace Attrib
