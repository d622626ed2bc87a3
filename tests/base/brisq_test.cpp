/*
 * Builds small tagged blocks in memory and checks which words BRISQ::ResolveTagReferences rewrites
 * and which blocks it refuses. UDataWriter lays out the bytes, UBlock holds them,
 * UGroup::Deserialize yields the root group, and the resolver then runs on that group with the
 * block's size and the same address delta. The first test follows good references through
 * resolving and a later move. The others damage a count, size, offset or reference and look at the
 * returned bool.
 */
#include "base/brisq.h"

#include "base/udata.h"
#include "main/event_seq_data.h"
#include "support/udata_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testsupport::UBlock;
using testsupport::UDataWriter;
using testsupport::UIndexedTag;
using testsupport::UPayload;
using testsupport::UTag;

namespace
{
UPayload Words(std::initializer_list<uint32_t> words)
{
    UPayload p;
    for (uint32_t w : words)
        p.Word(w);
    return p;
}

// The same value tags the article's data and stands in the first collision instance, which is what
// lets the resolver match the two.
const uint32_t kArticle = UIndexedTag("ca", 1);

// Two collision instances (references: an article tag, 0xFFFFFFFF, then 0 and an absent tag) and
// an action with 1 tag and 2 times whose three list references follow the times.
struct ReferenceBlock
{
    ReferenceBlock()
    {
        article = w.Data(0, kArticle, Words({0xA57}), 1, true);
        UPayload instances;
        for (uint32_t ref : {kArticle, 0xFFFFFFFFu})
        {
            // Seven filler words put the reference at byte 28, and eight more complete an instance
            // of 64 bytes. The fillers differ from the reference, so a write to a wrong word
            // shows.
            for (int i = 0; i < 7; ++i)
                instances.Word(0x11111111u);
            instances.Word(ref);
            for (int i = 0; i < 8; ++i)
                instances.Word(0x22222222u);
        }
        ci = w.Data(0, UIndexedTag("ci", 0), instances, 2, true);
        int sub = w.Group(0, UTag("Sub "));
        lists = w.Data(sub, UIndexedTag("el", 0), Words({0, 0, 0, 0}), 1, true);
        // Four leading words hold the counts 1 and 2, then come one tag (99) and two times (0, 0).
        // The references therefore start at byte 16 + 4 + 8 = 28: a present list, a zero, and a
        // tag that no data carries.
        action = w.Data(sub, UIndexedTag("eA", 0),
                        Words({7, 1, 2, 0, 99, 0, 0, UIndexedTag("el", 0), 0, UIndexedTag("el", 5)}), 1, true);
        bytes = w.Build();
    }
    UDataWriter w{UTag("Root")};
    // Indexes handed out by the writer. PayloadAt turns them into byte offsets within the built
    // block, so w must outlive their use.
    int article, ci, lists, action;
    std::vector<uint8_t> bytes;
};

// A reference occupies one 32-bit word in the block, so pointers are reduced to the same width
// before they are compared.
uint32_t Address(const void *p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
} // namespace

TEST(BrisqResolve, TagsBecomePointersAndRelocationShiftsThem)
{
    ReferenceBlock t;
    UBlock block(t.bytes);
    UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(BRISQ::ResolveTagReferences(root, block.Size(), 0));
    const size_t ci = t.w.PayloadAt(t.ci), action = t.w.PayloadAt(t.action);
    EXPECT_EQ(block.WordAt(ci + 28), Address(block.Data() + t.w.PayloadAt(t.article)));
    EXPECT_EQ(block.WordAt(ci + 64 + 28), Address(root)); // 0xFFFFFFFF: the containing group
    EXPECT_EQ(block.WordAt(ci), 0x11111111u);             // other words untouched
    // Exactly a + b = 3 references, right after the times: a list, 0, an absent tag.
    const size_t refs = action + 16 + 4 + 8;
    EXPECT_EQ(block.WordAt(refs - 4), 0u); // the second time, not a reference
    EXPECT_EQ(block.WordAt(refs), Address(block.Data() + t.w.PayloadAt(t.lists)));
    EXPECT_EQ(block.WordAt(refs + 4), 0u);
    EXPECT_EQ(block.WordAt(refs + 8), 0u); // "el" 5 is not in the group

    // Moving the block shifts every non-zero reference; zeros stay.
    UBlock moved(std::vector<uint8_t>(block.Data(), block.Data() + block.Size()));
    // The copy still holds pointers into the old block, and both calls below need the distance to
    // correct them. The unsigned subtraction wraps when the new block lies lower, and adding the
    // wrapped value still gives the right address.
    unsigned int delta = Address(moved.Data()) - Address(block.Data());
    UGroup *movedRoot = UGroup::Deserialize(moved.Data(), moved.Size(), true, delta);
    ASSERT_NE(movedRoot, nullptr);
    ASSERT_TRUE(BRISQ::ResolveTagReferences(movedRoot, moved.Size(), delta));
    EXPECT_EQ(moved.WordAt(ci + 28), Address(moved.Data() + t.w.PayloadAt(t.article)));
    EXPECT_EQ(moved.WordAt(ci + 64 + 28), Address(movedRoot));
    EXPECT_EQ(moved.WordAt(refs), Address(moved.Data() + t.w.PayloadAt(t.lists)));
    EXPECT_EQ(moved.WordAt(refs + 4), 0u);

    // A second block does not add the resolvers again.
    EXPECT_TRUE(BRISQ::gHaveInitialized);
    ReferenceBlock again;
    UBlock other(again.bytes);
    UGroup *otherRoot = UGroup::Deserialize(other.Data(), other.Size(), true, 0);
    EXPECT_TRUE(BRISQ::ResolveTagReferences(otherRoot, other.Size(), 0));
}

TEST(BrisqResolve, DamagedRecordsRefuseTheBlock)
{
    struct Case
    {
        const char *name;
        uint32_t type;
        UPayload payload;
        uint32_t count;
    };
    // Present in each block below, so that the wrong-type row meets an existing record. An absent
    // tag would simply become 0, as the test above shows.
    const uint32_t target = UIndexedTag("eT", 1);
    // Each row spoils one thing. Several counts are large enough to wrap in 32-bit arithmetic:
    // 0x40000000 four-byte words come to 2^32 bytes, which reads as 0. The last row claims 1000
    // instances, 64,000 bytes at 64 bytes each, for a payload of one word.
    const Case cases[] = {
        {"engine counts past the block", UIndexedTag("eE", 0), Words({0, 0x10000000}), 1},
        {"system reference of the wrong type", UIndexedTag("eE", 0), Words({0, 1, 5, target}), 1},
        {"system reference to the group", UIndexedTag("eE", 0), Words({0, 1, 5, 0xFFFFFFFF}), 1},
        {"state counts past the block", UIndexedTag("eS", 0), Words({0, 0, 0x40000000}), 1},
        {"states past the payload", UIndexedTag("eS", 0), Words({0, 0, 1}), 1},
        {"engine name that is no text", UIndexedTag("eE", 0), Words({target, 0}), 1},
        {"action counts past the block", UIndexedTag("eA", 0), Words({0, 0xFFFFFFFF, 0xFFFFFFFF, 0}), 1},
        {"event list past the block", UIndexedTag("el", 0), Words({0x01000000, 0, 0, 0}), 1},
        {"event data past the block", UIndexedTag("el", 0), Words({1, 0, 0, 0, 1, 16, 0x7FFFFFF0, 0}), 1},
        {"filter expression past its size", UIndexedTag("sf", 0), Words({0, 0, 8, 0, 100, 0}), 1},
        {"collision instances past the block", UIndexedTag("ci", 0), Words({0}), 1000},
    };
    for (const Case &c : cases)
    {
        UDataWriter w(UTag("Root"));
        w.Data(0, c.type, c.payload, c.count, true);
        w.Data(0, target, Words({0, 0}), 1, true); // a state, for the wrong-type reference
        UBlock block(w.Build());
        UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
        // The damage lies inside the records, so the group itself must still deserialize. The
        // refusal has to come from the resolver.
        ASSERT_NE(root, nullptr) << c.name;
        EXPECT_FALSE(BRISQ::ResolveTagReferences(root, block.Size(), 0)) << c.name;
    }
}

TEST(BrisqResolve, EventDataMustHoldItsWholeSize)
{
    // One event whose data (id and one word) ends its list's payload, 16 bytes before the end of
    // the block.
    struct Case
    {
        uint32_t size;
        bool accepted;
    };
    // The data has 8 bytes up to the end of the payload. Size 9 is one byte too long, and 16 would
    // just reach the end of the block, so refusing both shows that the payload is the limit and
    // not the block.
    const Case cases[] = {{0, true}, {8, true}, {9, false}, {16, false}, {0x00FFFFFF, false}};
    for (const Case &c : cases)
    {
        UDataWriter w(UTag("Root"));
        // Four list words are followed by one event of four words, whose third word is the data
        // offset 16. The data thus starts at byte 32 of the payload and is the words 1 and 2.
        int list = w.Data(0, UIndexedTag("el", 0), Words({1, 0, 0, 0, 1, c.size, 16, 0, 1, 2}), 1, true);
        std::vector<uint8_t> bytes = w.Build();
        ASSERT_EQ(w.PayloadAt(list) + 32 + 16, bytes.size());
        UBlock block(bytes);
        UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
        ASSERT_NE(root, nullptr) << c.size;
        EXPECT_EQ(BRISQ::ResolveTagReferences(root, block.Size(), 0), c.accepted) << c.size;
    }
}

TEST(BrisqResolve, FilterQueriesWithoutANameAreSkipped)
{
    // Query 0 has no name and a data offset far outside the block: it must not be looked at.
    UDataWriter w(UTag("Root"));
    UPayload filter = Words({1, 1, 12, 0, 0, 7, 0, 1, 0x7FFFFFF0});
    filter.Append(Words({1, 0})).Byte(9).Align(4);
    w.Data(0, UIndexedTag("sf", 0), filter, 1, true);
    UBlock block(w.Build());
    UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
    ASSERT_NE(root, nullptr);
    // Checking the offset 0x7FFFFFF0 against the block would refuse it, so a true result means the
    // nameless query was passed over.
    EXPECT_TRUE(BRISQ::ResolveTagReferences(root, block.Size(), 0));
}
