/*
 * Exercises the open-addressing tables HashMap and VecHashMap and the Array block header. Keys are
 * picked so that their home slot, the key modulo the table size when no shift is set, is known in
 * advance, which lets the tests name exact slots. A home slot records how far its furthest entry
 * lies, and searches rely on that length instead of stopping at an empty slot. Insertion raises
 * the lengths or grows the table, and removal must close holes and lower them again. CheckHashMap
 * verifies these rules after such changes.
 */
#include "attrib/hash_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// CheckHashMap expects each value to be three times its key, so nodes meant for it must be made
// that way.
Attrib::Node MakeNode(uint32_t key, uint32_t value)
{
    Attrib::Node n{};
    n.mKey = key;
    n.SetValue(value);
    n.mFlags = Attrib::Node::kByValue;
    return n;
}

// Delete writes through the deletes pointer, so it must be set before an owning table gets the
// value. The Map32 and Map64 tests leave it null, as those tables do not own their values.
struct Value
{
    int id = 0;
    int *deletes = nullptr;
    void Delete() { ++*deletes; }
};

using Map32 = Attrib::VecHashMap<uint32_t, Value>;
using Map64 = Attrib::VecHashMap<uint64_t, Value>;

// Every entry of a HashMap is found, sits within its home's search length, and the worst length
// covers every length (the removal fill searches back that far).
void CheckHashMap(const Attrib::HashMap &m, const std::vector<uint32_t> &present)
{
    unsigned int maxLen = 0;
    for (unsigned int i = 0; i < m.Size(); ++i)
    {
        const Attrib::Node *n = m.GetNodeAtIndex(i);
        // The length is read before the validity test because it describes the run that starts at
        // this slot, whatever the slot itself holds.
        maxLen = std::max<unsigned int>(maxLen, n->mMax);
        if (!n->IsValid())
            continue;
        unsigned int home = m.Home(n->mKey);
        // Adding the size first keeps the unsigned subtraction from going below zero when a run
        // wraps: with 8 slots, home 6 and slot 1 the distance is (1 + 8 - 6) % 8 = 3.
        unsigned int dist = (i + m.Size() - home) % m.Size();
        EXPECT_LE(dist, m.GetNodeAtIndex(home)->mMax) << "key " << n->mKey;
    }
    // The table-wide figure may be larger than needed but never smaller, or a removal could
    // overlook an entry that should move.
    EXPECT_GE(m.WorstCollision(), maxLen);
    EXPECT_EQ(m.Count(), present.size());
    for (uint32_t k : present)
    {
        // A failed ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_NE(m.Find(k), nullptr) << "key " << k;
        EXPECT_EQ(m.Find(k)->GetValue(), k * 3);
    }
}
} // namespace

TEST(AttribHashGrowth, GrowthRuleTable)
{
    // The non-zero rows fit a quarter more, rounded up to a multiple of four: 20 gives 25, then
    // 28. Zero slots would stay at zero, which is why the request size falls back to the minimum.
    struct
    {
        unsigned int slots, grown, request;
    } cases[] = {
        {16, 20, 20}, {4, 8, 8}, {0, 0, Attrib::kMinTableSize}, {1, 4, 4}, {3, 4, 4}, {5, 8, 8}, {20, 28, 28},
    };
    for (const auto &c : cases)
    {
        EXPECT_EQ(Attrib::GrowHashTableSize(c.slots), c.grown) << c.slots;
        EXPECT_EQ(Attrib::GrowRequestSize(c.slots), c.request) << c.slots;
    }
    // An odd size comes back unchanged, so table sizes need not be powers of two.
    EXPECT_EQ(Attrib::AdjustHashTableSize(37), 37u);
}

TEST(AttribHashMap, FullTableGrowsBeforeInsertion)
{
    for (unsigned int start : {16u, 4u})
    {
        Attrib::HashMap m;
        m.Init(start, 0);
        std::vector<uint32_t> keys;
        for (uint32_t k = 1; k <= start; ++k)
        {
            // Multiples of 7 all have different homes modulo 16 and modulo 4, so the table fills
            // to the last slot without a collision.
            ASSERT_TRUE(m.Add(MakeNode(k * 7, k * 21)));
            keys.push_back(k * 7);
        }
        // A completely full table is allowed; only the next insertion makes it grow.
        EXPECT_EQ(m.Size(), start);
        ASSERT_TRUE(m.Add(MakeNode(1000, 3000)));
        keys.push_back(1000);
        EXPECT_EQ(m.Size(), start == 16 ? 20u : 8u);
        CheckHashMap(m, keys);
    }
}

TEST(AttribHashMap, EmptyTableGetsMinimumSlots)
{
    Attrib::HashMap m;
    // A search in a table with no slots must give null without computing a home modulo zero.
    EXPECT_EQ(m.Find(5), nullptr);
    ASSERT_TRUE(m.Add(MakeNode(5, 15)));
    EXPECT_EQ(m.Size(), Attrib::kMinTableSize);
    CheckHashMap(m, {5});
}

TEST(AttribHashMap, DuplicateIsRefusedAndChangesNothing)
{
    Attrib::HashMap m;
    m.Init(8, 0);
    ASSERT_TRUE(m.Add(MakeNode(1, 3)));
    ASSERT_TRUE(m.Add(MakeNode(9, 27))); // same home as 1, one step on
    // The lengths are noted before the refused insertion, which must not raise them for an entry
    // that never goes in.
    unsigned int worst = m.WorstCollision();
    uint8_t len = m.GetNodeAtIndex(1)->mMax;
    // The different value 99 would reveal an overwrite of the stored 27.
    EXPECT_FALSE(m.Add(MakeNode(9, 99)));
    EXPECT_EQ(m.Count(), 2u);
    EXPECT_EQ(m.WorstCollision(), worst);
    EXPECT_EQ(m.GetNodeAtIndex(1)->mMax, len);
    EXPECT_EQ(m.Find(9)->GetValue(), 27u);
}

TEST(AttribHashMap, KeyZeroAndEmptySlotsAreNeverMatched)
{
    Attrib::HashMap m;
    m.Init(8, 0);
    ASSERT_TRUE(m.Add(MakeNode(3, 9)));
    EXPECT_EQ(m.Find(0), nullptr);
    // The slot count, one past the last index, stands for not found.
    EXPECT_EQ(m.FindIndex(0), m.Size());
}

TEST(AttribHashMap, KeyBeyondEmptySlotInItsRunIsFound)
{
    Attrib::HashMap m;
    m.Init(8, 0);
    ASSERT_TRUE(m.Add(MakeNode(1, 3)));  // home 1, slot 1
    ASSERT_TRUE(m.Add(MakeNode(2, 6)));  // home 2, slot 2
    ASSERT_TRUE(m.Add(MakeNode(9, 27))); // home 1, slot 3
    // Unlike Remove, this empties the slot without moving later entries back. Key 9 stays two
    // slots from its home, so a search that stopped at the hole would miss it.
    m.ClearForRelease(2);                // leaves a hole inside home 1's run
    ASSERT_FALSE(m.ValidIndex(2));
    EXPECT_EQ(m.FindIndex(9), 3u);
    EXPECT_EQ(m.Find(2), nullptr);
}

TEST(AttribHashMap, KeyShiftRotatesTheHome)
{
    Attrib::HashMap m;
    m.Init(7, 4);
    // The rotation gives 0x11, and 17 % 7 is 3. This key has home 3 unrotated or rotated right as
    // well, so only the second key below tells the direction.
    EXPECT_EQ(m.Home(0x10000001u), ((0x10000001u << 4) | (0x10000001u >> 28)) % 7);
    ASSERT_TRUE(m.Add(MakeNode(0x10000001u, 1)));
    EXPECT_EQ(m.FindIndex(0x10000001u), m.Home(0x10000001u));
    // Rotated left: 0x12345678 becomes 0x23456781, 591751041 = 7 * 84535863, so home 0 (rotated
    // right it would be 4).
    EXPECT_EQ(m.Home(0x12345678u), 0u);
}

TEST(AttribHashMap, SearchLengthRunsUpTo255ThenTheTableGrows)
{
    // 257 keys with home 0 in 300 slots: the 256th lies 255 slots on, the most a node's 8-bit
    // search length holds; the 257th makes the table grow instead.
    Attrib::HashMap m;
    m.Init(300, 0);
    std::vector<uint32_t> keys;
    for (uint32_t k = 1; k <= 256; ++k)
    {
        // Every key is a multiple of 300, so key number k ends up in slot k - 1.
        ASSERT_TRUE(m.Add(MakeNode(k * 300, k * 900))) << k;
        keys.push_back(k * 300);
    }
    EXPECT_EQ(m.Size(), 300u);
    EXPECT_EQ(m.GetNodeAtIndex(0)->mMax, 255);
    EXPECT_EQ(m.WorstCollision(), 255u);
    CheckHashMap(m, keys);
    // Free slots remain, but this entry would lie 256 slots from home, one more than the length
    // field can record.
    ASSERT_TRUE(m.Add(MakeNode(257 * 300, 257 * 900)));
    keys.push_back(257 * 300);
    EXPECT_GT(m.Size(), 300u);
    CheckHashMap(m, keys);
}

TEST(AttribHashMapRemoval, EveryRemainingKeyStaysFindable)
{
    // Clustered keys (many share a home) removed in a scrambled order, on tables of several sizes.
    for (unsigned int size : {7u, 8u, 13u, 32u})
    {
        Attrib::HashMap m;
        m.Init(size, 0);
        std::vector<uint32_t> keys;
        // One slot stays empty, so the first removal starts from a nearly full table.
        unsigned int n = size - 1;
        for (uint32_t i = 0; i < n; ++i)
        {
            // With 7 slots the keys are 1, 2, 3, 8, 9, 10: three homes with two keys each, whose
            // runs overlap.
            uint32_t key = (i % 3) + 1 + (i / 3) * size; // homes 1, 2, 3 over and over
            ASSERT_TRUE(m.Add(MakeNode(key, key * 3)));
            keys.push_back(key);
        }
        CheckHashMap(m, keys);
        // The fixed seed makes the removal order the same in every run, and it differs between
        // table sizes.
        uint32_t seed = 12345 + size;
        while (!keys.empty())
        {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after a
            // short period.
            size_t pick = (seed >> 16) % keys.size();
            uint32_t key = keys[pick];
            keys.erase(keys.begin() + long(pick));
            ASSERT_TRUE(m.Remove(key));
            EXPECT_EQ(m.Find(key), nullptr);
            CheckHashMap(m, keys);
        }
        // An empty table must have no search length left over, or later searches would probe slots
        // for nothing.
        EXPECT_EQ(m.WorstCollision(), 0u);
        for (unsigned int i = 0; i < size; ++i)
            EXPECT_EQ(m.GetNodeAtIndex(i)->mMax, 0u);
    }
}

TEST(AttribHashMapRemoval, BackwardShiftMovesRunEndIntoHole)
{
    Attrib::HashMap m;
    m.Init(8, 0);
    // The insertion order matters: 9 comes last, finds slots 1 to 3 taken and settles in slot 4,
    // three steps from home.
    for (uint32_t k : {1u, 2u, 10u, 9u}) // homes 1, 2, 2, 1 at slots 1, 2, 3, 4
        ASSERT_TRUE(m.Add(MakeNode(k, k * 3)));
    EXPECT_EQ(m.GetNodeAtIndex(1)->mMax, 3u);
    ASSERT_TRUE(m.Remove(2));
    // 10 moves home, 9 moves up behind it, and home 1's run shrinks to reach 9 exactly.
    EXPECT_EQ(m.FindIndex(10), 2u);
    EXPECT_EQ(m.FindIndex(9), 3u);
    EXPECT_EQ(m.GetNodeAtIndex(1)->mMax, 2u);
    // Key 10 now sits in its own home slot, so the run of home 2 has length 0.
    EXPECT_EQ(m.GetNodeAtIndex(2)->mMax, 0u);
    EXPECT_EQ(m.WorstCollision(), 2u);
    CheckHashMap(m, {1, 10, 9});
}

TEST(AttribHashMap, RebuildKeepsNodes)
{
    Attrib::HashMap m;
    m.Init(4, 0);
    Attrib::Node laid{};
    laid.mKey = 77;
    // For a laid-out node the value is an offset, so it does not follow the three-times-key rule
    // and CheckHashMap is not used here.
    laid.SetValue(12);
    laid.mTypeIndex = 5;
    laid.mFlags = Attrib::Node::kLaidOut | Attrib::Node::kArray;
    ASSERT_TRUE(m.Add(laid));
    ASSERT_TRUE(m.Add(MakeNode(4, 12)));
    m.RebuildTable(0); // nothing
    EXPECT_EQ(m.Size(), 4u);
    // The new size changes the homes: 77 goes from 1 to 0 and 4 goes from 0 to 4. Type index and
    // flags must move along with the key and value.
    m.RebuildTable(11);
    EXPECT_EQ(m.Size(), 11u);
    const Attrib::Node *n = m.Find(77);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetValue(), 12u);
    EXPECT_EQ(n->mTypeIndex, 5u);
    EXPECT_EQ(n->mFlags, Attrib::Node::kLaidOut | Attrib::Node::kArray);
    EXPECT_EQ(m.Count(), 2u);
    EXPECT_EQ(m.Find(4)->GetValue(), 12u);
}

TEST(AttribVecHashMap, GrowsFullTablesAndRefusesDuplicates)
{
    for (unsigned int start : {16u, 4u})
    {
        Map32 m;
        m.RebuildTable(start);
        // The spare value serves first for the refused duplicate and then for the insertion that
        // overflows. The table keeps pointers into this vector, so the vector must not be resized
        // while the table is in use.
        std::vector<Value> values(start + 1);
        for (unsigned int k = 0; k < start; ++k)
            ASSERT_TRUE(m.Add(k * 5 + 1, &values[k]));
        EXPECT_EQ(m.Capacity(), start);
        EXPECT_FALSE(m.Add(1, &values[start]));
        // Here Size counts entries and Capacity counts slots, whereas in HashMap Size counts slots
        // and Count the entries.
        EXPECT_EQ(m.Size(), start);
        ASSERT_TRUE(m.Add(999, &values[start]));
        EXPECT_EQ(m.Capacity(), start == 16 ? 20u : 8u);
        for (unsigned int k = 0; k < start; ++k)
            EXPECT_EQ(m.Find(k * 5 + 1), &values[k]);
        EXPECT_EQ(m.Find(999), &values[start]);
        EXPECT_EQ(m.Find(0), nullptr);
    }
}

TEST(AttribVecHashMap, RebuildsWhenWorstSearchExceedsLimit)
{
    // The last template argument limits the search length to 2, and the false before it means the
    // table does not own its values.
    Attrib::VecHashMap<uint32_t, Value, Attrib::DefaultTablePolicy<uint32_t>, false, 2> m;
    m.RebuildTable(16);
    std::vector<Value> values(4);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(m.Add(16 * (i + 1), &values[i])); // all home 0: search lengths 0, 1, 2
    EXPECT_EQ(m.Capacity(), 16u);
    EXPECT_EQ(m.WorstCollision(), 2u);
    // At 20 slots the keys 16, 32, 48 and 64 have homes 16, 12, 8 and 4, so one growth step is
    // enough to part them.
    ASSERT_TRUE(m.Add(64, &values[3])); // length 3 > 2: rebuilt at 20 slots or more
    EXPECT_GE(m.Capacity(), 20u);
    EXPECT_LE(m.WorstCollision(), 2u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m.Find(16 * (i + 1)), &values[i]);
}

TEST(AttribVecHashMapRemoval, EveryRemainingKeyStaysFindable)
{
    Map32 m;
    m.RebuildTable(12);
    std::vector<Value> values(11);
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < 11; ++i)
    {
        // Homes 5 and 6 alternate. Within twelve slots the eleven entries run from slot 5 past the
        // end and on to slot 3, so removal must also move entries back across the wrap.
        uint32_t key = (i % 2) + 5 + (i / 2) * 12;
        ASSERT_TRUE(m.Add(key, &values[i]));
        // Setting the id after insertion works because the table stores the pointer, not a copy.
        values[i].id = int(key);
        keys.push_back(key);
    }
    uint32_t seed = 99;
    while (!keys.empty())
    {
        seed = seed * 1103515245u + 12345u;
        size_t pick = (seed >> 16) % keys.size();
        ASSERT_TRUE(m.Remove(keys[pick]));
        EXPECT_EQ(m.Find(keys[pick]), nullptr);
        keys.erase(keys.begin() + long(pick));
        EXPECT_EQ(m.Size(), keys.size());
        for (uint32_t k : keys)
        {
            ASSERT_NE(m.Find(k), nullptr) << k;
            EXPECT_EQ(m.Find(k)->id, int(k));
        }
    }
    // The lengths must have shrunk along with the runs, down to zero in every slot.
    EXPECT_EQ(m.WorstCollision(), 0u);
    for (unsigned int i = 0; i < m.Capacity(); ++i)
        EXPECT_EQ(m.GetSearchLength(i), 0u);
}

TEST(AttribVecHashMap, CallerBufferIsUsedThenLeftUntouchedByRebuild)
{
    Map32 m;
    std::vector<Value> values(3);
    for (uint32_t k = 0; k < 3; ++k)
        ASSERT_TRUE(m.Add(k + 10, &values[k]));
    unsigned int bytes = 8 * Map32::GetTableNodeSize();
    EXPECT_EQ(Map32::GetTableNodeSize(), 12u);
    auto *buffer = new unsigned char[bytes];
    // The buffer's 96 bytes make 8 slots, and the three entries are moved into it. The caller
    // keeps ownership and must not free it while the table uses it.
    m.SetTableBuffer(buffer, bytes);
    EXPECT_TRUE(m.IsFixedAlloc());
    EXPECT_EQ(m.Capacity(), 8u);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(m.Find(k + 10), &values[k]);

    // The snapshot shows whether the rebuild writes to the old buffer: it may read entries from
    // there but not clear them.
    std::vector<unsigned char> before(buffer, buffer + bytes);
    m.RebuildTable(16);
    EXPECT_FALSE(m.IsFixedAlloc());
    EXPECT_EQ(m.Capacity(), 16u);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), buffer));
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(m.Find(k + 10), &values[k]);
    // The table has moved to memory of its own by now, so the buffer can go.
    delete[] buffer;

    // Back to allocator memory of a given size.
    m.SetTableBuffer(nullptr, 5 * 12);
    EXPECT_FALSE(m.IsFixedAlloc());
    EXPECT_EQ(m.Capacity(), 5u);
    EXPECT_EQ(m.Find(12), &values[2]);
}

TEST(AttribVecHashMap, SixtyFourBitKeysShareHomeByLowHalf)
{
    Map64 m;
    m.RebuildTable(8);
    EXPECT_EQ(Map64::GetTableNodeSize(), 16u);
    static Value a, b;
    ASSERT_TRUE(m.Add(0x100000005ull, &a));
    // The low halves are both 5, so the second key moves on to slot 6. The search must compare all
    // 64 bits, or 0x300000005 would match an entry of the same run.
    ASSERT_TRUE(m.Add(0x200000005ull, &b));
    EXPECT_EQ(m.FindIndex(0x100000005ull), 5u);
    EXPECT_EQ(m.FindIndex(0x200000005ull), 6u);
    EXPECT_EQ(m.Find(0x100000005ull), &a);
    EXPECT_EQ(m.Find(0x200000005ull), &b);
    EXPECT_EQ(m.Find(0x300000005ull), nullptr);
}

TEST(AttribVecHashMap, OwningTableDeletesItsValues)
{
    int deletes = 0;
    std::vector<Value> values(4);
    for (Value &v : values)
        v.deletes = &deletes;
    {
        // The fourth argument makes the table own its values. The inner block ends its life before
        // the final count, while values and deletes are still alive for its destructor.
        Attrib::VecHashMap<uint32_t, Value, Attrib::DefaultTablePolicy<uint32_t>, true, 40> m;
        for (uint32_t k = 0; k < 4; ++k)
            ASSERT_TRUE(m.Add(k + 1, &values[k]));
        EXPECT_TRUE(m.Delete(2));
        EXPECT_EQ(deletes, 1);
        EXPECT_TRUE(m.Remove(3)); // removal alone does not delete
        EXPECT_EQ(deletes, 1);
    }
    // Delete(2) accounts for one and the destructor for keys 1 and 4. The removed key 3 is no
    // longer the table's to delete.
    EXPECT_EQ(deletes, 3);
}

TEST(AttribArray, ConstructionAndElementAccess)
{
    auto *block = new unsigned char[64];
    // The fill pattern makes any byte that the constructor or SetData leaves alone recognisable.
    memset(block, 0xCC, 64);
    // Elements of 16 bytes, two in use out of three, need 8 bytes of header, 8 of padding and 48
    // of data, exactly the 64 allocated.
    auto *a = new (block) Attrib::Array(16, 2, 3, 9, true);
    EXPECT_EQ(a->GetPad(), 8u);
    EXPECT_EQ(a->GetTypeIndex(), 9u);
    EXPECT_EQ(a->GetData(0), block + 16);
    EXPECT_EQ(a->GetData(1), block + 32);
    EXPECT_EQ(a->GetData(2), nullptr); // at the count
    EXPECT_EQ(block[16], 0);           // the first count elements start zeroed
    // Byte 47 ends element 1. Byte 48 starts element 2, which is within the capacity but beyond
    // the count and so is not cleared.
    EXPECT_EQ(block[47], 0);
    EXPECT_EQ(block[48], 0xCC);
    const unsigned char src[16] = {1, 2, 3};
    a->SetData(1, src);
    // Element 1 starts at byte 32, so byte 33 receives the second source byte, 2.
    EXPECT_EQ(block[33], 2);
    // A null source zeroes the element.
    a->SetData(1, nullptr);
    EXPECT_EQ(block[33], 0);
    a->SetData(2, src); // past the count: not written
    EXPECT_EQ(block[48], 0xCC);
    EXPECT_EQ(a->GetAllocSize(), 64u);
    // Changing the type index must leave the padding alone, since every element address depends on
    // it.
    a->SetTypeIndex(3);
    EXPECT_EQ(a->GetPad(), 8u);
    EXPECT_EQ(a->GetTypeIndex(), 3u);
    // The array was constructed in place, so its destructor is called by hand and the block can be
    // used again.
    a->~Array();

    // Pointer elements are never padded.
    auto *p = new (block) Attrib::Array(0, 2, 4, 1, true);
    EXPECT_EQ(p->GetPad(), 0u);
    // For pointer elements GetData returns the stored pointer, here still null, and not the
    // address of its slot.
    EXPECT_EQ(p->GetData(0), nullptr);
    static int target;
    p->SetData(1, &target);
    EXPECT_EQ(p->GetData(1), &target);
    // The 16 bytes are four pointers of four bytes each, so the size again follows the capacity
    // and not the count of two.
    EXPECT_EQ(p->GetAllocSize(), 8u + 16u);
    p->~Array();
    delete[] block;
}
