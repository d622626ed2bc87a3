#pragma once
// The UI's bitmap fonts: each font chunk 0x30201 (font name at 8, texture name at 264, the glyph
// font from 520, used in place) registers an FEngFont under the upper-case hash of its name, the
// language suffix removed, so every language's variant answers to one hash. Text measurement
// (characters, words, lines, widths and heights with word wrap) and the "$name$" icons a text
// may hold. Main thread only.
#include "base/blist.h"
#include "core/tern_font.h"

#include <cstdint>

struct bChunk;
struct bMatrix4;
struct FEColor;
struct FEPackageRenderInfo;
struct FERenderObject;
struct FEString;
struct TextureInfo;
class TexturePack;

// Text option bits (the string object's flags).
constexpr unsigned int kFontOptionLineBreaksAsGlyphs = 0x20; // 0x0A and "^" are glyphs; no icons
constexpr unsigned int kFontOptionNoWordWidth = 0x200;       // no word forces a wrap
constexpr unsigned int kFontOptionNoIcons = 0x800;           // "$" is a glyph

// The longest icon name between two dollar signs.
constexpr int kMaxJoyEventTextureName = 64;

struct ExtraFontData
{
    uint32_t FontHash; // of the name before the language suffix is removed
    float BaselineOffset;
    float LeadingScale;
};

// One textured quad of a laid-out string, in the string's own space (origin at the string's
// position, y down), at depth z.
struct FEFontQuad
{
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
    float z;
    TextureInfo *texture;
    unsigned int colour;
    bool icon;
};

// Receives the quads of a string as the font lays it out.
class FEFontQuadSink
{
  public:
    virtual ~FEFontQuadSink() = default;
    virtual void AddQuad(const FEFontQuad &quad) = 0;
};

class FEngFont : public bTNode<FEngFont>
{
  public:
    static constexpr int kFontNameOffset = 8;
    static constexpr int kTextureNameOffset = 264;
    static constexpr int kNameSize = 256;
    static constexpr int kGlyphFontOffset = 520;

    // The chunk has been checked (CanBuild): names bounded, glyph font accepted.
    explicit FEngFont(bChunk *chunk);
    ~FEngFont();
    FEngFont(const FEngFont &) = delete;
    FEngFont &operator=(const FEngFont &) = delete;

    // Whether the chunk holds a font that can be used; false with a report otherwise.
    static bool CanBuild(bChunk *chunk);

    float GetHeight() const { return Height; }
    static unsigned int ConvertCharacter(unsigned int c);
    static float CalculateXOffset(unsigned int format, float width);
    static float CalculateYOffset(unsigned int format, float height);
    // The glyph of a converted character, or null.
    const TernFontOld::Glyph *FindGlyph(unsigned int c) const;
    float GetCharacterWidth(unsigned int c, unsigned int previous, unsigned int options) const;
    float GetNextWordWidth(const uint16_t *text, unsigned int options) const;
    float GetLineWidth(const uint16_t *text, unsigned int options, unsigned int maxWidth, bool wrap) const;
    float GetTextWidth(const uint16_t *text, unsigned int options) const;
    float GetTextHeight(const uint16_t *text, int leading, unsigned int options, unsigned int maxWidth,
                        bool wrap) const;

    // Lays text out with the format, flags, leading and maximum width of string, glyph by glyph
    // and icon by icon, into sink; nothing while the font's texture is not loaded.
    void LayoutString(unsigned int colour, const uint16_t *text, const FEString &string, FEFontQuadSink &sink) const;
    // Lays text out into the render object (its transform set first) and hands it to the renderer.
    void RenderString(const FEColor &colour, const uint16_t *text, const FEString &string, const bMatrix4 *transform,
                      FERenderObject *renderObject, FEPackageRenderInfo *renderInfo) const;
    // Draws the icon that text (at its dollar sign) names at x; returns the position after the
    // closing dollar sign (the terminator when it is not closed), advance the icon's width.
    static const uint16_t *HandleJoyEventTexture(const uint16_t *text, float x, unsigned int colour,
                                                 FEFontQuadSink &sink, float &advance);

    static bool IsJoyEventTexture(const uint16_t *text, unsigned int options);
    static const uint16_t *SkipJoyEventTexture(const uint16_t *text, unsigned int options);
    // The icon name after the dollar sign, narrowed and cut to kMaxJoyEventTextureName characters.
    static void GetJoyEventTextureName(const uint16_t *text, char (&name)[kMaxJoyEventTextureName + 1]);
    static TextureInfo *GetJoyEventTextureInfo(const uint16_t *text);
    static int GetJoyEventTextureWidth(const uint16_t *text);

    TextureInfo *pTextureInfo = nullptr;
    TernFontOld::Font *pFont = nullptr;
    float mfZValue = 0.0f;
    unsigned int FontHash = 0;
    unsigned int TextureHash = 0;
    const char *pFontName = nullptr;
    const char *pTextureName = nullptr;
    float Height = 0.0f;
    float fBaselineOffset = 0.0f;
    float fLeadingScale = 1.0f;
    bChunk *pChunk = nullptr;
};

extern bTList<FEngFont> FEngFonts;
constexpr int kNumExtraFontData = 4;
extern const ExtraFontData ExtraFontDataTable[kNumExtraFontData];

// The newest font of that hash, else the font its replacement names; null when none.
FEngFont *FindFont(unsigned int hash);
const ExtraFontData *FindExtraFontData(unsigned int hash);
// The font of the chunk made and put first in FEngFonts (1), a refused font (1, nothing made), or
// another chunk (0).
int LoadFEngFontChunk(bChunk *chunk);
int UnloadFEngFontChunk(bChunk *chunk);
