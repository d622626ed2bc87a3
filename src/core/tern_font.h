#pragma once
// TernFontOld: glyph lookup and kerning over font data that the front end loads and uses in place
// (the processor's byte order: host order in this build), and the hooks through which a font
// driver would create and destroy fonts. No driver is installed, so the hooks call nothing. Font
// data from outside is used only after Font::Check has accepted it for its buffer; every offset
// is then relative to the font's first byte. Owns nothing; any thread.
#include <cstdint>

namespace TernFontOld
{
// 16 bytes, sorted by code.
struct Glyph
{
    uint16_t mUnicode;
    uint8_t mWidth;
    uint8_t mHeight;
    uint16_t mU;
    uint16_t mV;
    int8_t mAdvanceY;
    int8_t mOffsetX;
    int8_t mOffsetY;
    uint8_t mNumKern;
    uint16_t mKernIndex; // first entry in the per-glyph kern lists
    int16_t mAdvanceX;
};
static_assert(sizeof(Glyph) == 16, "glyph record");

// Per-glyph 16-bit kern lists in place of the one table of pairs.
constexpr uint32_t FONT_FLAG_GLYPH_KERN_LISTS = 0x40000;

// The first fault Font::Check met: what and at which byte offset of the font.
struct FontCheckError
{
    uint32_t mOffset = 0;
    const char *mReason = nullptr;
};

struct Font
{
    char mSignature[4];
    uint32_t mSize;
    uint16_t mVersion;
    uint16_t mNum; // glyphs
    uint32_t mFlags;
    int8_t mCenterX;
    int8_t mCenterY;
    uint8_t mAscent;
    uint8_t mDescent;
    uint32_t mGlyphTbl; // byte offsets from the font
    uint32_t mKernTbl;
    uint32_t mShape;
    uint32_t mStates[4]; // drawing states, read only by a font driver

    const Glyph *GetGlyphs() const;
    // The glyph with that code, or null.
    const Glyph *FindGlyph(uint16_t code) const;
    // Signed kerning in pixels between first (a glyph of this font) and the code that follows.
    int GetKern(const Glyph *first, uint16_t second) const;

    // Whether the font is sound inside a buffer of bufferSize bytes: the header and mSize inside
    // it, the glyph table and every kern entry that GetKern can reach inside mSize, a shape block
    // at mShape (when set) accepted by TernShape::CheckShapeBlock. The font must be 4-byte aligned.
    bool Check(uint32_t bufferSize, FontCheckError *error) const;

    // Hand the data to the installed driver's create and destroy hooks; with none installed they
    // call nothing. Create returns the data: the font is used in place.
    static void *Create(void *data);
    static void Destroy(Font *font);
};
static_assert(sizeof(Font) == 48, "font header");

// Binary search over count records of stride bytes whose first 16 bits are the code.
const Glyph *BSearch(uint16_t code, const Glyph *table, unsigned int count, int stride);

struct FontDriver
{
    uint32_t mVersion;
    uint32_t mFlags;
    void (*mDraw)();
    void (*mSetState)();
    void (*mStartDraw)();
    void (*mEndDraw)();
    void (*mCreateFont)(void *data);
    void (*mDestroyFont)(Font *font);
    void (*mDrawList[4])();
};

// Null: nothing in the game installs a driver.
extern FontDriver *gFontDriver;
} // namespace TernFontOld
