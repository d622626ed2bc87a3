/*
 * Checks the attribute database from the type-handler search upward: type descriptors, classes
 * with their definitions and layout tables, collections, and the way released objects go. The
 * handler lookup is tested alone on search trees built here, while the AttribDatabase tests share
 * the fixture's db, vault, dbRecord and classes. Several of those start from MakeCar, whose
 * definitions and layout block supply the expected offsets and counts. Releasing a collection only
 * queues it, so the last test must run CollectGarbage before it looks for the effects.
 */
#include "attrib/database.h"

#include "attrib/attrib_fixture.h"
#include "attrib/collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace AttribTest;
using Attrib::Definition;

namespace
{
// Lookups are compared by handler address alone, so the methods do no work and merely satisfy the
// interface.
struct Dummy : Attrib::ITypeHandler
{
    void *Retain(void *d) override { return d; }
    void *Clone(void *d) override { return d; }
    void Clean(void *) override {}
    void Release(void *) override {}
};

// Lays sorted ids out as the implicit search tree the generator writes (entry i's children at
// 2i + 1 for smaller ids and 2i + 2 for larger ones): an in-order walk of the positions.
void LayOut(const std::vector<unsigned int> &sorted, size_t at, size_t &next, std::vector<unsigned int> &out)
{
    // The size of out bounds the recursion, so the caller must size it to match sorted before the
    // first call.
    if (at >= out.size())
        return;
    LayOut(sorted, 2 * at + 1, next, out);
    // Placed between the two calls, this hands out ids in rising order: {1, 3, 5} fills position
    // 1, then 0, then 2, giving the table {3, 1, 5}.
    out[at] = sorted[next++];
    LayOut(sorted, 2 * at + 2, next, out);
}
} // namespace

TEST(AttribTypeHandlerLookup, EveryIdOfTheTreeFindsItsHandler)
{
    static Dummy handlers[7];
    // Ids with the top bit set make the order matter: sorting is unsigned, so a signed comparison
    // in the lookup would turn the wrong way at 0xE0000000. Five ids leave the last level of the
    // tree partly filled, and the largest set needs all seven handlers.
    const std::vector<std::vector<unsigned int>> sets = {
        {0x2B936EB7u, 0x10u, 0xFFFFFFF0u, 0x80000000u, 0x7FFFFFFFu, 0x12345678u, 0x9ABCDEF0u},
        {5, 1, 3},
        {42},
        {0xF0000000u, 0xE0000000u, 0x1u, 0x2u, 0x3u},
    };
    for (const auto &ids : sets)
    {
        std::vector<unsigned int> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        std::vector<unsigned int> table(sorted.size());
        size_t next = 0;
        LayOut(sorted, 0, next, table);
        std::vector<Attrib::ITypeHandler *> h(table.size());
        // The handler array runs parallel to the table, not to the sorted ids: the handler in slot
        // i is the one whose number is the rank of table[i].
        for (size_t i = 0; i < table.size(); ++i)
            h[i] = &handlers[std::find(sorted.begin(), sorted.end(), table[i]) - sorted.begin()];
        for (size_t k = 0; k < sorted.size(); ++k)
            EXPECT_EQ(Attrib::LookupTypeHandler(table.data(), h.data(), unsigned(table.size()), sorted[k]),
                      &handlers[k])
                << std::hex << sorted[k];
        // No set holds 4, and 0xFFFFFFFF lies above every id. In {3, 1, 5} the search for 4 goes
        // right to 5, then left to position 5, which is past the end.
        EXPECT_EQ(Attrib::LookupTypeHandler(table.data(), h.data(), unsigned(table.size()), 4), nullptr);
        EXPECT_EQ(Attrib::LookupTypeHandler(table.data(), h.data(), unsigned(table.size()), 0xFFFFFFFFu), nullptr);
    }
    // A count of zero has to end the search before either null array is read.
    EXPECT_EQ(Attrib::LookupTypeHandler(nullptr, nullptr, 0, 1), nullptr);
}

using AttribDatabase = Fixture;

TEST_F(AttribDatabase, TypesByIdAndByIndex)
{
    EXPECT_EQ(Attrib::Database::sThis, db);
    EXPECT_EQ(db->GetNumIndexedTypes(), unsigned(kTypeCount));
    // Index 0 is the empty type, so real types start at 1 and the size of type i is at
    // kTypeSizes[i - 1].
    for (unsigned int i = 1; i < kTypeCount; ++i)
    {
        const Attrib::TypeDesc &t = db->GetIndexedTypeDesc(i);
        EXPECT_EQ(t.mIndex, i);
        EXPECT_EQ(t.mSize, kTypeSizes[i - 1]);
        EXPECT_EQ(t.mType, TypeId(i));
        // Comparing addresses shows that both lookups reach the same descriptor, not two equal
        // copies.
        EXPECT_EQ(&db->GetTypeDesc(TypeId(i)), &t);
    }
    EXPECT_STREQ(db->GetIndexedTypeDesc(kVec3).mName, "vec3");
    // Unknown ids and indices read as the empty type.
    const Attrib::TypeDesc &empty = db->GetIndexedTypeDesc(0);
    EXPECT_EQ(empty.mType, 0u);
    EXPECT_EQ(empty.mSize, 0u);
    EXPECT_EQ(empty.mHandler, nullptr);
    EXPECT_EQ(&db->GetTypeDesc(0x12345u), &empty);
    // kTypeCount includes the empty type, which makes it the first index out of range.
    EXPECT_EQ(&db->GetIndexedTypeDesc(kTypeCount), &empty);
    EXPECT_EQ(db->GetClass(0), nullptr);
    EXPECT_EQ(db->GetClass(Attrib::StringToKey("car")), nullptr);
}

TEST_F(AttribDatabase, RecordTooShortForItsTypeSizesIsRefused)
{
    auto *data = reinterpret_cast<Attrib::DatabaseLoadData *>(dbRecord.data());
    // The length is one byte less than 16 plus four bytes for each type except the empty one, so
    // the last type size is cut off.
    EXPECT_EQ(Attrib::DatabasePrivate::Create(*data, 16 + 4 * (kTypeCount - 1) - 1, vault), nullptr);
    // The change is made in a copy because the fixture's live database was built from dbRecord.
    Attrib::DatabaseLoadData noNames = *data;
    noNames.mTypenames = nullptr;
    EXPECT_EQ(Attrib::DatabasePrivate::Create(noNames, 1024, vault), nullptr);
    // A refused record must leave the running database registered as the current one.
    EXPECT_EQ(Attrib::Database::sThis, db);
}

TEST_F(AttribDatabase, DefinitionsAreFoundByExactKeyOnly)
{
    Attrib::Class *car = MakeCar();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(db->GetClass(Attrib::StringToKey("car")), car);
    EXPECT_EQ(car->GetNumDefinitions(), 9u);
    ASSERT_NE(car->GetDefinition(kGears), nullptr);
    EXPECT_EQ(car->GetDefinition(kGears)->mOffset, 4u);
    EXPECT_EQ(car->GetDefinition(kGears + 1), nullptr); // between two keys
    EXPECT_EQ(car->GetDefinition(1), nullptr);
    EXPECT_EQ(car->GetDefinition(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(car->GetFirstDefinition(), uint32_t(kMass));
    EXPECT_EQ(car->GetNextDefinition(kMass), uint32_t(kGears));
    // The search from kMass + 1 stops at kGears, and the step from there gives kHidden.
    EXPECT_EQ(car->GetNextDefinition(kMass + 1), uint32_t(kHidden)); // after the first key not below
    // Zero marks the end of the walk, as kTint is the last key.
    EXPECT_EQ(car->GetNextDefinition(kTint), 0u);
}

TEST_F(AttribDatabase, LayoutTableHoldsSearchableLaidOutAttributes)
{
    Attrib::Class *car = MakeCar();
    const Attrib::HashMap &layout = car->GetLayoutTable();
    EXPECT_EQ(layout.Size(), 4u);
    // Of the nine definitions only the two that are both laid out and searchable get a node.
    EXPECT_EQ(layout.Count(), 2u);
    const Attrib::Node *mass = layout.Find(kMass);
    const Attrib::Node *gears = layout.Find(kGears);
    ASSERT_NE(mass, nullptr);
    ASSERT_NE(gears, nullptr);
    EXPECT_EQ(mass->mFlags, Attrib::Node::kLaidOut);
    // A laid-out node stores the attribute's byte offset in the layout, not its contents: 0 for
    // kMass and 4 for kGears, the same as the definition's mOffset.
    EXPECT_EQ(mass->GetValue(), 0u);
    EXPECT_EQ(mass->mTypeIndex, unsigned(kFloat));
    EXPECT_EQ(gears->mFlags, Attrib::Node::kLaidOut | Attrib::Node::kArray);
    EXPECT_EQ(gears->GetValue(), 4u);
    EXPECT_EQ(gears->mTypeIndex, unsigned(kInt));
    EXPECT_EQ(layout.Find(kHidden), nullptr); // not searchable
    EXPECT_EQ(layout.Find(kName), nullptr);   // not laid out
}

TEST_F(AttribDatabase, LaidOutAttributePastTheLayoutGetsNoNode)
{
    Attrib::Class *cls = MakeClass(77,
                                   {Def(1, kInt, 0, 4, 1, Definition::kInLayout),
                                    Def(2, kInt, 6, 4, 1, Definition::kInLayout), // 6 + 4 > 8
                                    Def(3, kInt, 0, 4, 2, Definition::kInLayout | Definition::kArray)},
                                   8, 4);
    // An attribute that does not fit loses only its own node; the class is still created.
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(cls->GetLayoutTable().Find(1), nullptr);
    EXPECT_EQ(cls->GetLayoutTable().Find(2), nullptr);
    EXPECT_EQ(cls->GetLayoutTable().Find(3), nullptr); // header and 2 ints need 16 bytes
}

TEST_F(AttribDatabase, SecondClassWithSameKeyLeavesTheFirst)
{
    Attrib::Class *car = MakeCar();
    // One definition and a 4-byte layout differ from the car's on purpose, so any part of the
    // first class that got replaced would show in the counts below.
    Attrib::Class *again = MakeClass(Attrib::StringToKey("car"), {Def(5, kInt, 0, 4, 1, Definition::kInLayout)}, 4, 4);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(db->GetClass(Attrib::StringToKey("car")), car);
    EXPECT_EQ(car->GetNumDefinitions(), 9u);
    EXPECT_EQ(car->GetLayoutTable().Count(), 2u);
    EXPECT_EQ(car->GetLayoutSize(), kCarLayoutSize);
    EXPECT_EQ(vault->GetRefCount(), 3u); // fixture, database, one class
}

TEST_F(AttribDatabase, CollectionsOfAClass)
{
    Attrib::Class *car = MakeCar();
    const uint32_t carKey = car->GetKey();
    EXPECT_EQ(car->GetCollectionWithDefault(0), nullptr); // no "default" yet
    EXPECT_EQ(car->GetFirstCollection(), 0u);
    Attrib::Collection *a = Dynamic(car, nullptr, 0x1111, 2);
    Attrib::Collection *b = Dynamic(car, nullptr, 0x2222, 2);
    // Other collections are no substitute: without a default the fallback still gives null.
    EXPECT_EQ(car->GetCollectionWithDefault(0x3333), nullptr);
    Attrib::Collection *def = Dynamic(car, nullptr, Attrib::StringToKey("default"), 2);
    EXPECT_EQ(Attrib::kDefaultCollectionKey, Attrib::StringToKey("default"));
    EXPECT_EQ(car->GetNumCollections(), 3u);
    EXPECT_EQ(car->GetCollection(0x1111), a);
    EXPECT_EQ(car->GetCollection(0), nullptr);
    // Key 0 names no collection, so it goes straight to the default.
    EXPECT_EQ(car->GetCollectionWithDefault(0), def);
    EXPECT_EQ(car->GetCollectionWithDefault(0x3333), def);
    EXPECT_EQ(car->GetCollectionWithDefault(0x2222), b);
    EXPECT_EQ(Attrib::FindCollection(carKey, 0x2222), b);
    EXPECT_EQ(Attrib::FindCollection(0x999, 0x2222), nullptr);
    EXPECT_EQ(Attrib::FindCollectionWithDefault(carKey, 0x3333), def);
    EXPECT_EQ(Attrib::FindCollectionWithDefault(0x999, 0), nullptr);
    EXPECT_EQ(Attrib::GetCollectionKey(b), 0x2222u);
    EXPECT_EQ(Attrib::GetCollectionKey(nullptr), 0u);
    EXPECT_EQ(Attrib::GetCollectionParent(nullptr), nullptr);

    // Slot order visits each key once; an absent key ends the walk.
    std::vector<uint32_t> seen;
    // The walk uses 0 as its end mark, which works only because no collection has key 0.
    for (uint32_t k = car->GetFirstCollection(); k != 0; k = car->GetNextCollection(k))
        seen.push_back(k);
    // Slot order depends on hashing and table size, so the keys are sorted before comparison.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x1111, 0x2222, Attrib::kDefaultCollectionKey}));
    EXPECT_EQ(car->GetNextCollection(0x3333), 0u);
    EXPECT_EQ(car->GetNextCollection(0), 0u);
}

TEST_F(AttribDatabase, SetTableBufferMovesTheCollectionTable)
{
    Attrib::Class *car = MakeCar();
    for (uint32_t k = 1; k <= 5; ++k)
        Dynamic(car, nullptr, k * 0x100, 0);
    EXPECT_EQ(Attrib::Class::GetTableNodeSize(), 12u);
    auto *buffer = new unsigned char[64 * 12];
    // The buffer has room for 64 nodes of 12 bytes and stays the test's property. The five entries
    // must be carried over into it, as the lookups below confirm.
    car->SetTableBuffer(buffer, 64 * 12);
    for (uint32_t k = 1; k <= 5; ++k)
        EXPECT_NE(car->GetCollection(k * 0x100), nullptr);
    EXPECT_EQ(car->GetNumCollections(), 5u);
    // Shrink back into allocator memory before the buffer goes.
    car->SetTableBuffer(nullptr, 8 * 12);
    delete[] buffer;
    for (uint32_t k = 1; k <= 5; ++k)
        EXPECT_NE(car->GetCollection(k * 0x100), nullptr);
}

TEST_F(AttribDatabase, LayoutBlocksForRunTimeCollections)
{
    Attrib::Class *car = MakeCar();
    auto *block = static_cast<unsigned char *>(car->AllocLayout());
    ASSERT_NE(block, nullptr);
    // The offset 4 is that of kGears. An 8-byte header and four 4-byte ints take this array up to
    // byte 28.
    auto *gears = reinterpret_cast<Attrib::Array *>(block + 4);
    // A new block already has a working array header: capacity from the definition, but no
    // elements in use yet.
    EXPECT_EQ(gears->GetAlloc(), 4u);
    EXPECT_EQ(gears->GetCount(), 0u);
    EXPECT_EQ(gears->GetElementSize(), 4u);
    EXPECT_EQ(gears->GetTypeIndex(), unsigned(kInt));
    EXPECT_EQ(gears->GetPad(), 0u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[31], 0);

    // Marks near both ends of the block prove that the clone copies contents instead of building a
    // new layout.
    block[0] = 0x5A;
    block[31] = 0xA5;
    auto *copy = static_cast<unsigned char *>(car->CloneLayout(block));
    EXPECT_TRUE(std::equal(block, block + kCarLayoutSize, copy));
    // With no source to copy, the clone is a newly initialised block, array header included.
    auto *fresh = static_cast<unsigned char *>(car->CloneLayout(nullptr));
    EXPECT_EQ(fresh[0], 0);
    EXPECT_EQ(reinterpret_cast<Attrib::Array *>(fresh + 4)->GetAlloc(), 4u);
    // The source comes first: copy[0] held 0x5A from the clone and now takes the zero from fresh.
    car->CopyLayout(fresh, copy);
    EXPECT_EQ(copy[0], 0);
    car->FreeLayout(block);
    car->FreeLayout(copy);
    car->FreeLayout(fresh);
    car->FreeLayout(nullptr);

    // A class with layout size 0 has no block at all, so null here is the normal answer and not a
    // failed allocation.
    Attrib::Class *flat = MakeClass(78, {Def(1, kInt, 0, 4, 1, 0)}, 0, 0);
    EXPECT_EQ(flat->AllocLayout(), nullptr);
    EXPECT_EQ(flat->CloneLayout(nullptr), nullptr);
    EXPECT_EQ(Dynamic(flat, nullptr, 5, 1)->GetLayout(), nullptr);
}

TEST_F(AttribDatabase, ReleasedClassWaitsForTheGarbagePass)
{
    Attrib::Class *cls = MakeClass(79, {Def(1, kInt, 0, 4, 1, 0)}, 0, 0);
    classes.clear(); // released here instead of by the fixture
    Attrib::Collection *c = new Attrib::Collection(cls, nullptr, 0x10, 2);
    // One reference belongs to the creator and one to the collection, so the Release below cannot
    // end the class.
    EXPECT_EQ(cls->GetRefCount(), 2u);
    cls->Release();
    EXPECT_EQ(db->GetClass(79), cls);
    c->Release(); // queued
    // Queued objects stay registered and can still be found until the garbage pass.
    EXPECT_EQ(cls->GetCollection(0x10), c);
    db->CollectGarbage(); // the collection goes, then the class it held
    EXPECT_EQ(db->GetClass(79), nullptr);
    // The class gave back its vault reference when it went, leaving the two that were there before
    // it.
    EXPECT_EQ(vault->GetRefCount(), 2u); // fixture and database
}
