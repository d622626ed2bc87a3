#pragma once
// Tagged data groups: compiled data used in place. A block is a tree of 16-byte group headers
// (UGroup) whose child arrays hold child groups followed by data items (UData), each named by a
// 32-bit tag. Deserialize turns the embedded offsets into pointers once, or shifts every pointer by
// a delta after the block has moved; both passes first check the whole tree against the block's
// real size (every child array and every payload of fSize bytes inside one part) and refuse a
// damaged block (or a second first-resolution) without touching it.
// Lookups and the visitor allocate nothing. Main thread only.
#include <cstdint>

class UGroup;

// Where the block was loaded: fNumParts parts of fSizes[i] bytes at fPointers[i]; fDeltaAddress is
// 0 for a first resolution, else the distance every pointer moves.
struct UGroupResolverData
{
    unsigned int fNumParts;
    const unsigned int *fSizes;
    void *const *fPointers;
    unsigned int fDeltaAddress;
};

// A record type: the whole tag, or for an indexed record its two type characters and two spaces.
inline unsigned int UDataTagType(unsigned int tag, bool indexed)
{
    return indexed ? (tag & 0xFFFF0000u) | 0x2020u : tag;
}

class UData
{
  public:
    static constexpr uint32_t kIndexed = 0x80000000u;
    static constexpr uint32_t kEmbedded = 0x40000000u;
    static constexpr uint32_t kAllocated = 0x20000000u;

    unsigned int GetTag() const { return fTag; }
    bool IsIndexed() const { return (fFlags & kIndexed) != 0; }
    bool IsEmbedded() const { return (fFlags & kEmbedded) != 0; }
    unsigned int GetSection() const { return (fFlags >> 24) & 0x1F; }
    unsigned int GetSize() const { return fFlags & 0x00FFFFFFu; }
    unsigned int GetCount() const { return fCount; }
    unsigned int GetType() const { return UDataTagType(fTag, IsIndexed()); }
    unsigned int GetIndex() const { return fTag & 0xFFFFu; }

    const void *GetDataConst() const;
    void *GetDataMutable() { return const_cast<void *>(GetDataConst()); }

    uint32_t fTag;
    uint32_t fFlags;  // indexed, embedded, allocated, 5-bit section, 24-bit size (payload bytes)
    uint32_t fCount;  // elements in the payload
    uint32_t fOffset; // embedded: bytes from this header to the payload; else the payload pointer
};
static_assert(sizeof(UData) == 16, "UData is 16 bytes");

class UGroup
{
  public:
    static constexpr uint32_t kIndexed = 0x80000000u;
    static constexpr uint32_t kEmbedded = 0x40000000u;
    static constexpr uint32_t kAllocated = 0x20000000u;
    static constexpr uint32_t kDataSorted = 0x10000000u;
    static constexpr uint32_t kGroupSorted = 0x08000000u;
    static constexpr uint32_t kGroupCountMask = 0x07FFFFFFu;

    // The visitor of ProcessBreadthFirst: a group's own data first, then its child groups.
    class Processor
    {
      public:
        virtual ~Processor() {}
        virtual bool StartGroup(const UGroup *) { return true; }
        virtual bool ProcessData(const UGroup *, const UData *) { return true; }
        virtual void EndGroup(const UGroup *) {}

        void SkipData() { mSkipData = true; }
        void SkipGroups() { mSkipGroups = true; }
        bool CheckSkipData()
        {
            bool skip = mSkipData;
            mSkipData = false;
            return skip;
        }
        bool CheckSkipGroups()
        {
            bool skip = mSkipGroups;
            mSkipGroups = false;
            return skip;
        }

        bool mSkipData = false;
        bool mSkipGroups = false;
    };

    // Deepest nesting a block may have; deeper blocks are refused as damaged.
    static constexpr int kMaxDepth = 64;

    // One part of size bytes at data. Without resolve, data itself; otherwise the root after a
    // first resolution (delta 0) or a relocation, or null when the block is refused.
    static UGroup *Deserialize(void *data, unsigned int size, bool resolve, unsigned int delta);
    static UGroup *Deserialize(unsigned int numParts, const unsigned int *sizes, void *const *pointers,
                               unsigned int delta);
    // Checks and resolves the whole tree from this root (which starts the first part).
    bool ResolveOffsets(const UGroupResolverData &data);

    unsigned int GetTag() const { return fTag; }
    bool IsIndexed() const { return (fFlags & kIndexed) != 0; }
    bool IsEmbedded() const { return (fFlags & kEmbedded) != 0; }
    bool IsDataSorted() const { return (fFlags & kDataSorted) != 0; }
    bool IsGroupSorted() const { return (fFlags & kGroupSorted) != 0; }
    unsigned int GetType() const { return UDataTagType(fTag, IsIndexed()); }
    unsigned int GetIndex() const { return fTag & 0xFFFFu; }
    unsigned int GroupCount() const { return fFlags & kGroupCountMask; }
    unsigned int DataCount() const { return fDataCount; }

    const UGroup *GetArray() const;
    const UGroup *GroupBegin() const { return GetArray(); }
    const UGroup *GroupEnd() const { return GetArray() + GroupCount(); }
    const UData *DataBegin() const { return reinterpret_cast<const UData *>(GroupEnd()); }
    const UData *DataEnd() const { return DataBegin() + DataCount(); }

    const UGroup *GroupLocateTag(unsigned int tag) const;
    const UData *DataLocateTag(unsigned int tag) const;
    // first 0xFFFFFFFF matches the whole tag type; otherwise the lowest index in [first, last].
    const UGroup *GroupLocateFirst(unsigned int type, unsigned int first, unsigned int last) const;
    const UData *DataLocateFirst(unsigned int type, unsigned int first, unsigned int last) const;
    unsigned int GroupCountType(unsigned int type) const;
    unsigned int DataCountType(unsigned int type) const;

    void ProcessBreadthFirst(Processor &processor) const;

    uint32_t fTag;
    uint32_t fFlags;     // indexed, embedded, allocated, data sorted, group sorted, 27-bit group count
    uint32_t fDataCount; // data items after the child groups
    uint32_t fOffset;    // embedded: distance to the child array in 16-byte units; else its pointer
};
static_assert(sizeof(UGroup) == 16, "UGroup is 16 bytes");

// Records that start with a tag, 16 bytes each.
struct TagStruct
{
    uint32_t fTag;
    uint32_t fData[3];
};
static_assert(sizeof(TagStruct) == 16, "TagStruct is 16 bytes");

// Lower bound (unsigned) of tag among count records sorted by tag: moves the pointer to the first
// record whose tag is not below tag (or to the end) and returns its tag, 0 when there is none.
unsigned int SearchTagArray(const UGroup *&array, unsigned int count, unsigned int tag);
unsigned int SearchTagArray(const UData *&array, unsigned int count, unsigned int tag);
unsigned int SearchTagArray(const TagStruct *&array, unsigned int count, unsigned int tag);

// Printable tag: "{Sect}", or for an indexed tag "{eT001a}". out takes at least 9 bytes.
void UDataGroupEncodeTag(unsigned int tag, bool indexed, char *out);
