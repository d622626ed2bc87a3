#include "attrib/export_policy.h"

#include "attrib/attrib_alloc.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"

#include <cstring>
#include <new>

namespace Attrib
{
namespace
{
template <typename T>
T *NewPolicy()
{
    return new (AttribAlloc::Allocate(sizeof(T), nullptr)) T();
}

// The export's data, or null when the vault does not export that id or holds nothing for it.
template <typename T>
T *ExportOf(Vault *vault, unsigned int id)
{
    const int index = vault->FindExportID(id);
    return index < 0 ? nullptr : static_cast<T *>(vault->GetExportData(static_cast<unsigned int>(index)));
}

// The record's type names all lie, NUL-terminated, inside the vault's data.
bool TypeNamesFit(const Vault &vault, const DatabaseLoadData &data)
{
    const char *name = data.mTypenames;
    for (uint32_t k = 0; k < data.mNumTypes; ++k)
    {
        const size_t room = vault.DataRoomAt(name);
        if (room == 0 || memchr(name, 0, room) == nullptr)
            return false;
        name += strlen(name) + 1;
    }
    return true;
}

bool ArrayFits(const Vault &vault, const void *place)
{
    const size_t room = vault.DataRoomAt(place);
    if (room < sizeof(Array))
        return false;
    const Array *array = static_cast<const Array *>(place);
    const uint64_t element = array->GetElementSize() ? array->GetElementSize() : 4u;
    const uint64_t count = array->GetAlloc() > array->GetCount() ? array->GetAlloc() : array->GetCount();
    return sizeof(Array) + uint64_t(array->GetPad()) + count * element <= room;
}

// The layout block and the values held by pointer lie inside the vault's data (Collection::Create
// checks what lies there).
bool CollectionFits(const Vault &vault, const CollectionLoadData &data, const Class &cls)
{
    const unsigned char *layout = static_cast<const unsigned char *>(data.mLayout.Get());
    const unsigned int layoutSize = cls.GetLayoutSize();
    if (layout && !vault.ContainsData(layout, layoutSize))
    {
        bReleasePrintf("Attrib: collection 0x%08x: layout block of %u bytes lies outside its vault's data\n", data.mKey,
                       layoutSize);
        return false;
    }
    const uint32_t *types = data.GetTypes();
    const CollectionLoadData::AttribEntry *entries = data.GetEntries();
    for (uint32_t i = 0; i < data.mNumEntries; ++i)
    {
        const CollectionLoadData::AttribEntry &e = entries[i];
        if ((e.mNodeFlags & (Node::kByValue | Node::kLaidOut)) != 0 || e.mType >= data.mNumTypes || e.mData == 0)
            continue;
        const void *place = reinterpret_cast<const void *>(static_cast<uintptr_t>(e.mData));
        const bool isArray = (e.mNodeFlags & Node::kArray) != 0;
        const unsigned int typeSize = Database::sThis->GetTypeDesc(types[e.mType]).mSize;
        // An array's header is read here: it must be aligned before anything reads it.
        if (e.mData % (isArray ? ArrayAlignment(typeSize) : ValueAlignment(typeSize)) != 0)
        {
            bReleasePrintf("Attrib: collection 0x%08x: value of attribute 0x%08x is not aligned for it\n", data.mKey,
                           e.mKey);
            return false;
        }
        const bool fits = isArray ? ArrayFits(vault, place) : vault.ContainsData(place, typeSize);
        if (!fits)
        {
            bReleasePrintf("Attrib: collection 0x%08x: value of attribute 0x%08x lies outside its vault's data\n",
                           data.mKey, e.mKey);
            return false;
        }
    }
    return true;
}
} // namespace

ExportManager *Database::GetExportPolicies()
{
    static ExportManager *sManager = nullptr;
    if (sManager == nullptr)
    {
        sManager = new ExportManager(3);
        sManager->AddExportPolicy(StringToTypeID("Attrib::DatabaseLoadData"), NewPolicy<DatabaseExportPolicy>());
        sManager->AddExportPolicy(StringToTypeID("Attrib::ClassLoadData"), NewPolicy<ClassExportPolicy>());
        sManager->AddExportPolicy(StringToTypeID("Attrib::CollectionLoadData"), NewPolicy<CollectionExportPolicy>());
        sManager->Seal();
    }
    return sManager;
}

// Database -------------------------------------------------------------------------------------

void DatabaseExportPolicy::Initialize(Vault *vault, const unsigned int &, const unsigned int &id, const char *,
                                      void *data, unsigned int bytes)
{
    // A second database would orphan the first and everything registered in it.
    if (Database::sThis != nullptr)
    {
        bReleasePrintf("Attrib: a database already exists; export 0x%08x is ignored\n", id);
        return;
    }
    const DatabaseLoadData *record = static_cast<const DatabaseLoadData *>(data);
    if (bytes < sizeof(DatabaseLoadData) || (record->mNumTypes != 0 && !TypeNamesFit(*vault, *record)))
    {
        bReleasePrintf("Attrib: database export 0x%08x: record or type names outside the vault's data\n", id);
        return;
    }
    DatabasePrivate *db = DatabasePrivate::Create(*record, bytes, vault);
    if (db)
        vault->Export(id, db, sizeof(DatabasePrivate));
}

bool DatabaseExportPolicy::IsReferenced(Vault *vault, const unsigned int &, const unsigned int &id)
{
    DatabasePrivate *db = ExportOf<DatabasePrivate>(vault, id);
    return db && db->mClasses.Size() != 0;
}

void DatabaseExportPolicy::Clean(Vault *, const unsigned int &, const unsigned int &) {}

void DatabaseExportPolicy::Deinitialize(Vault *vault, const unsigned int &, const unsigned int &id)
{
    DatabasePrivate *db = ExportOf<DatabasePrivate>(vault, id);
    if (db == nullptr)
        return;
    db->CollectGarbage();
    vault->Export(id, nullptr, 0);
    Vault *source = db->mSource;
    db->mSource = nullptr;
    if (source)
        source->Release();
    gDatabaseSelfDestruct = true;
}

// Class ----------------------------------------------------------------------------------------

void ClassExportPolicy::Initialize(Vault *vault, const unsigned int &, const unsigned int &id, const char *, void *data,
                                   unsigned int bytes)
{
    const ClassLoadData *record = static_cast<const ClassLoadData *>(data);
    if (bytes < sizeof(ClassLoadData) ||
        (record->mNumDefinitions != 0 &&
         !vault->ContainsData(record->mDefinitions.Get(), uint64_t(record->mNumDefinitions) * sizeof(Definition))))
    {
        bReleasePrintf("Attrib: class export 0x%08x: record or definitions outside the vault's data\n", id);
        return;
    }
    if (Class *cls = ClassPrivate::Create(*record, vault))
        vault->Export(id, cls, sizeof(ClassPrivate));
}

bool ClassExportPolicy::IsReferenced(Vault *vault, const unsigned int &, const unsigned int &id)
{
    Class *cls = ExportOf<Class>(vault, id);
    return cls && cls->GetRefCount() > 1;
}

void ClassExportPolicy::Clean(Vault *, const unsigned int &, const unsigned int &) {}

void ClassExportPolicy::Deinitialize(Vault *vault, const unsigned int &, const unsigned int &id)
{
    Class *cls = ExportOf<Class>(vault, id);
    if (cls == nullptr)
        return;
    vault->Export(id, nullptr, 0);
    cls->Release();
}

// Collection -----------------------------------------------------------------------------------

void CollectionExportPolicy::Initialize(Vault *vault, const unsigned int &, const unsigned int &id, const char *name,
                                        void *data, unsigned int bytes)
{
    const CollectionLoadData *record = static_cast<const CollectionLoadData *>(data);
    if (Database::sThis == nullptr || bytes < sizeof(CollectionLoadData) || !record->Fits(bytes))
    {
        if (Database::sThis)
            bReleasePrintf("Attrib: collection export 0x%08x: record of %u bytes is cut short\n", id, bytes);
        return;
    }
    Class *cls = Database::sThis->GetClass(record->mClass);
    if (cls == nullptr || record->mKey == 0 || cls->GetCollection(record->mKey) != nullptr)
        return;
    if (!CollectionFits(*vault, *record, *cls))
        return;
    if (Collection *collection = Collection::Create(*record, bytes, vault))
    {
        // The name lies in the ".vlt" image: valid only while it is resident; nothing reads it.
        collection->SetName(name);
        vault->Export(id, collection, sizeof(Collection));
    }
}

bool CollectionExportPolicy::IsReferenced(Vault *vault, const unsigned int &, const unsigned int &id)
{
    Collection *collection = ExportOf<Collection>(vault, id);
    return collection && collection->GetRefs() > 1;
}

void CollectionExportPolicy::Clean(Vault *vault, const unsigned int &, const unsigned int &id)
{
    if (Collection *collection = ExportOf<Collection>(vault, id))
        collection->Clean();
}

void CollectionExportPolicy::Deinitialize(Vault *vault, const unsigned int &, const unsigned int &id)
{
    Collection *collection = ExportOf<Collection>(vault, id);
    if (collection == nullptr)
        return;
    vault->Export(id, nullptr, 0);
    collection->Release();
}
} // namespace Attrib
