/*
 * Computes the size of shape blocks, builds them, walks and frees them, and checks blocks that
 * come from elsewhere. A block is a chain of elements, each with a header holding its type, flags
 * and offsets relative to itself. MakeLayout decides where each requested element goes;
 * GetCreateSize and CreateAt both use it, so the size reported and the bytes written agree. Create
 * adds allocation through the shared MemObject::sAllocator, which must be set beforehand.
 * CheckShapeBlock follows the same links with bounds checks, which GetNext and GetData do not
 * make.
 */
#include "core/tern_shape.h"

#include "base/memory_pool.h"

#include <array>
#include <cstring>

namespace TernShape
{
// While this is null, sAlloc returns null, so Shape::Create fails, and sFree does nothing.
JV::Allocator::IAllocator *MemObject::sAllocator = nullptr;

namespace
{
// Bits per texel by type code, worked out at compile time. A range covers both its ends: {8, 11,
// 1} gives 1 bit to types 8, 9, 10 and 11. Codes in no range stay 0, which GetElementType takes as
// not a texture.
constexpr std::array<unsigned char, 256> MakeDepthTable()
{
    std::array<unsigned char, 256> t{};
    struct Range
    {
        int first, last, bits;
    };
    constexpr Range ranges[] = {
        {1, 1, 4},      {2, 2, 8},      {3, 3, 16},     {4, 4, 24},     {5, 5, 32},     {6, 6, 16},     {8, 11, 1},
        {12, 15, 2},    {16, 16, 4},    {17, 17, 8},    {18, 18, 8},    {19, 19, 16},   {20, 20, 16},   {21, 21, 16},
        {22, 22, 32},   {24, 24, 4},    {25, 25, 8},    {26, 26, 16},   {28, 28, 12},   {30, 30, 4},    {32, 32, 16},
        {33, 33, 32},   {34, 34, 24},   {41, 41, 16},   {42, 42, 32},   {44, 44, 32},   {45, 45, 16},   {46, 46, 32},
        {47, 47, 24},   {48, 48, 16},   {49, 49, 16},   {50, 50, 16},   {51, 51, 32},   {56, 56, 32},   {57, 57, 16},
        {64, 64, 32},   {65, 65, 8},    {66, 66, 16},   {67, 67, 24},   {88, 88, 4},    {89, 89, 8},    {90, 92, 16},
        {93, 93, 24},   {94, 94, 32},   {96, 96, 4},    {97, 97, 8},    {98, 98, 8},    {100, 100, 8},  {101, 101, 16},
        {102, 102, 24}, {103, 103, 16}, {104, 104, 16}, {106, 106, 32}, {108, 108, 12}, {109, 109, 16}, {120, 120, 16},
        {121, 121, 4},  {122, 122, 4},  {123, 123, 8},  {125, 125, 32}, {126, 126, 16}, {127, 127, 24}, {128, 136, 1},
    };
    for (const Range &r : ranges)
        for (int type = r.first; type <= r.last; ++type)
            t[static_cast<size_t>(type)] = static_cast<unsigned char>(r.bits);
    return t;
}

constexpr std::array<unsigned char, 256> kDepthTable = MakeDepthTable();

// Sizes past this are refused: element offsets and sizes are 32-bit words the chain is walked by.
constexpr uint64_t kMaxBlockSize = 0x7FFFFFFF;

// The step must be a power of two for the mask to work. RoundUp(33, 32) is 64 & ~31 = 64, and a
// step of 1 changes nothing.
constexpr uint64_t RoundUp(uint64_t value, uint64_t to)
{
    return (value + to - 1) & ~(to - 1);
}

// Exactly 1 switches the flag on; other nonzero values count as off.
uint32_t Flag(int field, uint32_t flag)
{
    return field == 1 ? flag : 0;
}

uint32_t CommonFlags(const CreateStruct &cs)
{
    return SHAPE_FLAG_NEW_FORMAT | Flag(cs.mOwned, SHAPE_FLAG_OWNED) | Flag(cs.mOwnedData, SHAPE_FLAG_OWNED_DATA) |
           Flag(cs.mCompressed, SHAPE_FLAG_COMPRESSED);
}

uint64_t HotSpotsSize(const CreateStruct &cs)
{
    // One past the limit makes the size test at the end of MakeLayout refuse the block, so
    // negative counts need no flag of their own.
    if (cs.mDimension < 0 || cs.mNumHotSpots < 0)
        return kMaxBlockSize + 1;
    // Header plus 4 bytes per coordinate: 3 spots of 2 dimensions take 32 + 24 = 56. Four times
    // the product of two non-negative ints still fits in 64 bits.
    return 32 + 4 * static_cast<uint64_t>(cs.mDimension) * static_cast<uint64_t>(cs.mNumHotSpots);
}

// Palette colours: a P_8 texture always reserves its 256; a P_4 one its 16 when none are asked.
int ClutColours(const CreateStruct &cs)
{
    int textureBits = TexelTypeHelper::GetDepth(cs.mTextureType);
    if (cs.mTextureType == GSH_P_8 || (cs.mTextureType == GSH_P_4 && cs.mNumClutColours == 0))
        return TexelTypeHelper::GetNumberOfColours(textureBits);
    return cs.mNumClutColours;
}

// The whole block laid out: each element's offset from the block start, -1 when absent.
struct Layout
{
    int64_t texture = -1, clut = -1, clip = -1, hotSpots = -1, jvgl = -1, comment = -1;
    uint64_t textureSize = 0, clutSize = 0, size = 0;
    bool valid = true;
};

// Elements are placed in the order in which CreateAt links them. The two must stay in step, since
// links are unsigned forward offsets. A bad field clears valid but the layout runs on, so offsets
// may be used only when valid is set.
Layout MakeLayout(const CreateStruct &cs)
{
    Layout l;
    uint64_t size = 0;
    auto place = [&](int64_t *at, uint64_t round, uint64_t bytes)
    {
        // Padding goes before an element, not after it: a clip following 40 bytes starts at 48 and
        // ends the block at 80.
        size = RoundUp(size, round);
        *at = static_cast<int64_t>(size);
        size += bytes;
    };
    if (cs.mShapeElements & SHAPE_ELEMENT_TEXTURE)
    {
        l.textureSize = TextureElement::GetCreateSize(cs);
        // A size of 0 is how GetCreateSize refuses its input.
        l.valid = l.valid && l.textureSize != 0;
        place(&l.texture, 1, l.textureSize);
    }
    if (cs.mShapeElements & SHAPE_ELEMENT_CLUT)
    {
        l.clutSize = ClutElement::GetCreateSize(cs);
        l.valid = l.valid && l.clutSize != 0;
        // A palette with its own colours starts on a 32-byte boundary when something precedes it;
        // one with shared data is a bare header and follows directly.
        place(&l.clut, size != 0 && cs.mClutSharedData != 1 ? 32 : 1, l.clutSize);
    }
    if (cs.mShapeElements & SHAPE_ELEMENT_CLIP)
        place(&l.clip, 16, 32);
    if (cs.mShapeElements & SHAPE_ELEMENT_HOT_SPOTS)
        place(&l.hotSpots, 16, HotSpotsSize(cs));
    if (cs.mShapeElements & SHAPE_ELEMENT_JVGL)
    {
        l.valid = l.valid && cs.mJvglBinSize >= 0;
        // A negative size is already refused above; taking it as 0 keeps the unsigned conversion
        // from producing a huge number.
        place(&l.jvgl, 16, 16 + static_cast<uint64_t>(cs.mJvglBinSize < 0 ? 0 : cs.mJvglBinSize));
    }
    if (cs.mShapeElements & SHAPE_ELEMENT_COMMENT)
    {
        l.valid = l.valid && cs.mCommentLength >= 0;
        // The extra byte stays 0 from CreateAt's fill, so a text of the full length is still
        // terminated: 5 characters take 16 + 5 + 1 = 22 bytes.
        place(&l.comment, 16, 16 + static_cast<uint64_t>(cs.mCommentLength < 0 ? 0 : cs.mCommentLength) + 1);
    }
    l.size = size;
    l.valid = l.valid && size <= kMaxBlockSize;
    return l;
}

// Packs the type into the top 8 bits and the flags into the low 24. elementSize includes the
// header, so the data size is the difference. The next offset is cleared, so this must run before
// the following element is linked, or that link would be lost.
void SetHeader(ShapeElement *e, int type, uint32_t flags, uint32_t headerSize, uint64_t elementSize)
{
    e->mElementInfo = (static_cast<uint32_t>(type) << 24) | (flags & 0xFFFFFFu);
    e->mNextOffset = 0;
    e->mDataOffset = headerSize;
    e->mDataSize = static_cast<uint32_t>(elementSize - headerSize);
}

uint32_t TextureFlags(const CreateStruct &cs)
{
    uint32_t flags = CommonFlags(cs) | Flag(cs.mCubeMap, SHAPE_FLAG_CUBE_MAP) | Flag(cs.mDot3, SHAPE_FLAG_DOT3) |
                     Flag(cs.mEmbm, SHAPE_FLAG_EMBM) | Flag(cs.mHalfAlpha, SHAPE_FLAG_HALF_ALPHA) |
                     Flag(cs.mTransparent, SHAPE_FLAG_TRANSPARENT) | Flag(cs.mOpaque, SHAPE_FLAG_OPAQUE) |
                     Flag(cs.mTransposed, SHAPE_FLAG_TRANSPOSED) | Flag(cs.mMipmont, SHAPE_FLAG_MIPMONT);
    // The mask keeps the level count from spilling into neighbouring flag bits.
    flags |= (static_cast<uint32_t>(cs.mNumMipmaps) << SHAPE_MIPMAP_SHIFT) & SHAPE_MIPMAP_MASK;
    int depth = TexelTypeHelper::GetDepth(cs.mTextureType);
    // The swizzle request counts for these depths alone; a 24-bit texture, for one, does not get
    // the flag.
    if (depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 32)
        flags |= Flag(cs.mSwizzledTexture, SHAPE_FLAG_SWIZZLED);
    return flags;
}
} // namespace

int TexelTypeHelper::GetDepth(int type)
{
    return type >= 0 && type < 256 ? kDepthTable[static_cast<size_t>(type)] : 0;
}

bool TexelTypeHelper::IsClutType(int type)
{
    // A type below the first palette code wraps to a large unsigned value, so one comparison tests
    // both ends of the four codes.
    return static_cast<unsigned>(type - GSH_CLUT_AL_88) < 4;
}

int TexelTypeHelper::GetNumberOfColours(int bits)
{
    // Depths other than 4 and 8 are not indexed and have no palette size, hence 0.
    return bits == 4 ? 16 : bits == 8 ? 256 : 0;
}

void CreateStruct::Init()
{
    // Zero means no elements and all flags off; with mShapeElements still 0, GetCreateSize returns
    // 0 and Create returns null.
    std::memset(static_cast<void *>(this), 0, sizeof(*this));
}

int ShapeElement::GetElementType() const
{
    int type = GetTexelType();
    // Tested before the depth table, where a palette type with a depth would answer as a texture.
    if (TexelTypeHelper::IsClutType(type))
        return SHAPE_ELEMENT_CLUT;
    switch (type)
    {
        case SHP_JVGL:
            return SHAPE_ELEMENT_JVGL;
        case SHP_COMMENT:
            return SHAPE_ELEMENT_COMMENT;
        case SHP_HOT_SPOTS:
            return SHAPE_ELEMENT_HOT_SPOTS;
        case SHP_HEAD:
            return SHAPE_ELEMENT_HEAD;
        default:
            break;
    }
    // Kept as the package has it: the clip code has a depth in the table, so a clip element
    // answers as a texture; blocks put their texture first, so GetTexture still finds it.
    return TexelTypeHelper::GetDepth(type) != 0 ? SHAPE_ELEMENT_TEXTURE : 0;
}

ShapeElement *ShapeElement::GetNext() const
{
    // Offsets count from this element, not from the block start, and 0 ends the chain.
    if (mNextOffset == 0)
        return nullptr;
    return reinterpret_cast<ShapeElement *>(const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(this)) +
                                            mNextOffset);
}

void *ShapeElement::GetData() const
{
    if (mDataOffset == 0)
        return nullptr;
    return const_cast<unsigned char *>(reinterpret_cast<const unsigned char *>(this)) + mDataOffset;
}

// Recurses to the end of the chain and frees on the way back, so the tail goes first and the block
// held by the first element goes last. Each element's separately owned data is released before the
// element itself.
void ShapeElement::Destroy(ShapeElement *element)
{
    if (element == nullptr)
        return;
    // Read before anything is freed: the owned first element holds the whole block.
    ShapeElement *next = element->GetNext();
    uint32_t flags = element->GetFlags();
    void *data = element->GetData();
    Destroy(next);
    if ((flags & SHAPE_FLAG_OWNED_DATA) && data)
        MemObject::sFree(data);
    if (flags & SHAPE_FLAG_OWNED)
        MemObject::sFree(element);
}

// Returns header plus all mipmap levels in bytes, or 0 for sizes it refuses. Shared pixels live
// elsewhere, so only the header is counted.
unsigned int TextureElement::GetCreateSize(const CreateStruct &cs)
{
    if (cs.mTextureSharedData == 1)
        return 32;
    if (cs.mWidth < 1 || cs.mHeight < 1 ||
        static_cast<int64_t>(cs.mWidth) * static_cast<int64_t>(cs.mHeight) > 0x7FFFFFFF)
        return 0;
    int bits = TexelTypeHelper::GetDepth(cs.mTextureType);
    if (bits == 15)
        bits = 16;
    uint64_t width = static_cast<uint64_t>(cs.mWidth);
    uint64_t height = static_cast<uint64_t>(cs.mHeight);
    uint64_t sum = 0;
    // Level 0 is the full image, so a mipmap count of 0 still gives one level.
    for (int level = 0; level <= cs.mNumMipmaps; ++level)
    {
        uint64_t w = cs.mTextureType == GSH_DXT1 ? RoundUp(width, 8) : width;
        uint64_t h = cs.mTextureType == GSH_DXT1 ? RoundUp(height, 8) : height;
        // Rows round up to whole bytes and levels start on multiples of 32. At 4 bits, 5 by 3 with
        // one mipmap: 3 rows of 3 bytes make 9, then the 2 by 1 level starts at 32 and adds 1,
        // giving 33, or 65 with the header.
        sum = RoundUp(sum, 32) + h * ((w * static_cast<uint64_t>(bits) + 7) / 8);
        if (sum > kMaxBlockSize)
            return 0;
        // No level follows 1 by 1, even if more were asked for.
        if (width == 1 && height == 1)
            break;
        // Each side halves but stops at 1: 8 by 2 goes to 4 by 1, 2 by 1, 1 by 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return static_cast<unsigned int>(32 + sum);
}

unsigned int ClutElement::GetCreateSize(const CreateStruct &cs)
{
    if (cs.mClutSharedData == 1)
        return 32;
    int colours = ClutColours(cs);
    if (colours < 0)
        return 0;
    uint64_t bytes =
        static_cast<uint64_t>(TexelTypeHelper::GetDepth(cs.mClutType)) * static_cast<uint64_t>(colours) / 8;
    // Compared before the header is added, so the sum stays within the block limit. 256 colours of
    // 32 bits give 1024 + 32 = 1056.
    return bytes > kMaxBlockSize - 32 ? 0 : static_cast<unsigned int>(32 + bytes);
}

unsigned int Shape::GetCreateSize(const CreateStruct &cs)
{
    Layout l = MakeLayout(cs);
    // 0 stands both for refused input and for a description with no elements.
    return l.valid ? static_cast<unsigned int>(l.size) : 0;
}

Shape *Shape::Create(const CreateStruct &cs, int flags)
{
    unsigned int size = GetCreateSize(cs);
    if (size == 0)
        return nullptr;
    void *memory = MemObject::sAlloc("Created Shape", size, 32, 32, flags, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Shape *shape = CreateAt(memory, cs);
    if (shape == nullptr)
    {
        MemObject::sFree(memory);
        return nullptr;
    }
    // Marks the first element as holder of the allocation, so ShapeElement::Destroy gives the
    // whole block back through sFree.
    shape->mElementInfo |= SHAPE_FLAG_OWNED;
    return shape;
}

// The caller provides at least GetCreateSize bytes and keeps the memory. Headers are filled in,
// while pixel, colour, hot spot and comment data are left zero for the caller to write.
Shape *Shape::CreateAt(void *memory, const CreateStruct &cs)
{
    Layout l = MakeLayout(cs);
    if (!l.valid || l.size == 0 || memory == nullptr)
        return nullptr;
    auto *base = static_cast<unsigned char *>(memory);
    std::memset(base, 0, static_cast<size_t>(l.size));
    uint32_t common = CommonFlags(cs);
    ShapeElement *previous = nullptr;
    // Writes the distance from the previous element into its header, then makes this one the
    // previous. The last element's offset stays 0.
    auto link = [&](int64_t at)
    {
        auto *e = reinterpret_cast<ShapeElement *>(base + at);
        if (previous)
            previous->mNextOffset = static_cast<uint32_t>(reinterpret_cast<unsigned char *>(e) -
                                                          reinterpret_cast<unsigned char *>(previous));
        previous = e;
        return e;
    };
    if (l.texture >= 0)
    {
        auto *t = static_cast<TextureElement *>(link(l.texture));
        SetHeader(t, cs.mTextureType, TextureFlags(cs), 32, l.textureSize);
        t->mShapeX = cs.mShapeX;
        t->mShapeY = cs.mShapeY;
        t->mWidth = cs.mWidth & 0xFFFF;
        t->mHeight = cs.mHeight & 0xFFFF;
    }
    if (l.clut >= 0)
    {
        auto *c = static_cast<ClutElement *>(link(l.clut));
        SetHeader(c, cs.mClutType, common | Flag(cs.mSwizzledClut, SHAPE_FLAG_SWIZZLED), 32, l.clutSize);
        // A palette is stored as a single row, with its colour count as the width.
        c->mWidth = ClutColours(cs);
        c->mHeight = 1;
    }
    if (l.clip >= 0)
    {
        auto *c = static_cast<ClipElement *>(link(l.clip));
        // All clip values sit in the 32-byte header, so the data size comes out as 0.
        SetHeader(c, SHP_CLIP, common, 32, 32);
        c->mX = cs.mClipX;
        c->mY = cs.mClipY;
        c->mWidth = cs.mClipWidth;
        c->mHeight = cs.mClipHeight;
    }
    if (l.hotSpots >= 0)
    {
        auto *h = static_cast<HotSpotsElement *>(link(l.hotSpots));
        SetHeader(h, SHP_HOT_SPOTS, common, 32, HotSpotsSize(cs));
        h->mCenterX = cs.mCenterX;
        h->mCenterY = cs.mCenterY;
        h->mDimension = cs.mDimension;
        h->mNumHotSpots = cs.mNumHotSpots;
    }
    if (l.jvgl >= 0)
        SetHeader(link(l.jvgl), SHP_JVGL, common, 16, 16 + static_cast<uint64_t>(cs.mJvglBinSize));
    if (l.comment >= 0)
        SetHeader(link(l.comment), SHP_COMMENT, common, 16, 16 + static_cast<uint64_t>(cs.mCommentLength) + 1);
    // The first element placed is at offset 0, whatever its kind, so the block's address is also
    // the chain's head.
    return reinterpret_cast<Shape *>(base);
}

ShapeElement *Shape::GetElement(int kind)
{
    for (ShapeElement *e = this; e; e = e->GetNext())
        if (e->GetElementType() == kind)
            return e;
    return nullptr;
}

void *MemObject::sAlloc(const char *, unsigned int size, unsigned int alignment, unsigned int offset, int placement,
                        const char *, int line)
{
    if (sAllocator == nullptr)
        return nullptr;
    // The name and source-file tags carry 32-bit pointers on the console; this allocator reads
    // neither, so they are not passed.
    JV::TagValuePair tags[4] = {
        {JV::ATT_ALIGNMENT, alignment, nullptr},
        {JV::ATT_ALIGNMENT_OFFSET, offset, nullptr},
        {JV::ATT_ALLOC_HIGH, static_cast<uint32_t>(placement), nullptr},
        {6, static_cast<uint32_t>(line), nullptr},
    };
    // The tags form a list on this stack frame, valid only until Alloc returns.
    tags[0].mNext = &tags[1];
    tags[1].mNext = &tags[2];
    tags[2].mNext = &tags[3];
    return sAllocator->Alloc(size, &tags[0]);
}

void MemObject::sFree(void *memory)
{
    if (sAllocator && memory)
        sAllocator->Free(memory, 0);
}

namespace
{
struct Checker
{
    const unsigned char *block;
    uint64_t size;
    ShapeCheckError *error;

    bool Fail(uint64_t offset, const char *reason)
    {
        if (error)
        {
            error->mOffset = static_cast<uint32_t>(offset);
            error->mReason = reason;
        }
        return false;
    }

    // Bytes that must be present before an element's fields are read; kinds without extra fields
    // need just the common 16.
    uint32_t HeaderSize(int kind) const
    {
        return kind == SHAPE_ELEMENT_JVGL || kind == SHAPE_ELEMENT_COMMENT || kind == SHAPE_ELEMENT_HEAD || kind == 0
                   ? 16
                   : 32;
    }

    bool Element(uint64_t at)
    {
        if (at + 16 > size)
            return Fail(at, "element header past the end of the block");
        ShapeElement e;
        // Works on a copy. GetElementType reads only the header word, but GetNext and GetData
        // would compute from the copy's address and must not be used on it.
        std::memcpy(&e, block + at, sizeof(e));
        uint32_t header = HeaderSize(e.GetElementType());
        if (at + header > size)
            return Fail(at, "element fields past the end of the block");
        // Data may not start inside the common header. The sum is taken in 64 bits, so large
        // 32-bit offsets and sizes cannot wrap past the test.
        if (e.mDataOffset != 0 && (e.mDataOffset < 16 || at + e.mDataOffset + e.mDataSize > size))
            return Fail(at + 8, "element data outside the block");
        if (e.GetElementType() == SHAPE_ELEMENT_HOT_SPOTS)
        {
            HotSpotsElement h;
            std::memcpy(&h, block + at, sizeof(h));
            uint64_t need =
                4 * static_cast<uint64_t>(static_cast<uint32_t>(h.mDimension)) * static_cast<uint32_t>(h.mNumHotSpots);
            // Negative counts are refused first, so the need computed from them is never relied
            // on. 3 spots of 2 dimensions need 24 bytes of data.
            if (h.mDimension < 0 || h.mNumHotSpots < 0 || (need != 0 && e.mDataOffset == 0) || need > e.mDataSize)
                return Fail(at + 24, "hot spots larger than their data");
        }
        return true;
    }
};
} // namespace

bool CheckShapeBlock(const void *block, unsigned int size, ShapeCheckError *error)
{
    Checker c{static_cast<const unsigned char *>(block), size, error};
    if (reinterpret_cast<uintptr_t>(block) & 3)
        return c.Fail(0, "block not 4-byte aligned");
    uint64_t at = 0;
    for (;;)
    {
        if (!c.Element(at))
            return false;
        uint32_t next;
        // Element has just confirmed 16 bytes at this position, so the link word is within the
        // block.
        std::memcpy(&next, c.block + at + 4, 4);
        if (next == 0)
            return true;
        // Every step moves at least 16 bytes forward, so the chain cannot loop: it ends at a 0
        // link or runs into Element's bounds test.
        if (next < 16 || (next & 3) != 0)
            return c.Fail(at + 4, "element link not forward on a 4-byte boundary");
        at += next;
    }
}
} // namespace TernShape
