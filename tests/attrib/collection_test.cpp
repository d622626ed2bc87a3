/*
 * Drives attribute collections along two routes: export records laid out in memory and loaded
 * through Collection::Create, and run-time collections built with new and filled by AddAttribute.
 * Both end up as a table of own nodes plus a layout block, and the tests check how lookups fall
 * through from that table to the parent and the class layout. The rest covers block and table
 * sizes, removal, iteration, handler calls, parent links and deferred deletion. Collections
 * registered with the fixture are released in TearDown, so a test that releases one itself must
 * create it with plain new.
 */
#include "attrib/collection.h"

#include "attrib/attrib_alloc.h"
#include "attrib/attrib_fixture.h"
#include "attrib/database.h"
#include "base/fastmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace AttribTest;
using Attrib::Collection;
using Attrib::Definition;
using Attrib::Node;

namespace
{
// Copies the bits rather than converting the number, because a by-value record entry carries its
// float in a 32-bit integer word.
uint32_t FloatBits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// Reads through memcpy, so p needs neither float alignment nor a float object behind it, but it
// must point to 4 readable bytes; null is not handled.
float ReadFloat(const void *p)
{
    float f;
    memcpy(&f, p, 4);
    return f;
}

class AttribCollection : public Fixture
{
  protected:
    void SetUp() override
    {
        // The base set-up has to run first: it creates the database and the vault that MakeCar
        // builds the class in.
        Fixture::SetUp();
        car = MakeCar();
        ASSERT_NE(car, nullptr);
    }

    // Memory standing in for a vault's data image.
    unsigned char *Bin(size_t bytes)
    {
        // The trailing parentheses zero the bytes. Each block is a separate allocation, so its
        // address stays valid when the vector grows, and the blocks outlive TearDown, where the
        // collections pointing into them are released.
        bins.emplace_back(new unsigned char[bytes]());
        return bins.back().get();
    }

    // A car layout block as the data tools write it: mass, an empty gears array of room 4.
    unsigned char *CarLayout(float mass)
    {
        unsigned char *block = Bin(kCarLayoutSize);
        memcpy(block, &mass, 4);
        // The arguments start with element size, count and room. The header takes 8 bytes at
        // offset 4 and four ints follow at 12 to 27, so the array ends exactly where the hidden
        // int begins at 28.
        new (block + 4) Attrib::Array(4, 0, 4, kInt, false);
        return block;
    }

    Collection *FromRecord(CollectionRecord &record)
    {
        // Create returns null for a refused record. Only a successful result is registered for
        // release, and the null is passed on for the test to check.
        Collection *c = Collection::Create(*record.Get(), record.Bytes(), vault);
        if (c)
            collections.push_back(c);
        return c;
    }

    // Types of the records below, by slot.
    std::vector<uint32_t> Types() { return {TypeId(kFloat), TypeId(kVec3), TypeId(kInt), TypeId(kShort)}; }

    Attrib::Class *car = nullptr;
    std::vector<std::unique_ptr<unsigned char[]>> bins;
};
} // namespace

TEST_F(AttribCollection, LookupGoesOwnThenParentThenLayout)
{
    unsigned char *name = Bin(12);
    name[0] = 0x77;
    // The parent holds mass twice with different values, 3.0 in its own node and 1.0 in its layout
    // block, so a lookup shows which source it used. The name entry has no flags, and its data
    // word is the address of the 12 bytes.
    CollectionRecord parentRecord(
        0xA1, car->GetKey(), 0, 4, CarLayout(1.0f), Types(),
        {{kMass, FloatBits(3.0f), 0, Node::kByValue}, {kName, uint32_t(reinterpret_cast<uintptr_t>(name)), 1, 0}});
    Collection *parent = FromRecord(parentRecord);
    ASSERT_NE(parent, nullptr);
    EXPECT_FALSE(parent->IsDynamic());
    // With a null class the collection takes its class from the parent.
    Collection *child = Dynamic(nullptr, parent, 0xC1, 4);
    EXPECT_EQ(child->GetClass(), car);
    EXPECT_TRUE(child->IsDynamic());
    // One reference comes from the parent's creation and one is held by the child.
    EXPECT_EQ(parent->GetRefs(), 2u);

    // No own nodes: the count is the class's layout-table count.
    EXPECT_EQ(child->Count(), 2u);
    // The parent's own node beats the class layout table.
    const Collection *owner = nullptr;
    // The owner is returned as well as the node, since a laid-out node from the class table holds
    // only an offset and has to be applied to some collection's block.
    const Node *mass = child->GetNode(kMass, owner);
    ASSERT_NE(mass, nullptr);
    EXPECT_EQ(owner, parent);
    EXPECT_EQ(ReadFloat(child->GetData(kMass, 0)), 3.0f);
    // The layout block started as a byte copy of the parent's.
    EXPECT_EQ(ReadFloat(child->GetLayout()), 1.0f);
    // A separate block lets the child change laid-out values without touching the parent's.
    EXPECT_NE(child->GetLayout(), parent->GetLayout());
    // Parent-only keys are found but not contained.
    EXPECT_EQ(child->GetData(kName, 0), name);
    EXPECT_FALSE(child->Contains(kName));
    EXPECT_TRUE(child->Contains(kMass)); // through the layout table
    // Laid-out keys nobody overrides resolve into this collection's own block.
    child->GetNode(kGears, owner);
    EXPECT_EQ(owner, child);
    // The node exists, but index 0 is already past the end of an array with count 0, so the data
    // pointer is null.
    EXPECT_EQ(child->GetData(kGears, 0), nullptr); // count 0
    // Own nodes come first.
    ASSERT_TRUE(child->AddAttribute(kSmall, 0));
    child->GetNode(kSmall, owner);
    EXPECT_EQ(owner, child);
    EXPECT_TRUE(child->Contains(kSmall));
    // One own node plus the two searchable laid-out keys, mass and gears. The hidden int is not in
    // the layout table, and the parent's nodes are not counted.
    EXPECT_EQ(child->Count(), 3u);
    EXPECT_EQ(child->GetNode(0), nullptr);
    EXPECT_EQ(child->GetNode(0x4242), nullptr);
}

TEST_F(AttribCollection, VaultRecordBuildsItsNodeTable)
{
    // An 8-byte array header followed by three 4-byte elements.
    auto *tags = reinterpret_cast<Attrib::Array *>(Bin(8 + 3 * 4));
    new (tags) Attrib::Array(4, 3, 3, 0, false); // type index written by the loader
    CollectionRecord record(0xB1, car->GetKey(), 0, 8, CarLayout(2.0f), Types(),
                            {
                                {kSmall, 5, 3, Node::kByValue},
                                {kSmall, 6, 3, Node::kByValue}, // repeated key: skipped
                                {kTint, 1, 9, Node::kByValue},  // type slot out of range: skipped
                                {kMass, 40, 0, Node::kLaidOut}, // outside the layout: skipped
                                {kTags, uint32_t(reinterpret_cast<uintptr_t>(tags)), 2, Node::kArray},
                            });
    unsigned int vaultRefs = vault->GetRefCount();
    Collection *c = FromRecord(record);
    ASSERT_NE(c, nullptr);
    // A loaded collection holds a reference on the vault, whose data its nodes point into.
    EXPECT_EQ(vault->GetRefCount(), vaultRefs + 1);
    // Five entries go in and two survive: the first kSmall and kTags. A bad entry is dropped on
    // its own without failing the whole record.
    EXPECT_EQ(c->TableCount(), 2u);
    EXPECT_EQ(c->Capacity(), 8u);
    EXPECT_EQ(*static_cast<uint16_t *>(c->GetData(kSmall, 0)), 5u);
    EXPECT_FALSE(c->GetTable().Find(kTint));
    EXPECT_FALSE(c->GetTable().Find(kMass));
    // The array was built with type index 0. Its entry names type slot 2, the id of "int", and
    // loading wrote the matching database index into the array header.
    EXPECT_EQ(tags->GetTypeIndex(), unsigned(kInt));
    // Elements are read in place from the record's array, not from a copy.
    EXPECT_EQ(c->GetData(kTags, 2), tags->GetData(2));
    EXPECT_EQ(c->GetData(kTags, 3), nullptr);
    EXPECT_EQ(car->GetCollection(0xB1), c);

    // Refused: a key already in the class, a missing class, a record cut short.
    CollectionRecord again(0xB1, car->GetKey(), 0, 0, nullptr, {}, {});
    EXPECT_EQ(Collection::Create(*again.Get(), again.Bytes(), vault), nullptr);
    CollectionRecord orphan(0xB2, 0xDEAD, 0, 0, nullptr, {}, {});
    EXPECT_EQ(Collection::Create(*orphan.Get(), orphan.Bytes(), vault), nullptr);
    CollectionRecord cut(0xB3, car->GetKey(), 0, 4, nullptr, Types(), {{kSmall, 1, 3, Node::kByValue}});
    // The record is 8 header words, 4 type ids and one 3-word entry: 15 words or 60 bytes. Passing
    // 59 is enough to have it refused.
    EXPECT_EQ(Collection::Create(*cut.Get(), cut.Bytes() - 1, vault), nullptr);
    // A refused record must leave nothing registered under its key.
    EXPECT_EQ(car->GetCollection(0xB3), nullptr);

    // A slot count no table can have gives an empty table that still takes the entries.
    CollectionRecord huge(0xB5, car->GetKey(), 0, 0xFFFFFFFFu, nullptr, Types(), {{kSmall, 3, 3, Node::kByValue}});
    Collection *big = FromRecord(huge);
    ASSERT_NE(big, nullptr);
    // The reserve is only a hint: the table falls back to the minimum size instead of attempting
    // the huge allocation.
    EXPECT_EQ(big->Capacity(), Attrib::kMinTableSize);
    EXPECT_EQ(*static_cast<uint16_t *>(big->GetData(kSmall, 0)), 3u);

    // A child record names its parent by key.
    CollectionRecord child(0xB4, car->GetKey(), 0xB1, 0, CarLayout(0), {}, {});
    Collection *kid = FromRecord(child);
    ASSERT_NE(kid, nullptr);
    EXPECT_EQ(kid->GetParent(), c);
    EXPECT_EQ(*static_cast<uint16_t *>(kid->GetData(kSmall, 0)), 5u);
}

TEST_F(AttribCollection, AddAttributeSizing)
{
    // The capacity is whatever fits in the rounded block, not the count asked for. 14 ints need 8
    // + 56 = 64 bytes and fit exactly; 15 need 68, get 128, and leave room for (128 - 8) / 4 = 30.
    struct
    {
        uint32_t key;
        unsigned int count;
        unsigned int capacity;
        unsigned int bytes;
        unsigned int pad;
        unsigned int elementSize;
    } arrays[] = {
        {kTags, 10, 14, 64, 0, 4},     // 8 + 40 rounds up to 64
        {kBlocks, 14, 15, 256, 8, 16}, // 16-byte header: 16 + 224 rounds up to 256
        {kRefs, 3, 14, 64, 0, 0},      // pointer elements count 4 bytes each
        {kTags, 0, 14, 64, 0, 4},      {kTags, 14, 14, 64, 0, 4}, {kTags, 15, 30, 128, 0, 4},
    };
    uint32_t key = 0x5000;
    for (const auto &a : arrays)
    {
        SCOPED_TRACE(a.count);
        // Each case gets a fresh collection with a new key, because kTags appears four times and
        // an attribute that is already present is refused.
        Collection *c = Dynamic(car, nullptr, ++key, 4);
        ASSERT_TRUE(c->AddAttribute(a.key, a.count));
        const Node *node = c->GetTable().Find(a.key);
        ASSERT_NE(node, nullptr);
        // kRelease marks data in a block of its own that the collection must free; by-value nodes
        // do not carry it.
        EXPECT_EQ(node->mFlags, Node::kRelease | Node::kArray);
        auto *array = static_cast<const Attrib::Array *>(node->GetPointer());
        EXPECT_EQ(array->GetAlloc(), a.capacity);
        EXPECT_EQ(array->GetCount(), a.count);
        EXPECT_EQ(array->GetAllocSize(), a.bytes);
        EXPECT_EQ(array->GetPad(), a.pad);
        EXPECT_EQ(array->GetElementSize(), a.elementSize);
        EXPECT_EQ(array->GetTypeIndex(), unsigned(node->mTypeIndex));
        // The bound is the count, not the capacity: with 10 elements in room for 14, index 10
        // already gives null.
        EXPECT_EQ(c->GetData(a.key, a.count), nullptr);
        if (a.count && a.elementSize)
        {
            auto *first = static_cast<unsigned char *>(c->GetData(a.key, 0));
            // The elements follow the 8-byte header and the pad. For kBlocks the pad is 8, which
            // puts the first vec4 at offset 16.
            EXPECT_EQ(first, reinterpret_cast<const unsigned char *>(array) + 8 + a.pad);
            EXPECT_EQ(first[0], 0);
        }
        if (a.count && !a.elementSize)
        {
            EXPECT_EQ(c->GetData(a.key, 0), nullptr); // pointer elements start null
        }
    }

    Collection *c = Dynamic(car, nullptr, 0x6000, 4);
    ASSERT_TRUE(c->AddAttribute(kSmall, 1));
    // A 2-byte short fits in the node's data word, so no block is allocated. The 12-byte vec3
    // below does not fit and gets one.
    EXPECT_EQ(c->GetTable().Find(kSmall)->mFlags, Node::kByValue);
    EXPECT_EQ(c->GetTable().Find(kSmall)->GetValue(), 0u);
    ASSERT_TRUE(c->AddAttribute(kName, 1));
    const Node *name = c->GetTable().Find(kName);
    EXPECT_EQ(name->mFlags, Node::kRelease);
    EXPECT_EQ(name->mTypeIndex, unsigned(kVec3));
    const unsigned char zero[12] = {};
    EXPECT_EQ(memcmp(c->GetData(kName, 0), zero, 12), 0);

    // Four bytes still fit the node's data word.
    Attrib::Class *gauge = MakeClass(Attrib::StringToKey("gauge"), {Def(0x10, kFloat, 0, 4, 1, 0)}, 0, 4);
    ASSERT_NE(gauge, nullptr);
    Collection *g = Dynamic(gauge, nullptr, 0x6001, 4);
    ASSERT_TRUE(g->AddAttribute(0x10, 1));
    EXPECT_EQ(g->GetTable().Find(0x10)->mFlags, Node::kByValue);

    // Refusals: present already, in the layout, not defined, key 0.
    EXPECT_FALSE(c->AddAttribute(kSmall, 1));
    EXPECT_FALSE(c->AddAttribute(kMass, 1));
    EXPECT_FALSE(c->AddAttribute(0x12345, 1));
    EXPECT_FALSE(c->AddAttribute(0, 1));
    // Still just kSmall and kName: the refused calls left no node behind.
    EXPECT_EQ(c->TableCount(), 2u);
}

// Leaves its blocks filled with 0xAB, as the preloading and block allocators do, and checks that
// every block goes back with the size it was allocated with.
class FillingAllocator : public IAttribAllocator
{
  public:
    void *Allocate(unsigned int bytes, const char *name) override
    {
        void *block = gFastMem.Alloc(bytes, name);
        // Any byte the collection code forgets to clear shows up as 0xAB instead of a zero left
        // there by chance.
        memset(block, 0xAB, bytes);
        mSizes[block] = bytes;
        return block;
    }
    void Free(void *pointer, unsigned int bytes, const char *name) override
    {
        auto it = mSizes.find(pointer);
        // Stops before the iterator is dereferenced when the pointer did not come from this
        // allocator or was already freed.
        ASSERT_NE(it, mSizes.end());
        EXPECT_EQ(it->second, bytes) << "freed with another size than allocated";
        // Frees with the recorded size, not the one passed in, so a mismatch is reported as a test
        // failure without handing gFastMem a wrong size.
        gFastMem.Free(pointer, it->second, name);
        mSizes.erase(it);
    }
    // Live blocks and their sizes; whatever remains after the last free is a leak.
    std::map<void *, unsigned int> mSizes;
};

bool AllZero(const void *p, size_t bytes)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    return std::all_of(b, b + bytes, [](unsigned char c) { return c == 0; });
}

TEST_F(AttribCollection, RunTimeBlocksStartZeroedWhateverTheAllocator)
{
    FillingAllocator filling;
    // Installed before the collection is constructed, so that its layout block also comes from the
    // filling allocator.
    IAttribAllocator *previous = AttribAlloc::OverrideAllocator(&filling);
    // Created with plain new, not Dynamic, because this test releases it itself and TearDown would
    // release it a second time.
    auto *c = new Collection(car, nullptr, 0x6100, 4);
    const unsigned char *layout = static_cast<const unsigned char *>(c->GetLayout());
    ASSERT_NE(layout, nullptr);
    // Mass, the empty gears array (header, room for 4) and the hidden value.
    EXPECT_TRUE(AllZero(layout, 4));
    const auto *gears = reinterpret_cast<const Attrib::Array *>(layout + 4);
    EXPECT_EQ(gears->GetCount(), 0u);
    EXPECT_EQ(gears->GetAlloc(), 4u);
    // Skips the 4 bytes of mass and the 8-byte array header, which is not zero since it stores the
    // room of 4. The remaining 20 bytes are the four gear elements and the hidden int.
    EXPECT_TRUE(AllZero(layout + 12, kCarLayoutSize - 12));
    ASSERT_TRUE(c->AddAttribute(kName, 1)); // 12-byte scalar
    EXPECT_TRUE(AllZero(c->GetData(kName, 0), 12));
    ASSERT_TRUE(c->AddAttribute(kTags, 3));
    const auto *tags = static_cast<const Attrib::Array *>(c->GetTable().Find(kTags)->GetPointer());
    // Checks the whole capacity and not just the 3 elements in use, so the spare room is covered
    // too.
    EXPECT_TRUE(AllZero(tags->GetBase(), tags->GetAlloc() * 4u));
    ASSERT_TRUE(c->AddAttribute(kBlocks, 1));
    EXPECT_TRUE(AllZero(c->GetData(kBlocks, 0), 16));
    EXPECT_TRUE(c->RemoveAttribute(kName));
    c->Release();
    // Release only queues the collection; the garbage pass deletes it. This must happen before the
    // previous allocator is restored, or the remaining blocks would go back to the wrong one.
    db->CollectGarbage();
    EXPECT_TRUE(filling.mSizes.empty()) << filling.mSizes.size() << " blocks not freed";
    AttribAlloc::OverrideAllocator(previous);
}

TEST_F(AttribCollection, RunTimeTableSizes)
{
    struct
    {
        // The reserve is rounded up to a table size, for example 9 to 12 and 40 to 48, while 0
        // gives no table at all.
        unsigned int reserve, slots;
    } cases[] = {{0, 0}, {1, Attrib::kMinTableSize}, {2, 4}, {3, 4}, {5, 8}, {9, 12}, {40, 48}};
    uint32_t key = 0x7000;
    for (const auto &s : cases)
        EXPECT_EQ(Dynamic(car, nullptr, ++key, s.reserve)->Capacity(), s.slots) << s.reserve;
    // A collection made with no room still takes attributes.
    Collection *none = Dynamic(car, nullptr, ++key, 0);
    // There are no slots yet, so the first insertion has to grow the table to the minimum size.
    EXPECT_TRUE(none->AddAttribute(kSmall, 0));
    EXPECT_EQ(none->Capacity(), Attrib::kMinTableSize);
}

TEST_F(AttribCollection, AddAttributeRebuildsPastWorstSearchLength)
{
    // 18 keys that all share home 5 of a 48-slot table.
    std::vector<Definition> defs;
    // Each key is a multiple of 48 plus 5, so modulo 48 they all leave 5. They are still distinct
    // keys, and each needs a definition or AddAttribute would refuse it.
    for (uint32_t k = 1; k <= 18; ++k)
        defs.push_back(Def(k * 48 + 5, kInt, 0, 4, 1, 0));
    Attrib::Class *cls = MakeClass(0x4848, defs, 0, 0);
    ASSERT_NE(cls, nullptr);
    Collection *c = Dynamic(cls, nullptr, 1, 40);
    ASSERT_EQ(c->Capacity(), 48u);
    for (uint32_t k = 1; k <= 17; ++k)
        ASSERT_TRUE(c->AddAttribute(k * 48 + 5, 0));
    // The first key sits in its home slot at distance 0 and each further one lands a step away, so
    // the 17th is at distance 16, the longest search the table accepts.
    EXPECT_EQ(c->WorstCollision(), 16u);
    EXPECT_EQ(c->Capacity(), 48u);
    ASSERT_TRUE(c->AddAttribute(18 * 48 + 5, 0)); // search length 17: rebuilt once
    // The table grew because of its search length, not because it was full: 18 of 48 slots were
    // needed. Modulo 60 the same keys leave five different remainders (53, 41, 29, 17 and 5),
    // which breaks up the single cluster.
    EXPECT_EQ(c->Capacity(), 60u);
    EXPECT_LE(c->WorstCollision(), 16u);
    // The rebuild must carry over the 17 earlier nodes as well as the new one.
    for (uint32_t k = 1; k <= 18; ++k)
        EXPECT_NE(c->GetTable().Find(k * 48 + 5), nullptr) << k;
}

TEST_F(AttribCollection, RemoveAttribute)
{
    CollectionRecord parentRecord(0xD1, car->GetKey(), 0, 4, CarLayout(1.0f), Types(),
                                  {{kSmall, 9, 3, Node::kByValue}});
    Collection *parent = FromRecord(parentRecord);
    Collection *c = Dynamic(car, parent, 0xD2, 4);
    // Only the parent has it: nothing to remove, nothing changes.
    EXPECT_FALSE(c->RemoveAttribute(kSmall));
    EXPECT_EQ(parent->TableCount(), 1u);
    // The class layout supplies this key, so it can be looked up, but there is no own node to take
    // out.
    EXPECT_FALSE(c->RemoveAttribute(kMass)); // layout table only

    ASSERT_TRUE(c->AddAttribute(kBlocks, 2));
    // The addresses are taken before the removal, since afterwards the key no longer resolves and
    // they serve only for comparison.
    void *e0 = c->GetData(kBlocks, 0);
    void *e1 = c->GetData(kBlocks, 1);
    ASSERT_TRUE(c->AddAttribute(kTint, 1));
    void *tint = c->GetData(kTint, 0);
    ASSERT_TRUE(c->RemoveAttribute(kBlocks));
    // The handler gets one call per element, in index order, not one for the whole array.
    EXPECT_EQ(vec4Handler.released, (std::vector<void *>{e0, e1}));
    EXPECT_EQ(c->GetNode(kBlocks), nullptr);
    ASSERT_TRUE(c->RemoveAttribute(kTint));
    EXPECT_EQ(vec4Handler.released.back(), tint);
    EXPECT_EQ(c->TableCount(), 0u);
    EXPECT_FALSE(c->RemoveAttribute(kTint));
}

TEST_F(AttribCollection, RemovingLaidOutOverrideRefreshesTheLayoutSlot)
{
    // Six elements holding 0 to 5, two more than the child's laid-out array has room for.
    auto *parentGears = reinterpret_cast<Attrib::Array *>(Bin(8 + 6 * 4));
    new (parentGears) Attrib::Array(4, 6, 6, kInt, false);
    for (int i = 0; i < 6; ++i)
        memcpy(parentGears->GetData(unsigned(i)), &i, 4);
    CollectionRecord parentRecord(0xE1, car->GetKey(), 0, 4, CarLayout(1.0f), Types(),
                                  {{kMass, FloatBits(3.0f), 0, Node::kByValue},
                                   {kGears, uint32_t(reinterpret_cast<uintptr_t>(parentGears)), 2, Node::kArray}});
    ASSERT_NE(FromRecord(parentRecord), nullptr);
    // The loaded child uses this block in place, so the test can watch its layout change through
    // this pointer.
    unsigned char *childLayout = CarLayout(7.0f);
    auto *childGears = reinterpret_cast<Attrib::Array *>(childLayout + 4);
    childGears->SetCount(1);
    childGears->SetData(0, "\x2A\0\0\0");
    // For a laid-out node the data word is a byte offset into the block: 0 for mass and 4 for the
    // gears array.
    CollectionRecord childRecord(0xE2, car->GetKey(), 0xE1, 4, childLayout, Types(),
                                 {{kMass, 0, 0, Node::kLaidOut}, {kGears, 4, 2, Node::kLaidOut | Node::kArray}});
    Collection *child = FromRecord(childRecord);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ReadFloat(child->GetData(kMass, 0)), 7.0f);

    // The slot takes the parent's value.
    ASSERT_TRUE(child->RemoveAttribute(kMass));
    // The slot itself must change, since code reading the layout block directly would otherwise
    // still see the removed 7.0.
    EXPECT_EQ(ReadFloat(childLayout), 3.0f);
    // The array takes as many of the parent's elements as its room holds, unpadded.
    ASSERT_TRUE(child->RemoveAttribute(kGears));
    EXPECT_EQ(childGears->GetAlloc(), 4u);
    // The parent has 6 elements but only 4 are taken. The room ends at 4 + 8 + 4 * 4 = 28, so a
    // fifth would overwrite the hidden int.
    EXPECT_EQ(childGears->GetCount(), 4u);
    EXPECT_EQ(childGears->GetPad(), 0u);
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(*static_cast<int *>(childGears->GetData(i)), int(i));

    // Without a parent the key resolves to the same layout slot: its value stays.
    unsigned char *soloLayout = CarLayout(5.0f);
    CollectionRecord soloRecord(0xE3, car->GetKey(), 0, 4, soloLayout, Types(), {{kMass, 0, 0, Node::kLaidOut}});
    Collection *solo = FromRecord(soloRecord);
    ASSERT_TRUE(solo->RemoveAttribute(kMass));
    EXPECT_EQ(ReadFloat(soloLayout), 5.0f);
}

TEST_F(AttribCollection, IterationVisitsOwnKeysThenLayoutKeys)
{
    CollectionRecord record(0xF1, car->GetKey(), 0, 4, CarLayout(1.0f), Types(),
                            {{kSmall, 1, 3, Node::kByValue}, {kMass, 0, 0, Node::kLaidOut}});
    Collection *c = FromRecord(record);
    std::vector<std::pair<uint32_t, bool>> seen;
    bool inLayout;
    // Key 0 ends the walk. The flag is both input and output: kMass occurs in both phases, so the
    // key alone would not say where to continue.
    for (uint32_t k = c->FirstKey(inLayout); k != 0; k = c->NextKey(k, inLayout))
        seen.emplace_back(k, inLayout);
    // Two own nodes, then the two layout-table keys. The hidden int is not searchable and does not
    // appear.
    ASSERT_EQ(seen.size(), 4u); // kMass twice: own and layout
    EXPECT_FALSE(seen[0].second);
    EXPECT_FALSE(seen[1].second);
    EXPECT_TRUE(seen[2].second);
    EXPECT_TRUE(seen[3].second);
    int mass = 0;
    for (auto &s : seen)
        mass += s.first == kMass;
    EXPECT_EQ(mass, 2);

    Attrib::AttributeIterator it(c);
    // The iterator starts on the first attribute, so that one is counted before any Advance.
    int steps = it.Valid() ? 1 : 0;
    while (it.Advance())
        ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(it.Valid());
    inLayout = false;
    // A key the collection does not hold has no successor, so the walk ends instead of starting
    // over.
    EXPECT_EQ(c->NextKey(0x4242, inLayout), 0u);
}

TEST_F(AttribCollection, CleanAndClearCallTheHandlers)
{
    Collection *c = Dynamic(car, nullptr, 0x1001, 4);
    ASSERT_TRUE(c->AddAttribute(kTint, 1));
    ASSERT_TRUE(c->AddAttribute(kBlocks, 3));
    ASSERT_TRUE(c->AddAttribute(kRefs, 2));
    static int target;
    auto *refs = static_cast<Attrib::Array *>(c->GetTable().Find(kRefs)->GetPointer());
    // Only element 1 is set; element 0 stays null. For pointer elements the handler receives the
    // stored pointer, not the address of the slot holding it.
    refs->SetData(1, &target);
    std::vector<void *> values = {c->GetData(kTint, 0), c->GetData(kBlocks, 0), c->GetData(kBlocks, 1),
                                  c->GetData(kBlocks, 2)};
    c->Clean();
    std::vector<void *> cleaned = vec4Handler.cleaned;
    // The nodes are visited in table order, which depends on the keys' slots, so both lists are
    // sorted before they are compared.
    std::sort(cleaned.begin(), cleaned.end());
    std::sort(values.begin(), values.end());
    EXPECT_EQ(cleaned, values);
    EXPECT_EQ(refHandler.cleaned, (std::vector<void *>{&target})); // the unset element is skipped
    // Clean calls the handlers but keeps the nodes and their data; Clear is what empties the
    // table.
    EXPECT_EQ(c->TableCount(), 3u);

    c->Clear();
    EXPECT_EQ(c->TableCount(), 0u);
    EXPECT_EQ(c->WorstCollision(), 0u);
    // One call for the tint and three for the block elements.
    EXPECT_EQ(vec4Handler.released.size(), 4u);
    EXPECT_EQ(refHandler.released, (std::vector<void *>{&target}));
    EXPECT_EQ(c->GetNode(kTint), nullptr);

    // Laid-out attributes outside the layout table are cleaned through the definitions.
    Attrib::Class *hidden =
        MakeClass(0x4849, {Def(1, kVec4, 0, 16, 1, Definition::kInLayout | Definition::kIsNotSearchable)}, 16, 0);
    Collection *h = Dynamic(hidden, nullptr, 1, 0);
    // Drops the calls recorded above, so that only those made for the hidden collection are
    // compared.
    vec4Handler.cleaned.clear();
    h->Clean();
    // The one attribute is laid out at offset 0, so its address is that of the layout block.
    EXPECT_EQ(vec4Handler.cleaned, (std::vector<void *>{h->GetLayout()}));
}

TEST_F(AttribCollection, SetParentTakesTheClassCollectionByKey)
{
    Collection *a = Dynamic(car, nullptr, 0x2001, 2);
    Collection *b = Dynamic(car, nullptr, 0x2002, 2);
    Collection *c = Dynamic(car, a, 0x2003, 2);
    // Its own reference plus the one held by its child c.
    EXPECT_EQ(a->GetRefs(), 2u);
    c->SetParent(0x2002);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(a->GetRefs(), 1u);
    EXPECT_EQ(b->GetRefs(), 2u);
    // A key the class does not have leaves the collection without a parent, and the reference on
    // the old one is given back.
    c->SetParent(0x9999);
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_EQ(b->GetRefs(), 1u);
    // A chain back to itself is refused rather than looped forever.
    c->SetParent(0x2002);
    // c already has b as its parent, so accepting this would make the chain b, c, b.
    b->SetParent(0x2003);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_EQ(c->GetParent(), b);
    EXPECT_EQ(c->GetNode(0x4242), nullptr);
    c->SetParent(0x2003);
    // The refusal does not keep the old link: c had b as its parent before the call and has none
    // after it.
    EXPECT_EQ(c->GetParent(), nullptr);
    // Naming itself must not leave a reference on itself, which would keep the collection from
    // ever being deleted.
    EXPECT_EQ(c->GetRefs(), 1u);
}

TEST_F(AttribCollection, ReleasedCollectionIsDeletedByTheGarbagePass)
{
    Collection *parent = Dynamic(car, nullptr, 0x3001, 2);
    // Not registered with the fixture, because the test gives up the creation reference itself.
    auto *child = new Collection(car, parent, 0x3002, 2);
    ASSERT_TRUE(child->AddAttribute(kTint, 1));
    // Read while the child exists, so the count includes the reference that the child holds on the
    // class.
    unsigned int classRefs = car->GetRefCount();
    child->Release();
    EXPECT_EQ(car->GetCollection(0x3002), child); // queued, still alive
    db->CollectGarbage();
    EXPECT_EQ(car->GetCollection(0x3002), nullptr);
    // Deleting the child gives back its reference on the parent, leaving the fixture's own.
    EXPECT_EQ(parent->GetRefs(), 1u);
    EXPECT_EQ(car->GetRefCount(), classRefs - 1);
    // Deletion releases the remaining attributes through their handlers, here the tint, without a
    // call to Clear.
    EXPECT_EQ(vec4Handler.released.size(), 1u);
}
