/*
 * Resolves a tagged block in place and answers lookups on it. Deserialize goes through
 * ResolveOffsets to a BlockResolver, whose Run walks the tree with Check, marking headers and
 * collecting byte ranges, and then has Disjoint compare the ranges. Only after both succeed does
 * Apply write pointers; otherwise Restore flips the marks back. Lookups and the visitor reach
 * children and payloads through GetArray and GetDataConst, which read fOffset as a distance or as
 * a pointer depending on the embedded bit.
 */
#include "base/udata.h"

#include "base/bprintf.h"
#include "base/bptr32.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// The embedded bit has the same place in group and data headers; the check pass flips it as its
// visited mark, so a header reached twice (shared or overlapping arrays, cycles) is caught.
constexpr uint32_t kEmbeddedBit = 0x40000000u;

uint32_t Narrow(const void *pointer)
{
    bPtr32<const void> narrow(pointer);
    return narrow.Raw();
}

// Zero-extends the stored word, so a pointer survives the round trip through a header only if its
// address fits in 32 bits. Zero becomes null.
const unsigned char *Widen(uint32_t raw)
{
    return reinterpret_cast<const unsigned char *>(static_cast<uintptr_t>(raw));
}

// Checks, then resolves or relocates one block. A first resolution works on logical positions
// (bytes from the start of the first part, the parts laid end to end); a relocation works on the
// stored pointers plus the delta, which must land inside one of the parts.
class BlockResolver
{
  public:
    // A nonzero delta alone selects relocation.
    explicit BlockResolver(const UGroupResolverData &data) : mData(data), mRelocate(data.fDeltaAddress != 0)
    {
        for (unsigned int i = 0; i < data.fNumParts; ++i)
            mTotal += data.fSizes[i];
        // Every record takes 16 bytes, so this caps the headers a walk may visit: a 64-byte block
        // allows four, root included.
        mBudget = mTotal / sizeof(UGroup);
    }

    bool Run(UGroup *root)
    {
        if (mData.fNumParts == 0 || mTotal < sizeof(UGroup))
            return Fail("block smaller than a group header", 0);
        // The root's own bytes are entered here because Check records only child arrays and
        // payloads. A payload that points back at the root then shows up as an overlap.
        mExtents.emplace_back(reinterpret_cast<uintptr_t>(root), reinterpret_cast<uintptr_t>(root) + sizeof(UGroup));
        if (!Check(root, 0, 0) || !Disjoint())
        {
            unsigned long long marked = mMarked;
            Restore(root, 0, marked);
            bReleasePrintf("UGroup: block at %p refused: %s (byte %llu)\n", static_cast<void *>(root), mError,
                           static_cast<unsigned long long>(mErrorAt));
            return false;
        }
        // Nothing can be refused from here on, so a block is never left with only some of its
        // pointers written.
        Apply(root, 0);
        return true;
    }

  private:
    bool Fail(const char *error, unsigned long long at)
    {
        mError = error;
        mErrorAt = at;
        return false;
    }

    // The address of logical position pos when extent bytes from there stay inside one part.
    unsigned char *Locate(unsigned long long pos, unsigned long long extent) const
    {
        for (unsigned int i = 0; i < mData.fNumParts; ++i)
        {
            unsigned long long size = mData.fSizes[i];
            bool last = i + 1 == mData.fNumParts;
            // With parts of 64 and 32 bytes, position 80 becomes offset 16 of the second part; 16
            // bytes fit there, 24 do not. The extent may not run on into the next part, which can
            // lie elsewhere in memory. Only the last part accepts a position equal to its size, so
            // that an empty array or payload may sit at the very end.
            if (pos < size || (last && pos <= size))
                return pos + extent <= size ? static_cast<unsigned char *>(mData.fPointers[i]) + pos : nullptr;
            pos -= size;
        }
        return nullptr;
    }

    // The moved address of a stored pointer when extent bytes from there stay inside one part.
    unsigned char *Relocated(uint32_t raw, unsigned long long extent, unsigned long long &at) const
    {
        // The sum wraps at 32 bits so that a delta can also move a block down: stored 0x2010 plus
        // 0xFFFFF000 gives 0x1010.
        unsigned long long moved = (static_cast<unsigned long long>(raw) + mData.fDeltaAddress) & 0xFFFFFFFFull;
        for (unsigned int i = 0; i < mData.fNumParts; ++i)
        {
            unsigned long long start = reinterpret_cast<uintptr_t>(mData.fPointers[i]);
            if (moved >= start && moved + extent <= start + mData.fSizes[i])
            {
                at = moved - start;
                return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(moved));
            }
        }
        return nullptr;
    }

    // The child array (or payload) of a header: its address, or null when it leaves the block.
    unsigned char *Target(const void *header, unsigned long long pos, unsigned long long distance,
                          unsigned long long extent) const
    {
        // Word 3 is fOffset in both UGroup and UData, which lets one function serve both header
        // types.
        const uint32_t raw = static_cast<const uint32_t *>(header)[3];
        // A first resolution uses only the distance, in bytes; a relocation uses only the stored
        // pointer and ignores pos and distance.
        if (!mRelocate)
            return Locate(pos + distance, extent);
        unsigned long long at = 0;
        return Relocated(raw, extent, at);
    }

    // A first resolution expects the embedded bit set, a relocation expects it clear. The flip
    // puts the header in the opposite state, so reaching it again fails the same test. mMarked
    // counts only headers really flipped, which is the number Restore has to undo.
    bool Visit(uint32_t &flags, unsigned long long pos)
    {
        bool embedded = (flags & kEmbeddedBit) != 0;
        if (embedded == mRelocate)
            return Fail(mRelocate ? "relocation of an unresolved block or a record reached twice"
                                  : "block already resolved or a record reached twice",
                        pos);
        if (mBudget == 0)
            return Fail("more records than the block holds", pos);
        --mBudget;
        ++mMarked;
        flags ^= kEmbeddedBit;
        return true;
    }

    bool CheckData(UData *data, unsigned long long pos)
    {
        // A null payload pointer stays null; adding the delta would turn it into a bogus address.
        // In a first resolution 0 is an ordinary distance and goes through the checks below.
        if (mRelocate && data->fOffset == 0)
            return Visit(data->fFlags, pos);
        // The whole payload, its fSize bytes, lies in the part where it starts.
        unsigned char *payload = Target(data, pos, data->fOffset, data->GetSize());
        if (payload == nullptr)
            return Fail("data payload outside the block", pos);
        Extent(payload, data->GetSize(), pos);
        return Visit(data->fFlags, pos);
    }

    bool CheckGroup(UGroup *group, unsigned long long pos, unsigned long long &count, unsigned char *&array)
    {
        // The sum needs 64 bits: one group plus 0xFFFFFFFF data items would wrap to 0 in 32. It is
        // held against the remaining budget before the array is located or walked.
        count = static_cast<unsigned long long>(group->GroupCount()) + group->fDataCount;
        if (count > mBudget)
            return Fail("child counts larger than the block", pos);
        array = nullptr;
        // A relocated group may have a null array, but only with no children. Its array then stays
        // null and no range is recorded.
        if (!(mRelocate && group->fOffset == 0))
        {
            array = Target(group, pos, 16ull * group->fOffset, 16ull * count);
            if (array == nullptr)
                return Fail("child array outside the block", pos);
            // Headers are read in place as words.
            if ((reinterpret_cast<uintptr_t>(array) & 3) != 0)
                return Fail("child array not aligned", pos);
        }
        else if (count != 0)
            return Fail("children without an array", pos);
        Extent(array, 16ull * count, pos);
        return Visit(group->fFlags, pos);
    }

    // Headers and payloads must not share a byte: the resolvers write reference words into their
    // payloads, which would otherwise change headers or counts already checked.
    void Extent(const unsigned char *at, unsigned long long size, unsigned long long pos)
    {
        // An empty range occupies no byte, yet one inside another range would fail the comparison
        // in Disjoint, so it is left out.
        if (size == 0)
            return;
        uintptr_t begin = reinterpret_cast<uintptr_t>(at);
        mExtents.emplace_back(begin, begin + size);
        mExtentPos.emplace_back(begin, pos);
    }

    bool Disjoint()
    {
        // Once sorted by start, comparing neighbours is enough: if each range ends before the next
        // begins, no two can meet. Ends are exclusive, so 0 to 16 followed by 16 to 48 passes. Two
        // headers sharing one payload are refused.
        std::sort(mExtents.begin(), mExtents.end());
        for (size_t i = 1; i < mExtents.size(); ++i)
        {
            if (mExtents[i].first < mExtents[i - 1].second)
            {
                uintptr_t at = mExtents[i].first;
                auto found =
                    std::find_if(mExtentPos.begin(), mExtentPos.end(),
                                 [at](const std::pair<uintptr_t, unsigned long long> &e) { return e.first == at; });
                // The root's range has no entry in mExtentPos; its position is 0, which is also
                // the fallback.
                return Fail("headers or payloads overlap", found != mExtentPos.end() ? found->second : 0);
            }
        }
        return true;
    }

    // Logical position of the child array (first resolution only; relocation does not use it).
    static unsigned long long ArrayPos(const UGroup *group, unsigned long long pos)
    {
        return pos + 16ull * group->fOffset;
    }

    // Visits a group, then its child groups with their subtrees, then its data items; Restore
    // depends on this order. The root has depth 0, so depth 64 still passes, and the limit bounds
    // the recursion.
    bool Check(UGroup *group, unsigned long long pos, int depth)
    {
        if (depth > UGroup::kMaxDepth)
            return Fail("groups nested too deep", pos);
        unsigned long long count = 0;
        unsigned char *array = nullptr;
        if (!CheckGroup(group, pos, count, array))
            return false;
        // On relocation positions restart at 0 in each child array, since only the error report
        // uses them there.
        unsigned long long childPos = mRelocate ? 0 : ArrayPos(group, pos);
        UGroup *children = reinterpret_cast<UGroup *>(array);
        unsigned int groups = group->GroupCount();
        for (unsigned int i = 0; i < groups; ++i)
            if (!Check(children + i, childPos + 16ull * i, depth + 1))
                return false;
        // Data items follow the child groups directly: with the array at 0x100 and two groups, the
        // items start at 0x120.
        UData *items = reinterpret_cast<UData *>(children + groups);
        for (unsigned int i = 0; i < group->fDataCount; ++i)
            if (!CheckData(items + i, childPos + 16ull * (groups + i)))
                return false;
        return true;
    }

    // Undoes the marks of a refused check. A header in the wrong state looks like a marked one,
    // so the undo replays the check's own order and stops after as many headers as it marked.
    void Restore(UGroup *group, unsigned long long pos, unsigned long long &remaining)
    {
        if (remaining == 0)
            return;
        group->fFlags ^= kEmbeddedBit;
        --remaining;
        unsigned long long count = static_cast<unsigned long long>(group->GroupCount()) + group->fDataCount;
        // If the root and its first child were marked and the second child was refused, remaining
        // goes 2, 1, 0 and the second child is left as it was.
        if (remaining == 0 || (mRelocate && group->fOffset == 0))
            return;
        unsigned char *array = Target(group, pos, 16ull * group->fOffset, 16ull * count);
        unsigned long long childPos = mRelocate ? 0 : ArrayPos(group, pos);
        UGroup *children = reinterpret_cast<UGroup *>(array);
        for (unsigned int i = 0; i < group->GroupCount() && remaining > 0; ++i)
            Restore(children + i, childPos + 16ull * i, remaining);
        UData *items = reinterpret_cast<UData *>(children + group->GroupCount());
        // Each flipped item uses up one mark, and the loop ends with the marks even if items
        // remain.
        for (unsigned int i = 0; i < group->fDataCount && remaining > 0; ++i, --remaining)
            items[i].fFlags ^= kEmbeddedBit;
    }

    // Stores the pointers of a checked tree and leaves every embedded bit clear.
    void Apply(UGroup *group, unsigned long long pos)
    {
        unsigned long long count = static_cast<unsigned long long>(group->GroupCount()) + group->fDataCount;
        unsigned char *array = nullptr;
        if (!(mRelocate && group->fOffset == 0))
            array = Target(group, pos, 16ull * group->fOffset, 16ull * count);
        // The target and childPos must both be worked out before fOffset is overwritten: ArrayPos
        // reads it as a distance, so pos 0 with fOffset 2 gives 32.
        unsigned long long childPos = mRelocate ? 0 : ArrayPos(group, pos);
        group->fOffset = Narrow(array);
        // Check left the bit clear in a first resolution but set in a relocation; clearing it here
        // makes both end in the pointer state that GetArray expects.
        group->fFlags &= ~kEmbeddedBit;
        UGroup *children = reinterpret_cast<UGroup *>(array);
        unsigned int groups = group->GroupCount();
        for (unsigned int i = 0; i < groups; ++i)
            Apply(children + i, childPos + 16ull * i);
        UData *items = reinterpret_cast<UData *>(children + groups);
        for (unsigned int i = 0; i < group->fDataCount; ++i)
        {
            UData *data = items + i;
            if (!(mRelocate && data->fOffset == 0))
                data->fOffset = Narrow(Target(data, childPos + 16ull * (groups + i), data->fOffset, 0));
            data->fFlags &= ~kEmbeddedBit;
        }
    }

    // Held by reference, so the caller's data must outlive the resolver.
    const UGroupResolverData &mData;
    bool mRelocate;
    unsigned long long mTotal = 0;
    unsigned long long mBudget = 0;
    std::vector<std::pair<uintptr_t, uintptr_t>> mExtents;            // root header, child arrays, payloads
    std::vector<std::pair<uintptr_t, unsigned long long>> mExtentPos; // their headers' positions, for the report
    unsigned long long mMarked = 0;
    const char *mError = "";
    unsigned long long mErrorAt = 0;
};

// Halves the range until it is empty. For tag 25 in 10, 20, 30, 40 it probes 30, then 20, and
// stops at 30. Among equal tags it stops at the first.
template <typename Record>
void LowerBound(const Record *&array, unsigned int count, unsigned int tag)
{
    const Record *first = array;
    while (count > 0)
    {
        unsigned int half = count / 2;
        if (first[half].fTag < tag)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
            count = half;
    }
    array = first;
}

template <typename Record>
unsigned int Search(const Record *&array, unsigned int count, unsigned int tag)
{
    const Record *begin = array;
    LowerBound(array, count, tag);
    // A return of 0 can also be a record whose tag is 0, so callers that must tell the two apart
    // compare the pointer with the end.
    return array < begin + count ? array->fTag : 0;
}

// Returns the end, not null, when the tag is absent. The sorted and the linear path both give the
// first match; a wrongly set sorted flag would make records unfindable.
template <typename Record>
const Record *LocateTag(const Record *begin, unsigned int count, bool sorted, unsigned int tag)
{
    if (sorted)
    {
        const Record *found = begin;
        Search(found, count, tag);
        return found < begin + count && found->fTag == tag ? found : begin + count;
    }
    for (const Record *r = begin; r < begin + count; ++r)
        if (r->fTag == tag)
            return r;
    return begin + count;
}

// Always searches by halves without looking at the sorted flags, so the records must be in
// ascending tag order.
template <typename Record>
const Record *LocateFirst(const Record *begin, unsigned int count, unsigned int type, unsigned int first,
                          unsigned int last)
{
    const Record *end = begin + count;
    const Record *found = begin;
    if (first == 0xFFFFFFFFu)
    {
        Search(found, count, type);
        return found < end && found->fTag == type ? found : end;
    }
    // The low half of an indexed type is two spaces, replaced here by the first index: type
    // 0x65542020 with first 0x1A searches from 0x6554001A. The record found must still have the
    // right type and an index not above last.
    Search(found, count, (type & 0xFFFF0000u) | (first & 0xFFFFu));
    if (found < end && found->GetType() == type && found->GetIndex() <= last)
        return found;
    return end;
}

// Scans every record, so order does not matter.
template <typename Record>
unsigned int CountType(const Record *begin, unsigned int count, unsigned int type)
{
    unsigned int n = 0;
    for (const Record *r = begin; r < begin + count; ++r)
        n += r->GetType() == type ? 1 : 0;
    return n;
}
} // namespace

const void *UData::GetDataConst() const
{
    // Counts bytes from this header, unlike the group version, which counts whole headers.
    if (IsEmbedded())
        return reinterpret_cast<const unsigned char *>(this) + fOffset;
    return Widen(fOffset);
}

const UGroup *UGroup::GetArray() const
{
    // Pointer arithmetic on UGroup scales by 16, so fOffset 2 means 32 bytes on. This holds only
    // while header and array lie in the same part.
    if (IsEmbedded())
        return this + fOffset;
    return reinterpret_cast<const UGroup *>(Widen(fOffset));
}

UGroup *UGroup::Deserialize(void *data, unsigned int size, bool resolve, unsigned int delta)
{
    // Nothing is checked on this path, and size and delta are ignored; the accessors then work
    // from the embedded distances.
    if (!resolve)
        return static_cast<UGroup *>(data);
    // Addresses of locals are enough, because the resolver has finished before this call returns.
    void *const pointers[1] = {data};
    return Deserialize(1, &size, pointers, delta);
}

UGroup *UGroup::Deserialize(unsigned int numParts, const unsigned int *sizes, void *const *pointers, unsigned int delta)
{
    if (numParts == 0)
        return nullptr;
    UGroupResolverData data = {numParts, sizes, pointers, delta};
    UGroup *root = static_cast<UGroup *>(pointers[0]);
    return root->ResolveOffsets(data) ? root : nullptr;
}

bool UGroup::ResolveOffsets(const UGroupResolverData &data)
{
    BlockResolver resolver(data);
    return resolver.Run(this);
}

// Gives null only when there is no array; a missing tag gives GroupEnd(), so callers have to test
// for both. The other Locate methods report absence the same way, the data ones with DataEnd().
const UGroup *UGroup::GroupLocateTag(unsigned int tag) const
{
    if (GetArray() == nullptr)
        return nullptr;
    return LocateTag(GroupBegin(), GroupCount(), IsGroupSorted(), tag);
}

const UData *UGroup::DataLocateTag(unsigned int tag) const
{
    if (DataBegin() == nullptr)
        return nullptr;
    return LocateTag(DataBegin(), DataCount(), IsDataSorted(), tag);
}

const UGroup *UGroup::GroupLocateFirst(unsigned int type, unsigned int first, unsigned int last) const
{
    if (GetArray() == nullptr)
        return nullptr;
    return LocateFirst(GroupBegin(), GroupCount(), type, first, last);
}

const UData *UGroup::DataLocateFirst(unsigned int type, unsigned int first, unsigned int last) const
{
    if (DataBegin() == nullptr)
        return nullptr;
    return LocateFirst(DataBegin(), DataCount(), type, first, last);
}

unsigned int UGroup::GroupCountType(unsigned int type) const
{
    return GetArray() == nullptr ? 0 : CountType(GroupBegin(), GroupCount(), type);
}

unsigned int UGroup::DataCountType(unsigned int type) const
{
    return GetArray() == nullptr ? 0 : CountType(DataBegin(), DataCount(), type);
}

// Goes down through each child's whole subtree before the next sibling. A false from StartGroup or
// ProcessData drops the rest of this group's data and all its children, but EndGroup still runs
// and the parent carries on with its next child.
void UGroup::ProcessBreadthFirst(Processor &processor) const
{
    bool cont = processor.StartGroup(this);
    const UData *data = DataBegin();
    while (cont)
    {
        // The skip request is read first so that it is cleared even when no data is left;
        // otherwise it would carry over into the next group. Skipping leaves cont true, so the
        // child groups are still visited.
        if (processor.CheckSkipData() || data == DataEnd())
            break;
        cont = processor.ProcessData(this, data++);
    }
    if (cont)
    {
        for (const UGroup *child = GroupBegin(); child < GroupEnd(); ++child)
        {
            // The flag belongs to the processor, not the group: a child that raises SkipGroups and
            // has no children of its own leaves it set, and it ends this loop at the next sibling.
            if (processor.CheckSkipGroups())
                break;
            child->ProcessBreadthFirst(processor);
        }
    }
    processor.EndGroup(this);
}

// The overloads give other files access to the local template, which needs nothing from a record
// but fTag.
unsigned int SearchTagArray(const UGroup *&array, unsigned int count, unsigned int tag)
{
    return Search(array, count, tag);
}

unsigned int SearchTagArray(const UData *&array, unsigned int count, unsigned int tag)
{
    return Search(array, count, tag);
}

unsigned int SearchTagArray(const TagStruct *&array, unsigned int count, unsigned int tag)
{
    return Search(array, count, tag);
}

void UDataGroupEncodeTag(unsigned int tag, bool indexed, char *out)
{
    static const char kHex[] = "0123456789abcdef";
    int n = 0;
    out[n++] = '{';
    int bytes = indexed ? 2 : 4;
    // Characters come from the top byte down and are copied unchanged, so an unprintable byte
    // stays unprintable.
    for (int i = 0; i < bytes; ++i)
        out[n++] = static_cast<char>((tag >> (24 - 8 * i)) & 0xFF);
    if (indexed)
    {
        // The low 16 bits become four hex digits, highest first: 0x001A gives 0, 0, 1, a. With
        // braces and terminator that fills nine bytes, against seven for a plain tag.
        for (int shift = 12; shift >= 0; shift -= 4)
            out[n++] = kHex[(tag >> shift) & 0xF];
    }
    out[n++] = '}';
    out[n] = '\0';
}
