#pragma once
// An attribute database built at run time through the core's API, with the value types of the
// generated classes (so the reference handlers are found by type id) and classes whose
// definitions are keyed by attribute names, as the generated accessors look them up. Collections
// are run-time collections; their values are written straight into their storage.
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "attrib/vault.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace AttribInstanceTest
{
inline const char kTypeNames[] = "int\0float\0Attrib::StringKey\0Attrib::RefSpec\0UMath::Vector4\0"
                                 "TrafficPatternRecord\0const char*\0unsigned char\0UMath::Matrix4\0";
inline const uint32_t kTypeSizes[] = {4, 4, 16, 12, 16, 24, 4, 1, 64};
constexpr unsigned int kNumTypes = 9;

// One attribute of a class under construction.
struct DefSpec
{
    const char *name;
    const char *type;
    uint16_t offset; // laid out only
    uint16_t maxCount;
    uint8_t flags; // Attrib::Definition::Flags
};

class Fixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        vault = new Attrib::Vault();
        dbRecord.resize(4 + kNumTypes);
        auto *data = reinterpret_cast<Attrib::DatabaseLoadData *>(dbRecord.data());
        data->mNumClasses = 8;
        data->mDefaultDataSize = 2048;
        data->mNumTypes = kNumTypes;
        data->mTypenames = kTypeNames;
        memcpy(&dbRecord[4], kTypeSizes, sizeof(kTypeSizes));
        db = Attrib::DatabasePrivate::Create(*data, unsigned(dbRecord.size() * 4), vault);
        ASSERT_NE(db, nullptr);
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
        for (Attrib::ClassLoadData *r : classRecords)
            delete r;
        vault->Release();
    }

    static uint32_t Key(const char *name) { return Attrib::StringToKey(name); }

    Attrib::Class *MakeClass(const char *name, const std::vector<DefSpec> &specs, unsigned int layoutSize)
    {
        std::vector<Attrib::Definition> defs;
        for (const DefSpec &s : specs)
        {
            uint16_t size = 0;
            const char *t = kTypeNames;
            for (unsigned int i = 0; i < kNumTypes; ++i, t += strlen(t) + 1)
                if (strcmp(t, s.type) == 0)
                    size = uint16_t(kTypeSizes[i]);
            defs.push_back({Key(s.name), Attrib::StringToTypeID(s.type), s.offset, size, s.maxCount, s.flags, 4});
        }
        std::sort(defs.begin(), defs.end(), [](const auto &a, const auto &b) { return a.mKey < b.mKey; });
        definitions.emplace_back(defs);
        auto *record = new Attrib::ClassLoadData{};
        record->mClass = Key(name);
        record->mCollectionReserve = 8;
        record->mNumDefinitions = unsigned(defs.size());
        record->mDefinitions = definitions.back().data();
        record->mLayoutSize = layoutSize;
        record->mLayoutCount = unsigned(specs.size()) + 4;
        classRecords.push_back(record);
        Attrib::Class *cls = Attrib::ClassPrivate::Create(*record, vault);
        if (cls)
            classes.push_back(cls);
        return cls;
    }

    // A run-time collection the fixture releases at the end.
    Attrib::Collection *Make(Attrib::Class *cls, const Attrib::Collection *parent, const char *name)
    {
        auto *c = new Attrib::Collection(cls, parent, Key(name), 8);
        collections.push_back(c);
        return c;
    }

    // Adds a node attribute (count elements for arrays) and returns its storage.
    template <typename T>
    T *Add(Attrib::Collection *c, const char *name, unsigned int count = 1)
    {
        EXPECT_TRUE(c->AddAttribute(Key(name), count)) << name;
        return static_cast<T *>(c->GetData(Key(name), 0));
    }

    template <typename T>
    void Put(Attrib::Collection *c, const char *name, const T &value, unsigned int index = 0)
    {
        void *p = c->GetData(Key(name), index);
        ASSERT_NE(p, nullptr) << name;
        memcpy(p, &value, sizeof(T));
    }

    template <typename T>
    void PutLaid(Attrib::Collection *c, unsigned int offset, const T &value)
    {
        memcpy(static_cast<unsigned char *>(c->GetLayout()) + offset, &value, sizeof(T));
    }

    Attrib::DatabasePrivate *db = nullptr;
    Attrib::Vault *vault = nullptr;
    std::vector<uint32_t> dbRecord;
    std::vector<std::vector<Attrib::Definition>> definitions;
    std::vector<Attrib::ClassLoadData *> classRecords;
    std::vector<Attrib::Class *> classes;
    std::vector<const Attrib::Collection *> collections;
};
} // namespace AttribInstanceTest
