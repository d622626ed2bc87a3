/*
 * Builds font chunks in memory, loads them through LoaderFEngFont and checks the resulting fonts
 * in the global list FEngFonts: first as registry entries, then for measuring text, last for
 * laying out quads. HeldFontChunk ties a font's life to its buffer, and counts from NumFonts show
 * whether fonts were added or removed. Most expected widths and heights follow from the font of
 * BoxFontWriter: 10 units a glyph, 20 a line, 2 less for "V" after "A". The list is shared by the
 * tests, so a font left behind could answer a later lookup by the same name.
 */
#include "ui/feng_font.h"

#include "base/chunk.h"
#include "render/texture.h"
#include "support/font_chunk_writer.h"
#include "support/report_log.h"
#include "ui/fe_hash.h"
#include "ui/fe_string.h"
#include "ui/feng_chunk_loaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace feng_font_test
{
using testsupport::FontChunkWriter;

// A font chunk held as a resource file holds it, unloaded when it goes.
class HeldFontChunk
{
  public:
    explicit HeldFontChunk(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    // Also runs after a refused load or after the test has unloaded the chunk itself, so the
    // unloader must accept a chunk that has no font in the list.
    ~HeldFontChunk() { UnloaderFEngFont(Chunk()); }
    // The registered font keeps this buffer's chunk address in pChunk. A copy would hold the same
    // bytes at another address, with no font of its own.
    HeldFontChunk(const HeldFontChunk &) = delete;
    HeldFontChunk &operator=(const HeldFontChunk &) = delete;
    // The chunk starts 8 bytes into the buffer, with its ID in the first word and its size in the
    // second. The buffer must not be resized while a font is loaded from it, since that could move
    // the chunk.
    bChunk *Chunk() { return reinterpret_cast<bChunk *>(mBytes.data() + 8); }
    int Load() { return LoaderFEngFont(Chunk()); }
    std::vector<uint8_t> &Bytes() { return mBytes; }

  private:
    std::vector<uint8_t> mBytes;
};

// Glyphs " " to "^" 10 wide advancing by 10, line height 20; "V" kerns -2 after "A".
FontChunkWriter BoxFontWriter(const std::string &name = "BODY")
{
    FontChunkWriter w;
    w.fontName = name;
    w.font.lineHeight = 20;
    // The codes run without a gap from 32, so a glyph's index is its code minus 32: "A" is 65 and
    // has index 33.
    w.font.glyphs = testsupport::BoxGlyphs(32, '^', 10, 16, 10);
    // The kern belongs to the second character of a pair: "V" owns one entry, which names "A" as
    // the character before it.
    w.font.glyphs['V' - 32].numKern = 1;
    w.font.kerns = {{'A', -2, 'V'}};
    // This code lies far above "^", which leaves a gap in the table: the glyph has index 63, not
    // 0x2122 - 32.
    testsupport::GlyphSpec trade{0x2122};
    trade.advanceX = 12;
    w.font.glyphs.push_back(trade);
    return w;
}

// Widens each character to 16 bits and adds the closing 0. Keep to ASCII: where char is signed,
// byte 0x99 would become 0xFF99. A temporary result lives until the end of the full expression, so
// its data() may go straight into a call but must not be kept.
std::vector<uint16_t> Text(const std::string &text)
{
    std::vector<uint16_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// Tests compare this with a count taken at their start, so fonts registered earlier do not disturb
// them.
int NumFonts()
{
    int n = 0;
    for (FEngFont *f = FEngFonts.GetHead(); !FEngFonts.EndOfList(f); f = f->GetNext())
        ++n;
    return n;
}


TEST(FEngFontRegistry, LanguageSuffixIsRemovedFromTheName)
{
    const int fontsBefore = NumFonts();
    // Only a whole language word after an underscore at the end is cut: "BODY_GERMANY" and
    // "BODYGERMAN" stay whole. The match ignores case, yet the rest of the name keeps its own, so
    // "body_french" gives "body".
    const struct
    {
        const char *name;
        const char *registeredAs;
    } cases[] = {{"BODY_GERMAN", "BODY"}, {"BODY_GERMANY", "BODY_GERMANY"},
                 {"body_french", "body"}, {"TITLE_UNKNOWN", "TITLE"},
                 {"GERMAN", "GERMAN"},    {"BODYGERMAN", "BODYGERMAN"}};
    for (const auto &c : cases)
    {
        // Unloaded at the end of each pass. Otherwise "BODY" from an earlier pass could answer for
        // "body", as both have the same upper-case hash.
        HeldFontChunk chunk(BoxFontWriter(c.name).Chunk());
        ASSERT_EQ(chunk.Load(), 1);
        FEngFont *font = FindFont(FEHashUpper(c.registeredAs));
        ASSERT_NE(font, nullptr) << c.name;
        EXPECT_STREQ(font->pFontName, c.registeredAs);
        EXPECT_EQ(font->TextureHash, FEHashUpper("FONT_BODY"));
        EXPECT_EQ(font->GetHeight(), 20.0f);
        EXPECT_EQ(font->fBaselineOffset, 0.0f);
        EXPECT_EQ(font->fLeadingScale, 1.0f);
    }
    EXPECT_EQ(NumFonts(), fontsBefore);
}

TEST(FEngFontRegistry, NewestFirstAndReplacement)
{
    const int fontsBefore = NumFonts();
    HeldFontChunk older(BoxFontWriter("BODY").Chunk());
    HeldFontChunk newer(BoxFontWriter("BODY_ITALIAN").Chunk());
    ASSERT_EQ(older.Load(), 1);
    ASSERT_EQ(newer.Load(), 1);
    // Both chunks register as "BODY" once the suffix is cut, and the lookup returns the one loaded
    // last.
    FEngFont *found = FindFont(FEHashUpper("BODY"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->pChunk, newer.Chunk());
    EXPECT_EQ(FindFont(0x9583AA1Au), nullptr);
    // Only the stored hash changes, not the name. A search for 0x9583AA1A, which found nothing one
    // step earlier, now ends at this font, because that hash is replaced by 0x5B9D88B9.
    found->FontHash = 0x5B9D88B9u;
    EXPECT_EQ(FindFont(0x9583AA1Au), found);
    EXPECT_EQ(FindFont(0x5B9D88B9u), found);
    EXPECT_EQ(FindFont(0x12345u), nullptr);
    EXPECT_EQ(FindExtraFontData(0x833A8678u)->BaselineOffset, 22.0f);
    EXPECT_EQ(FindExtraFontData(0xF88A75F9u)->LeadingScale, 1.0f);
    // The replacement made by FindFont does not reach this table: the same hash finds no extra
    // data.
    EXPECT_EQ(FindExtraFontData(0x9583AA1Au), nullptr);
    // Unloading takes only the chunk's own font.
    UnloaderFEngFont(newer.Chunk());
    // The newer font went although its FontHash had been altered, so unloading must not depend on
    // the hash of the name.
    ASSERT_EQ(NumFonts(), fontsBefore + 1);
    EXPECT_EQ(FindFont(FEHashUpper("BODY"))->pChunk, older.Chunk());
}

TEST(FEngFontRegistry, ConvertCharacter)
{
    // A leading 0xFF byte is dropped only when the low byte is 0x80 or more: 0xFF99 becomes 0x99
    // and then 0x2122, while 0xFF7F and 0xFF41 stay. 0xFF80 stops at 0x80, which has no further
    // mapping.
    const std::pair<unsigned, unsigned> cases[] = {{0xFF99, 0x2122}, {0x99, 0x2122}, {0x9C, 0x0153},   {0xA0, 0x20},
                                                   {0xFF41, 0xFF41}, {0xFF80, 0x80}, {0xFF7F, 0xFF7F}, {0x41, 0x41}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(FEngFont::ConvertCharacter(in), out) << std::hex << in;
}

TEST(FEngFontRegistry, AlignmentOffsets)
{
    EXPECT_EQ(FEngFont::CalculateXOffset(0x01, 100.0f), -50.0f);
    EXPECT_EQ(FEngFont::CalculateXOffset(0x02, 100.0f), -100.0f);
    // With both bits set, centring wins over right alignment: -100 / 2, not -100.
    EXPECT_EQ(FEngFont::CalculateXOffset(0x03, 100.0f), -50.0f);
    EXPECT_EQ(FEngFont::CalculateXOffset(0x00, 100.0f), 0.0f);
    // The vertical bits follow the same rule, 0x0C centring like 0x04, and the horizontal bit 0x01
    // leaves the offset at 0.
    EXPECT_EQ(FEngFont::CalculateYOffset(0x04, 42.0f), -21.0f);
    EXPECT_EQ(FEngFont::CalculateYOffset(0x08, 42.0f), -42.0f);
    EXPECT_EQ(FEngFont::CalculateYOffset(0x0C, 42.0f), -21.0f);
    EXPECT_EQ(FEngFont::CalculateYOffset(0x01, 42.0f), 0.0f);
}

class FEngFontMeasure : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the tests can use mFont
        // without checking it.
        ASSERT_EQ(mChunk.Load(), 1);
        mFont = FindFont(FEHashUpper("BODY"));
        ASSERT_NE(mFont, nullptr);
    }
    HeldFontChunk mChunk{BoxFontWriter().Chunk()};
    FEngFont *mFont = nullptr;
};

TEST_F(FEngFontMeasure, GlyphsFoundDirectlyAndBySearch)
{
    EXPECT_EQ(mFont->FindGlyph('A')->mUnicode, 'A');
    EXPECT_EQ(mFont->FindGlyph(' ')->mUnicode, ' ');
    EXPECT_EQ(mFont->FindGlyph(0x2122)->mUnicode, 0x2122);
    // 97 falls in the gap between "^" and 0x2122, and 31 lies just below the first glyph. Both
    // must give null rather than a neighbour.
    EXPECT_EQ(mFont->FindGlyph('a'), nullptr);
    EXPECT_EQ(mFont->FindGlyph(31), nullptr);
    // The character is converted before the glyph is looked up: 0xFF99 becomes 0x2122, whose
    // advance is 12. A character without a glyph counts as 0 wide.
    EXPECT_EQ(mFont->GetCharacterWidth(0xFF99, 0, 0), 12.0f);
    EXPECT_EQ(mFont->GetCharacterWidth('a', 0, 0), 0.0f);
}

TEST_F(FEngFontMeasure, CharacterWidthKernsAndLineBreaks)
{
    EXPECT_EQ(mFont->GetCharacterWidth('V', 0, 0), 10.0f);
    // The second argument is the character before: 10 - 2 = 8 after "A", the plain 10 after "B".
    EXPECT_EQ(mFont->GetCharacterWidth('V', 'A', 0), 8.0f);
    EXPECT_EQ(mFont->GetCharacterWidth('V', 'B', 0), 10.0f);
    // "^" is a line break of no width unless option 0x20 makes it a glyph. The option does not do
    // the same for a carriage return.
    EXPECT_EQ(mFont->GetCharacterWidth('^', 0, 0), 0.0f);
    EXPECT_EQ(mFont->GetCharacterWidth('^', 0, 0x20), 10.0f);
    EXPECT_EQ(mFont->GetCharacterWidth('\n', 0, 0), 0.0f);
    EXPECT_EQ(mFont->GetCharacterWidth('\r', 0, 0x20), 0.0f);
    EXPECT_EQ(mFont->GetLineWidth(Text("AV").data(), 0, 0, false), 18.0f);
    EXPECT_EQ(mFont->GetNextWordWidth(Text("AV B").data(), 0), 18.0f);
    // A leading space counts with the word behind it, 10 + 20 = 30, whereas a space after the word
    // ends it. Option 0x200 makes the word width 0.
    EXPECT_EQ(mFont->GetNextWordWidth(Text(" AB").data(), 0), 30.0f);
    EXPECT_EQ(mFont->GetNextWordWidth(Text("AB").data(), 0x200), 0.0f);
}

TEST_F(FEngFontMeasure, LinesAndHeights)
{
    const auto lines = Text("AB^CD");
    EXPECT_EQ(mFont->GetLineWidth(lines.data(), 0, 0, false), 20.0f);
    // Leading goes between lines only: 20 + 2 + 20 = 42, and for three lines with leading 3, 3 *
    // 20 + 2 * 3 = 66. Empty text still takes one line of 20, but a null pointer takes nothing.
    EXPECT_EQ(mFont->GetTextHeight(lines.data(), 2, 0, 0, false), 42.0f);
    EXPECT_EQ(FEngFont::CalculateYOffset(0x08, mFont->GetTextHeight(lines.data(), 2, 0, 0, false)), -42.0f);
    EXPECT_EQ(mFont->GetTextHeight(Text("AB\nCD\nE").data(), 3, 0, 0, false), 66.0f);
    EXPECT_EQ(mFont->GetTextHeight(Text("").data(), 2, 0, 0, false), 20.0f);
    // A last line without glyphs adds no height.
    EXPECT_EQ(mFont->GetTextHeight(Text("AB^").data(), 2, 0, 0, false), 22.0f);
    EXPECT_EQ(mFont->GetTextHeight(nullptr, 2, 0, 0, false), 0.0f);
    // The widest line decides: four glyphs against one and two.
    EXPECT_EQ(mFont->GetTextWidth(Text("A^BBBB^CC").data(), 0), 40.0f);
    EXPECT_EQ(FEngFont::CalculateXOffset(0x01, mFont->GetLineWidth(Text("ABCDEFGHIJ").data(), 0, 0, false)), -50.0f);
}

TEST_F(FEngFontMeasure, WordWrapBreaksAtTheSpace)
{
    const auto words = Text("AAA BBB");
    EXPECT_EQ(mFont->GetLineWidth(words.data(), 0, 0, false), 70.0f);
    EXPECT_EQ(mFont->GetLineWidth(words.data(), 0, 50, false), 70.0f);
    // After "AAA" the next word is measured with its space, 30 + 40 = 70. That passes 50, so the
    // line ends at 30. A limit of exactly 70 still fits, and without the wrap argument the limit
    // has no effect.
    EXPECT_EQ(mFont->GetLineWidth(words.data(), 0, 50, true), 30.0f);
    EXPECT_EQ(mFont->GetLineWidth(words.data(), 0, 70, true), 70.0f);
    EXPECT_EQ(mFont->GetTextHeight(words.data(), 0, 0, 50, true), 40.0f);
    EXPECT_EQ(mFont->GetTextHeight(words.data(), 0, 0, 70, true), 20.0f);
    // Option 0x200 makes the next word measure 0, so no break is found at the space and the text
    // stays on one line.
    EXPECT_EQ(mFont->GetTextHeight(words.data(), 0, 0x200, 50, true), 20.0f);
    // One word longer than the limit ends the line where it passes it.
    EXPECT_EQ(mFont->GetLineWidth(Text("AAAAAAA").data(), 0, 50, true), 60.0f);
}

TEST(FEngFontIcons, DollarSequences)
{
    EXPECT_TRUE(FEngFont::IsJoyEventTexture(Text("$A$").data(), 0));
    // A sequence without its closing dollar sign still counts as an icon; a doubled or lone dollar
    // sign does not. Options 0x800 and 0x20 each turn icons off.
    EXPECT_TRUE(FEngFont::IsJoyEventTexture(Text("$AB").data(), 0));
    EXPECT_FALSE(FEngFont::IsJoyEventTexture(Text("$$5").data(), 0));
    EXPECT_FALSE(FEngFont::IsJoyEventTexture(Text("$").data(), 0));
    EXPECT_FALSE(FEngFont::IsJoyEventTexture(Text("$A$").data(), 0x800));
    EXPECT_FALSE(FEngFont::IsJoyEventTexture(Text("$A$").data(), 0x20));
    // Kept in a variable because the returned pointer is compared with this same buffer; a second
    // call to Text would give another one.
    const auto icon = Text("$A$ now");
    EXPECT_EQ(FEngFont::SkipJoyEventTexture(icon.data(), 0), icon.data() + 3);
    const auto dollars = Text("$$5");
    // Only the first of two dollar signs is skipped, which leaves the second to be drawn.
    EXPECT_EQ(FEngFont::SkipJoyEventTexture(dollars.data(), 0), dollars.data() + 1);
    const auto open = Text("$AB");
    // Without a closing dollar sign the skip stops on the terminator, not past it, so a caller's
    // loop still sees the end of the text.
    EXPECT_EQ(FEngFont::SkipJoyEventTexture(open.data(), 0), open.data() + 3);
    EXPECT_EQ(*FEngFont::SkipJoyEventTexture(open.data(), 0), 0);
    const auto plain = Text("AB");
    EXPECT_EQ(FEngFont::SkipJoyEventTexture(plain.data(), 0), plain.data());
    // One more than the longest name, for the terminator: 70 characters are cut to 64.
    char name[kMaxJoyEventTextureName + 1];
    FEngFont::GetJoyEventTextureName(Text("$" + std::string(70, 'X') + "$").data(), name);
    EXPECT_EQ(std::string(name), std::string(64, 'X'));
    FEngFont::GetJoyEventTextureName(icon.data(), name);
    EXPECT_STREQ(name, "A");
}

struct HostileFontCase
{
    const char *name;
    // A plain function pointer suffices because the lambdas below capture nothing.
    void (*damage)(std::vector<uint8_t> &bytes);
};

class FEngFontHostileChunk : public testing::TestWithParam<HostileFontCase>
{
};

// Font offsets in the buffer: the chunk's ID at 8, the glyph font 520 after it.
constexpr size_t kHostileFontAt = 8 + 520;

// Writes the value low byte first, so 0x100000 becomes the bytes 00 00 10 00.
void PatchFontWord(std::vector<uint8_t> &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST_P(FEngFontHostileChunk, IsRefusedWithNoFontMade)
{
    const int fontsBefore = NumFonts();
    std::vector<uint8_t> bytes = BoxFontWriter().Chunk();
    // Damage is done before HeldFontChunk takes its copy; later changes to bytes would not reach
    // the chunk.
    GetParam().damage(bytes);
    HeldFontChunk chunk(bytes);
    testsupport::ReportLog log;
    // The result 1 means that the loader took the chunk, not that a font was made. The refusal
    // shows only in the log and in the unchanged count.
    EXPECT_EQ(chunk.Load(), 1);
    EXPECT_NE(log.Text().find("Font chunk refused"), std::string::npos);
    EXPECT_EQ(NumFonts(), fontsBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, FEngFontHostileChunk,
                         testing::Values(HostileFontCase{"NoRoomForTheGlyphFont",
                                                         [](std::vector<uint8_t> &b)
                                                         {
                                                             b.resize(kHostileFontAt + 20);
                                                             // The size word is set to match the shortened
                                                             // buffer, leaving out the 8 bytes before the chunk
                                                             // and its 8 bytes of ID and size: 548 - 16 = 532.
                                                             // Thus the cut glyph font is what gets refused, not
                                                             // a chunk size that disagrees with the buffer.
                                                             PatchFontWord(b, 12, static_cast<uint32_t>(b.size() - 16));
                                                         }},
                                         HostileFontCase{"GlyphTablePastTheChunk", [](std::vector<uint8_t> &b)
                                                         { PatchFontWord(b, kHostileFontAt + 20, 0x100000u); }},
                                         HostileFontCase{"FontSizePastTheChunk", [](std::vector<uint8_t> &b)
                                                         { PatchFontWord(b, kHostileFontAt + 4, 0x100000u); }},
                                         HostileFontCase{"KernTablePastTheChunk", [](std::vector<uint8_t> &b)
                                                         { PatchFontWord(b, kHostileFontAt + 24, 0x100000u); }}),
                         [](const testing::TestParamInfo<HostileFontCase> &info)
                         { return std::string(info.param.name); });

TEST(FEngFontRegistry, UnterminatedNameIsCutInItsField)
{
    const int fontsBefore = NumFonts();
    FontChunkWriter w = BoxFontWriter("ABCDEFGH");
    w.unterminatedFontName = true;
    HeldFontChunk chunk(w.Chunk());
    ASSERT_EQ(chunk.Load(), 1);
    ASSERT_EQ(NumFonts(), fontsBefore + 1);
    // New fonts go to the front of the list, so the head is the one just loaded. It is not looked
    // up by "ABCDEFGH" because the name runs on through its field.
    FEngFont *font = FEngFonts.GetHead();
    // The field has 256 bytes and the last must end the string, so 255 characters remain and the
    // texture name behind the field stays intact.
    EXPECT_EQ(strlen(font->pFontName), 255u);
    EXPECT_EQ(font->pTextureName, font->pFontName + 256);
    EXPECT_STREQ(font->pTextureName, "FONT_BODY");
}

TEST(FEngFontRegistry, LoaderTakesOnlyTheFontChunk)
{
    const int fontsBefore = NumFonts();
    std::vector<uint8_t> bytes = BoxFontWriter().Chunk();
    // Changes the low byte of the chunk's ID. Here both calls return 0, unlike a damaged font
    // chunk, which is taken with 1.
    bytes[8] = 0x02;
    HeldFontChunk chunk(bytes);
    EXPECT_EQ(chunk.Load(), 0);
    EXPECT_EQ(UnloaderFEngFont(chunk.Chunk()), 0);
    EXPECT_EQ(NumFonts(), fontsBefore);
}
} // namespace feng_font_test

namespace feng_font_test
{
class RecordingFontQuads : public FEFontQuadSink
{
  public:
    // Keeps a copy in drawing order, so tests can tell glyphs apart by index.
    void AddQuad(const FEFontQuad &quad) override { quads.push_back(quad); }
    std::vector<FEFontQuad> quads;
};

class FEngFontLayout : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(mChunk.Load(), 1);
        mFont = FindFont(FEHashUpper("BODY"));
        ASSERT_NE(mFont, nullptr);
        // Both sizes are powers of two, so texture coordinates such as 363 / 1024 are exact floats
        // and can be compared for equality.
        mTexture.Width = 1024;
        mTexture.Height = 64;
        mFont->pTextureInfo = &mTexture;
    }
    std::vector<FEFontQuad> Layout(const std::string &text, uint32_t format, uint32_t flags = 0, int leading = 0,
                                   uint32_t maxWidth = 0)
    {
        FEString string;
        string.Format = format;
        string.Flags = flags;
        string.Leading = leading;
        string.MaxWidth = maxWidth;
        RecordingFontQuads sink;
        mFont->LayoutString(0xFF336699u, Text(text).data(), string, sink);
        return sink.quads;
    }
    HeldFontChunk mChunk{BoxFontWriter().Chunk()};
    FEngFont *mFont = nullptr;
    TextureInfo mTexture;
};

TEST_F(FEngFontLayout, CentredStringStartsAtMinusHalfItsWidth)
{
    const auto quads = Layout("ABCDEFGHIJ", 0x01);
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_EQ(quads[0].x0, -50.0f);
    // The tenth glyph starts nine advances after the first: -50 + 9 * 10 = 40.
    EXPECT_EQ(quads[9].x0, 40.0f);
    EXPECT_EQ(quads[0].x1, -40.0f);
    EXPECT_EQ(quads[0].y1 - quads[0].y0, 16.0f);
    // Glyph "A" lies at u = 33 * 11 in a 1024 x 64 texture; one texel more to the right.
    EXPECT_EQ(quads[0].u0, 363.0f / 1024.0f);
    EXPECT_EQ(quads[0].u1, 374.0f / 1024.0f);
    EXPECT_EQ(quads[0].v1, 16.0f / 64.0f);
    EXPECT_EQ(quads[0].z, 1.0f);
    EXPECT_EQ(quads[0].colour, 0xFF336699u);
}

TEST_F(FEngFontLayout, BottomAlignedLinesWithLeading)
{
    const auto quads = Layout("AB^CD", 0x08, 0, 2);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].y0, -42.0f);
    // The second line starts a line height plus the leading further down: -42 + 20 + 2 = -20. Its
    // x starts again at 0.
    EXPECT_EQ(quads[2].y0, -20.0f);
    EXPECT_EQ(quads[2].x0, 0.0f);
    // With option 0x20 the break is a glyph: one line of five.
    const auto one = Layout("AB^CD", 0x00, 0x20);
    ASSERT_EQ(one.size(), 5u);
    EXPECT_EQ(one[4].y0, one[0].y0);
    // The advance reads the format as its options, so the break glyph takes no room.
    EXPECT_EQ(one[2].x0, 20.0f);
    EXPECT_EQ(one[3].x0, 20.0f);
    EXPECT_EQ(one[4].x0, 30.0f);
    // The leading scale of the font multiplies the leading, truncated.
    mFont->fLeadingScale = 1.5f;
    mFont->fBaselineOffset = 18.0f;
    const auto scaled = Layout("A^B", 0x00, 0, 3);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0].y0, 18.0f);
    // 3 * 1.5 = 4.5 is cut to 4, and the baseline offset of 18 shifts both lines.
    EXPECT_EQ(scaled[1].y0, 18.0f + 20.0f + 4.0f);
}

TEST_F(FEngFontLayout, WordWrapDropsTheSpace)
{
    // Format bit 0x10 turns wrapping on. The space at the break gives no quad, so index 3 is the
    // first "B". Without the bit the width of 50 is ignored and "B" has index 4, after the space.
    const auto quads = Layout("AAA BBB", 0x10, 0, 0, 50);
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[3].x0, 0.0f);
    EXPECT_EQ(quads[3].y0, quads[0].y0 + 20.0f);
    const auto unwrapped = Layout("AAA BBB", 0x00, 0, 0, 50);
    ASSERT_EQ(unwrapped.size(), 7u);
    EXPECT_EQ(unwrapped[4].x0, 40.0f);
}

TEST_F(FEngFontLayout, KerningMovesTheGlyph)
{
    const auto quads = Layout("AV", 0x00);
    ASSERT_EQ(quads.size(), 2u);
    // The kern pulls "V" itself to the left, 10 - 2 = 8, rather than the glyph after it.
    EXPECT_EQ(quads[1].x0, 8.0f);
}

TEST_F(FEngFontLayout, DoubleDollarDrawsOneAndEndsIcons)
{
    const auto quads = Layout("$$5$A$", 0x00);
    // The pair gives one dollar sign and stops icon handling for the rest of the string, so "$A$"
    // comes out as three glyphs: 1 + 1 + 3 = 5.
    ASSERT_EQ(quads.size(), 5u);
    for (const FEFontQuad &q : quads)
        EXPECT_FALSE(q.icon);
    EXPECT_EQ(quads[0].u0, (('$' - 32) * 11.0f) / 1024.0f);
    EXPECT_EQ(quads[1].u0, (('5' - 32) * 11.0f) / 1024.0f);
    // A dollar sign that ends the text is a glyph.
    EXPECT_EQ(Layout("A$", 0x00).size(), 2u);
}

TEST_F(FEngFontLayout, IconSequenceIsNotDrawnAsGlyphs)
{
    const auto quads = Layout("P $A$ N", 0x00);
    size_t glyphs = 0;
    for (const FEFontQuad &q : quads)
        glyphs += q.icon ? 0 : 1;
    // Icon quads are left out of this count, so it holds whether or not a picture for "A" is
    // found.
    EXPECT_EQ(glyphs, 4u); // "P", " ", " ", "N"
    EXPECT_EQ(quads.back().u0, (('N' - 32) * 11.0f) / 1024.0f);
    EXPECT_EQ(Layout("$A$", 0x00, 0x800).size(), 3u);
}

TEST_F(FEngFontLayout, NothingWithoutTexture)
{
    mFont->pTextureInfo = nullptr;
    EXPECT_TRUE(Layout("ABC", 0x00).empty());
}
} // namespace feng_font_test
