#include "attrib/export_policy.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_class_schema.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"

#include <cstddef>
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

// The value types whose bytes hold text pointers, and where in one value. The pointers are the
// file's: a reader follows them as they stand, so each must be null or name a terminated text
// inside the vault's data. A type of another size in the database is read by no one.
struct TextFields
{
    uint32_t mType;
    uint32_t mSize;
    uint32_t mCount;
    uint32_t mOffsets[4];
};
constexpr uint32_t kStringKeyText = 12; // mString, after the two hashes
constexpr TextFields kTextFields[] = {
    {Gen::Hash32("Attrib::StringKey"), sizeof(StringKey), 1, {kStringKeyText}},
    {Gen::Hash32("JV::Reflection::Text"), 4, 1, {0}},
    // Records that start with a StringKey (the scalar's name, the cop's vehicle).
    {Gen::Hash32("ControllerDataRecord"), 32, 1, {kStringKeyText}},
    {Gen::Hash32("CopCountRecord"), sizeof(CopCountRecord), 1, {kStringKeyText}},
    // The song's name, artist, album and default playlist.
    {Gen::Hash32("SongRecord"), 20, 4, {0, 4, 8, 12}},
};
static_assert(offsetof(CopCountRecord, CopType) == 0, "a cop count record starts with its vehicle's name");

const TextFields *TextFieldsOf(uint32_t typeId, unsigned int typeSize)
{
    for (const TextFields &fields : kTextFields)
    {
        if (fields.mType == typeId)
            return fields.mSize == typeSize ? &fields : nullptr;
    }
    return nullptr;
}

bool TextFits(const Vault &vault, uint32_t word)
{
    if (word == 0)
        return true;
    const void *text = reinterpret_cast<const void *>(static_cast<uintptr_t>(word));
    const size_t room = vault.DataRoomAt(text);
    return room != 0 && memchr(text, 0, room) != nullptr;
}

bool ValueTextsFit(const Vault &vault, const TextFields &fields, const unsigned char *value)
{
    for (uint32_t k = 0; k < fields.mCount; ++k)
    {
        uint32_t word;
        memcpy(&word, value + fields.mOffsets[k], sizeof(word));
        if (!TextFits(vault, word))
            return false;
    }
    return true;
}

// The texts of the value at place, or of each element of the array whose header is there (at most
// maxCount of them: a laid-out array's count may exceed its room, which Collection::Create refuses).
bool TextsFit(const Vault &vault, const TextFields &fields, bool isArray, const unsigned char *place,
              unsigned int maxCount)
{
    if (!isArray)
        return ValueTextsFit(vault, fields, place);
    const Array &array = *reinterpret_cast<const Array *>(place);
    if (array.GetElementSize() != fields.mSize)
        return true; // refused by Collection::Create as an array of the wrong element size
    const unsigned int count = array.GetCount() < maxCount ? array.GetCount() : maxCount;
    for (unsigned int i = 0; i < count; ++i)
    {
        if (!ValueTextsFit(vault, fields, static_cast<const unsigned char *>(array.GetData(i))))
            return false;
    }
    return true;
}

// The texts of the class's laid-out values in a vault layout block; key receives the first whose
// texts do not fit.
bool LayoutTextsFit(const Vault &vault, const Class &cls, const unsigned char *layout, uint32_t &key)
{
    const unsigned int layoutSize = cls.GetLayoutSize();
    for (key = cls.GetFirstDefinition(); key != 0; key = cls.GetNextDefinition(key))
    {
        const Definition *def = cls.GetDefinition(key);
        if (def == nullptr || !def->InLayout())
            continue;
        const TextFields *fields = TextFieldsOf(def->mType, Database::sThis->GetTypeDesc(def->mType).mSize);
        const unsigned int head = def->IsArray() ? sizeof(Array) : def->mSize;
        if (fields == nullptr || uint64_t(def->mOffset) + head > layoutSize ||
            (!def->IsArray() && def->mSize != fields->mSize))
            continue;
        const unsigned int room = (layoutSize - def->mOffset - sizeof(Array)) / fields->mSize;
        if (!TextsFit(vault, *fields, def->IsArray(), layout + def->mOffset, def->IsArray() ? room : 1))
            return false;
    }
    return true;
}

// The layout block, the values held by pointer and every text they point to lie inside the
// vault's data (Collection::Create checks the rest of what lies there). A record that does not is
// refused with its name.
bool CollectionFits(Vault &vault, const CollectionLoadData &data, const Class &cls, const char *name)
{
    const unsigned char *layout = static_cast<const unsigned char *>(data.mLayout.Get());
    const unsigned int layoutSize = cls.GetLayoutSize();
    if (layout && !vault.ContainsData(layout, layoutSize))
    {
        vault.RefuseRecord("collection \"%s\" (0x%08x): layout block of %u bytes lies outside its vault's data", name,
                           data.mKey, layoutSize);
        return false;
    }
    const uint32_t *types = data.GetTypes();
    const CollectionLoadData::AttribEntry *entries = data.GetEntries();
    for (uint32_t i = 0; i < data.mNumEntries; ++i)
    {
        const CollectionLoadData::AttribEntry &e = entries[i];
        if ((e.mNodeFlags & Node::kLaidOut) != 0 || e.mType >= data.mNumTypes)
            continue;
        const unsigned int typeSize = Database::sThis->GetTypeDesc(types[e.mType]).mSize;
        const TextFields *fields = TextFieldsOf(types[e.mType], typeSize);
        if ((e.mNodeFlags & Node::kByValue) != 0)
        {
            // A 4-byte text pointer by value is the entry's own word.
            if (fields && fields->mSize == 4 && !TextFits(vault, e.mData))
            {
                vault.RefuseRecord("collection \"%s\" (0x%08x): text of attribute 0x%08x lies outside its vault's data",
                                   name, data.mKey, e.mKey);
                return false;
            }
            continue;
        }
        if (e.mData == 0)
            continue;
        const void *place = reinterpret_cast<const void *>(static_cast<uintptr_t>(e.mData));
        const bool isArray = (e.mNodeFlags & Node::kArray) != 0;
        // An array's header is read here: it must be aligned before anything reads it.
        if (e.mData % (isArray ? ArrayAlignment(typeSize) : ValueAlignment(typeSize)) != 0)
        {
            vault.RefuseRecord("collection \"%s\" (0x%08x): value of attribute 0x%08x is not aligned for it", name,
                               data.mKey, e.mKey);
            return false;
        }
        const bool fits = isArray ? ArrayFits(vault, place) : vault.ContainsData(place, typeSize);
        if (!fits)
        {
            vault.RefuseRecord("collection \"%s\" (0x%08x): value of attribute 0x%08x lies outside its vault's data",
                               name, data.mKey, e.mKey);
            return false;
        }
        if (fields && !TextsFit(vault, *fields, isArray, static_cast<const unsigned char *>(place), 0xFFFFu))
        {
            vault.RefuseRecord("collection \"%s\" (0x%08x): text of attribute 0x%08x lies outside its vault's data",
                               name, data.mKey, e.mKey);
            return false;
        }
    }
    uint32_t key = 0;
    if (layout && !LayoutTextsFit(vault, cls, layout, key))
    {
        vault.RefuseRecord(
            "collection \"%s\" (0x%08x): text of laid-out attribute 0x%08x lies outside its vault's data", name,
            data.mKey, key);
        return false;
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
        vault->RefuseRecord("database export 0x%08x: record or type names outside the vault's data", id);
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
        vault->RefuseRecord("class export 0x%08x: record or definitions outside the vault's data", id);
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
    name = name != nullptr ? name : "";
    if (Database::sThis == nullptr || bytes < sizeof(CollectionLoadData) || !record->Fits(bytes))
    {
        if (Database::sThis)
            vault->RefuseRecord("collection \"%s\" (export 0x%08x): record of %u bytes is cut short", name, id, bytes);
        return;
    }
    Class *cls = Database::sThis->GetClass(record->mClass);
    if (cls == nullptr || record->mKey == 0 || cls->GetCollection(record->mKey) != nullptr)
        return;
    if (!CollectionFits(*vault, *record, *cls, name))
        return;
    Collection *collection = Collection::Create(*record, bytes, vault);
    if (collection == nullptr)
    {
        // Create has printed which entry or layout value it could not use in place.
        vault->RefuseRecord("collection \"%s\" (0x%08x): an entry or laid-out value cannot be used in place", name,
                            record->mKey);
        return;
    }
    // The name lies in the ".vlt" image: valid only while it is resident; nothing reads it.
    collection->SetName(name);
    vault->Export(id, collection, sizeof(Collection));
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
