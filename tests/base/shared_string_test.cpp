/*
 * Checks a pool of reference-counted strings, in which equal texts share one entry and freed
 * entries join up with free neighbours. Allocate either raises the count of a matching entry or
 * carves a new one out of free room, and Free lowers that count until the entry is free again. The
 * tests read entry headers and pool counters directly and use Validate to check the table as a
 * whole. The last test works on the global pool, whose state outlives it, while the others build
 * their own.
 */
#include "base/shared_string.h"
#include "base/string_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A private pool of 64 units (512 bytes).
struct SharedPoolFixture
{
    std::unique_ptr<bSharedStringPool> pool = std::make_unique<bSharedStringPool>();
    // The 5 extra bytes do not fill a unit of 8, so 517 bytes still give a 512-byte table.
    SharedPoolFixture() { pool->Init(512 + 5); }
    ~SharedPoolFixture() { pool->Close(); }
    // A text starts 6 bytes into its entry, so this is valid only for a pointer that Allocate
    // returned.
    bSharedString *EntryOf(const char *text) { return reinterpret_cast<bSharedString *>(const_cast<char *>(text) - 6); }
    int UnitOf(const char *text) { return int(EntryOf(text) - pool->StringTable); }
};
} // namespace

TEST(bSharedStringPool, EqualTextsShareOneEntry)
{
    SharedPoolFixture f;
    EXPECT_EQ(f.pool->StringTableSize, 64);
    EXPECT_EQ(f.pool->StringTableSizeBytes, 512);
    char name[] = "TRACKS\\L2RA.BUN";
    const char *a = f.pool->Allocate(name);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, name);
    EXPECT_STREQ(a, name);
    EXPECT_EQ(f.pool->Allocate("TRACKS\\L2RA.BUN"), a);
    EXPECT_EQ(f.EntryOf(a)->Count, 2);
    // Header, text and terminator are rounded up to whole units: 6 + 15 + 1 = 22 bytes take 3
    // units.
    EXPECT_EQ(f.EntryOf(a)->Size, (15 + 14) / 8);
    EXPECT_EQ(f.pool->NumStringsAllocated, 1);

    f.pool->Free(a);
    EXPECT_STREQ(a, "TRACKS\\L2RA.BUN"); // still held once
    EXPECT_EQ(f.pool->Allocate(name), a);
    f.pool->Free(a);
    // Two references were held again after the Allocate above, so only this second release empties
    // the entry.
    f.pool->Free(a);
    EXPECT_EQ(f.pool->NumStringsAllocated, 0);
    EXPECT_EQ(f.pool->StringTable->Size, 64); // merged back into one free entry
    EXPECT_TRUE(f.pool->Validate());
    EXPECT_EQ(f.pool->Allocate(nullptr), nullptr);
}

TEST(bSharedStringPool, SplitsAndMergesFreeNeighbours)
{
    SharedPoolFixture f;
    const char *a = f.pool->Allocate("alpha");       // 2 units
    const char *b = f.pool->Allocate("bravo_bravo"); // 3 units
    const char *c = f.pool->Allocate("c");           // 1 unit
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(f.UnitOf(a), 0);
    EXPECT_EQ(f.UnitOf(b), 2);
    EXPECT_EQ(f.UnitOf(c), 5);
    // The three texts take 2 + 3 + 1 units, so the free remainder starts at unit 6 and holds 64 -
    // 6 = 58.
    bSharedString *rest = f.pool->StringTable + 6;
    EXPECT_EQ(rest->Count, 0);
    EXPECT_EQ(rest->Size, 58);
    EXPECT_EQ(rest->Prev, 1);
    EXPECT_TRUE(f.pool->Validate());

    f.pool->Free(a);
    f.pool->Free(c); // merges with the free tail
    EXPECT_EQ(f.pool->StringTable[5].Size, 59);
    EXPECT_TRUE(f.pool->Validate());
    // The 2 units before, these 3 and the 59 after become one entry of 64.
    f.pool->Free(b); // merges with both neighbours
    EXPECT_EQ(f.pool->StringTable[0].Size, 64);
    EXPECT_EQ(f.pool->StringTable[0].Count, 0);
    EXPECT_EQ(f.pool->LargestFreeString, f.pool->StringTable);
    EXPECT_TRUE(f.pool->Validate());
    // The high-water mark keeps its value after everything has been freed.
    EXPECT_EQ(f.pool->MostStringsAllocated, 3);
}

TEST(bSharedStringPool, RefusesWhenFullAndReusesFreedRoom)
{
    SharedPoolFixture f;
    char text[64];
    memset(text, 'x', sizeof(text));
    text[50] = 0; // 50 bytes: 8 units each, so 8 entries fill the table
    const char *held[8];
    for (int i = 0; i < 8; ++i)
    {
        text[0] = char('a' + i);
        held[i] = f.pool->Allocate(text);
        ASSERT_NE(held[i], nullptr) << i;
    }
    text[0] = 'z';
    EXPECT_EQ(f.pool->Allocate(text), nullptr);
    // Even a text that needs a single unit is refused, so no unit is left over.
    EXPECT_EQ(f.pool->Allocate("q"), nullptr);
    f.pool->Free(held[3]);
    EXPECT_EQ(f.pool->Allocate(text), held[3]);
    EXPECT_TRUE(f.pool->Validate());
}

TEST(bSharedStringPool, ManyTextsInOneBucketStayCounted)
{
    // 256 live texts of one bucket: an 8-bit count would read 0, skip the table walk and store
    // a second copy of a text that is already held.
    auto pool = std::make_unique<bSharedStringPool>();
    // Each text found below is short enough for 2 units, so 256 of them need 256 * 16 bytes; the
    // other 64 are spare.
    pool->Init(256 * 16 + 64);
    const unsigned bucket = 0x123;
    std::vector<std::string> texts;
    for (unsigned n = 0; texts.size() < 256; ++n)
    {
        std::string s = "n" + std::to_string(n);
        // The low 11 bits of the hash pick the bucket, so about one candidate in 2048 is kept.
        if ((bStringHash(s.c_str()) & 0x7FF) == bucket)
            texts.push_back(s);
    }
    std::vector<const char *> held;
    for (const std::string &s : texts)
        held.push_back(pool->Allocate(s.c_str()));
    EXPECT_EQ(pool->FastLookupTableCount[bucket], 256u);
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(pool->Allocate(texts[i].c_str()), held[i]) << i;
    EXPECT_TRUE(pool->Validate());
    pool->Close();
}

TEST(bSharedStringPool, FreeRefusesPointersThatAreNotHeldTexts)
{
    SharedPoolFixture f;
    const char *a = f.pool->Allocate("engine_a");
    const char *b = f.pool->Allocate("engine_b");
    f.pool->Free(a + 1);                                               // inside a text
    f.pool->Free(reinterpret_cast<const char *>(f.pool->StringTable)); // a header
    // Entry b is 16 bytes long, so this points 6 bytes into the next entry, where a text would
    // start, but that entry is free.
    f.pool->Free(b + 16);                                              // the free room after b
    int local = 0;
    f.pool->Free(reinterpret_cast<const char *>(&local)); // outside: ignored
    EXPECT_EQ(f.EntryOf(a)->Count, 1);
    EXPECT_EQ(f.EntryOf(b)->Count, 1);
    f.pool->Free(a);
    f.pool->Free(a); // already free: refused, does not wrap the count
    EXPECT_EQ(f.EntryOf(b)->Count, 1);
    EXPECT_EQ(f.pool->StringTable[0].Count, 0);
    EXPECT_TRUE(f.pool->Validate());
    EXPECT_EQ(f.pool->NumStringsAllocated, 1);
}

TEST(bSharedStringPool, GlobalPoolBeforeAndAfterInit)
{
    // The global pool may already be set up, so the early call is checked only while it has no
    // table.
    if (!gSharedStringPool.StringTable)
    {
        EXPECT_EQ(bAllocateSharedString("early"), nullptr);
    }
    bInitSharedStringPool(0x8000);
    EXPECT_EQ(gSharedStringPool.StringTableSize, 0x1000);
    const char *p = bAllocateSharedString("GLOBAL\\ATTRIBUTES.BIN");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bAllocateSharedString("GLOBAL\\ATTRIBUTES.BIN"), p);
    bFreeSharedString(p);
    bFreeSharedString(p);
    bFreeSharedString("not pooled");
    EXPECT_TRUE(gSharedStringPool.Validate());
}
