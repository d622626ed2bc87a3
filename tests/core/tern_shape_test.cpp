/*
 * Builds shape blocks from a CreateStruct and compares their size and layout with worked numbers,
 * then feeds damaged shapes and fonts to their checks. Texture descriptions gain further elements
 * as bits in mShapeElements, and GetCreateSize must agree with what CreateAt and Create lay out.
 * Create draws its memory from a recording allocator that is installed globally for one scope. The
 * refusal tests patch a good byte image at a fixed offset and expect the check to report a
 * particular offset. Shapes and fonts are read in place, so their bytes are first copied into
 * aligned memory.
 */
#include "core/tern_shape.h"

#include "base/memory_pool.h"
#include "core/tern_font.h"
#include "support/shape_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using namespace TernShape;

// Records what the shapes allocate and free; blocks come from aligned_alloc.
class RecordingAllocator final : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override
    {
        // The options form a linked list, and a tag that is absent leaves its field at the value
        // it had before.
        for (const JV::TagValuePair *o = options; o; o = o->mNext)
        {
            if (o->mTag == JV::ATT_ALIGNMENT)
                mAlignment = o->mValue;
            if (o->mTag == JV::ATT_ALIGNMENT_OFFSET)
                mOffset = o->mValue;
            if (o->mTag == JV::ATT_ALLOC_HIGH)
                mPlacement = static_cast<int>(o->mValue);
        }
        // aligned_alloc wants a size that is a multiple of the alignment, so 41 bytes become 64.
        // mSize keeps the unrounded request for comparison with GetCreateSize.
        void *p = aligned_alloc(32, (size + 31) & ~31u);
        mLive.push_back(p);
        mSize = size;
        return p;
    }
    void Free(void *pointer, unsigned int) override
    {
        mFrees.push_back(pointer);
        free(pointer);
    }
    // The allocator lives on the test's stack, so the reference counts are constants and releasing
    // it destroys nothing.
    int AddRef() override { return 1; }
    int Release() override { return 1; }

    // Both lists are logs: Free adds to mFrees but takes nothing out of mLive, so the size of
    // mLive is the number of allocations so far.
    std::vector<void *> mLive, mFrees;
    unsigned int mSize = 0, mAlignment = 0, mOffset = 0;
    // Starts at -1 so that a placement of 0 can be told from one that was not passed.
    int mPlacement = -1;
};

// Swaps the global shape allocator and puts the old one back on scope exit, which also covers the
// early return of a failed ASSERT. Declare it after the allocator it installs: it is then
// destroyed first, and the global does not keep a pointer to a dead object.
class ShapeAllocatorScope
{
  public:
    explicit ShapeAllocatorScope(JV::Allocator::IAllocator *a) : mSaved(MemObject::sAllocator)
    {
        GraphObject::SetAllocator(a);
    }
    ~ShapeAllocatorScope() { GraphObject::SetAllocator(mSaved); }

  private:
    JV::Allocator::IAllocator *mSaved;
};

// Describes a lone texture. Callers add other elements by OR-ing bits into mShapeElements and
// filling in the matching fields.
CreateStruct Texture(int type, int width, int height, int mipmaps)
{
    CreateStruct cs;
    cs.mShapeElements = SHAPE_ELEMENT_TEXTURE;
    cs.mTextureType = type;
    cs.mWidth = width;
    cs.mHeight = height;
    cs.mNumMipmaps = mipmaps;
    return cs;
}

struct SizeCase
{
    const char *name;
    CreateStruct cs;
    unsigned int size;
};

// Sizes are sums of headers, data and alignment gaps. For the 64 x 64 16-bit texture, the 32-byte
// header is followed by 64*64*2 = 8192, 32*32*2 = 2048 and 16*16*2 = 512 bytes, 10784 in total. A
// size of 0 means the description is refused.
TEST(TernShape, CreateSizes)
{
    CreateStruct p8 = Texture(GSH_P_8, 16, 16, 0);
    p8.mShapeElements |= SHAPE_ELEMENT_CLUT;
    p8.mClutType = GSH_CLUT_RGB_565;
    // The count of 16 has no effect on the size: a P_8 palette still takes 256 entries of 2 bytes,
    // which is 512.
    p8.mNumClutColours = 16;
    CreateStruct p4 = Texture(GSH_P_4, 8, 8, 0);
    p4.mShapeElements |= SHAPE_ELEMENT_CLUT;
    // No colour count is set here, and the palette still gets 16 entries of 4 bytes, which is 64.
    p4.mClutType = GSH_CLUT_ARGB_8888;
    CreateStruct shared = Texture(GSH_RGB_565, 64, 64, 2);
    // The texels live elsewhere, so just the 32-byte header is counted, mipmaps or not.
    shared.mTextureSharedData = 1;
    // Eight mipmaps are asked for but one fits. The 2 x 1 level holds 8 bytes and is padded to 32
    // because another level follows; the last level adds its bare 4.
    CreateStruct tiny = Texture(GSH_ARGB_8888, 2, 1, 8); // ends after the 1 x 1 level
    // At half a byte per texel, the 8 x 8 block takes 32 bytes.
    CreateStruct dxt = Texture(GSH_DXT1, 4, 4, 0);       // rounded up to 8 x 8
    // Each later element starts on a 16-byte boundary, so the clip moves from 41 to 48. The hot
    // spots take 32 bytes of header plus 3 spots * 2 dimensions * 4 bytes = 56, the blob 16 + 10,
    // and the comment 16 + 5 + 1.
    CreateStruct all = Texture(GSH_L_8, 3, 3, 0);        // 9 texel bytes: 41
    all.mShapeElements |= SHAPE_ELEMENT_CLIP | SHAPE_ELEMENT_HOT_SPOTS | SHAPE_ELEMENT_JVGL | SHAPE_ELEMENT_COMMENT;
    all.mDimension = 2;
    all.mNumHotSpots = 3;
    all.mJvglBinSize = 10;
    all.mCommentLength = 5;
    CreateStruct zeroWide = Texture(GSH_RGB_565, 0, 4, 0);
    // 0x10000 * 0x8000 is 2^31 texels, and at 2 bytes each that makes 2^32 bytes, which a 32-bit
    // size would wrap to 0.
    CreateStruct tooBig = Texture(GSH_RGB_565, 0x10000, 0x8000, 0);
    const SizeCase cases[] = {
        {"64x64 565 with two mips", Texture(GSH_RGB_565, 64, 64, 2), 32 + 8192 + 2048 + 512},
        {"P_8 reserves 256 colours", p8, 32 + 256 + 32 + 512},
        {"P_4 with no count takes 16", p4, 32 + 32 + 32 + 64},
        {"shared texture data", shared, 32},
        {"mips stop at 1x1", tiny, 32 + 32 + 4},
        {"DXT1 in 8x8 blocks", dxt, 32 + 32},
        {"every element", all, 198}, // 41 | 48 clip 80 | hot 136 | 144 blob 170 | 176 comment 198
        {"zero width", zeroWide, 0},
        {"width x height too large", tooBig, 0},
    };
    for (const SizeCase &c : cases)
        EXPECT_EQ(Shape::GetCreateSize(c.cs), c.size) << c.name;
    EXPECT_EQ(TextureElement::GetCreateSize(Texture(GSH_RGB_565, 64, 64, 2)), 10784u);
    EXPECT_EQ(ClutElement::GetCreateSize(p8), 32u + 512u);
}

// Walks the finished chain in order: texture, palette, clip, comment. The offsets follow from the
// sizes: 32 + 256 + 64 puts the palette at 352, its 512 bytes start at 384 and end at 896, the
// clip takes 32 to 928, and the comment ends at 928 + 16 + 4 = 948.
TEST(TernShape, CreateAtLaysOutTheChain)
{
    CreateStruct cs = Texture(GSH_P_8, 16, 16, 1);
    cs.mShapeElements |= SHAPE_ELEMENT_CLUT | SHAPE_ELEMENT_CLIP | SHAPE_ELEMENT_COMMENT;
    cs.mClutType = GSH_CLUT_5A3;
    cs.mSwizzledTexture = 1;
    cs.mSwizzledClut = 1;
    cs.mMipmont = 1;
    cs.mOpaque = 1;
    // With this at 0 the exact flag comparison below also proves that SHAPE_FLAG_OWNED stays
    // clear; the memory belongs to the vector.
    cs.mOwnedData = 0;
    cs.mClipWidth = 7;
    cs.mCommentLength = 3;
    unsigned int size = Shape::GetCreateSize(cs);
    // The filler is not zero, so a field that CreateAt leaves unwritten does not pass for a zero
    // one. The 64 spare bytes leave room for moving the base up to a 32-byte boundary, which costs
    // at most 31.
    std::vector<unsigned char> memory(size + 64, 0xEE);
    auto *base = reinterpret_cast<unsigned char *>((reinterpret_cast<uintptr_t>(memory.data()) + 31) & ~uintptr_t(31));
    Shape *shape = Shape::CreateAt(base, cs);
    ASSERT_EQ(reinterpret_cast<unsigned char *>(shape), base);
    ShapeCheckError error;
    EXPECT_TRUE(CheckShapeBlock(base, size, &error)) << error.mReason;

    TextureElement *t = shape->GetTexture();
    // The texture is the first element, so the shape and its texture share one address.
    ASSERT_EQ(static_cast<ShapeElement *>(t), shape);
    EXPECT_EQ(t->GetTexelType(), GSH_P_8);
    EXPECT_EQ(t->GetFlags(), SHAPE_FLAG_NEW_FORMAT | SHAPE_FLAG_OPAQUE | SHAPE_FLAG_SWIZZLED | SHAPE_FLAG_MIPMONT |
                                 (1u << SHAPE_MIPMAP_SHIFT));
    EXPECT_EQ(t->mDataOffset, 32u);
    // Level 0 is 16 * 16 = 256 bytes and the one mipmap 8 * 8 = 64.
    EXPECT_EQ(t->mDataSize, 256u + 64u);

    auto *clut = static_cast<ClutElement *>(shape->GetElement(SHAPE_ELEMENT_CLUT));
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clut->GetData()) % 32, 0u);
    EXPECT_EQ(clut->GetFlags(), SHAPE_FLAG_NEW_FORMAT | SHAPE_FLAG_SWIZZLED);
    EXPECT_EQ(clut->mWidth, 256);
    EXPECT_EQ(clut->mHeight, 1);

    ShapeElement *clip = clut->GetNext();
    ASSERT_NE(clip, nullptr);
    // A clip reports the texture kind from GetElementType (see ElementTypes), so its texel type is
    // what identifies it here.
    EXPECT_EQ(clip->GetTexelType(), SHP_CLIP);
    EXPECT_EQ(static_cast<ClipElement *>(clip)->mWidth, 7);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(clip) % 16, 0u);
    ShapeElement *comment = shape->GetElement(SHAPE_ELEMENT_COMMENT);
    ASSERT_EQ(comment, clip->GetNext());
    // One byte more than mCommentLength.
    EXPECT_EQ(comment->mDataSize, 4u);
    EXPECT_EQ(comment->mNextOffset, 0u);
    // The last byte of the last element is the last byte of the block, so GetCreateSize promised
    // neither too little nor too much.
    EXPECT_EQ(reinterpret_cast<unsigned char *>(comment) + 16 + 4, base + size);
    EXPECT_EQ(shape->GetElement(SHAPE_ELEMENT_HOT_SPOTS), nullptr);
}

// The element kind is derived from the type in the top byte of the first word. Types that belong
// to no kind, such as SHP_USER and 7, give 0.
TEST(TernShape, ElementTypes)
{
    struct Case
    {
        int type, kind;
    } cases[] = {{GSH_CLUT_AL_88, SHAPE_ELEMENT_CLUT},
                 {GSH_CLUT_ARGB_8888, SHAPE_ELEMENT_CLUT},
                 {SHP_JVGL, SHAPE_ELEMENT_JVGL},
                 {SHP_COMMENT, SHAPE_ELEMENT_COMMENT},
                 {SHP_HOT_SPOTS, SHAPE_ELEMENT_HOT_SPOTS},
                 {SHP_HEAD, SHAPE_ELEMENT_HEAD},
                 {GSH_DXT1, SHAPE_ELEMENT_TEXTURE},
                 {SHP_CLIP, SHAPE_ELEMENT_TEXTURE},
                 {SHP_USER, 0},
                 {7, 0}};
    for (const Case &c : cases)
    {
        // The cast comes before the shift because a type of 128 or more would overflow a signed
        // int when moved up 24 bits.
        ShapeElement e{static_cast<uint32_t>(c.type) << 24, 0, 0, 0};
        EXPECT_EQ(e.GetElementType(), c.kind) << c.type;
    }
    EXPECT_EQ(TexelTypeHelper::GetDepth(GSH_YV12), 12);
    EXPECT_EQ(TexelTypeHelper::GetDepth(136), 1);
    EXPECT_EQ(TexelTypeHelper::GetDepth(137), 0);
}

// One allocation carries the whole chain, so destroying the shape must give back one pointer, the
// one Alloc returned.
TEST(TernShape, CreateAndDestroyFreeTheBlockOnce)
{
    RecordingAllocator allocator;
    ShapeAllocatorScope scope(&allocator);
    CreateStruct cs = Texture(GSH_RGB_565, 8, 8, 0);
    cs.mShapeElements |= SHAPE_ELEMENT_HOT_SPOTS;
    cs.mDimension = 2;
    cs.mNumHotSpots = 1;
    Shape *shape = Shape::Create(cs, 5);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(allocator.mLive.size(), 1u);
    EXPECT_EQ(allocator.mSize, Shape::GetCreateSize(cs));
    EXPECT_EQ(allocator.mAlignment, 32u);
    // Alignment 32 at offset 32 asks for the byte after the texture header, where the texels
    // start, to be aligned. As 32 is a multiple of the alignment, an aligned base satisfies it
    // too.
    EXPECT_EQ(allocator.mOffset, 32u);
    EXPECT_EQ(allocator.mPlacement, 5);
    EXPECT_TRUE(shape->GetFlags() & SHAPE_FLAG_OWNED);
    // Ownership sits on the first element alone; a flag on a later one would mark an address
    // inside the block as something to free.
    EXPECT_FALSE(shape->GetNext()->GetFlags() & SHAPE_FLAG_OWNED);
    ShapeElement::Destroy(shape);
    ASSERT_EQ(allocator.mFrees.size(), 1u);
    EXPECT_EQ(allocator.mFrees[0], allocator.mLive[0]);

    EXPECT_EQ(Shape::Create(Texture(GSH_RGB_565, 0, 8, 0), 0), nullptr);
    // Still one: a zero-width shape has size 0 and is turned down before the allocator is asked.
    EXPECT_EQ(allocator.mLive.size(), 1u);
}

// The good block has a texture with a 32-byte header and 8 bytes of data, ending at 40, and hot
// spots at the next 16-byte boundary, 48. Each row changes one 32-bit word or shortens the size,
// and names the offset the check must report.
TEST(TernShape, CheckRefusesBrokenBlocks)
{
    using testsupport::PutU32;
    using testsupport::ShapeElementSpec;
    ShapeElementSpec texture{GSH_RGB_565, 32, {0, 0, 2, 2}, std::vector<uint8_t>(8, 1)};
    ShapeElementSpec hot{SHP_HOT_SPOTS, 32, {0, 0, 2, 2}, std::vector<uint8_t>(16, 0)};
    const std::vector<uint8_t> good = testsupport::WriteShapeBlock({texture, hot});
    struct Case
    {
        const char *name;
        size_t at;
        uint32_t value;
        // 0 stands for the full block.
        uint32_t size;
        // Not always the patched place: an oversized data length at 12 is reported at 8, and a
        // link past the end at the address it leads to.
        uint32_t faultOffset;
    } cases[] = {
        {"sound", 0, 0, 0, 0},
        {"cut in the header", 0, 0, 12, 0},
        {"data past the end", 12, 0x1000, 0, 8},
        {"link past the end", 4, 0x100, 0, 0x100},
        {"link backwards", 4, 8, 0, 4},
        {"link off 4-byte boundary", 4, 42, 0, 4},
        {"more hot spots than data", 48 + 28, 3, 0, 48 + 24},
    };
    for (const Case &c : cases)
    {
        std::vector<uint8_t> block = good;
        if (c.at || c.value)
            PutU32(block, c.at, c.value);
        uint32_t size = c.size ? c.size : static_cast<uint32_t>(block.size());
        std::vector<uint32_t> aligned((size + 3) / 4 + 1);
        memcpy(aligned.data(), block.data(), std::min<size_t>(size, block.size()));
        ShapeCheckError error;
        bool ok = CheckShapeBlock(aligned.data(), size, &error);
        // Success is expected just when both value and size are 0, so a row that patches a zero
        // into the block would be taken for a sound one.
        EXPECT_EQ(ok, c.value == 0 && c.size == 0) << c.name;
        if (!ok)
        {
            EXPECT_EQ(error.mOffset, c.faultOffset) << c.name << ": " << error.mReason;
        }
    }
}

using TernFontOld::Font;
using TernFontOld::Glyph;

// A font copied into 4-byte-aligned memory.
struct FontBuffer
{
    explicit FontBuffer(const std::vector<uint8_t> &bytes) : size(static_cast<uint32_t>(bytes.size()))
    {
        words.resize((bytes.size() + 3) / 4);
        memcpy(words.data(), bytes.data(), bytes.size());
    }
    // Points into words, so the font is usable only while this buffer lives.
    const Font *font() const { return reinterpret_cast<const Font *>(words.data()); }
    std::vector<uint32_t> words;
    // The byte count before rounding up to whole words, so that Check sees the true end of the
    // font.
    uint32_t size;
};

// Covers the edges of a binary search over glyphs sorted by code: below the first, the first and
// last entries, a gap in the middle, above the last, and a count of 0.
TEST(TernFont, BSearchFindsGlyphsByCode)
{
    FontBuffer buffer(testsupport::WriteSampleFont(false));
    const Font *font = buffer.font();
    ASSERT_TRUE(font->Check(buffer.size, nullptr));
    const Glyph *glyphs = font->GetGlyphs();
    EXPECT_EQ(TernFontOld::BSearch('A' - 1, glyphs, font->mNum, sizeof(Glyph)), nullptr);
    EXPECT_EQ(TernFontOld::BSearch('o', glyphs, font->mNum, sizeof(Glyph)), &glyphs[3]);
    EXPECT_EQ(font->FindGlyph('A'), &glyphs[0]);
    EXPECT_EQ(font->FindGlyph('U'), nullptr);
    EXPECT_EQ(font->FindGlyph('p'), nullptr);
    EXPECT_EQ(TernFontOld::BSearch('A', glyphs, 0, sizeof(Glyph)), nullptr);
}

TEST(TernFont, KerningInBothFormats)
{
    struct Case
    {
        bool lists;
        uint16_t first, second;
        int kern;
    } cases[] = {
        // Per-glyph lists: A has {V -2, T -1}, T has {o -3}.
        {true, 'A', 'V', -2},
        {true, 'A', 'T', -1},
        {true, 'T', 'o', -3},
        {true, 'T', 'V', 0},
        {true, 'V', 'A', 0}, // no entries
        // Pairs table: {A V -2}, {T o -3}, {V A 5}; V has no entries, so its pair is never read.
        {false, 'A', 'V', -2},
        {false, 'T', 'o', -3},
        {false, 'A', 'o', 0},
        {false, 'V', 'A', 0},
    };
    FontBuffer lists(testsupport::WriteSampleFont(true));
    FontBuffer pairs(testsupport::WriteSampleFont(false));
    for (const Case &c : cases)
    {
        const Font *font = (c.lists ? lists : pairs).font();
        ASSERT_TRUE(font->Check(c.lists ? lists.size : pairs.size, nullptr));
        EXPECT_EQ(font->GetKern(font->FindGlyph(c.first), c.second), c.kern)
            << (c.lists ? "lists " : "pairs ") << char(c.first) << char(c.second);
    }
}

// A glyph without kern entries must answer 0 before the table offset is followed. Check accepts
// the wild offset for the same reason: no glyph refers to it.
TEST(TernFont, NoKernEntriesReadsNoKernTable)
{
    testsupport::FontWriter w;
    w.glyphs = {{'a', 0}, {'b', 0}};
    std::vector<uint8_t> bytes = w.Write();
    testsupport::PutU32(bytes, 24, 0x7FFFFFF0); // kern table far outside the font
    FontBuffer buffer(bytes);
    ASSERT_TRUE(buffer.font()->Check(buffer.size, nullptr));
    EXPECT_EQ(buffer.font()->GetKern(buffer.font()->FindGlyph('a'), 'b'), 0);
}

// The image has its one 16-byte glyph at 48 and the kern table at 64. Header fields are patched by
// offset: size at 4, glyph count at 10, glyph table at 20, kern table at 24, shape at 28.
TEST(TernFont, CheckRefusesBrokenFonts)
{
    testsupport::FontWriter w;
    w.glyphKernLists = true;
    // Two kern entries starting at index 1, so 'a' owns {c 2} and {d 3} but not {b 1}.
    w.glyphs = {{'a', 2, 1}};
    w.kerns = {{'b', 1, 0}, {'c', 2, 0}, {'d', 3, 0}};
    const std::vector<uint8_t> good = w.Write();
    struct Case
    {
        const char *name;
        size_t at;
        uint32_t value;
        uint32_t faultOffset;
    } cases[] = {
        {"size past the buffer", 4, 0x10000, 4},      {"glyph table past the end", 20, 0x1000, 20},
        {"glyph count past the end", 10, 0x0100, 20}, {"kern table misaligned", 24, 66, 24},
        {"kern list past the end", 48 + 12, 3, 64},   {"shape outside", 28, 0x1000, 28},
        {"shape at the font's end", 28, uint32_t(good.size()), 28},
    };
    FontBuffer sound(good);
    EXPECT_TRUE(sound.font()->Check(sound.size, nullptr));
    EXPECT_EQ(sound.font()->GetKern(sound.font()->FindGlyph('a'), 'd'), 3);
    for (const Case &c : cases)
    {
        std::vector<uint8_t> bytes = good;
        // The glyph count is 16 bits wide; a 32-bit write would also change the two bytes after
        // it.
        if (c.at == 10)
            testsupport::PutU16(bytes, c.at, static_cast<uint16_t>(c.value));
        else
            testsupport::PutU32(bytes, c.at, c.value);
        FontBuffer buffer(bytes);
        TernFontOld::FontCheckError error;
        EXPECT_FALSE(buffer.font()->Check(buffer.size, &error)) << c.name;
        EXPECT_EQ(error.mOffset, c.faultOffset) << c.name << ": " << (error.mReason ? error.mReason : "");
    }
    // The font is sound, but 40 bytes end before its glyph table at 48.
    EXPECT_FALSE(sound.font()->Check(40, nullptr));

    // A glyph table may end the font: without kerning nothing needs to follow it.
    std::vector<uint8_t> glyphsLast = good;
    glyphsLast[48 + 11] = 0; // 'a' has no kern pairs
    glyphsLast.resize(48 + 16);
    // The stored size has to follow the cut, or Check would refuse the font for claiming more than
    // the buffer holds.
    testsupport::PutU32(glyphsLast, 4, uint32_t(glyphsLast.size()));
    FontBuffer last(glyphsLast);
    EXPECT_TRUE(last.font()->Check(last.size, nullptr));
    EXPECT_NE(last.font()->FindGlyph('a'), nullptr);
}

// With no driver set, Create hands back the pointer it was given and Destroy must leave the memory
// alone, as it is a local int here.
TEST(TernFont, CreateAndDestroyWithoutDriverUseTheData)
{
    ASSERT_EQ(TernFontOld::gFontDriver, nullptr);
    int data = 0;
    EXPECT_EQ(Font::Create(&data), &data);
    Font::Destroy(reinterpret_cast<Font *>(&data));
}
} // namespace
