/*
 * Looks up glyphs and kerning directly in a loaded font block, by adding the header's byte offsets
 * to the font's own address. The lookups do no bounds checks of their own: they rely on
 * Font::Check having accepted the block first. A caller finds a glyph by code, then passes it to
 * GetKern with the code that follows. Create and Destroy only forward to the hooks of gFontDriver,
 * when one is set.
 */
#include "core/tern_font.h"

#include "core/tern_shape.h"

#include <cstring>

namespace TernFontOld
{
FontDriver *gFontDriver = nullptr;

namespace
{
// One kern entry; the last byte is the first glyph's code in the table of pairs.
struct KernEntry
{
    uint16_t mSecond;
    int8_t mAmount;
    uint8_t mFirst;
};
// Entries are read straight from font data and the offsets in Check count 4 bytes each, so the
// size must not change.
static_assert(sizeof(KernEntry) == 4, "kern entry");

const unsigned char *Bytes(const Font *font)
{
    return reinterpret_cast<const unsigned char *>(font);
}
} // namespace

// The table must ascend by code. The match, if any, stays within [low, high); an empty table
// returns null at once, and among duplicates the first one probed wins.
const Glyph *BSearch(uint16_t code, const Glyph *table, unsigned int count, int stride)
{
    const auto *base = reinterpret_cast<const unsigned char *>(table);
    unsigned int low = 0;
    unsigned int high = count;
    while (low < high)
    {
        unsigned int mid = low + (high - low) / 2;
        const auto *record = reinterpret_cast<const Glyph *>(base + static_cast<size_t>(mid) * stride);
        if (record->mUnicode == code)
            return record;
        if (record->mUnicode < code)
            low = mid + 1;
        else
            high = mid;
    }
    return nullptr;
}

const Glyph *Font::GetGlyphs() const
{
    return reinterpret_cast<const Glyph *>(Bytes(this) + mGlyphTbl);
}

const Glyph *Font::FindGlyph(uint16_t code) const
{
    return BSearch(code, GetGlyphs(), mNum, sizeof(Glyph));
}

int Font::GetKern(const Glyph *first, uint16_t second) const
{
    if (first == nullptr || first->mNumKern == 0)
        return 0;
    const unsigned char *table = Bytes(this) + mKernTbl;
    if (mFlags & FONT_FLAG_GLYPH_KERN_LISTS)
    {
        // Both layouts start with a 4-byte word that is stepped over. mKernIndex counts entries,
        // not bytes: index 10 starts at byte 4 + 40 = 44 of the table.
        const auto *entries = reinterpret_cast<const KernEntry *>(table + 4) + first->mKernIndex;
        for (unsigned int i = 0; i < first->mNumKern; ++i)
            if (entries[i].mSecond == second)
                return entries[i].mAmount;
        return 0;
    }
    // The shared table holds pairs for the whole font, so the first glyph's code must match too;
    // mNumKern served only as a has-kerning test.
    uint32_t count;
    std::memcpy(&count, table, 4);
    const auto *entries = reinterpret_cast<const KernEntry *>(table + 4);
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].mSecond == second && entries[i].mFirst == first->mUnicode)
            return entries[i].mAmount;
    return 0;
}

bool Font::Check(uint32_t bufferSize, FontCheckError *error) const
{
    auto fail = [error](uint64_t offset, const char *reason)
    {
        if (error)
        {
            error->mOffset = static_cast<uint32_t>(offset);
            error->mReason = reason;
        }
        return false;
    };
    if (reinterpret_cast<uintptr_t>(this) & 3)
        return fail(0, "font not 4-byte aligned");
    if (bufferSize < sizeof(Font))
        return fail(0, "font header past the end of the data");
    if (mSize < sizeof(Font) || mSize > bufferSize)
        return fail(4, "font size outside the data");
    const uint64_t size = mSize;
    if ((mGlyphTbl & 3) || mGlyphTbl + uint64_t{mNum} * sizeof(Glyph) > size)
        return fail(20, "glyph table outside the font");
    const Glyph *glyphs = GetGlyphs();
    bool lists = (mFlags & FONT_FLAG_GLYPH_KERN_LISTS) != 0;
    uint64_t kernEnd = 0; // end of the kern entries that GetKern can read
    for (unsigned int i = 0; i < mNum; ++i)
        if (glyphs[i].mNumKern != 0)
        {
            // With lists, index 10 and 3 entries end at 4 + 4 * 13 = 56 bytes. Without them, 4
            // covers just the count word, which must be in bounds before it is read below.
            uint64_t end = lists ? 4 + 4 * (uint64_t{glyphs[i].mKernIndex} + glyphs[i].mNumKern) : 4;
            kernEnd = end > kernEnd ? end : kernEnd;
        }
    if (kernEnd != 0)
    {
        if ((mKernTbl & 3) || mKernTbl + uint64_t{4} > size)
            return fail(24, "kern table outside the font");
        if (!lists)
        {
            uint32_t count;
            std::memcpy(&count, Bytes(this) + mKernTbl, 4);
            kernEnd = 4 + 4 * uint64_t{count};
        }
        if (mKernTbl + kernEnd > size)
            return fail(mKernTbl, "kern entries past the end of the font");
    }
    if (mShape != 0)
    {
        if (mShape >= size)
            return fail(28, "shape outside the font");
        TernShape::ShapeCheckError shapeError;
        // The shape may use the bytes up to the font's end; its error offset is relative to the
        // shape, so mShape is added.
        if (!TernShape::CheckShapeBlock(Bytes(this) + mShape, static_cast<uint32_t>(size - mShape), &shapeError))
            return fail(mShape + shapeError.mOffset, shapeError.mReason);
    }
    return true;
}

void *Font::Create(void *data)
{
    if (gFontDriver && gFontDriver->mCreateFont)
        gFontDriver->mCreateFont(data);
    return data;
}

void Font::Destroy(Font *font)
{
    if (gFontDriver && gFontDriver->mDestroyFont)
        gFontDriver->mDestroyFont(font);
}
} // namespace TernFontOld
