/*
 * Builds fonts from loaded chunks, measures strings with them and turns text into textured quads.
 * LoadFEngFontChunk checks a chunk, constructs a font over it and links it into FEngFonts, where
 * FindFont looks it up by name hash until the chunk unloads. Drawing enters at RenderString, which
 * has LayoutString measure, align, wrap and place the characters and hand each quad to a sink that
 * fills the render object. The chunk must stay in memory as long as its font, whose names point
 * into it.
 */
#include "ui/feng_font.h"

#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "render/texture.h"
#include "ui/fe_hash.h"
#include "ui/fe_memory.h"
#include "ui/fe_string.h"
#include "ui/feng.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_render.h"
#include "ui/language.h"

#include <cstring>
#include <new>

namespace
{
// A font asked for by one hash and served by another when no loaded font has the first.
struct FontReplacement
{
    unsigned int Asked;
    unsigned int Used;
};
// FindFont follows these entries recursively, so a chain of entries must never lead back to a hash
// already asked for, or a missing font would recurse without end.
constexpr FontReplacement FontReplacementTable[] = {{0x9583AA1Au, 0x5B9D88B9u}};

// Text breaks at a line feed or at a caret (0x5E), so a caret prints as a glyph only under
// kFontOptionLineBreaksAsGlyphs.
bool IsLineBreak(unsigned int c)
{
    return c == 0x0A || c == 0x5E;
}

// The name field of the chunk as a terminated text: a name that fills its field is cut at its
// last byte.
char *BoundedName(bChunk *chunk, int offset)
{
    char *name = reinterpret_cast<char *>(chunk) + offset;
    if (!memchr(name, 0, FEngFont::kNameSize))
        name[FEngFont::kNameSize - 1] = 0;
    return name;
}

// Cuts the name at an underscore when everything after it is a language's name, ignoring case: if
// a language is named French, Title_French becomes Title, while Title_French_2 stays whole. This
// writes into the chunk itself.
void ShortenByLanguageSuffix(char *name)
{
    for (int i = 0; i < static_cast<int>(strlen(name)); ++i)
        for (int language = 0; language < eLANGUAGE_MAX; ++language)
            if (i > 0 && name[i - 1] == '_' &&
                bStrICmp(name + i, GetLanguageName(static_cast<eLanguages>(language))) == 0)
                name[i - 1] = 0;
}
} // namespace

// Newest first, since loading adds at the head: of two fonts with the same hash, FindFont returns
// the one loaded last.
bTList<FEngFont> FEngFonts;

// Each row holds a name hash, a baseline offset and a leading scale. The hash is that of the full
// name, language suffix included, so one language's version of a font can have its own values.
// Fonts without a row keep their default members.
const ExtraFontData ExtraFontDataTable[kNumExtraFontData] = {
    {0xDCA5485Au, 18.0f, 2.0f},
    {0x833A8678u, 22.0f, 2.0f},
    {0xF88A75F9u, 18.0f, 1.0f},
    {0x71C777D7u, 23.0f, 1.0f},
};

// Must pass before the constructor runs, which reads the names and the glyph font without checks
// of its own.
bool FEngFont::CanBuild(bChunk *chunk)
{
    // The size leaves out the chunk's 8-byte header, while the offsets count from the start of
    // that header; hence the 8 subtracted here and added back for fontBytes.
    const int size = chunk->GetSize();
    // The names and the glyph font's header lie inside the chunk.
    if (size < kGlyphFontOffset - 8 + static_cast<int>(sizeof(TernFontOld::Font)))
    {
        bReleasePrintf("Font chunk refused: %d bytes hold no font\n", size);
        return false;
    }
    const char *font = reinterpret_cast<const char *>(chunk) + kGlyphFontOffset;
    if ((reinterpret_cast<uintptr_t>(font) & 3) != 0)
    {
        bReleasePrintf("Font chunk refused: the glyph font is not aligned\n");
        return false;
    }
    TernFontOld::FontCheckError error;
    // Cannot wrap below zero after the size test above: at the smallest accepted size it is
    // exactly sizeof(TernFontOld::Font).
    const uint32_t fontBytes = static_cast<uint32_t>(size + 8 - kGlyphFontOffset);
    if (!reinterpret_cast<const TernFontOld::Font *>(font)->Check(fontBytes, &error))
    {
        bReleasePrintf("Font chunk refused: %s at byte %u of the glyph font\n", error.mReason ? error.mReason : "fault",
                       error.mOffset);
        return false;
    }
    return true;
}

FEngFont::FEngFont(bChunk *chunk) : pChunk(chunk)
{
    char *fontName = BoundedName(chunk, kFontNameOffset);
    char *textureName = BoundedName(chunk, kTextureNameOffset);
    pFontName = fontName;
    pTextureName = textureName;
    // Taken before the suffix is cut, because the extra data is keyed by the full name.
    const unsigned int fullHash = FEHashUpper(fontName);
    ShortenByLanguageSuffix(fontName);
    pFont =
        static_cast<TernFontOld::Font *>(TernFontOld::Font::Create(reinterpret_cast<char *>(chunk) + kGlyphFontOffset));
    // Hashed after the cut, so code asks for a font by the same name in every language.
    FontHash = FEHashUpper(fontName);
    TextureHash = FEHashUpper(textureName);
    // The font library keeps the line height in the second state word.
    Height = static_cast<float>(pFont->mStates[1]);
    // May be null when the texture is not loaded yet; FEngFontNotifyTextureLoading looks again as
    // texture packs come and go.
    pTextureInfo = GetTextureInfo(TextureHash, 0, 0);
    if (const ExtraFontData *extra = FindExtraFontData(fullHash))
    {
        fBaselineOffset = extra->BaselineOffset;
        fLeadingScale = extra->LeadingScale;
    }
}

// Releases the glyph font only; the names belong to the chunk.
FEngFont::~FEngFont()
{
    TernFontOld::Font::Destroy(pFont);
}

// Maps a text character to the Unicode value the glyph table is searched by: 0x99 becomes the
// trademark sign, 0x9C the oe ligature and 0xA0 a plain space.
unsigned int FEngFont::ConvertCharacter(unsigned int c)
{
    // Undoes the sign extension of 8-bit characters widened to 16 bits: 0xFF99 becomes 0x99, which
    // then maps to 0x2122.
    if (c > 0xFF7F)
        c &= 0xFF;
    switch (c)
    {
        case 0x99:
            return 0x2122;
        case 0x9C:
            return 0x0153;
        case 0xA0:
            return 0x20;
        default:
            return c;
    }
}

// Where a line starts relative to the string's origin: for a width of 100, -50 when centred
// (0x01), -100 when right-aligned (0x02), otherwise 0. Centring wins when both bits are set.
float FEngFont::CalculateXOffset(unsigned int format, float width)
{
    if (format & 0x01)
        return -width / 2.0f;
    if (format & 0x02)
        return -width;
    return 0.0f;
}

// The same for the whole block's height: 0x04 centres it on the origin, 0x08 puts it above.
float FEngFont::CalculateYOffset(unsigned int format, float height)
{
    if (format & 0x04)
        return -height / 2.0f;
    if (format & 0x08)
        return -height;
    return 0.0f;
}

const TernFontOld::Glyph *FEngFont::FindGlyph(unsigned int c) const
{
    if (c > 0xFFFF)
        return nullptr;
    const TernFontOld::Glyph *glyphs = pFont->GetGlyphs();
    // Shortcut for a table that runs from the space without gaps: 'A' (65) is tried at index 33.
    // The stored code is compared because a gap shifts later glyphs, and the search below then
    // finds them; that search needs the glyphs sorted by code.
    if (c >= 32 && c - 32 < pFont->mNum && glyphs[c - 32].mUnicode == c)
        return &glyphs[c - 32];
    return TernFontOld::BSearch(static_cast<uint16_t>(c), glyphs, pFont->mNum, sizeof(TernFontOld::Glyph));
}

// The advance plus the kerning against the previous character; pass 0 for previous at the start of
// a line. Line breaks, carriage returns and characters without a glyph measure 0.
float FEngFont::GetCharacterWidth(unsigned int c, unsigned int previous, unsigned int options) const
{
    if ((IsLineBreak(c) && !(options & kFontOptionLineBreaksAsGlyphs)) || c == 0x0D)
        return 0.0f;
    const TernFontOld::Glyph *glyph = FindGlyph(ConvertCharacter(c));
    if (!glyph)
        return 0.0f;
    float width = glyph->mAdvanceX;
    // The pair is looked up with the earlier character second: kept as the fonts were made.
    if (previous != 0)
        width += static_cast<float>(pFont->GetKern(glyph, static_cast<uint16_t>(previous)));
    return width;
}

// The first character counts whatever it is, so the wrapping code calls this on a space and gets
// that space plus the word after it: at the first space of " cat dog" the result covers " cat".
float FEngFont::GetNextWordWidth(const uint16_t *text, unsigned int options) const
{
    // With no word width, a line wraps only at a space reached after it is already too wide.
    if ((options & kFontOptionNoWordWidth) || !text || *text == 0)
        return 0.0f;
    float width = GetCharacterWidth(text[0], 0, options);
    for (int i = 1; text[i] != 0 && text[i] != ' ' && !IsLineBreak(text[i]); ++i)
        width += GetCharacterWidth(text[i], text[i - 1], options);
    return width;
}

// The width of the first line only, up to a line break or, when wrapping, the last space that
// fits. With letters 10 wide, spaces 5 and maxWidth 90, "aaa bbb ccc" reaches 100 at its last
// letter and returns 65, the width of "aaa bbb".
float FEngFont::GetLineWidth(const uint16_t *text, unsigned int options, unsigned int maxWidth, bool wrap) const
{
    if (!text)
        return 0.0f;
    float width = 0.0f;
    float beforeSpace = 0.0f;
    unsigned int previous = 0;
    for (const uint16_t *at = text; *at != 0 && !IsLineBreak(*at); ++at)
    {
        if (*at == ' ')
            beforeSpace = width;
        width += GetCharacterWidth(*at, previous, options);
        if (maxWidth != 0 && wrap && width > static_cast<float>(maxWidth))
        {
            // Zero means no space to go back to: a single word too long for the line returns its
            // width up to and including the character that overflowed.
            if (beforeSpace > 0.0f)
                return beforeSpace;
            break;
        }
        previous = *at;
    }
    return width;
}

// The widest line between explicit breaks; nothing wraps here and the options are not used.
float FEngFont::GetTextWidth(const uint16_t *text, unsigned int) const
{
    if (!text)
        return 0.0f;
    float widest = 0.0f;
    for (const uint16_t *line = text;;)
    {
        const float width = GetLineWidth(line, 0, 0, false);
        widest = width > widest ? width : widest;
        while (*line != 0 && !IsLineBreak(*line))
            ++line;
        if (*line == 0)
            break;
        ++line;
    }
    return widest;
}

// Each finished line adds Height plus leading and the last adds Height alone: with Height 20 and
// leading 2, "A^B" gives 22 + 20 = 42.
float FEngFont::GetTextHeight(const uint16_t *text, int leading, unsigned int options, unsigned int maxWidth,
                              bool wrap) const
{
    if (!text)
        return 0.0f;
    float height = 0.0f;
    float lineWidth = 0.0f;
    // Starts true so that an empty string is still one line high. After a break it is false until
    // a glyph turns up, so a trailing break adds no further line: "A^" gives 22 in the example
    // above.
    bool lineHasGlyph = true;
    unsigned int previous = 0;
    for (const uint16_t *at = text; *at != 0; ++at)
    {
        const unsigned int c = *at;
        bool lineEnds = false;
        if (IsLineBreak(c))
            lineEnds = true;
        else if (c == 0x0D)
            continue;
        else
        {
            if (FindGlyph(c & 0xFF))
                lineHasGlyph = true;
            if (wrap && maxWidth != 0 && c == ' ' &&
                lineWidth + GetNextWordWidth(at, options) > static_cast<float>(maxWidth))
                lineEnds = true;
            lineWidth += GetCharacterWidth(c, previous, options);
        }
        previous = c;
        if (lineEnds)
        {
            height += static_cast<float>(leading) + Height;
            lineWidth = 0.0f;
            lineHasGlyph = false;
            previous = 0;
        }
    }
    if (lineHasGlyph)
        height += Height;
    return height;
}

// Places the text around the string's origin, one quad per glyph or icon. The wrap rule is worked
// out separately here, in GetLineWidth and in GetTextHeight; change them together, or the
// alignment no longer matches the lines drawn.
void FEngFont::LayoutString(unsigned int colour, const uint16_t *text, const FEString &string,
                            FEFontQuadSink &sink) const
{
    if (!text)
        return;
    const unsigned int format = string.Format;
    const unsigned int options = string.Flags;
    const unsigned int maxWidth = string.MaxWidth;
    const bool wrap = (format & 0x10) != 0;
    // Truncated to whole units: a leading of 3 scaled by 1.5 becomes 4.
    const int leading = static_cast<int>(static_cast<float>(string.Leading) * fLeadingScale);
    const float height = GetTextHeight(text, leading, options, maxWidth, wrap);
    float y = CalculateYOffset(format, height);
    float lineStart = CalculateXOffset(format, GetLineWidth(text, options, maxWidth, wrap));
    float x = lineStart;
    // Without a texture there are no texture coordinates to work out, so nothing is drawn, icons
    // included.
    if (!pTextureInfo)
        return;
    const float textureWidth = pTextureInfo->Width > 0 ? pTextureInfo->Width : 1.0f;
    const float textureHeight = pTextureInfo->Height > 0 ? pTextureInfo->Height : 1.0f;
    bool iconsOn = !(options & (kFontOptionLineBreaksAsGlyphs | kFontOptionNoIcons));
    bool atLineStart = true;
    unsigned int previous = 0;
    // Each line is measured and aligned by itself, so next must point at the line's first
    // character.
    auto newLine = [&](const uint16_t *next)
    {
        lineStart = CalculateXOffset(format, GetLineWidth(next, options, maxWidth, wrap));
        x = lineStart;
        y += Height + static_cast<float>(leading);
        previous = 0;
        atLineStart = true;
    };
    for (const uint16_t *at = text; *at != 0; ++at)
    {
        const unsigned int c = *at;
        // Spaces at the start of a line take no room when wrapping, so extra spaces at a wrap
        // point do not indent the next line.
        if (c == ' ' && wrap && atLineStart)
            continue;
        if (IsLineBreak(c) && !(options & kFontOptionLineBreaksAsGlyphs))
        {
            // A break at the very end opens no new line, in step with GetTextHeight.
            if (at[1] == 0)
                break;
            newLine(at + 1);
            continue;
        }
        // Decides at the space whether the next word still fits: with 80 used, a space and word of
        // 25 and a maxWidth of 100, 105 is too much. The space is dropped and the word starts the
        // new line.
        if (c == ' ' && wrap && maxWidth != 0 &&
            (x - lineStart) + GetNextWordWidth(at, options) > static_cast<float>(maxWidth))
        {
            newLine(at + 1);
            continue;
        }
        if (c == '$' && iconsOn && at[1] == '$')
        {
            // "$$" is one dollar sign, and the rest of the string has no icons.
            iconsOn = false;
            // Moves to the second dollar sign; c still holds '$', so one glyph is drawn below.
            ++at;
        }
        else if (c == '$' && iconsOn && at[1] != 0)
        {
            float advance = 0.0f;
            // The call returns the position after the icon's closing '$', or the terminator when
            // there is none. One is taken off because the loop's own step adds it back.
            at = HandleJoyEventTexture(at, x, colour, sink, advance) - 1;
            x += advance;
            previous = 0;
            atLineStart = false;
            continue;
        }
        const TernFontOld::Glyph *glyph = FindGlyph(ConvertCharacter(c));
        if (!glyph)
            continue;
        // Shifts only this quad; x itself gets the same kerning through GetCharacterWidth at the
        // end of the step.
        const float kern =
            previous != 0 ? static_cast<float>(pFont->GetKern(glyph, static_cast<uint16_t>(previous))) : 0.0f;
        FEFontQuad quad;
        quad.x0 = x + kern + static_cast<float>(glyph->mOffsetX);
        quad.y0 = y + static_cast<float>(glyph->mOffsetY) + fBaselineOffset;
        // Quads are at least 4 units wide, so a very thin glyph is stretched.
        quad.x1 = quad.x0 + static_cast<float>(glyph->mWidth > 4 ? glyph->mWidth : 4);
        quad.y1 = quad.y0 + static_cast<float>(glyph->mHeight);
        quad.u0 = static_cast<float>(glyph->mU) / textureWidth;
        // One texel beyond the glyph's width: mU 10 and mWidth 7 in a texture 256 wide give 10/256
        // to 18/256.
        quad.u1 = static_cast<float>(glyph->mU + glyph->mWidth + 1) / textureWidth;
        quad.v0 = static_cast<float>(glyph->mV) / textureHeight;
        quad.v1 = static_cast<float>(glyph->mV + glyph->mHeight) / textureHeight;
        quad.z = 1.0f;
        quad.texture = pTextureInfo;
        quad.colour = colour;
        quad.icon = false;
        sink.AddQuad(quad);
        // The advance takes the string's format as its option bits: kept as the layout was made.
        x += GetCharacterWidth(c, previous, format);
        previous = c;
        atLineStart = false;
    }
}

namespace
{
// Glyph quads into a render object; icons carry their own texture.
class RenderObjectQuadSink : public FEFontQuadSink
{
  public:
    // Both pointers are borrowed; the sink lives only for one RenderString call.
    RenderObjectQuadSink(FERenderObject *object, FEPackageRenderInfo *info) : mObject(object), mInfo(info) {}
    void AddQuad(const FEFontQuad &q) override
    {
        const unsigned int colours[4] = {q.colour, q.colour, q.colour, q.colour};
        if (q.icon)
            mObject->AddPoly(q.x0, q.y0, q.x1, q.y1, q.z, q.u0, q.v0, q.u1, q.v1, colours, mInfo, q.texture);
        else
            mObject->AddPoly(q.x0, q.y0, q.x1, q.y1, q.z, q.u0, q.v0, q.u1, q.v1, colours, mInfo);
    }

  private:
    FERenderObject *mObject;
    FEPackageRenderInfo *mInfo;
};
} // namespace

// The quads are relative to the string's origin, and the transform places them on screen. Render
// comes last, once every quad has been added.
void FEngFont::RenderString(const FEColor &colour, const uint16_t *text, const FEString &string,
                            const bMatrix4 *transform, FERenderObject *renderObject,
                            FEPackageRenderInfo *renderInfo) const
{
    renderObject->SetTransform(transform);
    RenderObjectQuadSink sink(renderObject, renderInfo);
    LayoutString(FEngColorToEpolyColor(colour), text, string, sink);
    renderObject->Render();
}

// Draws the icon named between two dollar signs at x and returns where the text goes on. When no
// texture has that name, advance stays 0 and the name is still skipped, so it never shows as text.
const uint16_t *FEngFont::HandleJoyEventTexture(const uint16_t *text, float x, unsigned int colour,
                                                FEFontQuadSink &sink, float &advance)
{
    advance = 0.0f;
    TextureInfo *info = GetJoyEventTextureInfo(text);
    if (info)
    {
        const float width = info->Width;
        const float height = info->Height;
        sink.AddQuad({x, -height / 2.0f, x + width, height / 2.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, info, colour, true});
        advance = width;
    }
    const uint16_t *at = text + 1;
    while (*at != 0 && *at != '$')
        ++at;
    return *at == '$' ? at + 1 : at;
}

// True at an opening '$' followed by a name: "$A$" qualifies, while "$$" and a '$' that ends the
// text are ordinary characters.
bool FEngFont::IsJoyEventTexture(const uint16_t *text, unsigned int options)
{
    return !(options & (kFontOptionLineBreaksAsGlyphs | kFontOptionNoIcons)) && text && text[0] == '$' &&
           text[1] != 0 && text[1] != '$';
}

// For walking text without drawing it: steps over a whole icon, or over the first sign of "$$" so
// that the pair counts once. Other text comes back unchanged, null included.
const uint16_t *FEngFont::SkipJoyEventTexture(const uint16_t *text, unsigned int options)
{
    if (IsJoyEventTexture(text, options))
    {
        const uint16_t *at = text + 1;
        while (*at != 0 && *at != '$')
            ++at;
        // An icon left open ends the text: the walk stops at its terminator.
        return *at == '$' ? at + 1 : at;
    }
    if (text && text[0] == '$' && text[1] == '$')
        return text + 1;
    return text;
}

// Copies the characters between the dollar signs, narrowed to 8 bits and cut at
// kMaxJoyEventTextureName. Null, or text that does not start with '$', gives an empty name.
void FEngFont::GetJoyEventTextureName(const uint16_t *text, char (&name)[kMaxJoyEventTextureName + 1])
{
    int length = 0;
    if (text && text[0] == '$')
        for (const uint16_t *at = text + 1; *at != 0 && *at != '$' && length < kMaxJoyEventTextureName; ++at)
            name[length++] = static_cast<char>(*at);
    name[length] = 0;
}

TextureInfo *FEngFont::GetJoyEventTextureInfo(const uint16_t *text)
{
    char name[kMaxJoyEventTextureName + 1];
    GetJoyEventTextureName(text, name);
    return GetTextureInfo(bStringHashUpper(name), 1, 0);
}

// An icon without a texture is 0 wide, matching the advance it gets when drawn.
int FEngFont::GetJoyEventTextureWidth(const uint16_t *text)
{
    const TextureInfo *info = GetJoyEventTextureInfo(text);
    return info ? info->Width : 0;
}

// Loaded fonts come first, so a replacement is used only while the font asked for is absent. Null
// when neither is loaded.
FEngFont *FindFont(unsigned int hash)
{
    for (FEngFont *font = FEngFonts.GetHead(); !FEngFonts.EndOfList(font); font = font->GetNext())
        if (font->FontHash == hash)
            return font;
    for (const FontReplacement &replacement : FontReplacementTable)
        if (replacement.Asked == hash)
            return FindFont(replacement.Used);
    return nullptr;
}

const ExtraFontData *FindExtraFontData(unsigned int hash)
{
    for (const ExtraFontData &extra : ExtraFontDataTable)
        if (extra.FontHash == hash)
            return &extra;
    return nullptr;
}

// Returns 1 for each font chunk, even one refused or left without memory, and 0 for other chunk
// IDs.
int LoadFEngFontChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FENG_FONT)
        return 0;
    if (!FEngFont::CanBuild(chunk))
        return 1;
    void *memory = FEngMalloc(sizeof(FEngFont), "FEngFont", __LINE__);
    if (!memory)
        return 1;
    // Constructed in place in the engine's memory, which is why unloading calls the destructor and
    // frees the block in two steps.
    FEngFonts.AddHead(new (memory) FEngFont(chunk));
    return 1;
}

int UnloadFEngFontChunk(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_FENG_FONT)
        return 0;
    // Only the font this chunk made: a refused chunk made none.
    for (FEngFont *font = FEngFonts.GetHead(); !FEngFonts.EndOfList(font); font = font->GetNext())
        if (font->pChunk == chunk)
        {
            // Unlinked while the object is still alive, since the list links are part of the font.
            font->Remove();
            font->~FEngFont();
            bFree(font);
            // The walk has to stop here: the font is freed, and the loop's step would read its
            // next link.
            break;
        }
    return 1;
}

// Keeps each font's texture pointer in step with the loaded packs, looking it up by the hash kept
// from the chunk, so fonts need not be rebuilt.
void FEngFontNotifyTextureLoading(TexturePack *pack, bool loaded)
{
    for (FEngFont *font = FEngFonts.GetHead(); !FEngFonts.EndOfList(font); font = font->GetNext())
        font->pTextureInfo = FixupTextureInfoNull(font->pTextureInfo, font->TextureHash, pack, loaded);
}
