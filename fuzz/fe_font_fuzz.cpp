// UI font chunks: the bytes are the chunk's data, held behind its 8-byte header in game memory as
// the resource loader holds a file. A font the loader makes must measure any text within its
// chunk: every glyph it finds lies in the glyph table, a string lays out into no more quads than
// it has characters, and the font goes with its chunk.
#include "base/bprintf.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/texture.h"
#include "ui/fe_string.h"
#include "ui/feng_chunk_loaders.h"
#include "ui/feng_font.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "fe_font", what);
}

class FuzzFontQuadCount : public FEFontQuadSink
{
  public:
    void AddQuad(const FEFontQuad &) override { ++count; }
    int count = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::vector<uint8_t> bytes(8 + size);
    const uint32_t header[2] = {0x00030201u, static_cast<uint32_t>(size)};
    memcpy(bytes.data(), header, 8);
    if (size > 0)
        memcpy(bytes.data() + 8, data, size);
    fuzz::GameBuffer file(bytes.data(), bytes.size());
    auto *chunk = reinterpret_cast<bChunk *>(file.Data());
    Check(LoaderFEngFont(chunk) == 1, "the font chunk was not taken");
    const unsigned char *begin = file.Data();
    const unsigned char *end = begin + file.Size();
    if (FEngFont *font = FEngFonts.GetHead(); !FEngFonts.EndOfList(font))
    {
        Check(font->pChunk == chunk, "another chunk's font");
        // Every character the glyph table may hold, and texts over them.
        for (unsigned int c = 0; c < 0x10000; c += (c < 0x400 ? 1 : 97))
            if (const TernFontOld::Glyph *g = font->FindGlyph(c))
                Check(reinterpret_cast<const unsigned char *>(g) >= begin &&
                          reinterpret_cast<const unsigned char *>(g + 1) <= end,
                      "a glyph outside the chunk");
        const uint16_t texts[][12] = {{'A', 'V', ' ', 'T', 'o', '^', 'B', 0},
                                      {'$', 'A', '$', ' ', 0xFF99, '\n', 0x2122, 0},
                                      {' ', ' ', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 'W', 0}};
        for (const auto &text : texts)
        {
            font->GetTextWidth(text, 0);
            font->GetTextHeight(text, 3, 0, 40, true);
            font->GetLineWidth(text, 0x20, 40, true);
            font->GetNextWordWidth(text, 0);
        }
        TextureInfo texture;
        texture.Width = 256;
        texture.Height = 64;
        font->pTextureInfo = &texture;
        FEString string;
        for (uint32_t format : {0x00u, 0x15u, 0x1Au})
            for (const auto &text : texts)
            {
                string.Format = format;
                string.Flags = format == 0x1Au ? 0x20u : 0u;
                string.Leading = 2;
                string.MaxWidth = 40;
                FuzzFontQuadCount quads;
                font->LayoutString(0xFFFFFFFFu, text, string, quads);
                Check(quads.count <= 12, "more quads than characters");
            }
        font->pTextureInfo = nullptr;
    }
    Check(UnloaderFEngFont(chunk) == 1, "the font chunk was not released");
    Check(FEngFonts.IsEmpty(), "a font stayed");
    return 0;
}
