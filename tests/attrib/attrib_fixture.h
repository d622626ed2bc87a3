#pragma once
// A small attribute database built in memory, as vault records would create it: a handful of
// types, one class "car" with laid-out and node attributes, and helpers for collection records.
// Everything the structures point to lives on the heap (below 4 GB, like all game memory).
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/vault.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace AttribTest
{
// Counts the handler calls of one type.
struct CountingHandler : Attrib::ITypeHandler
{
    void *Retain(void *data) override
    {
        ++retains;
        return data;
    }
    void *Clone(void *data) override { return data; }
    void Clean(void *data) override { cleaned.push_back(data); }
    void Release(void *data) override { released.push_back(data); }
    int retains = 0;
    std::vector<void *> cleaned;
    std::vector<void *> released;
};

// Type indices of the fixture database, in record order (index 0 is the empty type).
enum TypeIndex : unsigned int
{
    kInt = 1,   // "int", 4 bytes
    kFloat,     // "float", 4 bytes
    kShort,     // "short", 2 bytes
    kVec3,      // "vec3", 12 bytes
    kVec4,      // "vec4", 16 bytes
    kRef,       // "ref", held by pointer (size 0)
    kTypeCount, // one past the last
};

inline const char kTypeNames[] = "int\0float\0short\0vec3\0vec4\0ref\0";
inline const uint32_t kTypeSizes[] = {4, 4, 2, 12, 16, 0};

inline uint32_t TypeId(unsigned int index)
{
    const char *name = kTypeNames;
    for (unsigned int i = 1; i < index; ++i)
        name += strlen(name) + 1;
    return Attrib::StringToTypeID(name);
}

// Attribute keys of class "car" (raw keys: definitions need no names).
enum CarKey : uint32_t
{
    kMass = 0x100,   // float, laid out at 0
    kGears = 0x200,  // int array, laid out at 4, room for 4
    kHidden = 0x300, // int, laid out at 28, not searchable
    kSmall = 0x400,  // short
    kName = 0x500,   // vec3
    kTags = 0x600,   // int array
    kBlocks = 0x700, // vec4 array
    kRefs = 0x800,   // ref array (pointer elements)
    kTint = 0x900,   // vec4, with the counting handler
};
constexpr unsigned int kCarLayoutSize = 32;

class Fixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        vault = new Attrib::Vault();
        dbRecord.resize(4 + kTypeCount - 1);
        auto *data = reinterpret_cast<Attrib::DatabaseLoadData *>(dbRecord.data());
        data->mNumClasses = 4;
        data->mDefaultDataSize = 2048;
        data->mNumTypes = kTypeCount - 1;
        data->mTypenames = kTypeNames;
        memcpy(&dbRecord[4], kTypeSizes, sizeof(kTypeSizes));
        db = Attrib::DatabasePrivate::Create(*data, unsigned(dbRecord.size() * 4), vault);
        ASSERT_NE(db, nullptr);
        const_cast<Attrib::TypeDesc &>(db->GetIndexedTypeDesc(kVec4)).mHandler = &vec4Handler;
        const_cast<Attrib::TypeDesc &>(db->GetIndexedTypeDesc(kRef)).mHandler = &refHandler;
    }

    void TearDown() override
    {
        for (const Attrib::Collection *c : collections)
            c->Release();
        collections.clear();
        for (Attrib::Class *c : classes)
            c->Release();
        classes.clear();
        db->CollectGarbage();
        Attrib::DatabasePrivate::Destroy();
        EXPECT_EQ(Attrib::Database::sThis, nullptr);
        for (Attrib::ClassLoadData *r : classRecords)
            delete r;
        vault->Release();
    }

    static Attrib::Definition Def(uint32_t key, unsigned int type, uint16_t offset, uint16_t size, uint16_t maxCount,
                                  uint8_t flags)
    {
        return Attrib::Definition{key, TypeId(type), offset, size, maxCount, flags, 4};
    }

    Attrib::Class *MakeClass(uint32_t key, const std::vector<Attrib::Definition> &defs, unsigned int layoutSize,
                             unsigned int layoutCount, unsigned int collectionReserve = 4)
    {
        definitions.emplace_back(defs);
        auto *record = new Attrib::ClassLoadData{};
        record->mClass = key;
        record->mCollectionReserve = collectionReserve;
        record->mNumDefinitions = unsigned(defs.size());
        record->mDefinitions = definitions.back().data();
        record->mLayoutSize = layoutSize;
        record->mLayoutKeyShift = 0;
        record->mLayoutCount = layoutCount;
        classRecords.push_back(record);
        Attrib::Class *cls = Attrib::ClassPrivate::Create(*record, vault);
        if (cls)
            classes.push_back(cls);
        return cls;
    }

    Attrib::Class *MakeCar()
    {
        using D = Attrib::Definition;
        return MakeClass(Attrib::StringToKey("car"),
                         {
                             Def(kMass, kFloat, 0, 4, 1, D::kInLayout),
                             Def(kGears, kInt, 4, 4, 4, D::kInLayout | D::kArray),
                             Def(kHidden, kInt, 28, 4, 1, D::kInLayout | D::kIsNotSearchable),
                             Def(kSmall, kShort, 0, 2, 1, 0),
                             Def(kName, kVec3, 0, 12, 1, 0),
                             Def(kTags, kInt, 0, 4, 0, D::kArray),
                             Def(kBlocks, kVec4, 0, 16, 0, D::kArray),
                             Def(kRefs, kRef, 0, 4, 0, D::kArray),
                             Def(kTint, kVec4, 0, 16, 1, 0),
                         },
                         kCarLayoutSize, 4);
    }

    // A run-time collection the fixture releases at the end.
    Attrib::Collection *Dynamic(Attrib::Class *cls, const Attrib::Collection *parent, uint32_t key,
                                unsigned int reserve)
    {
        auto *c = new Attrib::Collection(cls, parent, key, reserve);
        collections.push_back(c);
        return c;
    }

    Attrib::DatabasePrivate *db = nullptr;
    Attrib::Vault *vault = nullptr;
    CountingHandler vec4Handler;
    CountingHandler refHandler;
    std::vector<uint32_t> dbRecord;
    std::vector<std::vector<Attrib::Definition>> definitions;
    std::vector<Attrib::ClassLoadData *> classRecords;
    std::vector<Attrib::Class *> classes;
    std::vector<const Attrib::Collection *> collections;
};

// Builds a collection export record: header, type ids, entries.
struct CollectionRecord
{
    struct Entry
    {
        uint32_t key;
        uint32_t data;
        uint16_t typeSlot;
        uint8_t nodeFlags;
    };

    CollectionRecord(uint32_t key, uint32_t classKey, uint32_t parent, uint32_t reserve, void *layout,
                     const std::vector<uint32_t> &typeIds, const std::vector<Entry> &entries)
    {
        words.resize(8 + typeIds.size() + 3 * entries.size());
        auto *data = Get();
        data->mKey = key;
        data->mClass = classKey;
        data->mParent = parent;
        data->mTableReserve = reserve;
        data->mTableKeyShift = 0;
        data->mNumEntries = uint32_t(entries.size());
        data->mNumTypes = uint32_t(typeIds.size());
        data->mLayout = layout;
        if (!typeIds.empty())
            memcpy(&words[8], typeIds.data(), typeIds.size() * 4);
        auto *e = reinterpret_cast<Attrib::CollectionLoadData::AttribEntry *>(&words[8 + typeIds.size()]);
        for (size_t i = 0; i < entries.size(); ++i)
            e[i] = {entries[i].key, entries[i].data, entries[i].typeSlot, entries[i].nodeFlags, 0};
    }
    Attrib::CollectionLoadData *Get() { return reinterpret_cast<Attrib::CollectionLoadData *>(words.data()); }
    unsigned int Bytes() const { return unsigned(words.size() * 4); }

    std::vector<uint32_t> words;
};
} // namespace AttribTest
