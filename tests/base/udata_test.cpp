/*
 * Checks a tree of tagged groups and data items that is stored as one block and resolved in place.
 * UDataWriter builds the bytes, UBlock holds a copy that can be damaged, and Deserialize turns
 * stored offsets into pointers or shifts existing pointers after a move. Refused blocks must stay
 * byte for byte as they were. Later tests look up tags and index ranges in a resolved tree and
 * walk it with a Processor.
 */
#include "base/udata.h"

#include "support/udata_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace udata_test
{

using testsupport::UBlock;
using testsupport::UDataWriter;
using testsupport::UIndexedTag;
using testsupport::UIndexedType;
using testsupport::UPayload;
using testsupport::UTag;

namespace
{
// Each word adds 4 bytes, so three words make a 12-byte payload.
UPayload Words(std::initializer_list<uint32_t> words)
{
    UPayload p;
    for (uint32_t w : words)
        p.Word(w);
    return p;
}

// Root "Root" with two child groups ("Sect", an empty "Void") and two data items.
struct SmallTree
{
    // Parent 0 is the root. The numbers returned by the writer are handles, which GroupAt, ItemAt
    // and PayloadAt turn into byte positions in the built block.
    SmallTree()
    {
        sect = w.Group(0, UTag("Sect"));
        empty = w.Group(0, UTag("Void"));
        inner = w.Data(sect, UTag("Innr"), Words({7, 8}), 2);
        first = w.Data(0, UTag("Arti"), Words({1, 2, 3}), 3);
        second = w.Data(0, UTag("Bdat"), Words({4}), 1);
        bytes = w.Build();
    }
    // Declared before the handles and the bytes, and given its root tag before the constructor
    // body adds to it.
    UDataWriter w{UTag("Root")};
    int sect, empty, inner, first, second;
    std::vector<uint8_t> bytes;
};
} // namespace

TEST(UGroupDeserialize, ResolvesOffsetsToPointersOnce)
{
    SmallTree t;
    // An empty group whose offset is 0 points at itself.
    UBlock block(t.bytes);
    block.WordAt(t.w.GroupAt(t.empty) + 12) = 0;
    // A final argument of 0 asks for the first resolution, from offsets to pointers.
    UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
    ASSERT_EQ(root, reinterpret_cast<UGroup *>(block.Data()));
    // Resolving clears the embedded mark, which is how a later call can tell that the header no
    // longer holds an offset.
    EXPECT_FALSE(root->IsEmbedded());
    EXPECT_EQ(root->GroupCount(), 2u);
    EXPECT_EQ(root->DataCount(), 2u);

    const UGroup *sect = root->GroupLocateTag(UTag("Sect"));
    ASSERT_EQ(reinterpret_cast<const unsigned char *>(sect), block.Data() + t.w.GroupAt(t.sect));
    const UData *inner = sect->DataLocateTag(UTag("Innr"));
    // A failed lookup returns the end position and not null, so results are compared with DataEnd.
    ASSERT_NE(inner, sect->DataEnd());
    EXPECT_FALSE(inner->IsEmbedded());
    EXPECT_EQ(inner->GetDataConst(), block.Data() + t.w.PayloadAt(t.inner));
    EXPECT_EQ(static_cast<const uint32_t *>(inner->GetDataConst())[1], 8u);

    const UGroup *empty = root->GroupLocateTag(UTag("Void"));
    EXPECT_EQ(empty->GetArray(), empty);
    EXPECT_EQ(empty->GroupLocateTag(UTag("Sect")), empty->GroupEnd());
    EXPECT_EQ(empty->DataLocateTag(UTag("Arti")), empty->DataEnd());
    EXPECT_EQ(root->DataLocateTag(UTag("Nope")), root->DataEnd());

    // A second first-resolution is refused and leaves the resolved block as it was.
    std::vector<uint8_t> resolved(block.Data(), block.Data() + block.Size());
    EXPECT_EQ(UGroup::Deserialize(block.Data(), block.Size(), true, 0), nullptr);
    EXPECT_EQ(memcmp(resolved.data(), block.Data(), block.Size()), 0);
}

TEST(UGroupDeserialize, RelocationShiftsEveryPointerAndKeepsNulls)
{
    SmallTree t;
    UBlock block(t.bytes);
    ASSERT_NE(UGroup::Deserialize(block.Data(), block.Size(), true, 0), nullptr);
    // Written after resolving, so this zero is a null pointer; before that it would have been an
    // offset.
    block.WordAt(t.w.ItemAt(t.second) + 12) = 0; // a null payload stays null

    // Copies the resolved bytes to another address while their pointers still refer to the old
    // block.
    UBlock moved(std::vector<uint8_t>(block.Data(), block.Data() + block.Size()));
    // The unsigned difference also works when the new block lies lower in memory, because adding
    // it wraps around to the right address.
    unsigned int delta = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(moved.Data()) -
                                                   reinterpret_cast<uintptr_t>(block.Data()));
    // A delta of 0 would ask for a first resolution and not for a move.
    ASSERT_NE(delta, 0u);
    UGroup *root = UGroup::Deserialize(moved.Data(), moved.Size(), true, delta);
    ASSERT_EQ(root, reinterpret_cast<UGroup *>(moved.Data()));
    EXPECT_EQ(reinterpret_cast<const unsigned char *>(root->GetArray()), moved.Data() + t.w.GroupAt(t.sect));
    const UGroup *sect = root->GroupLocateTag(UTag("Sect"));
    EXPECT_EQ(sect->DataLocateTag(UTag("Innr"))->GetDataConst(), moved.Data() + t.w.PayloadAt(t.inner));
    EXPECT_EQ(root->DataLocateTag(UTag("Arti"))->GetDataConst(), moved.Data() + t.w.PayloadAt(t.first));
    EXPECT_EQ(root->DataLocateTag(UTag("Bdat"))->GetDataConst(), nullptr);

    // A stored child-array pointer off the 4-byte grid is refused: headers are read in place.
    block.WordAt(12) += 2;
    // The copy carries the pointer that is off by 2, and a delta between two aligned blocks cannot
    // correct it.
    UBlock skewed(std::vector<uint8_t>(block.Data(), block.Data() + block.Size()));
    const unsigned int skew = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(skewed.Data()) -
                                                        reinterpret_cast<uintptr_t>(block.Data()));
    EXPECT_EQ(UGroup::Deserialize(skewed.Data(), skewed.Size(), true, skew), nullptr);

    // Relocating an unresolved block is refused.
    UBlock fresh(t.bytes);
    // The headers still hold offsets, and adding 64 to those would not make them addresses.
    EXPECT_EQ(UGroup::Deserialize(fresh.Data(), fresh.Size(), true, 64), nullptr);
    EXPECT_EQ(memcmp(fresh.Data(), t.bytes.data(), t.bytes.size()), 0);
}

TEST(UGroupDeserialize, DamagedBlocksAreRefusedUntouched)
{
    SmallTree t;
    // One 32-bit word to overwrite, given by its byte position in the built block.
    struct Case
    {
        const char *name;
        size_t at;
        uint32_t value;
    };
    const size_t root = 0, sect = t.w.GroupAt(t.sect), first = t.w.ItemAt(t.first), second = t.w.ItemAt(t.second);
    // The last payload starts 16 bytes before the end: 16 bytes fit, 17 do not.
    ASSERT_EQ(t.w.PayloadAt(t.second) + 16, t.bytes.size());
    // In a group header the word at 4 holds the child count, at 8 the data count and at 12 the
    // array offset in records of 16 bytes. In a data item the word at 4 holds the size and at 12
    // the payload offset in bytes from the item. So 16 in the first item lands on the header of
    // the second, and 40 data records would need 640 bytes.
    const Case cases[] = {
        {"child array past the end", root + 12, 0x1000},
        {"child counts larger than the block", root + 4, UDataWriter::kEmbedded | 0x07FFFFFF},
        {"data count larger than the block", sect + 8, 0xFFFFFFFF},
        {"array running past the end", sect + 8, 40},
        {"payload past the end", first + 12, 0x7FFFFFF0},
        {"payload size past the end", first + 4, UDataWriter::kEmbedded | 0x00FFFFFF},
        {"last payload one byte too long", second + 4, UDataWriter::kEmbedded | 17},
        {"payload over the next header", first + 12, 16},
        {"payloads overlap", first + 12, static_cast<uint32_t>(t.w.PayloadAt(t.second) - first)},
        {"group is its own child", sect + 12, 0},
        {"child offset far past the end", sect + 12, 0xFFFFFFFF},
        {"a header already resolved", first + 4, 0},
    };
    for (const Case &c : cases)
    {
        UBlock block(t.bytes);
        block.WordAt(c.at) = c.value;
        // Taken after the damage is written, so the comparison shows only what Deserialize itself
        // changed.
        std::vector<uint8_t> damaged(block.Data(), block.Data() + block.Size());
        EXPECT_EQ(UGroup::Deserialize(block.Data(), block.Size(), true, 0), nullptr) << c.name;
        EXPECT_EQ(memcmp(damaged.data(), block.Data(), block.Size()), 0) << c.name;
    }
    // A block too small for its own root.
    UBlock block(t.bytes);
    // A root header alone takes 16 bytes, so 8 cannot hold it.
    EXPECT_EQ(UGroup::Deserialize(block.Data(), 8, true, 0), nullptr);
    // The last payload filling the block exactly is sound.
    block.WordAt(second + 4) = UDataWriter::kEmbedded | 16;
    // The same block can be used again here because the refused call before left it unchanged.
    EXPECT_NE(UGroup::Deserialize(block.Data(), block.Size(), true, 0), nullptr);
}

TEST(UGroupDeserialize, PartsTakePositionsInTurnAndPayloadsStayInOnePart)
{
    // Split where "Arti"'s payload starts: positions from there on fall in the second part.
    SmallTree t;
    const size_t split = t.w.PayloadAt(t.first);
    UBlock head(std::vector<uint8_t>(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(split)));
    UBlock tail(std::vector<uint8_t>(t.bytes.begin() + static_cast<std::ptrdiff_t>(split), t.bytes.end()));
    // Sizes and parts go by the same index, and their order fixes which positions each part
    // covers.
    const unsigned int sizes[2] = {head.Size(), tail.Size()};
    void *const parts[2] = {head.Data(), tail.Data()};
    UGroup *root = UGroup::Deserialize(2, sizes, parts, 0);
    ASSERT_EQ(root, reinterpret_cast<UGroup *>(head.Data()));
    // The payload starts exactly at the split, so it is the first byte of the second part.
    EXPECT_EQ(root->DataLocateTag(UTag("Arti"))->GetDataConst(), tail.Data());
    // Positions count through both parts, so the length of the first is taken off to get the place
    // within the second.
    EXPECT_EQ(root->DataLocateTag(UTag("Bdat"))->GetDataConst(), tail.Data() + t.w.PayloadAt(t.second) - split);
    const UGroup *sect = root->GroupLocateTag(UTag("Sect"));
    EXPECT_EQ(sect->DataLocateTag(UTag("Innr"))->GetDataConst(), head.Data() + t.w.PayloadAt(t.inner));

    // Eight bytes earlier, "Arti"'s 12 bytes would straddle the two parts: refused.
    UBlock head2(std::vector<uint8_t>(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(split + 8)));
    UBlock tail2(std::vector<uint8_t>(t.bytes.begin() + static_cast<std::ptrdiff_t>(split + 8), t.bytes.end()));
    // Of the 12 bytes, 8 would end the first part and 4 would begin the second, and one pointer
    // cannot describe both pieces.
    const unsigned int sizes2[2] = {head2.Size(), tail2.Size()};
    void *const parts2[2] = {head2.Data(), tail2.Data()};
    EXPECT_EQ(UGroup::Deserialize(2, sizes2, parts2, 0), nullptr);
}

TEST(UGroupDeserialize, SharedArraysAndDeepTreesAreRefused)
{
    // Two groups that claim the same child array would be resolved twice.
    UDataWriter w(UTag("Root"));
    int a = w.Group(0, UTag("Aaaa"));
    int b = w.Group(0, UTag("Bbbb"));
    w.Data(a, UTag("Item"), Words({1}), 1);
    std::vector<uint8_t> bytes = w.Build();
    UBlock shared(bytes);
    // b takes a's data item as its own.
    shared.WordAt(w.GroupAt(b) + 8) = 1;
    // Array offsets count records of 16 bytes from the group's own header, hence the subtraction
    // and the division.
    shared.WordAt(w.GroupAt(b) + 12) = static_cast<uint32_t>((w.ItemAt(0) - w.GroupAt(b)) / 16);
    std::vector<uint8_t> damaged(shared.Data(), shared.Data() + shared.Size());
    EXPECT_EQ(UGroup::Deserialize(shared.Data(), shared.Size(), true, 0), nullptr);
    EXPECT_EQ(memcmp(damaged.data(), shared.Data(), shared.Size()), 0);

    // Builds a single line of nested groups, each the child of the one before, with depth groups
    // below the root.
    auto chain = [](int depth)
    {
        UDataWriter d(UTag("Root"));
        int g = 0;
        for (int i = 0; i < depth; ++i)
            g = d.Group(g, UTag("Deep"));
        return d.Build();
    };
    UBlock deepest(chain(UGroup::kMaxDepth));
    EXPECT_NE(UGroup::Deserialize(deepest.Data(), deepest.Size(), true, 0), nullptr);
    // One level more than the deepest accepted tree, so the limit itself is still allowed.
    UBlock tooDeep(chain(UGroup::kMaxDepth + 1));
    EXPECT_EQ(UGroup::Deserialize(tooDeep.Data(), tooDeep.Size(), true, 0), nullptr);
}

TEST(UGroupLookup, TagsTypesAndIndexRanges)
{
    UDataWriter w(UTag("Root"));
    // Unsorted: the scan finds the first of two equal tags.
    int loose = w.Group(0, UTag("Lose"));
    int dupA = w.Group(loose, UTag("Twin"));
    w.Group(loose, UTag("Twin"));
    // Sorted indexed groups eT 2, eT 5, eT 9, then "eX  ".
    int sorted = w.Group(0, UTag("Sort"));
    // Marks both the child groups and the data items as sorted, so they have to be added below in
    // ascending tag order.
    w.SetSorted(sorted, true, true);
    int e2 = w.Group(sorted, UIndexedTag("eT", 2), true);
    int e5 = w.Group(sorted, UIndexedTag("eT", 5), true);
    w.Group(sorted, UIndexedTag("eT", 5), true);
    w.Group(sorted, UIndexedTag("eT", 9), true);
    w.Group(sorted, UTag("eX  "));
    w.Data(sorted, UIndexedTag("sf", 1), Words({0}), 1, true);
    int d3 = w.Data(sorted, UIndexedTag("sf", 3), Words({0}), 1, true);
    std::vector<uint8_t> bytes = w.Build();
    UBlock block(bytes);
    UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
    ASSERT_NE(root, nullptr);
    // Turns a record pointer into its byte position, so that it can be compared with the positions
    // the writer reports.
    auto at = [&](const void *p) { return static_cast<size_t>(static_cast<const unsigned char *>(p) - block.Data()); };

    const UGroup *l = root->GroupLocateTag(UTag("Lose"));
    EXPECT_EQ(at(l->GroupLocateTag(UTag("Twin"))), w.GroupAt(dupA));
    const UGroup *s = root->GroupLocateTag(UTag("Sort"));
    EXPECT_EQ(at(s), w.GroupAt(sorted));
    EXPECT_EQ(at(s->GroupLocateTag(UIndexedTag("eT", 5))), w.GroupAt(e5)); // first of equal tags
    EXPECT_EQ(s->GroupLocateTag(UIndexedTag("eT", 4)), s->GroupEnd());

    const unsigned int eT = UIndexedType("eT");
    EXPECT_EQ(at(s->GroupLocateFirst(eT, 0, 100)), w.GroupAt(e2));
    // Both ends of the range count: index 2 is below 3, and index 5 is still inside.
    EXPECT_EQ(at(s->GroupLocateFirst(eT, 3, 5)), w.GroupAt(e5));
    EXPECT_EQ(s->GroupLocateFirst(eT, 6, 8), s->GroupEnd()); // next is index 9, above the range
    // No index of this type reaches 10, and the record that follows belongs to another type.
    EXPECT_EQ(s->GroupLocateFirst(eT, 10, 20), s->GroupEnd());
    // A lower bound of 0xFFFFFFFF asks for a plain tag without index, and the upper bound of 0
    // does not shut it out.
    EXPECT_EQ(s->GroupLocateFirst(UTag("eX  "), 0xFFFFFFFF, 0)->GetTag(), UTag("eX  "));
    EXPECT_EQ(s->GroupLocateFirst(UTag("eY  "), 0xFFFFFFFF, 0), s->GroupEnd());
    // Index 1 lies below the range, so the first match is index 3.
    EXPECT_EQ(at(s->DataLocateFirst(UIndexedType("sf"), 2, 3)), w.ItemAt(d3));

    // Indexes 2, 5, 5 and 9 make four, as equal tags are counted separately.
    EXPECT_EQ(s->GroupCountType(eT), 4u);
    EXPECT_EQ(s->GroupCountType(UIndexedTag("eT", 5)), 0u); // indexed groups count under their type only
    EXPECT_EQ(s->DataCountType(UIndexedType("sf")), 2u);
}

TEST(UGroupLookup, SearchTagArrayLandsOnTheFirstNotBelow)
{
    const TagStruct records[] = {{10, {}}, {20, {}}, {20, {}}, {0xF0000000u, {}}};
    const TagStruct *p = records;
    // The return value is the tag found, and the pointer passed in is moved to its record, the
    // first of the two with 20.
    EXPECT_EQ(SearchTagArray(p, 4, 20), 20u);
    EXPECT_EQ(p, records + 1);
    p = records;
    // As a signed number 0xF0000000 would be negative and sort before 10.
    EXPECT_EQ(SearchTagArray(p, 4, 21), 0xF0000000u); // unsigned order
    EXPECT_EQ(p, records + 3);
    p = records;
    // With no tag at or above the wanted one the result is 0 and the pointer stands one past the
    // last record, so it must not be read.
    EXPECT_EQ(SearchTagArray(p, 4, 0xF0000001u), 0u);
    EXPECT_EQ(p, records + 4);
}

namespace
{
// Writes one letter for each callback, S for a start, D for a data item and E for an end, followed
// by the tag, so the whole walk can be compared as one string.
struct Recorder : UGroup::Processor
{
    bool StartGroup(const UGroup *g) override
    {
        log += "S" + Name(g);
        // The request is made inside StartGroup, before the data of that group would be visited.
        if (skipDataOf == g->GetTag())
            SkipData();
        // The default of 0 equals none of the tags used here, so a plain Recorder enters every
        // group.
        return g->GetTag() != refuse;
    }
    bool ProcessData(const UGroup *, const UData *d) override
    {
        log += "D" + Name(d);
        return true;
    }
    void EndGroup(const UGroup *g) override { log += "E" + Name(g); }
    template <typename R>
    static std::string Name(const R *r)
    {
        // Room for two braces, a tag of up to six characters and the terminator, as in "{eT001a}".
        char text[9];
        UDataGroupEncodeTag(r->GetTag(), false, text);
        return text;
    }
    std::string log;
    uint32_t refuse = 0;
    uint32_t skipDataOf = 0;
};
} // namespace

TEST(UGroupProcessor, DataFirstThenChildrenDepthFirst)
{
    UDataWriter w(UTag("Root"));
    int a = w.Group(0, UTag("Aaaa"));
    w.Group(a, UTag("Deep"));
    w.Data(a, UTag("aDat"), Words({1}), 1);
    w.Group(0, UTag("Bbbb"));
    w.Data(0, UTag("rDat"), Words({1}), 1);
    std::vector<uint8_t> bytes = w.Build();
    UBlock block(bytes);
    UGroup *root = UGroup::Deserialize(block.Data(), block.Size(), true, 0);
    ASSERT_NE(root, nullptr);

    Recorder all;
    // Each child is finished together with its own children before its sibling starts: "Deep" ends
    // before "Bbbb" begins.
    root->ProcessBreadthFirst(all);
    EXPECT_EQ(all.log, "S{Root}D{rDat}S{Aaaa}D{aDat}S{Deep}E{Deep}E{Aaaa}S{Bbbb}E{Bbbb}E{Root}");

    // A refused group visits nothing below it but still ends.
    Recorder refusing;
    // Returning false leaves out the data item and the child of "Aaaa", while the sibling "Bbbb"
    // is still visited.
    refusing.refuse = UTag("Aaaa");
    root->ProcessBreadthFirst(refusing);
    EXPECT_EQ(refusing.log, "S{Root}D{rDat}S{Aaaa}E{Aaaa}S{Bbbb}E{Bbbb}E{Root}");

    // Skipping a group's data still walks its children.
    Recorder skipping;
    // Only the data item of "Aaaa" goes missing from the log, and the root's own item stays.
    skipping.skipDataOf = UTag("Aaaa");
    root->ProcessBreadthFirst(skipping);
    EXPECT_EQ(skipping.log, "S{Root}D{rDat}S{Aaaa}S{Deep}E{Deep}E{Aaaa}S{Bbbb}E{Bbbb}E{Root}");
}

TEST(UDataGroupEncodeTag, PlainAndIndexed)
{
    char text[9];
    UDataGroupEncodeTag(UTag("Sect"), false, text);
    EXPECT_STREQ(text, "{Sect}");
    // The index is written as four hexadecimal digits, so 26 becomes 001a after the two letters of
    // the type.
    UDataGroupEncodeTag(UIndexedTag("eT", 26), true, text);
    EXPECT_STREQ(text, "{eT001a}");
}

} // namespace udata_test
